#include "cloud/offline_cache.h"

#include "cloud/offline_cache_documents.h"
#include "cloud/offline_cache_key.h"
#include "platform/data/sqlite_connection.h"
#include "platform/data/sqlite_driver_link.h"
#include "platform/data/sqlite_error.h"
#include "platform/data/sqlite_statement.h"
#include "platform/rtl/string_list.h"
#include "platform/base/app_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace kv {

namespace {

constexpr int kCorrupt = 11;      // SQLITE_CORRUPT
constexpr int kNotADatabase = 26; // SQLITE_NOTADB

const char* const kCreateTables[] = {
    "CREATE TABLE IF NOT EXISTS session (id INTEGER PRIMARY KEY CHECK (id=1),user_id TEXT NOT NULL,jwt TEXT "
    "NOT "
    "NULL,exp_utc INTEGER NOT NULL,rec_date INTEGER NOT NULL,rec_update INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS account (user_id TEXT PRIMARY KEY,json TEXT NOT NULL,rec_date INTEGER NOT "
    "NULL,rec_update INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS firms (user_id TEXT PRIMARY KEY,json TEXT NOT NULL,rec_date INTEGER NOT "
    "NULL,rec_update INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS projects (user_id TEXT PRIMARY KEY,json TEXT NOT NULL,rec_date INTEGER NOT "
    "NULL,rec_update INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS projectMembers (id INTEGER PRIMARY KEY AUTOINCREMENT,project_id TEXT NOT "
    "NULL,user_id TEXT NOT NULL,json TEXT NOT NULL,rec_date INTEGER NOT NULL,rec_update INTEGER NOT "
    "NULL,UNIQUE "
    "(project_id, user_id))",
    "CREATE TABLE IF NOT EXISTS params (id INTEGER PRIMARY KEY AUTOINCREMENT,project_id TEXT NOT "
    "NULL,user_id "
    "TEXT NOT NULL,json TEXT NOT NULL,rec_date INTEGER NOT NULL,rec_update INTEGER NOT NULL,UNIQUE "
    "(project_id, "
    "user_id))",
};

struct TCacheState {
    std::recursive_mutex Lock;
    std::unique_ptr<TFDConnection> Connection;
    std::unique_ptr<TFDPhysSQLiteDriverLink> DriverLink;
    std::mutex ClockLock;
    TCacheLib::TUnixClock Clock;
};

TCacheState& State() {
    static TCacheState state;
    return state;
}

TFDConnection& Connection() {
    TCacheState& s = State();
    if (!s.Connection) throw EInvalidOperation(QStringLiteral("The offline cache is not open"));
    return *s.Connection;
}

// The first column of the first row as text; empty without a row.
QString ReadText(const QString& sql, const std::vector<Variant>& params) {
    TSQLiteStatement query(Connection(), sql);
    query.BindAll(params);
    return query.Step() ? query.ColumnAsString(0) : QString();
}

void Write(const QString& sql, const std::vector<Variant>& params) {
    Connection().ExecSQL(sql, params);
}

// A document keyed by user: insert, or replace the text and keep rec_date.
void SaveUserDocument(const char* table, const QString& userId, const QString& json) {
    const Variant t = Variant::FromInt64(TCacheLib::NowUnixUtc());
    Write(QStringLiteral(
              "INSERT INTO %1 (user_id, json, rec_date, rec_update) VALUES (?, ?, ?, ?) ON "
              "CONFLICT(user_id) DO UPDATE SET json = excluded.json, rec_update = excluded.rec_update")
              .arg(QLatin1String(table)),
          {userId, json, t, t});
}

// A document keyed by project and user.
void SaveProjectDocument(const char* table, const QString& projectId, const QString& userId,
                         const QString& json) {
    const Variant t = Variant::FromInt64(TCacheLib::NowUnixUtc());
    Write(QStringLiteral(
              "INSERT INTO %1 (project_id, user_id, json, rec_date, rec_update) VALUES (?, ?, ?, ?, ?) "
              "ON CONFLICT(project_id, user_id) DO UPDATE SET json = excluded.json, rec_update = "
              "excluded.rec_update")
              .arg(QLatin1String(table)),
          {projectId, userId, json, t, t});
}

// An account about to be returned: a clear password found in it is turned
// into its digest, in the row too, without touching rec_update (so the
// order of the last account stays).
QString ReturnAccount(const QString& userId, const QString& json) {
    bool changed = false;
    const QString digestForm = AccountInDigestForm(json, changed);
    if (changed) Write(QStringLiteral("UPDATE account SET json = ? WHERE user_id = ?"), {digestForm, userId});
    return digestForm;
}

// The raw-key form of SQLCipher: the random key needs no stretching.
QString RawKeyPassword(const QByteArray& hexKey) {
    return QStringLiteral("x'") + QString::fromLatin1(hexKey) + QLatin1Char('\'');
}

std::unique_ptr<TFDConnection> OpenDatabase(const QString& databaseFile, const QByteArray& hexKey) {
    auto conn = std::make_unique<TFDConnection>(nullptr);
    conn->SetDriverName(QStringLiteral("SQLite"));
    TStrings& params = *conn->Params();
    params.SetValues(QStringLiteral("Database"), databaseFile);
    params.SetValues(QStringLiteral("Encrypt"), QStringLiteral("Yes"));
    params.SetValues(QStringLiteral("Password"), RawKeyPassword(hexKey));
    params.SetValues(QStringLiteral("LockingMode"), QStringLiteral("Normal"));
    conn->Open();
    // Every page carries a MAC; a damaged page anywhere shows here rather
    // than in the middle of opening a project.
    TSQLiteStatement check(*conn, QStringLiteral("PRAGMA cipher_integrity_check"));
    if (check.Step())
        throw EFDDBEngineException(
            SQLiteErrorText(QStringLiteral("the offline cache is damaged: ") + check.ColumnAsString(0)),
            kCorrupt);
    // One transaction: a first start writes the new file once, not six times.
    conn->StartTransaction();
    for (const char* statement : kCreateTables) conn->ExecSQL(QString::fromLatin1(statement));
    conn->Commit();
    return conn;
}

// Renames the database and its journals out of the way, so that a new
// database starts where it was; a journal left behind would be played into
// the new file.
void MoveAside(const QString& databaseFile, const QString& reason) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString suffix = QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFile::exists(databaseFile + suffix); ++n)
        suffix = QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
    for (const char* companion : {"", "-journal", "-wal", "-shm"}) {
        const QString file = databaseFile + QLatin1String(companion);
        if (!QFile::exists(file)) continue;
        if (!QFile::rename(file, databaseFile + suffix + QLatin1String(companion)))
            throw EInOutError(QStringLiteral("The unreadable offline cache \"%1\" cannot be moved aside")
                                  .arg(QDir::toNativeSeparators(file)));
        if (!*companion)
            LogError(QStringLiteral("Cache"),
                     QStringLiteral("Offline cache moved aside to \"%1\" (%2); a new one starts")
                         .arg(QDir::toNativeSeparators(databaseFile + suffix), reason));
    }
}

bool IsUnreadable(const EFDDBEngineException& e) {
    return e.ErrorCode() == kNotADatabase || e.ErrorCode() == kCorrupt;
}

} // namespace

void TCacheLib::Init(const QString& ADatabaseFile, const QString& AKeyFile) {
    TCacheState& s = State();
    std::lock_guard guard(s.Lock);
    if (s.Connection) return;

    QByteArray key = ReadCacheKey(AKeyFile);
    if (key.isEmpty()) {
        // Without its key an existing file cannot be read by anyone.
        MoveAside(ADatabaseFile, QStringLiteral("its key is missing"));
        key = CreateCacheKey(AKeyFile);
    }
    std::unique_ptr<TFDConnection> conn;
    try {
        conn = OpenDatabase(ADatabaseFile, key);
    } catch (const EFDDBEngineException& e) {
        if (!IsUnreadable(e)) throw;
        MoveAside(ADatabaseFile, e.Message());
        conn = OpenDatabase(ADatabaseFile, key);
    }
    s.DriverLink = std::make_unique<TFDPhysSQLiteDriverLink>(nullptr);
    s.Connection = std::move(conn);
}

QString TCacheLib::DefaultKeyFile() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/cms.key");
}

void TCacheLib::Close() {
    TCacheState& s = State();
    std::lock_guard guard(s.Lock);
    std::unique_ptr<TFDConnection> conn = std::move(s.Connection);
    s.DriverLink.reset();
    if (conn) conn->Close();
}

bool TCacheLib::IsOpen() {
    TCacheState& s = State();
    std::lock_guard guard(s.Lock);
    return s.Connection != nullptr;
}

void TCacheLib::SaveSession(const QString& UserId, const QString& Jwt) {
    // Read before anything is written: a token without expiry changes nothing.
    const std::int64_t exp = JwtExpiry(Jwt);
    std::lock_guard guard(State().Lock);
    const Variant t = Variant::FromInt64(NowUnixUtc());
    Write(QStringLiteral(
              "INSERT INTO session (id, user_id, jwt, exp_utc, rec_date, rec_update) VALUES (1, ?, ?, ?, "
              "?, ?) ON CONFLICT(id) DO UPDATE SET user_id = excluded.user_id, jwt = excluded.jwt, "
              "exp_utc = excluded.exp_utc, rec_update = excluded.rec_update"),
          {UserId, Jwt, Variant::FromInt64(exp), t, t});
}

bool TCacheLib::LoadSession(TSessionInfo& Session) {
    Session = TSessionInfo();
    std::lock_guard guard(State().Lock);
    TSQLiteStatement query(Connection(),
                           QStringLiteral("SELECT user_id, jwt, exp_utc FROM session WHERE id = 1"));
    if (!query.Step()) return false;
    Session.UserId = query.ColumnAsString(0);
    Session.Jwt = query.ColumnAsString(1);
    Session.ExpUtc = query.ColumnAsInt64(2);
    return true;
}

bool TCacheLib::IsSessionValid(int SafetyMinutes) {
    TSessionInfo session;
    if (!LoadSession(session)) return false;
    // exp − 60·minutes in 64 bits; an expiry at the edge of the range
    // saturates instead of wrapping round.
    const std::int64_t margin = std::int64_t(60) * SafetyMinutes;
    std::int64_t limit = 0;
    if (__builtin_sub_overflow(session.ExpUtc, margin, &limit))
        limit =
            margin > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return NowUnixUtc() < limit;
}

void TCacheLib::ClearSession() {
    std::lock_guard guard(State().Lock);
    Connection().ExecSQL(QStringLiteral("DELETE FROM session"));
}

void TCacheLib::SaveAccount(const QString& UserId, const QString& Json) {
    bool changed = false;
    const QString digestForm = AccountInDigestForm(Json, changed);
    std::lock_guard guard(State().Lock);
    SaveUserDocument("account", UserId, digestForm);
}

QString TCacheLib::LoadAccount(const QString& UserId) {
    std::lock_guard guard(State().Lock);
    const QString json = ReadText(QStringLiteral("SELECT json FROM account WHERE user_id = ?"), {UserId});
    return json.isEmpty() ? json : ReturnAccount(UserId, json);
}

QString TCacheLib::LoadLastAccount() {
    std::lock_guard guard(State().Lock);
    // The key comes along so that a converted text can go back to its row.
    TSQLiteStatement query(
        Connection(), QStringLiteral("SELECT json, user_id FROM account ORDER BY rec_update DESC LIMIT 1;"));
    if (!query.Step()) return QString();
    const QString json = query.ColumnAsString(0);
    const QString userId = query.ColumnAsString(1);
    query.Reset();
    return ReturnAccount(userId, json);
}

void TCacheLib::SaveFirms(const QString& UserId, const QString& Json) {
    std::lock_guard guard(State().Lock);
    SaveUserDocument("firms", UserId, Json);
}

void TCacheLib::SaveProjects(const QString& UserId, const QString& Json) {
    std::lock_guard guard(State().Lock);
    SaveUserDocument("projects", UserId, Json);
}

QString TCacheLib::LoadFirms(const QString& UserId) {
    std::lock_guard guard(State().Lock);
    return ReadText(QStringLiteral("SELECT json FROM firms WHERE user_id = ?"), {UserId});
}

QString TCacheLib::LoadProjects(const QString& UserId) {
    std::lock_guard guard(State().Lock);
    return ReadText(QStringLiteral("SELECT json FROM projects WHERE user_id = ?"), {UserId});
}

void TCacheLib::SaveProjectMembers(const QString& ProjectId, const QString& UserId, const QString& Json) {
    std::lock_guard guard(State().Lock);
    SaveProjectDocument("projectMembers", ProjectId, UserId, Json);
}

void TCacheLib::SaveParams(const QString& ProjectId, const QString& UserId, const QString& Json) {
    std::lock_guard guard(State().Lock);
    SaveProjectDocument("params", ProjectId, UserId, Json);
}

QString TCacheLib::LoadProjectMembers(const QString& ProjectId, const QString& UserId) {
    std::lock_guard guard(State().Lock);
    return ReadText(QStringLiteral("SELECT json FROM projectMembers WHERE project_id = ? AND user_id = ?"),
                    {ProjectId, UserId});
}

QString TCacheLib::LoadParams(const QString& ProjectId, const QString& UserId) {
    std::lock_guard guard(State().Lock);
    return ReadText(QStringLiteral("SELECT json FROM params WHERE project_id = ? AND user_id = ?"),
                    {ProjectId, UserId});
}

bool TCacheLib::HasProjectMembers(const QString& ProjectGUID, const QString& UserId) {
    return !LoadProjectMembers(ProjectGUID, UserId).isEmpty();
}

bool TCacheLib::HasParams(const QString& ProjectGUID, const QString& UserId) {
    return !LoadParams(ProjectGUID, UserId).isEmpty();
}

bool TCacheLib::IsProjectCached(const QString& ProjectId, const QString& UserId) {
    std::lock_guard guard(State().Lock);
    return !ReadText(QStringLiteral("SELECT project_id FROM params WHERE project_id=? and user_id = ?"),
                     {ProjectId, UserId})
                .isEmpty();
}

std::int64_t TCacheLib::NowUnixUtc() {
    TCacheState& s = State();
    {
        std::lock_guard guard(s.ClockLock);
        if (s.Clock) return s.Clock();
    }
    return QDateTime::currentSecsSinceEpoch();
}

void TCacheLib::SetClock(TUnixClock AClock) {
    TCacheState& s = State();
    std::lock_guard guard(s.ClockLock);
    s.Clock = std::move(AClock);
}

std::int64_t TCacheLib::JwtExpiry(const QString& Token) {
    const QStringList parts = Token.split(QLatin1Char('.'));
    if (parts.size() < 2) throw Exception(QStringLiteral("Invalid JWT"));
    return ExpClaim(Base64UrlDecodeText(parts[1]));
}

QString TCacheLib::Base64UrlDecodeText(const QString& Text) {
    QByteArray base64 = Text.toLatin1();
    base64.replace('-', '+').replace('_', '/');
    while (base64.size() % 4 != 0) base64.append('=');
    return QString::fromUtf8(QByteArray::fromBase64(base64));
}

} // namespace kv
