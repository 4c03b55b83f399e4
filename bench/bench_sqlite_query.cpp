// A SELECT of every row of a six-column table into TKvSQLiteQuery, walked
// from First to Eof reading every field's value, on a plain file and on the
// same rows in a file encrypted by SQLCipher. The plain file is the one
// named by KV_BENCH_SQLITE when it is set (bench/sqlite_vs_python writes one
// and times Python's sqlite3 fetchall on it), else one made here.

#include "platform/data/field.h"
#include "platform/data/kv_sqlite_query.h"
#include "platform/data/sqlite_connection.h"
#include "platform/rtl/string_list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace kv;

namespace {

// Runs one timed walk, WalkItems, over two files that differ in path and password. The files come
// from Files(), which builds them on first use and keeps them for the rest of the process, so
// filling is never part of a timed loop. kRows governs both the filling and the check after each
// pass, so a file supplied from outside has to hold exactly that many rows.
constexpr int kRows = 100000;
const char* const kSelect = "SELECT id, code, name, price, quantity, created FROM items";

// The parameters are collected before Open, and Password is left out altogether when it is empty,
// which is how the plain file is opened.
std::unique_ptr<TFDConnection> OpenFile(const QString& path, const QString& password) {
    auto connection = std::make_unique<TFDConnection>(nullptr);
    connection->Params()->Add(QStringLiteral("DriverID=SQLite"));
    connection->Params()->Add(QStringLiteral("Database=") + path);
    if (!password.isEmpty()) connection->Params()->Add(QStringLiteral("Password=") + password);
    connection->Params()->Add(QStringLiteral("LockingMode=Normal"));
    connection->Open();
    return connection;
}

void FillItems(TFDConnection& connection) {
    connection.ExecSQL(QStringLiteral("CREATE TABLE items (id INTEGER, code VARCHAR(20), name TEXT, price REAL, "
                                      "quantity INT, created DATETIME)"));
    // One transaction around all the inserts; otherwise SQLite would commit each of the 100,000
    // rows by itself, which is far slower on disk.
    connection.StartTransaction();
    // Row 30, for example, gets code K-30, price 7.5, quantity 30 and day 1 + 30 % 28 = 3, written
    // as 03. The day stays within 1 to 28, so every date is valid.
    for (int i = 1; i <= kRows; ++i)
        connection.ExecSQL(QStringLiteral("INSERT INTO items VALUES (?, ?, ?, ?, ?, ?)"),
                           {Variant(i), Variant(QStringLiteral("K-%1").arg(i)),
                            Variant(QStringLiteral("Ürün %1 çay şeker").arg(i)), Variant(i * 0.25),
                            Variant(i % 500), Variant(QStringLiteral("2024-03-%1 10:20:30.000").arg(1 + i % 28, 2, 10, QChar(u'0')))});
    connection.Commit();
}

struct TFiles {
    QTemporaryDir Dir;
    QString Plain;
    QString Encrypted;
    TFiles() {
        Plain = qEnvironmentVariable("KV_BENCH_SQLITE");
        if (Plain.isEmpty()) {
            Plain = Dir.filePath(QStringLiteral("plain.db"));
            // The temporary connection lives until the end of this statement, so it is gone before
            // the benchmark opens the file again.
            FillItems(*OpenFile(Plain, QString()));
        }
        Encrypted = Dir.filePath(QStringLiteral("encrypted.db"));
        auto encrypted = OpenFile(Encrypted, QStringLiteral("bench password"));
        FillItems(*encrypted);
    }
};

TFiles& Files() {
    // Made on the first call and shared by both benchmarks. Google Benchmark may call a benchmark
    // function several times while it settles the iteration count, and the static keeps that from
    // filling the files again.
    static TFiles files;
    return files;
}

void WalkItems(benchmark::State& state, const QString& path, const QString& password) {
    auto connection = OpenFile(path, password);
    for (auto _ : state) {
        // The connection is opened once outside the loop, but the query is new in each pass, so
        // opening the SELECT is timed along with the walk.
        TKvSQLiteQuery query(nullptr);
        query.SetConnection(connection.get());
        query.SQL()->SetText(QString::fromLatin1(kSelect));
        query.Open();
        const int fields = query.FieldCount();
        std::int64_t values = 0;
        for (query.First(); !query.Eof(); query.Next())
            for (int f = 0; f < fields; ++f) {
                Variant v = query.Fields()->Fields(f)->Value();
                benchmark::DoNotOptimize(v);
                ++values;
            }
        // Six columns make 600,000 values per pass; a file with another number of rows is reported
        // as an error instead of giving a misleading time.
        if (values != static_cast<std::int64_t>(kRows) * 6) state.SkipWithError("not every value was read");
    }
    // An item is a row, not a value, so the reported rate is rows per second.
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SQLiteQueryWalkPlain(benchmark::State& state) {
    WalkItems(state, Files().Plain, QString());
}

// The password has to equal the one TFiles gave the file when it was created.
void BM_SQLiteQueryWalkEncrypted(benchmark::State& state) {
    WalkItems(state, Files().Encrypted, QStringLiteral("bench password"));
}

} // namespace

BENCHMARK(BM_SQLiteQueryWalkPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SQLiteQueryWalkEncrypted)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
