#pragma once
// TCacheLib: the encrypted offline cache. It keeps what the client needs to
// start and to open projects without the cloud: the current session, the
// remembered account of each user, and per user the firm and project lists
// and per project the parameters and the member record. Every document is
// a JSON text that its writer produced; the cache stores and returns it as
// it is, except that an account's "UserPassword" is never kept in clear: a
// clear value is replaced by its SHA-256 digest (a digest, or the digest
// protected by the user record, stays as it is).
//
// One SQLCipher database file, opened once by Init and shared by the whole
// process; every operation runs under one process-wide lock, and each
// statement commits on its own. The database key is random and lives in a
// private key file (see offline_cache_key.h). A cache that its key cannot
// open (the file is damaged, or the key file was lost or replaced) is moved
// aside and started afresh: it is a cache, and losing it must never keep
// the client from starting. Nothing is moved aside before a new key is
// safely written, and only the last three files moved aside are kept.
// A cache that cannot be opened at all (its path is a folder, its folder
// or key file is not writable) leaves the client without it: Init logs why
// and raises, and from then on every operation finds nothing and keeps
// nothing, so that signing in and working online go on as usual.
//
// Times are whole seconds since 1970-01-01 00:00 UTC. Every row keeps the
// time of its first write (rec_date) and of its last (rec_update).

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace kv {

// What TCacheLib works on: the connection, its lock and the clock of one
// cache. The installed cloud context owns one (cloud_context.h); closing or
// destroying it closes the connection.
class TOfflineCache {
public:
    TOfflineCache();
    ~TOfflineCache();
    TOfflineCache(const TOfflineCache&) = delete;
    TOfflineCache& operator=(const TOfflineCache&) = delete;

    struct TState; // offline_cache.cpp
    TState& State() { return *FState; }

private:
    std::unique_ptr<TState> FState;
};

struct TSessionInfo {
    QString UserId;
    QString Jwt;
    std::int64_t ExpUtc = 0;
};

// The cache's operations, on the cache of the installed cloud context.
class TCacheLib {
public:
    TCacheLib() = delete;

    // Opens the cache database file with the key kept in the key file; the
    // first run makes both. Does nothing when the cache is open already.
    // Raises when the database cannot be made at all (its folder is not
    // writable, the disk is full, the path is a folder); an unreadable file
    // never raises.
    static void Init(const QString& ADatabaseFile, const QString& AKeyFile);
    // The key file's usual place: "cms.key" in the user's data folder.
    static QString DefaultKeyFile();
    // Closes the database, at the end of the process; Init may open it again.
    static void Close();
    static bool IsOpen();

    // Every operation below raises EInvalidOperation before Init; after an
    // Init that failed, the loads find nothing and the saves keep nothing.

    // Stores the session with the token's "exp" claim as its expiry; a token
    // without one raises and leaves the stored session as it was.
    static void SaveSession(const QString& UserId, const QString& Jwt);
    // Empties the record, then fills it from the stored session: false
    // when there is none.
    static bool LoadSession(TSessionInfo& Session);
    // A stored session whose expiry lies more than SafetyMinutes ahead.
    static bool IsSessionValid(int SafetyMinutes);
    static void ClearSession();
    // Everything kept for the user: the remembered account, the firm and
    // project lists, and each project's member record and parameters.
    static void ForgetUser(const QString& UserId);

    static void SaveAccount(const QString& UserId, const QString& Json);
    // The account text, or empty when there is none.
    static QString LoadAccount(const QString& UserId);
    // The account written last, or empty.
    static QString LoadLastAccount();

    static void SaveFirms(const QString& UserId, const QString& Json);
    static void SaveProjects(const QString& UserId, const QString& Json);
    static QString LoadFirms(const QString& UserId);
    static QString LoadProjects(const QString& UserId);

    static void SaveProjectMembers(const QString& ProjectId, const QString& UserId, const QString& Json);
    static void SaveParams(const QString& ProjectId, const QString& UserId, const QString& Json);
    static QString LoadProjectMembers(const QString& ProjectId, const QString& UserId);
    static QString LoadParams(const QString& ProjectId, const QString& UserId);
    static bool HasProjectMembers(const QString& ProjectGUID, const QString& UserId);
    static bool HasParams(const QString& ProjectGUID, const QString& UserId);
    // Whether that user has the project's parameters in the cache.
    static bool IsProjectCached(const QString& ProjectId, const QString& UserId);

    // These need no open cache.
    static std::int64_t NowUnixUtc();
    // The token's "exp" claim; raises "Invalid JWT" for a text that is not a
    // token and "JWT exp missing" when the claim is absent or no integer.
    static std::int64_t JwtExpiry(const QString& Token);
    // Base64url (with or without padding) to the UTF-8 text it encodes.
    static QString Base64UrlDecodeText(const QString& Text);

    // Replaces the clock of NowUnixUtc (tests); an empty function restores
    // the system clock.
    using TUnixClock = std::function<std::int64_t()>;
    static void SetClock(TUnixClock AClock);
};

} // namespace kv
