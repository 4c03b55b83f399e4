// A 10 MB cloud reply into a JSON-backed dataset (JsonToQuery) and back out
// (GetJSONString, indented by 4), in MB/s of the reply's UTF-8 size. The
// reply is the file named by KV_BENCH_REPLY when it is set (bench/json_vs_python
// writes one and times Python's json module on the same file), else one made
// here of the same shape.

#include "platform/data/dataset_json.h"
#include "platform/rtl/json.h"
#include "platform/data/json_query.h"

#include <QFile>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace kv;

namespace {

// Records as the query service sends them, with the list's brackets taken
// off by the transport: GUIDs, names with Turkish letters and escapes,
// numbers, Booleans, nulls and ISO dates.
QString MakeReply(qsizetype targetBytes) {
    QString out;
    out.reserve(targetBytes + 1024);
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; out.size() < targetBytes; ++i) {
        if (i) out += u',';
        out +=
            QStringLiteral(
                R"({"Item_GUID":"{%1-1B2D-4E5F-8A9B-0C1D2E3F%2}","Item_Code":"K-%3","Item_Name":"Ürün %3 \"özel\" çay\/şeker",)"
                R"("Description":"Satır 1\nSatır 2\tsekme %4","Price":%5,"Quantity":%6,"Discount":%7,"Active":%8,)"
                R"("Group_GUID":%9,"Rec_Date":"2024-0%10-1%11T10:%12:30.000Z","Rec_UpUserName":"user%13@example.com"})")
                .arg(next() % 100000000, 8, 16, QChar(u'0'))
                .arg(i % 10000, 4, 10, QChar(u'0'))
                .arg(i)
                .arg(next() % 1000)
                .arg((next() % 100000) / 100.0, 0, 'f', 2)
                .arg(next() % 500)
                .arg((next() % 30) / 10.0)
                .arg(next() % 2 ? "true" : "false")
                .arg(i % 3 ? QStringLiteral("null") : QStringLiteral("\"{G%1}\"").arg(i % 97))
                .arg(1 + i % 9)
                .arg(i % 10)
                .arg(i % 60, 2, 10, QChar(u'0'))
                .arg(i % 50);
    }
    return out;
}

const QString& Reply() {
    static const QString reply = [] {
        if (const char* path = std::getenv("KV_BENCH_REPLY")) {
            QFile file(QString::fromLocal8Bit(path));
            if (file.open(QIODevice::ReadOnly)) return QString::fromUtf8(file.readAll());
        }
        return MakeReply(10 * 1024 * 1024);
    }();
    return reply;
}

qint64 ReplyBytes() {
    static const qint64 bytes = Reply().toUtf8().size();
    return bytes;
}

void BM_JsonToQuery(benchmark::State& state) {
    const QString& reply = Reply();
    for (auto _ : state) {
        std::unique_ptr<TKvJSONQuery> q(JsonToQuery(reply));
        benchmark::DoNotOptimize(q->RecordCount());
    }
    state.SetBytesProcessed(state.iterations() * ReplyBytes());
}

void BM_GetJSONString(benchmark::State& state) {
    std::unique_ptr<TKvJSONQuery> q(JsonToQuery(Reply()));
    for (auto _ : state) benchmark::DoNotOptimize(q->GetJSONString().size());
    state.counters["records"] = q->RecordCount();
    state.counters["out_MB"] = q->GetJSONString().toUtf8().size() / 1e6;
    state.SetBytesProcessed(state.iterations() * ReplyBytes());
}

void BM_DataSetToJSONText(benchmark::State& state) {
    std::unique_ptr<TKvJSONQuery> q(JsonToQuery(Reply()));
    for (auto _ : state) benchmark::DoNotOptimize(DataSetToJSONString(*q).size());
    state.SetBytesProcessed(state.iterations() * ReplyBytes());
}

// The object model alone, for comparison: parse and write compact.
void BM_ParseJSONValue(benchmark::State& state) {
    const QString text = u'[' + Reply() + u']';
    for (auto _ : state) {
        std::unique_ptr<TJSONValue> v(TJSONValue::ParseJSONValue(text));
        benchmark::DoNotOptimize(v.get());
    }
    state.SetBytesProcessed(state.iterations() * ReplyBytes());
}

void BM_ModelToString(benchmark::State& state) {
    std::unique_ptr<TJSONValue> v(TJSONValue::ParseJSONValue(u'[' + Reply() + u']'));
    for (auto _ : state) benchmark::DoNotOptimize(v->ToString().size());
    state.SetBytesProcessed(state.iterations() * ReplyBytes());
}

} // namespace

BENCHMARK(BM_JsonToQuery)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GetJSONString)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DataSetToJSONText)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ParseJSONValue)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ModelToString)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
