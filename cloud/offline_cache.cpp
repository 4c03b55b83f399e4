/*
 * Keeps one user's session and per-user and per-project JSON documents in an encrypted SQLite
 * file, and decides what happens when that file or its key cannot be used. Init gets the key,
 * opens and checks the database, moves an unreadable one aside, and publishes the connection in
 * the TState of the installed cloud context. The load and save operations then take that state's
 * Lock and reach the connection through Usable, mostly by way of ReadText and Write. Account texts
 * pass through the digest conversion on saving and again on loading. Timestamps come from a
 * replaceable clock, which has a lock of its own.
 */
#include "cloud/offline_cache.h"

#include "cloud/cloud_context.h"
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
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace kv {

namespace {

constexpr int kCorrupt = 11;      // SQLITE_CORRUPT
constexpr int kNotADatabase = 26; // SQLITE_NOTADB

// IF NOT EXISTS lets these run on every open, but it also means that a changed column list here
// does not reach a table that exists already. The PRIMARY KEY and UNIQUE constraints are what the
// ON CONFLICT clauses of the save statements name, so the two must change together. CHECK (id=1)
// holds the session table to a single row.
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

} // namespace

struct TOfflineCache::TState {
    // Guards Connection, DriverLink and Unavailable. The save operations ask for the time while
    // holding it, so the order is Lock first, then ClockLock; code that takes both must keep that
    // order.
    std::recursive_mutex Lock;
    std::unique_ptr<TFDConnection> Connection;
    // Init ran and could not open the cache: the client goes on without it.
    bool Unavailable = false;
    std::unique_ptr<TFDPhysSQLiteDriverLink> DriverLink;
    // Separate from Lock so that reading the time does not wait for a database operation or for
    // Init.
    std::mutex ClockLock;
    TCacheLib::TUnixClock Clock;
};

TOfflineCache::TOfflineCache() : FState(std::make_unique<TState>()) {}

// Defined here because the unique_ptr can destroy TState only where the type is complete. It takes
// no lock, so no operation may still be running on this cache.
TOfflineCache::~TOfflineCache() {
    if (FState->Connection) FState->Connection->Close();
}

namespace {

using TCacheState = TOfflineCache::TState;

TCacheState& State() {
    return CloudContext().Cache().State();
}

// The open connection; nil when Init could not open the cache, so that every
// operation finds nothing and keeps nothing. Before Init: EInvalidOperation.
TFDConnection* Usable() {
    // The caller must hold Lock: the plain pointer returned stays good only while Close cannot
    // take the connection away.
    TCacheState& s = State();
    if (s.Connection) return s.Connection.get();
    if (s.Unavailable) return nullptr;
    throw EInvalidOperation(QStringLiteral("The offline cache is not open"));
}

// The first column of the first row as text; empty without a row.
QString ReadText(const QString& sql, const std::vector<Variant>& params) {
    TFDConnection* connection = Usable();
    if (!connection) return QString();
    // A row that holds an empty text and a missing row give the same result, so callers treat
    // empty as not found. The statement is local and gone on return, which lets LoadAccount write
    // to the same row afterwards.
    TSQLiteStatement query(*connection, sql);
    query.BindAll(params);
    return query.Step() ? query.ColumnAsString(0) : QString();
}

// Without a usable cache the write is dropped and the caller is not told; before Init, Usable
// raises instead.
void Write(const QString& sql, const std::vector<Variant>& params) {
    if (TFDConnection* connection = Usable()) connection->ExecSQL(sql, params);
}

// A document keyed by user: insert, or replace the text and keep rec_date.
void SaveUserDocument(const char* table, const QString& userId, const QString& json) {
    // One reading of the clock serves both columns, so a new row starts with equal times. A first
    // save at 100 stores 100 and 100; a second at 250 leaves rec_date at 100 and sets rec_update
    // to 250. The table name is put into the text because SQL cannot bind a name as a parameter,
    // so it must be a literal from this code and never input.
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
    // The conflict target is the pair, matching the table's UNIQUE constraint: two users of one
    // project keep separate rows, and saving again for the same pair replaces the text.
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
    // The row is written only when the conversion changed something. The next load finds the
    // digest already there and does no write.
    bool changed = false;
    const QString digestForm = AccountInDigestForm(json, changed);
    if (changed) Write(QStringLiteral("UPDATE account SET json = ? WHERE user_id = ?"), {digestForm, userId});
    return digestForm;
}

// The raw-key form of SQLCipher: the random key needs no stretching.
QString RawKeyPassword(const QByteArray& hexKey) {
    // The 32 key bytes arrive as 64 hexadecimal digits, so the result is 67 characters long with
    // the x and the two quotes. Digits alone need no escaping inside the quotes.
    return QStringLiteral("x'") + QString::fromLatin1(hexKey) + QLatin1Char('\'');
}

// Returns only a connection whose file passed the check and has its tables. On an exception the
// local owner destroys the connection before Init's handler runs, so the handler does not rename a
// file this object still holds.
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

// Counts databases, not files: a database and its journals together are one.
constexpr int kMovedAsideKept = 3;
// The empty entry stands for the database file itself; MoveAside recognises it to log once per
// move and not once per file.
const char* const kCompanions[] = {"", "-journal", "-wal", "-shm"};

// A database moved aside is named <file>.unreadable-<yyyyMMdd-hhmmss>, and
// <...>-<n> for the n-th within one second.
struct TMovedAside {
    QString Name;
    QString Stamp;
    int Number = 1;
    // The stamp has a fixed width with the largest unit first, so comparing it as text gives time
    // order. Numbers are compared as integers, which puts 10 after 2.
    bool operator<(const TMovedAside& other) const {
        return Stamp != other.Stamp ? Stamp < other.Stamp : Number < other.Number;
    }
};

QString MovedAsidePrefix(const QString& databaseFile) {
    return QFileInfo(databaseFile).fileName() + QStringLiteral(".unreadable-");
}

// The databases moved aside beside the file (not their journals), oldest first.
std::vector<TMovedAside> MovedAside(const QString& databaseFile) {
    const QString prefix = MovedAsidePrefix(databaseFile);
    std::vector<TMovedAside> moved;
    for (const QString& name :
         QFileInfo(databaseFile).absoluteDir().entryList({prefix + u'*'}, QDir::Files | QDir::Hidden)) {
        // Journals match the same pattern; counted as databases they would use up places among
        // those kept.
        if (name.endsWith(u"-journal") || name.endsWith(u"-wal") || name.endsWith(u"-shm")) continue;
        const QString rest = name.mid(prefix.size());
        // The stamp fills the first 15 characters of the rest, a hyphen sits at index 15, and a
        // number, if there is one, starts at index 16. A name without a number stays at 1, the
        // first of its second.
        TMovedAside m{name, rest.left(15), 1};
        if (rest.size() > 16) m.Number = rest.mid(16).toInt();
        moved.push_back(m);
    }
    std::sort(moved.begin(), moved.end());
    return moved;
}

// Keeps the last kMovedAsideKept databases moved aside and removes the
// older ones with their journals.
void PruneMovedAside(const QString& databaseFile) {
    const std::vector<TMovedAside> moved = MovedAside(databaseFile);
    QDir folder = QFileInfo(databaseFile).absoluteDir();
    // With five databases moved aside, indexes 0 and 1 go and the newest three stay. The limit is
    // added to the index, not subtracted from size(), because the unsigned difference would wrap
    // with fewer than three. Removing a companion that does not exist just returns false.
    for (std::size_t i = 0; i + kMovedAsideKept < moved.size(); ++i)
        for (const char* companion : kCompanions) folder.remove(moved[i].Name + QLatin1String(companion));
}

// The suffix for a database moved aside now: after every one of this second.
QString MovedAsideSuffix(const QString& databaseFile) {
    // UTC keeps the stamps in order when local time is set back.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // Zero means that no name has this stamp yet, and the plain stamp is used. If the plain name
    // exists it counts as 1 and the next gets -2; after -2 comes -3. Going on from the highest
    // number, not from a count, avoids names still in use when lower ones are gone.
    int last = 0;
    for (const TMovedAside& m : MovedAside(databaseFile))
        if (m.Stamp == stamp) last = std::max(last, m.Number);
    return last == 0 ? QStringLiteral(".unreadable-") + stamp
                     : QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(last + 1);
}

// Renames the database and its journals out of the way, so that a new
// database starts where it was; a journal left behind would be played into
// the new file.
void MoveAside(const QString& databaseFile, const QString& reason) {
    // Worked out once, before the first rename: afterwards the moved database would itself be
    // found and the journals would get a different number. PruneMovedAside finds journals by their
    // database's name, so they must share the suffix.
    const QString suffix = MovedAsideSuffix(databaseFile);
    for (const char* companion : kCompanions) {
        const QString file = databaseFile + QLatin1String(companion);
        // Only files: a folder in the database's place is nobody's cache.
        if (!QFileInfo(file).isFile()) continue;
        // QFile::rename does not overwrite an existing target; it fails, and the exception then
        // ends Init with the cache unavailable.
        if (!QFile::rename(file, databaseFile + suffix + QLatin1String(companion)))
            throw EInOutError(QStringLiteral("The unreadable offline cache \"%1\" cannot be moved aside")
                                  .arg(QDir::toNativeSeparators(file)));
        if (!*companion)
            LogError(QStringLiteral("Cache"),
                     QStringLiteral("Offline cache moved aside to \"%1\" (%2); a new one starts")
                         .arg(QDir::toNativeSeparators(databaseFile + suffix), reason));
    }
}

// Only these two codes condemn the file. A wrong key also shows as "not a database", since the
// decrypted header makes no sense. Other errors, such as a locked file or a full disk, say nothing
// about the content, and the file must stay where it is.
bool IsUnreadable(const EFDDBEngineException& e) {
    return e.ErrorCode() == kNotADatabase || e.ErrorCode() == kCorrupt;
}

} // namespace

void TCacheLib::Init(const QString& ADatabaseFile, const QString& AKeyFile) {
    TCacheState& s = State();
    std::lock_guard guard(s.Lock);
    // Lock is held for the whole of Init, so a second caller waits and then returns here. After a
    // failed Init there is no connection, and a further call tries again from the start.
    if (s.Connection) return;
    s.Unavailable = false;
    try {
        QByteArray key = ReadCacheKey(AKeyFile);
        // ReadCacheKey also returns empty when the file cannot be opened or does not hold exactly
        // 64 lower-case hexadecimal digits. If the move below fails after the new key is written,
        // the next Init reads that key, finds the old database unreadable with it and takes the
        // second way out.
        if (key.isEmpty()) {
            // The new key is written first: a key path that cannot take it
            // fails here, before the old file is touched.
            key = CreateCacheKey(AKeyFile);
            // Without its key an existing file cannot be read by anyone.
            MoveAside(ADatabaseFile, QStringLiteral("its key is missing"));
        }
        std::unique_ptr<TFDConnection> conn;
        try {
            conn = OpenDatabase(ADatabaseFile, key);
        } catch (const EFDDBEngineException& e) {
            if (!IsUnreadable(e)) throw;
            MoveAside(ADatabaseFile, e.Message());
            // Tried once more only: a failure on the fresh file goes to the outer handler, so a
            // faulty disk cannot cause an endless round of moves.
            conn = OpenDatabase(ADatabaseFile, key);
        }
        // Older copies are removed only after a database has opened; a failed Init deletes none of
        // them.
        PruneMovedAside(ADatabaseFile);
        s.DriverLink = std::make_unique<TFDPhysSQLiteDriverLink>(nullptr);
        // Published last, so that any exception before this leaves Connection null.
        s.Connection = std::move(conn);
    } catch (const Exception& e) {
        // From here Usable returns null instead of raising. The exception still goes on to the
        // caller, who must catch it to continue without the cache.
        s.Unavailable = true;
        LogError(QStringLiteral("Cache"),
                 QStringLiteral("The offline cache \"%1\" cannot be used (%2); the client works online only")
                     .arg(QDir::toNativeSeparators(ADatabaseFile), e.Message()));
        throw;
    }
}

QString TCacheLib::DefaultKeyFile() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/cms.key");
}

void TCacheLib::Close() {
    TCacheState& s = State();
    std::lock_guard guard(s.Lock);
    // Taken out of the shared state before it is closed, so the state already reads as closed even
    // if closing raises. With Unavailable cleared too, later operations raise until Init runs
    // again.
    std::unique_ptr<TFDConnection> conn = std::move(s.Connection);
    s.DriverLink.reset();
    s.Unavailable = false;
    if (conn) conn->Close();
}

// False both before Init and after a failed one; only the operations themselves tell the two
// apart, by raising or by finding nothing.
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
    // The id is fixed at 1, so a new sign-in replaces the stored session, whoever the user was.
    // rec_date is left out of the update and keeps the time of the first save since the table was
    // last emptied.
    Write(QStringLiteral(
              "INSERT INTO session (id, user_id, jwt, exp_utc, rec_date, rec_update) VALUES (1, ?, ?, ?, "
              "?, ?) ON CONFLICT(id) DO UPDATE SET user_id = excluded.user_id, jwt = excluded.jwt, "
              "exp_utc = excluded.exp_utc, rec_update = excluded.rec_update"),
          {UserId, Jwt, Variant::FromInt64(exp), t, t});
}

bool TCacheLib::LoadSession(TSessionInfo& Session) {
    // Cleared before anything can fail, so a caller who reuses a record does not keep an earlier
    // token after false or an exception.
    Session = TSessionInfo();
    std::lock_guard guard(State().Lock);
    TFDConnection* connection = Usable();
    if (!connection) return false;
    TSQLiteStatement query(*connection,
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
    // With an expiry of 1000 and 5 minutes the margin is 300 and the limit 700: valid at 699, no
    // longer at 700. On overflow a positive margin gives the lowest value, so the session is never
    // valid; a negative margin gives the highest.
    if (__builtin_sub_overflow(session.ExpUtc, margin, &limit))
        limit =
            margin > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return NowUnixUtc() < limit;
}

void TCacheLib::ClearSession() {
    std::lock_guard guard(State().Lock);
    if (TFDConnection* connection = Usable()) connection->ExecSQL(QStringLiteral("DELETE FROM session"));
}

void TCacheLib::ForgetUser(const QString& UserId) {
    std::lock_guard guard(State().Lock);
    // Each DELETE stands alone. If one raises, the tables before it are already emptied, and
    // calling again finishes the work. The session row is not touched; ClearSession removes that.
    for (const char* table : {"account", "firms", "projects", "projectMembers", "params"})
        Write(QStringLiteral("DELETE FROM %1 WHERE user_id = ?").arg(QLatin1String(table)), {UserId});
}

void TCacheLib::SaveAccount(const QString& UserId, const QString& Json) {
    bool changed = false;
    // Done before the lock, as it needs no shared state. The flag is ignored because the text is
    // written either way.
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
    TFDConnection* connection = Usable();
    if (!connection) return QString();
    // The key comes along so that a converted text can go back to its row.
    TSQLiteStatement query(
        *connection, QStringLiteral("SELECT json, user_id FROM account ORDER BY rec_update DESC LIMIT 1;"));
    if (!query.Step()) return QString();
    // Both texts are copied out before Reset, which ends the read, so that the UPDATE in
    // ReturnAccount does not run against a SELECT still open on the same table.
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
    // Takes no lock of its own, since the load does. A row saved with an empty text counts as
    // absent.
    return !LoadProjectMembers(ProjectGUID, UserId).isEmpty();
}

bool TCacheLib::HasParams(const QString& ProjectGUID, const QString& UserId) {
    return !LoadParams(ProjectGUID, UserId).isEmpty();
}

bool TCacheLib::IsProjectCached(const QString& ProjectId, const QString& UserId) {
    std::lock_guard guard(State().Lock);
    // Selects the key and not the document, so a row whose JSON is empty still counts as cached
    // here, while HasParams says no.
    return !ReadText(QStringLiteral("SELECT project_id FROM params WHERE project_id=? and user_id = ?"),
                     {ProjectId, UserId})
                .isEmpty();
}

std::int64_t TCacheLib::NowUnixUtc() {
    TCacheState& s = State();
    {
        std::lock_guard guard(s.ClockLock);
        // The clock runs with ClockLock held, and that mutex is not recursive: a replacement clock
        // must not call NowUnixUtc or SetClock.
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
    // Only the second of the dot-separated parts is used, so two parts are enough; the header and
    // signature are not examined here.
    if (parts.size() < 2) throw Exception(QStringLiteral("Invalid JWT"));
    return ExpClaim(Base64UrlDecodeText(parts[1]));
}

QString TCacheLib::Base64UrlDecodeText(const QString& Text) {
    // The URL alphabet is mapped back to the standard one and padding is added up to a multiple of
    // four: 10 characters get two equals signs, 12 get none. Characters outside the alphabet raise
    // nothing here; JwtExpiry relies on ExpClaim to refuse a result that is not a JSON object.
    QByteArray base64 = Text.toLatin1();
    base64.replace('-', '+').replace('_', '/');
    while (base64.size() % 4 != 0) base64.append('=');
    return QString::fromUtf8(QByteArray::fromBase64(base64));
}

} // namespace kv
