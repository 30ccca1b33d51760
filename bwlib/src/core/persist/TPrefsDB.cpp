#include "core/persist/TPrefsDB.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "core/files/TFile.h"
#include "core/files/TFileLocation.h"
#include "core/files/WholeFile.h"
#include "core/foundation/TPlatform.h"
#include "core/persist/TCipher.h"

namespace KS50 {

namespace {

const char* const kPrefsFileName = "user:prefsdb.dat";
const char* const kPrefsDiskName = "prefsdb.dat";
const char* const kLastKey = "lastkey";
// Long enough to ride out another process's commit, short enough not to stall a frame for long.
const int kBusyTimeoutMs = 200;
// Names tried for a damaged file moved aside; with all of them taken it stays in place.
const int kMaxSetAsideNames = 20;
// The longest name SQLite makes beside the database ("-journal"), with room to spare.
const int kCompanionRoom = 16;

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS metaglobals(key TEXT PRIMARY KEY, value BLOB);"
    "CREATE TABLE IF NOT EXISTS install(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE);"
    "CREATE TABLE IF NOT EXISTS globals(install INTEGER, key TEXT, value BLOB, PRIMARY KEY(install, key));"
    "CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY AUTOINCREMENT, install INTEGER);"
    "CREATE TABLE IF NOT EXISTS user_values(user INTEGER, key TEXT, value BLOB, PRIMARY KEY(user, key));";

// In the order of TPrefsDBData::TStatement.
const char* const kStatementText[] = {
    "BEGIN",
    "COMMIT",
    "ROLLBACK",
    "SELECT value FROM metaglobals WHERE key = ?",
    "INSERT INTO metaglobals(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
    "SELECT id FROM install WHERE key = ?",
    "INSERT INTO install(key) VALUES(?)",
    "SELECT value FROM globals WHERE install = ? AND key = ?",
    "INSERT INTO globals(install, key, value) VALUES(?, ?, ?) "
    "ON CONFLICT(install, key) DO UPDATE SET value = excluded.value",
    "SELECT id FROM users WHERE install = ? ORDER BY id",
    "INSERT INTO users(install) VALUES(?)",
    "DELETE FROM users WHERE id = ?",
    "DELETE FROM user_values WHERE user = ?",
    "SELECT value FROM user_values WHERE user = ? AND key = ?",
    "INSERT INTO user_values(user, key, value) VALUES(?, ?, ?) "
    "ON CONFLICT(user, key) DO UPDATE SET value = excluded.value",
};

// Resets a statement when a use of it ends, so that it never holds a read open
// or points at a bound text that has gone.
class TStatementUse {
public:
    explicit TStatementUse(sqlite3_stmt* statement) : mStatement(statement) {}
    ~TStatementUse() {
        if (mStatement) {
            sqlite3_reset(mStatement);
            sqlite3_clear_bindings(mStatement);
        }
    }
    TStatementUse(const TStatementUse&) = delete;
    TStatementUse& operator=(const TStatementUse&) = delete;

private:
    sqlite3_stmt* mStatement;
};

// Copied, so that a temporary text may be bound.
void BindText(sqlite3_stmt* statement, int index, const str& text) {
    sqlite3_bind_text(statement, index, text.c_str(), text.byteLength(), SQLITE_TRANSIENT);
}

void BindBytes(sqlite3_stmt* statement, int index, const void* data, int size) {
    // A zero-length blob must still bind as a blob, not as NULL.
    if (size == 0) {
        sqlite3_bind_zeroblob(statement, index, 0);
    } else {
        sqlite3_bind_blob(statement, index, data, size, SQLITE_STATIC);
    }
}

bool IsBusy(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// SQLite's own open, which a pipe swapped in at a name between the look at it
// and the open would block for ever: it never waits, and a pipe or socket
// does not open.
sqlite3_syscall_ptr gSqliteOpen = nullptr;

int OpenWithoutWaiting(const char* path, int flags, int mode) {
    using TOpen = int (*)(const char*, int, int);
    const int fd = reinterpret_cast<TOpen>(gSqliteOpen)(path, flags | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0) return fd;
    struct stat info;
    if (fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
        close(fd);
        errno = ENXIO;
        return -1;
    }
    if ((flags & O_NONBLOCK) == 0) {
        const int now = fcntl(fd, F_GETFL);
        if (now != -1) fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    }
    return fd;
}

void InstallOpenWithoutWaiting() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Every file system SQLite has for this system shares the one open.
        sqlite3_vfs* system = sqlite3_vfs_find("unix");
        if (!system || system->iVersion < 3 || !system->xGetSystemCall || !system->xSetSystemCall) return;
        gSqliteOpen = system->xGetSystemCall(system, "open");
        if (gSqliteOpen)
            system->xSetSystemCall(system, "open", reinterpret_cast<sqlite3_syscall_ptr>(&OpenWithoutWaiting));
    });
}

// Every row of the tables kept here, in order, as bytes; empty when a table
// cannot be read. Two files with the same rows are one database.
std::string Contents(sqlite3* db) {
    static const char* const kTables[] = {
        "SELECT key, value FROM metaglobals ORDER BY key",
        "SELECT id, key FROM install ORDER BY id",
        "SELECT install, key, value FROM globals ORDER BY install, key",
        "SELECT id, install FROM users ORDER BY id",
        "SELECT user, key, value FROM user_values ORDER BY user, key",
    };
    std::string out;
    for (const char* query : kTables) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            return std::string();
        }
        int code = SQLITE_ROW;
        while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const int type = sqlite3_column_type(statement, i);
                const void* bytes = sqlite3_column_blob(statement, i);
                const int size = sqlite3_column_bytes(statement, i);
                out += static_cast<char>('0' + type);
                out += std::to_string(size);
                out += ':';
                if (bytes && size > 0) out.append(static_cast<const char*>(bytes), static_cast<size_t>(size));
            }
        }
        sqlite3_finalize(statement);
        if (code != SQLITE_DONE) return std::string();
        out += '|';
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// TRegularFilesVfs

struct TRegularFilesVfs {
    // First, so that the pointer SQLite hands back is the whole record's.
    sqlite3_vfs vfs;
    sqlite3_vfs* base;
    char name[48];
    // The short name of a folder whose path is too long ("/proc/self/fd/N/"), or empty.
    char alias[48];

    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        sqlite3_vfs* base = reinterpret_cast<TRegularFilesVfs*>(vfs)->base;
        struct stat info;
        if (name && lstat(name, &info) == 0 && !S_ISREG(info.st_mode)) {
            file->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
        return base->xOpen(base, name, file, flags, outFlags);
    }

    // A name below the short one is used as it is: resolving that link would
    // give the long path back.
    static int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
        TRegularFilesVfs* self = reinterpret_cast<TRegularFilesVfs*>(vfs);
        const size_t prefix = std::strlen(self->alias);
        if (prefix > 0 && std::strncmp(name, self->alias, prefix) == 0) {
            const size_t length = std::strlen(name);
            if (length >= static_cast<size_t>(size)) return SQLITE_CANTOPEN;
            std::memcpy(out, name, length + 1);
            return SQLITE_OK;
        }
        return self->base->xFullPathname(self->base, name, size, out);
    }
};

namespace {

// The files SQLite opens by their own names beside the database.
const char* const kCompanions[] = {"-journal", "-wal", "-shm"};

// What lies at a name that is no regular file, for the log.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a link";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "a device";
}

// The name MoveAside gives its attempt'th move.
str AsideName(const str& path, int attempt) {
    return attempt == 1 ? path + ".damaged" : str::sprintf("%s.damaged-%d", path.c_str(), attempt);
}

// A free name beside path for what lies there, or empty when none of them is free
// or the move failed.
str MoveAside(const str& path) {
    struct stat info;
    for (int attempt = 1; attempt <= kMaxSetAsideNames; ++attempt) {
        const str aside = AsideName(path, attempt);
        if (lstat(aside.c_str(), &info) == 0) continue;
        return std::rename(path.c_str(), aside.c_str()) == 0 ? aside : str();
    }
    return str();
}

// The path with its folder's links resolved; empty when the folder is missing.
str ResolvedFolderPath(const str& path) {
    const std::string whole = path.c_str();
    const size_t slash = whole.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : whole.substr(0, slash);
    char* resolved = realpath(folder.c_str(), nullptr);
    if (!resolved) return str();
    std::string out = resolved;
    std::free(resolved);
    if (out != "/") out += '/';
    out += slash == std::string::npos ? whole : whole.substr(slash + 1);
    return str(out.c_str());
}

// Why what lies at the database's name cannot be the database; empty when it may be.
str Unusable(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) return KindOf(info.st_mode);
    if (info.st_size > kMaxWholeFileBytes) return str::sprintf("larger than %ld bytes", kMaxWholeFileBytes);
    // An empty file may be what a first start killed before its first commit
    // finished leaves (SQLite takes it for a new database and drops the
    // journal beside it); the game's own opening tells that from a list emptied.
    return str();
}

}  // namespace

// ---------------------------------------------------------------------------
// TPrefsDBData

TPrefsDBData::TPrefsDBData() = default;

TPrefsDBData::~TPrefsDBData() {
    if (mDb && mCommitEnabled && !sqlite3_get_autocommit(mDb))
        CommitChanges("the uncommitted changes were dropped");
    // A commit that could not finish leaves its transaction open.
    if (mDb && !sqlite3_get_autocommit(mDb)) Run(Statement(kRollback));
    Close();
    if (mVfs) sqlite3_vfs_unregister(&mVfs->vfs);
    if (mFolderFd >= 0) close(mFolderFd);
}

void TPrefsDBData::Open(const str& path, bool commitEnabled, TPrefsDB* owner, std::function<bool()> playerData) {
    Close();
    mOwner = owner;
    mPlayerData = std::move(playerData);
    mCommitEnabled = commitEnabled;
    mPath = path;
    mInstall = 0;
    mUserIds.clear();
    mSetAsidePath = str();
    mLost = false;
    mCannotKeep = false;
    mReported = false;
    mPending.clear();
    mChangesNotKept = 0;

    bool ready = false;
    if (mPath.byteLength() > 0) {
        // The default file system of the moment, so that one a test installs is the one used.
        if (!mVfs) {
            mVfs.reset(new TRegularFilesVfs());
            mVfs->base = sqlite3_vfs_find(nullptr);
            mVfs->vfs = *mVfs->base;
            std::snprintf(mVfs->name, sizeof(mVfs->name), "ks50prefs-%p", static_cast<void*>(this));
            mVfs->vfs.zName = mVfs->name;
            mVfs->vfs.xOpen = &TRegularFilesVfs::Open;
            mVfs->vfs.xFullPathname = &TRegularFilesVfs::FullPathname;
            sqlite3_vfs_register(&mVfs->vfs, 0);
            InstallOpenWithoutWaiting();
        }
        ChooseOpenPath();
        ready = mCommitEnabled ? OpenToKeep() : OpenToRead();
    }
    // Without its row the install answers defaults and keeps nothing.
    int code = SQLITE_OK;
    if (!ready && OpenEmpty()) SetUpInstall(false, code);
}

bool TPrefsDBData::OpenToKeep() {
    mCannotKeep = true;
    if (mOpenPath.byteLength() == 0) {
        LogLine(
            str::getFormatted("ERROR: The folder of the preferences file \"%1%\" is missing; preferences are "
                              "kept in memory only.",
                              mPath));
        return false;
    }
    const bool companionsClear = ClearCompanions();

    struct stat info;
    const bool present = lstat(mPath.c_str(), &info) == 0;
    str why = present ? Unusable(info) : str();
    if (present && why.byteLength() == 0 && info.st_size == 0 && !IsFirstStartsEmptyFile())
        why = "it is empty";
    int code = SQLITE_OK;
    if (why.byteLength() == 0 && companionsClear) {
        bool opened = false;
        if (StartInPlace(code, opened)) {
            mCannotKeep = false;
            return true;
        }
        // A file that cannot be opened or read as a database blocks the place like a damaged one.
        const int primary = code & 0xff;
        if (present && !opened &&
            (IsDamage(code) || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
             primary == SQLITE_AUTH))
            why = primary == SQLITE_CANTOPEN ? str("it cannot be opened") : str(sqlite3_errstr(code));
    }

    if (why.byteLength() > 0) {
        mLost = true;
        if (!companionsClear) {
            mReported = true;
            LogLine(str::getFormatted(
                "ERROR: The preferences file \"%1%\" is not usable (%2%) and its journal is "
                "in the way; preferences are kept in memory only.",
                mPath, why));
            return false;
        }
        // The player's old file is kept beside the fresh one.
        if (!SetAside(why)) return false;
        bool opened = false;
        if (StartInPlace(code, opened)) {
            mCannotKeep = false;
            return true;
        }
        LogLine(
            str::getFormatted("ERROR: A new preferences file \"%1%\" cannot be written (%2%); preferences "
                              "are kept in memory only.",
                              mPath, sqlite3_errstr(code)));
        return false;
    }

    mReported = true;
    if (IsBusy(code)) {
        LogLine(
            str::getFormatted("ERROR: The preferences file \"%1%\" is locked by another program; "
                              "preferences are kept in memory only.",
                              mPath));
    } else if (!companionsClear) {
        LogLine(
            str::getFormatted("ERROR: The journal of the preferences file \"%1%\" is in the way; "
                              "preferences are kept in memory only.",
                              mPath));
    } else {
        LogLine(
            str::getFormatted("ERROR: The preferences file \"%1%\" cannot be written (%2%); preferences "
                              "are kept in memory only.",
                              mPath, code == SQLITE_OK ? "it is read-only" : sqlite3_errstr(code)));
    }
    // A file that can be read but not written still answers what it holds.
    if (!present) return false;
    int copyCode = SQLITE_OK;
    if (OpenCopy(copyCode) && SetUpInstall(false, copyCode)) return true;
    Close();
    mLost = true;
    return false;
}

bool TPrefsDBData::IsFirstStartsEmptyFile() {
    struct stat info;
    for (int attempt = 1; attempt <= kMaxSetAsideNames; ++attempt) {
        if (lstat(AsideName(mPath, attempt).c_str(), &info) == 0) return false;
    }
    return !(mPlayerData && mPlayerData());
}

void TPrefsDBData::ChooseOpenPath() {
    if (mFolderFd >= 0) close(mFolderFd);
    mFolderFd = -1;
    mVfs->alias[0] = '\0';
    mOpenPath = ResolvedFolderPath(mPath);
    // SQLite keeps a database's full path, and the names it makes beside it,
    // in buffers of its own size: a longer folder is reached through a
    // descriptor of it held open.
    if (mOpenPath.byteLength() == 0 || mOpenPath.byteLength() + kCompanionRoom < mVfs->vfs.mxPathname) return;
    const std::string whole = mOpenPath.c_str();
    const size_t slash = whole.rfind('/');
    const std::string folder = slash == 0 ? "/" : whole.substr(0, slash);
    mFolderFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (mFolderFd < 0) {
        LogLine(str::getFormatted("ERROR: The folder of the preferences file \"%1%\" cannot be opened (%2%).",
                                  mPath, std::strerror(errno)));
        return;
    }
    std::snprintf(mVfs->alias, sizeof(mVfs->alias), "/proc/self/fd/%d/", mFolderFd);
    mOpenPath = str(mVfs->alias) + str(whole.substr(slash + 1).c_str());
}

bool TPrefsDBData::OpenToRead() {
    struct stat info;
    // An empty file holds no database yet, as a missing one.
    if (lstat(mPath.c_str(), &info) != 0 || (S_ISREG(info.st_mode) && info.st_size == 0)) return false;
    int code = SQLITE_OK;
    const str why = Unusable(info);
    if (why.byteLength() == 0 && OpenCopy(code) && SetUpInstall(false, code)) return true;
    Close();
    if (why.byteLength() > 0) {
        mReported = true;
        LogLine(
            str::getFormatted("ERROR: The preferences file \"%1%\" is not a usable database (%2%); "
                              "preferences are kept in memory only.",
                              mPath, why));
    } else {
        ReportUnusable(code);
    }
    return false;
}

bool TPrefsDBData::StartInPlace(int& code, bool& opened) {
    struct stat info;
    const bool made = lstat(mPath.c_str(), &info) != 0;
    opened = OpenInPlace(code);
    if (opened && SetUpInstall(true, code)) return true;
    Close();
    // A file made here that could not be committed leaves nothing behind.
    if (made && !IsBusy(code) && code != SQLITE_OK) RemoveUnfinished();
    return false;
}

void TPrefsDBData::RemoveUnfinished() {
    for (const char* suffix : {"", "-journal"}) {
        const str name = mPath + suffix;
        struct stat info;
        if (lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && std::remove(name.c_str()) != 0)
            LogLine(str::getFormatted("ERROR: The unfinished preferences file \"%1%\" could not be removed.",
                                      name));
    }
}

bool TPrefsDBData::OpenInPlace(int& code) {
    code = sqlite3_open_v2(mOpenPath.c_str(), &mDb,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, mVfs->name);
    if (code != SQLITE_OK) {
        Close();
        return false;
    }
    // SQLite quietly falls back to reading a file it may not write.
    if (sqlite3_db_readonly(mDb, "main") == 1) {
        Close();
        code = SQLITE_OK;
        return false;
    }
    sqlite3_busy_timeout(mDb, kBusyTimeoutMs);
    return Prepare(code);
}

bool TPrefsDBData::OpenCopy(int& code) {
    sqlite3* file = nullptr;
    code = sqlite3_open_v2(mOpenPath.c_str(), &file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, mVfs->name);
    if (code == SQLITE_OK) {
        sqlite3_busy_timeout(file, kBusyTimeoutMs);
        code = sqlite3_open_v2(":memory:", &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    if (code == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(mDb, "main", file, "main");
        if (backup) {
            code = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (code == SQLITE_DONE) code = SQLITE_OK;
        } else {
            code = sqlite3_errcode(mDb);
        }
    }
    sqlite3_close(file);
    if (code != SQLITE_OK) {
        Close();
        return false;
    }
    return Prepare(code);
}

bool TPrefsDBData::OpenEmpty() {
    int code = sqlite3_open_v2(":memory:", &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code == SQLITE_OK && Prepare(code)) return true;
    LogLine(str::getFormatted("ERROR: The preferences could not be kept even in memory (%1%).",
                              sqlite3_errstr(code)));
    Close();
    return false;
}

bool TPrefsDBData::SetUpInstall(bool commit, int& code) {
    mInstall = 0;
    mUserIds.clear();
    const str installKey = SelectInstall();
    {
        sqlite3_stmt* put = Statement(kPutMeta);
        TStatementUse use(put);
        const TPrefsBytes bytes = StoB(installKey.c_str());
        BindText(put, 1, kLastKey);
        BindBytes(put, 2, bytes.data, bytes.size);
        code = sqlite3_step(put);
        if (code != SQLITE_DONE) return false;
    }
    int64_t install = 0;
    {
        sqlite3_stmt* find = Statement(kFindInstall);
        TStatementUse use(find);
        BindText(find, 1, installKey);
        code = sqlite3_step(find);
        if (code == SQLITE_ROW)
            install = sqlite3_column_int64(find, 0);
        else if (code != SQLITE_DONE)
            return false;
    }
    if (install == 0) {
        sqlite3_stmt* add = Statement(kAddInstall);
        TStatementUse use(add);
        BindText(add, 1, installKey);
        code = sqlite3_step(add);
        if (code != SQLITE_DONE) return false;
        install = sqlite3_last_insert_rowid(mDb);
    }
    // The first commit shows whether anything can be kept at all. Values written
    // again as they were change no page, so the header's version number, unused
    // here, is written again as it was: that page always goes to the disk.
    if (commit) {
        int version = 0;
        {
            sqlite3_stmt* read = nullptr;
            code = sqlite3_prepare_v2(mDb, "PRAGMA user_version", -1, &read, nullptr);
            if (code == SQLITE_OK && sqlite3_step(read) == SQLITE_ROW) version = sqlite3_column_int(read, 0);
            sqlite3_finalize(read);
        }
        const str rewrite = str::sprintf("PRAGMA user_version = %d", version);
        code = sqlite3_exec(mDb, rewrite.c_str(), nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) {
            code = sqlite3_extended_errcode(mDb);
            return false;
        }
        for (TStatement step : {kCommit, kBegin}) {
            code = sqlite3_step(Statement(step));
            sqlite3_reset(Statement(step));
            if (code != SQLITE_DONE) return false;
        }
    }
    code = SQLITE_OK;
    mInstall = install;
    ListUsers();
    return true;
}

void TPrefsDBData::ListUsers() {
    mUserIds.clear();
    sqlite3_stmt* list = Statement(kListUsers);
    TStatementUse use(list);
    sqlite3_bind_int64(list, 1, mInstall);
    while (sqlite3_step(list) == SQLITE_ROW) mUserIds.push_back(sqlite3_column_int64(list, 0));
}

bool TPrefsDBData::Prepare(int& code) {
    code = sqlite3_prepare_v3(mDb, kStatementText[kBegin], -1, SQLITE_PREPARE_PERSISTENT,
                              &mStatements[kBegin], nullptr);
    if (code == SQLITE_OK) code = sqlite3_step(mStatements[kBegin]);
    if (code == SQLITE_DONE) {
        sqlite3_reset(mStatements[kBegin]);
        code = sqlite3_exec(mDb, kSchema, nullptr, nullptr, nullptr);
    }
    for (int i = kBegin + 1; code == SQLITE_OK && i < kStatementCount; ++i) {
        code = sqlite3_prepare_v3(mDb, kStatementText[i], -1, SQLITE_PREPARE_PERSISTENT, &mStatements[i],
                                  nullptr);
    }
    // A cut file can still open and answer its first pages.
    if (code == SQLITE_OK) code = QuickCheck();
    if (code == SQLITE_OK) return true;
    if (code != SQLITE_CORRUPT) code = sqlite3_extended_errcode(mDb);
    // Closing rolls back whatever the failed set-up had begun, so the file stays as it was.
    Close();
    return false;
}

int TPrefsDBData::QuickCheck() {
    sqlite3_stmt* check = nullptr;
    int code = sqlite3_prepare_v2(mDb, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_step(check);
        const unsigned char* answer = code == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
        if (code == SQLITE_ROW)
            code = answer && std::strcmp(reinterpret_cast<const char*>(answer), "ok") == 0 ? SQLITE_OK
                                                                                           : SQLITE_CORRUPT;
    }
    sqlite3_finalize(check);
    return code;
}

void TPrefsDBData::Close() {
    for (sqlite3_stmt*& statement : mStatements) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    sqlite3_close(mDb);
    mDb = nullptr;
}

bool TPrefsDBData::IsDamage(int code) {
    switch (code & 0xff) {
        case SQLITE_ERROR:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_MISMATCH:
            return true;
        default:
            return false;
    }
}

bool TPrefsDBData::ClearCompanions() {
    bool clear = true;
    for (const char* suffix : kCompanions) {
        const str name = mPath + suffix;
        struct stat info;
        if (lstat(name.c_str(), &info) != 0 || S_ISREG(info.st_mode)) continue;
        const char* kind = KindOf(info.st_mode);
        // A pipe, socket, device node, link or empty folder holds nothing of the
        // player's; a link's target stays as it is.
        const bool folder = S_ISDIR(info.st_mode);
        if (folder ? rmdir(name.c_str()) == 0 : unlink(name.c_str()) == 0) {
            LogLine(str::getFormatted("The preferences' journal \"%1%\" was %2%, no file; it was removed.",
                                      name, kind));
            continue;
        }
        const str aside = folder ? MoveAside(name) : str();
        if (aside.byteLength() > 0) {
            LogLine(str::getFormatted(
                "The preferences' journal \"%1%\" was %2%, no file; it was moved to \"%3%\".", name, kind,
                aside));
            continue;
        }
        LogLine(
            str::getFormatted("ERROR: The preferences' journal \"%1%\" is %2%, no file, and could not be "
                              "removed.",
                              name, kind));
        clear = false;
    }
    return clear;
}

str TPrefsDBData::MoveAsideWithCompanions() {
    const str aside = MoveAside(mPath);
    if (aside.byteLength() == 0) return aside;
    // A hot journal left beside the old file would be played into the new one.
    for (const char* suffix : kCompanions) {
        const str companion = mPath + suffix;
        struct stat info;
        if (lstat(companion.c_str(), &info) == 0) std::rename(companion.c_str(), (aside + suffix).c_str());
    }
    return aside;
}

bool TPrefsDBData::SetAside(const str& why) {
    mReported = true;
    const str aside = MoveAsideWithCompanions();
    if (aside.byteLength() == 0) {
        LogLine(str::getFormatted(
            "ERROR: The preferences file \"%1%\" is not usable (%2%) and could not be moved "
            "aside; preferences are kept in memory only.",
            mPath, why));
        return false;
    }
    mSetAsidePath = aside;
    LogLine(
        str::getFormatted("ERROR: The preferences file \"%1%\" is not usable (%2%); it was moved to \"%3%\" "
                          "and a new one was started.",
                          mPath, why, aside));
    return true;
}

void TPrefsDBData::ReportUnusable(int code) {
    if (mReported) return;
    switch (code & 0xff) {
        // Missing, unreadable or unwritable files are expected on some machines and not reported.
        case SQLITE_OK:
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
            return;
        default:
            break;
    }
    mReported = true;
    if (IsBusy(code)) {
        LogLine(
            str::getFormatted("ERROR: The preferences file \"%1%\" is locked by another program; preferences "
                              "are kept in memory only.",
                              mPath));
    } else {
        LogLine(
            str::getFormatted("ERROR: The preferences file \"%1%\" is not a usable database (%2%); "
                              "preferences are kept in memory only.",
                              mPath, sqlite3_errstr(code)));
    }
}

sqlite3_stmt* TPrefsDBData::Statement(TStatement which) { return mStatements[which]; }

int TPrefsDBData::Step(sqlite3_stmt* statement) {
    if (!statement) return SQLITE_MISUSE;
    int code = sqlite3_step(statement);
    // The extended code tells a file moved under the game from one that is read-only.
    if (code != SQLITE_DONE && code != SQLITE_ROW) code = sqlite3_extended_errcode(mDb);
    sqlite3_reset(statement);
    return code;
}

bool TPrefsDBData::Run(sqlite3_stmt* statement, const char* busyOutcome) {
    const int code = Step(statement);
    if (code == SQLITE_DONE || code == SQLITE_ROW) return true;
    LogFailure(code, busyOutcome);
    return false;
}

void TPrefsDBData::LogFailure(int code, const char* busyOutcome) {
    if (IsBusy(code)) {
        LogLine(str::getFormatted("ERROR: The preferences file \"%1%\" is locked by another program; %2%.",
                                  mPath, busyOutcome));
    } else {
        LogLine(str::getFormatted("ERROR: The preferences file \"%1%\" could not be written (%2%).", mPath,
                                  mDb ? sqlite3_errmsg(mDb) : sqlite3_errstr(code)));
    }
}

void TPrefsDBData::ExecuteCommit() {
    if (!mDb) return;
    // A write that failed on a full disk has ended the transaction already, and
    // was logged with that cause; there is nothing left to commit.
    if (!sqlite3_get_autocommit(mDb)) CommitChanges("the changes stay uncommitted until the next commit");
    if (mDb && sqlite3_get_autocommit(mDb)) Run(Statement(kBegin));
}

void TPrefsDBData::CommitChanges(const char* busyOutcome) {
    // A commit into a file that is no longer at its name succeeds and keeps nothing.
    if (HasMoved() && !Reopen()) ChangeNotKept();
    if (!mDb || sqlite3_get_autocommit(mDb)) return;
    const int code = Step(Statement(kCommit));
    if (code == SQLITE_DONE) {
        mPending.clear();
        return;
    }
    LogFailure(code, busyOutcome);
    // A busy file keeps the changes for the next commit.
    if (!IsBusy(code)) ChangeNotKept();
}

bool TPrefsDBData::HasMoved() {
    if (!mDb || !mCommitEnabled || mCannotKeep) return false;
    int moved = 0;
    return sqlite3_file_control(mDb, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

bool TPrefsDBData::Change(const TChange& change) {
    // Only a file can be replaced under the game.
    const bool remember = mCommitEnabled && !mCannotKeep;
    if (remember) mPending.push_back(change);
    const int code = Apply(change);
    if (code == SQLITE_OK) return true;
    // The first write after the file was replaced or moved is refused.
    if (code == SQLITE_READONLY_DBMOVED) {
        if (Reopen()) return true;
    } else {
        LogFailure(code, "a change was dropped");
        if (remember && !mPending.empty()) mPending.pop_back();
    }
    ChangeNotKept();
    return false;
}

int TPrefsDBData::Apply(const TChange& change) {
    int code = SQLITE_DONE;
    if (change.kind == TChange::kDeleteUser) {
        if (change.user >= GetNumUsers()) return SQLITE_OK;
        const int64_t id = mUserIds[static_cast<size_t>(change.user)];
        for (TStatement which : {kDeleteUserValues, kDeleteUser}) {
            sqlite3_stmt* statement = Statement(which);
            TStatementUse use(statement);
            sqlite3_bind_int64(statement, 1, id);
            code = Step(statement);
            // A delete that was dropped keeps the user, so the indices still match the file.
            if (code != SQLITE_DONE) return code;
        }
        mUserIds.erase(mUserIds.begin() + change.user);
        return SQLITE_OK;
    }
    while (change.kind == TChange::kUser && GetNumUsers() <= change.user) {
        sqlite3_stmt* add = Statement(kAddUser);
        TStatementUse use(add);
        sqlite3_bind_int64(add, 1, mInstall);
        code = Step(add);
        if (code != SQLITE_DONE) return code;
        mUserIds.push_back(sqlite3_last_insert_rowid(mDb));
    }
    const std::vector<uint8_t> bytes = Encipher(change.value);
    const bool global = change.kind == TChange::kGlobal;
    sqlite3_stmt* put = Statement(global ? kPutGlobal : kPutUserValue);
    TStatementUse use(put);
    sqlite3_bind_int64(put, 1, global ? mInstall : mUserIds[static_cast<size_t>(change.user)]);
    BindText(put, 2, change.key);
    BindBytes(put, 3, bytes.data(), static_cast<int>(bytes.size()));
    code = Step(put);
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

bool TPrefsDBData::Reopen() {
    LogLine(str::getFormatted(
        "The preferences file \"%1%\" was replaced or moved while the game ran; it is opened again.", mPath));
    if (!sqlite3_get_autocommit(mDb)) Step(Statement(kRollback));
    // What this session committed, read from the file that went: it goes to
    // the name when nothing of this session's is there, and carries the
    // session on when the name cannot be used.
    sqlite3* committed = nullptr;
    if (sqlite3_open_v2(":memory:", &committed, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
        SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(committed, "main", mDb, "main");
        const int code = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
        sqlite3_backup_finish(backup);
        if (code != SQLITE_DONE) {
            sqlite3_close(committed);
            committed = nullptr;
        }
    }
    Close();

    // The changes since the last commit go only into the database that commit
    // reached: another player's file, an older copy or anything else at the
    // name would get them in rows that are not theirs.
    struct stat info;
    str aside;
    bool placed = false;
    if (lstat(mPath.c_str(), &info) != 0) {
        placed = committed && WriteCopy(committed);
    } else if (S_ISREG(info.st_mode) && committed && HoldsTheSame(committed)) {
        placed = true;
    } else {
        aside = MoveAsideWithCompanions();
        if (aside.byteLength() == 0) {
            LogLine(str::getFormatted(
                "ERROR: Another file took the place of the preferences file \"%1%\" and could not be moved "
                "aside.",
                mPath));
        } else {
            LogLine(str::getFormatted(
                "ERROR: Another file took the place of the preferences file \"%1%\"; it was moved to "
                "\"%2%\" and this session's preferences were written in its place.",
                mPath, aside));
            placed = committed && WriteCopy(committed);
        }
    }
    int code = SQLITE_OK;
    bool opened = false;
    const bool reopened = placed && StartInPlace(code, opened);
    if (!reopened) {
        LogLine(str::getFormatted(
            "ERROR: The preferences file \"%1%\" cannot be opened again (%2%); preferences are kept in "
            "memory only.",
            mPath, code == SQLITE_OK ? "it is missing, read-only or in the way" : sqlite3_errstr(code)));
        mCannotKeep = true;
        mDb = committed;
        committed = nullptr;
        if (!mDb || !Prepare(code) || !SetUpInstall(false, code)) {
            Close();
            if (OpenEmpty()) SetUpInstall(false, code);
        }
    }
    sqlite3_close(committed);
    bool kept = mDb != nullptr;
    for (size_t i = 0; kept && i < mPending.size(); ++i) {
        code = Apply(mPending[i]);
        if (code != SQLITE_OK) {
            LogFailure(code, "a change was dropped");
            kept = false;
        }
    }
    // Told once the session's own file is in place, as the handler may read it.
    if (aside.byteLength() > 0 && mOnReplaced) mOnReplaced(aside);
    return kept && reopened;
}

bool TPrefsDBData::HoldsTheSame(sqlite3* committed) {
    sqlite3* file = nullptr;
    bool same = false;
    if (sqlite3_open_v2(mOpenPath.c_str(), &file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, mVfs->name) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(file, kBusyTimeoutMs);
        const std::string theirs = Contents(file);
        same = !theirs.empty() && theirs == Contents(committed);
    }
    sqlite3_close(file);
    return same;
}

bool TPrefsDBData::WriteCopy(sqlite3* from) {
    sqlite3* file = nullptr;
    int code = sqlite3_open_v2(mOpenPath.c_str(), &file,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, mVfs->name);
    if (code == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(file, "main", from, "main");
        code = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(file);
        sqlite3_backup_finish(backup);
    }
    sqlite3_close(file);
    if (code == SQLITE_DONE) return true;
    RemoveUnfinished();
    return false;
}

void TPrefsDBData::ChangeNotKept() {
    ++mChangesNotKept;
    // A failure that ended the transaction took every change since the last
    // commit with it: the game goes on from what the file holds.
    if (mDb && sqlite3_get_autocommit(mDb)) {
        mPending.clear();
        ListUsers();
        Run(Statement(kBegin));
        if (mOwner) {
            mOwner->mUserCache.clear();
            mOwner->mCachedCurrentUser = -2;
        }
    }
    if (mOnChangeNotKept) mOnChangeNotKept();
}

void TPrefsDBData::Commit() {
    if (mCommitEnabled) ExecuteCommit();
}

str TPrefsDBData::SelectInstall() {
    if (TFile* file = OpenFile("install.txt", kFileRead)) {
        str key;
        const long length = file->GetLength();
        if (length > 0) {
            std::string text(static_cast<size_t>(length), '\0');
            const int read = file->Read(&text[0], static_cast<int>(std::min<long>(length, INT32_MAX)));
            text.resize(read > 0 ? static_cast<size_t>(read) : 0);
            for (char& c : text) {
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
            }
            key = Encrypt(text.c_str());
        } else {
            key = "unknown";
            sqlite3_stmt* get = Statement(kGetMeta);
            if (get) {
                TStatementUse use(get);
                BindText(get, 1, kLastKey);
                if (sqlite3_step(get) == SQLITE_ROW) {
                    key = BtoS({sqlite3_column_blob(get, 0), sqlite3_column_bytes(get, 0)});
                }
            }
        }
        CloseFile(file);
        return key;
    }
    str setting = TPlatform::GetConfig("installkey");
    setting.toLower();
    if (setting.byteLength() == 0) setting = "unknown";
    return Encrypt(setting.c_str());
}

str TPrefsDBData::Encrypt(const char* text) { return mOwner->mCipher->EncryptString(text); }

std::vector<uint8_t> TPrefsDBData::Encipher(const str& value) {
    TCipher& cipher = *mOwner->mCipher;
    const uint8_t* source = reinterpret_cast<const uint8_t*>(value.c_str());
    const int length = value.byteLength();
    const int size = cipher.EncryptBuffer(source, length, nullptr, 0, false);
    if (size <= 0) return {};
    std::vector<uint8_t> out(static_cast<size_t>(size));
    if (cipher.EncryptBuffer(source, length, out.data(), size, false) != 0) return {};
    return out;
}

str TPrefsDBData::Decipher(const void* bytes, int size) {
    if (!bytes || size <= 0) return str();
    TCipher& cipher = *mOwner->mCipher;
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    const int plainSize = cipher.DecryptBuffer(source, size, nullptr, 0, false);
    if (plainSize <= 0) return str();
    std::vector<uint8_t> plain(static_cast<size_t>(plainSize));
    if (cipher.DecryptBuffer(source, size, plain.data(), plainSize, false) != 0) return str();
    return BtoS({plain.data(), plainSize});
}

str TPrefsDBData::ReadValue(sqlite3_stmt* statement, const str& defaultValue) {
    if (sqlite3_step(statement) != SQLITE_ROW) return defaultValue;
    return Decipher(sqlite3_column_blob(statement, 0), sqlite3_column_bytes(statement, 0));
}

str TPrefsDBData::GetGlobal(const str& key, const str& defaultValue) {
    if (mInstall == 0) return defaultValue;
    sqlite3_stmt* get = Statement(kGetGlobal);
    TStatementUse use(get);
    sqlite3_bind_int64(get, 1, mInstall);
    BindText(get, 2, key);
    return ReadValue(get, defaultValue);
}

void TPrefsDBData::SetGlobal(const str& key, const str& value) {
    if (mInstall != 0) Change({TChange::kGlobal, -1, key, value});
}

str TPrefsDBData::GetUserValue(int user, const str& key, const str& defaultValue) {
    if (user < 0 || user >= GetNumUsers()) return defaultValue;
    sqlite3_stmt* get = Statement(kGetUserValue);
    TStatementUse use(get);
    sqlite3_bind_int64(get, 1, mUserIds[static_cast<size_t>(user)]);
    BindText(get, 2, key);
    return ReadValue(get, defaultValue);
}

void TPrefsDBData::SetUserValue(int user, const str& key, const str& value) {
    if (user >= 0 && mInstall != 0) Change({TChange::kUser, user, key, value});
}

void TPrefsDBData::DeleteUser(int user) {
    if (user < 0 || user >= GetNumUsers()) return;
    if (Change({TChange::kDeleteUser, user, str(), str()}) && mCommitEnabled) ExecuteCommit();
}

TPrefsBytes TPrefsDBData::StoB(const char* text) { return {text, static_cast<int>(std::strlen(text)) + 1}; }

str TPrefsDBData::BtoS(TPrefsBytes bytes) {
    if (!bytes.data || bytes.size <= 0) return str();
    const char* text = static_cast<const char*>(bytes.data);
    const void* zero = std::memchr(text, 0, static_cast<size_t>(bytes.size));
    const int length = zero ? static_cast<int>(static_cast<const char*>(zero) - text) : bytes.size;
    return str(text, length);
}

// ---------------------------------------------------------------------------
// TPrefsDB

TPrefsDB::TPrefsDB(bool commitEnabled, std::function<bool()> playerData) : mCommitEnabled(commitEnabled) {
    mKeyText = TPlatform::GetConfig("encryptionkey");
    mCipher.reset(new TCipher(mKeyText));
    if (mKeyText.byteLength() == 0) LogLine("ERROR: No encryption key set before TPrefsDB construction!");

    str path;
    TFileLocation location;
    if (ResolveLocation(kPrefsFileName, false, location, nullptr)) {
        if (location.kind == TFileLocation::kDisk) path = location.path;
    } else if (GetUserDirectory().byteLength() > 0) {
        // The resolver refuses a folder at the name; it is in the way like any other blocker.
        path = GetUserDirectory() + "/" + kPrefsDiskName;
    }
    mPath = path;
    mData.reset(new TPrefsDBData());
    mData->Open(path, mCommitEnabled, this, std::move(playerData));

    mCurrentUserKey = "curuser";
    mCachedCurrentUser = -2;
}

TPrefsDB::~TPrefsDB() {
    // Nobody is told at the close what its last commit could not keep.
    mData->SetChangeNotKeptHandler(nullptr);
    mData->SetReplacedHandler(nullptr);
    // The storage needs the cipher until it is gone.
    mData.reset();
    mUserCache.clear();
    mCipher.reset();
}

void TPrefsDB::Commit() {
    if (mCommitEnabled) mData->Commit();
}

str TPrefsDB::GetStrPreference(const str& key, const str& defaultValue, int user) {
    if (user == -1) return mData->GetGlobal(key, defaultValue);
    if (user < -2) return defaultValue;

    const int current = GetCurrentUser();
    if (user != -2 && user != current) return mData->GetUserValue(user, key, defaultValue);
    if (current == -1) return mData->GetGlobal(key, defaultValue);

    if (key != mCurrentUserKey) {
        auto cached = mUserCache.find(key);
        if (cached != mUserCache.end() && cached->second.byteLength() > 0) return cached->second;
    }
    str value = mData->GetUserValue(current, key, defaultValue);
    mUserCache[key] = value;
    return value;
}

int TPrefsDB::GetIntPreference(const str& key, int defaultValue, int user) {
    return GetStrPreference(key, str::sprintf("%d", defaultValue), user).toInt();
}

void TPrefsDB::SetStrPreference(const str& key, const str& value, int user, bool commit) {
    // No user lives below -2.
    if (user < -2) return;

    bool global = true;
    if (user != -1) {
        const int current = GetCurrentUser();
        if (user != -2 && user != current) {
            mData->SetUserValue(user, key, value);
            global = false;
        } else if (current != -1) {
            mData->SetUserValue(current, key, value);
            mUserCache[key] = value;
            global = false;
        }
    }
    if (global) {
        mCachedCurrentUser = -2;
        mData->SetGlobal(key, value);
    }
    if (commit && mCommitEnabled) mData->Commit();
}

void TPrefsDB::SetIntPreference(const str& key, int value, int user, bool commit) {
    SetStrPreference(key, str::sprintf("%d", value), user, commit);
}

int TPrefsDB::GetCurrentUser() {
    if (mCachedCurrentUser == -2) {
        const int stored = GetIntPreference(mCurrentUserKey, -1, -1);
        // Anything below -1 names no user.
        mCachedCurrentUser = stored < -1 ? -1 : stored;
        mUserCache.clear();
    }
    return mCachedCurrentUser;
}

void TPrefsDB::SetCurrentUser(int index) {
    if (index < -1) index = -1;
    SetIntPreference(mCurrentUserKey, index, -1, false);
    mCachedCurrentUser = index;
    mUserCache.clear();
}

void TPrefsDB::DeleteUser(int index) {
    if (index >= 0 && index < GetNumUsers()) mData->DeleteUser(index);
}

int TPrefsDB::GetNumUsers() const { return mData->GetNumUsers(); }

str TPrefsDB::GetSetAsidePath() const { return mData->GetSetAsidePath(); }

bool TPrefsDB::LostStoredValues() const { return mData->LostStoredValues(); }

bool TPrefsDB::CannotKeep() const { return mData->CannotKeep(); }

int TPrefsDB::GetChangesNotKept() const { return mData->GetChangesNotKept(); }

void TPrefsDB::SetChangeNotKeptHandler(std::function<void()> handler) {
    mData->SetChangeNotKeptHandler(std::move(handler));
}

void TPrefsDB::SetReplacedHandler(std::function<void(const str&)> handler) {
    mData->SetReplacedHandler(std::move(handler));
}

}  // namespace KS50
