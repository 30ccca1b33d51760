#include "core/persist/TPrefsDB.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/files/TFile.h"
#include "core/files/TFileLocation.h"
#include "core/files/WholeFile.h"
#include "core/foundation/TPlatform.h"
#include "core/persist/TCipher.h"

namespace KS50 {

namespace {

const char* const kPrefsFileName = "user:prefsdb.dat";
const char* const kLastKey = "lastkey";
// Long enough to ride out another process's commit, short enough not to stall a frame for long.
const int kBusyTimeoutMs = 200;
// Names tried for a damaged file moved aside; with all of them taken it stays in place.
const int kMaxSetAsideNames = 20;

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

}  // namespace

// ---------------------------------------------------------------------------
// TPrefsDBData

TPrefsDBData::~TPrefsDBData() {
    if (mDb) {
        if (mCommitEnabled && !sqlite3_get_autocommit(mDb))
            Run(Statement(kCommit), "the uncommitted changes were dropped");
        // A commit that could not finish leaves its transaction open.
        if (!sqlite3_get_autocommit(mDb)) Run(Statement(kRollback));
    }
    Close();
}

void TPrefsDBData::Open(const str& path, bool commitEnabled, TPrefsDB* owner) {
    Close();
    mOwner = owner;
    mCommitEnabled = commitEnabled;
    mPath = path;
    mInstall = 0;
    mUserIds.clear();

    bool ready = false;
    if (mPath.byteLength() > 0) {
        int code = SQLITE_OK;
        long size = 0;
        const TWholeFile kind = CheckDiskFile(mPath, kMaxWholeFileBytes, &size);
        // The database never leaves a file of its own empty once it has been
        // committed, so an empty one was cut.
        bool damaged = kind == TWholeFile::kRefused || (kind == TWholeFile::kRead && size == 0);
        if (damaged) code = SQLITE_NOTADB;
        if (!damaged) {
            bool tryCopy = !mCommitEnabled;
            if (mCommitEnabled) {
                ready = OpenInPlace(code);
                tryCopy = !ready && code == SQLITE_OK;
            }
            if (tryCopy) ready = OpenCopy(code);
            damaged = !ready && IsDamage(code);
        }
        // Only the game's own database starts afresh; the player's old file is kept beside it.
        if (damaged && mCommitEnabled && SetAside(code)) {
            ready = OpenInPlace(code);
        } else if (!ready && kind != TWholeFile::kRefused) {
            ReportUnusable(code);
        }
    }
    if (!ready && !OpenEmpty()) return;

    const str installKey = SelectInstall();

    {
        sqlite3_stmt* put = Statement(kPutMeta);
        TStatementUse use(put);
        const TPrefsBytes bytes = StoB(installKey.c_str());
        BindText(put, 1, kLastKey);
        BindBytes(put, 2, bytes.data, bytes.size);
        Run(put);
    }

    {
        sqlite3_stmt* find = Statement(kFindInstall);
        TStatementUse use(find);
        BindText(find, 1, installKey);
        if (sqlite3_step(find) == SQLITE_ROW) mInstall = sqlite3_column_int64(find, 0);
    }
    if (mInstall == 0) {
        sqlite3_stmt* add = Statement(kAddInstall);
        bool added = false;
        {
            TStatementUse use(add);
            BindText(add, 1, installKey);
            added = Run(add);
        }
        // Without its row the install answers defaults and keeps nothing.
        if (!added) return;
        mInstall = sqlite3_last_insert_rowid(mDb);
        if (mCommitEnabled) ExecuteCommit();
    }

    sqlite3_stmt* list = Statement(kListUsers);
    TStatementUse use(list);
    sqlite3_bind_int64(list, 1, mInstall);
    while (sqlite3_step(list) == SQLITE_ROW) mUserIds.push_back(sqlite3_column_int64(list, 0));
}

bool TPrefsDBData::OpenInPlace(int& code) {
    code = sqlite3_open_v2(mPath.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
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
    code = sqlite3_open_v2(mPath.c_str(), &file, SQLITE_OPEN_READONLY, nullptr);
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
    if (code != SQLITE_CORRUPT) code = sqlite3_errcode(mDb);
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

bool TPrefsDBData::SetAside(int code) {
    // A hot journal left beside the old file would be played into the new one.
    const str journal = mPath + "-journal";
    struct stat info;
    for (int attempt = 1; attempt <= kMaxSetAsideNames; ++attempt) {
        const str aside =
            attempt == 1 ? mPath + ".damaged" : str::sprintf("%s.damaged-%d", mPath.c_str(), attempt);
        if (lstat(aside.c_str(), &info) == 0) continue;
        if (std::rename(mPath.c_str(), aside.c_str()) != 0) break;
        if (lstat(journal.c_str(), &info) == 0) std::rename(journal.c_str(), (aside + "-journal").c_str());
        mSetAsidePath = aside;
        mReported = true;
        LogLine(
            str::getFormatted("ERROR: The preferences file \"%1%\" is not a usable database (%2%); it was "
                              "moved to \"%3%\" and a new one was started.",
                              mPath, sqlite3_errstr(code), aside));
        return true;
    }
    LogLine(
        str::getFormatted("ERROR: The preferences file \"%1%\" is not a usable database (%2%) and could not "
                          "be moved aside; preferences are kept in memory only.",
                          mPath, sqlite3_errstr(code)));
    mReported = true;
    return false;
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

bool TPrefsDBData::Run(sqlite3_stmt* statement, const char* busyOutcome) {
    if (!statement) return false;
    const int code = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (code == SQLITE_DONE || code == SQLITE_ROW) return true;
    if (IsBusy(code)) {
        LogLine(str::getFormatted("ERROR: The preferences file \"%1%\" is locked by another program; %2%.",
                                  mPath, busyOutcome));
    } else {
        LogLine(str::getFormatted("ERROR: The preferences file \"%1%\" could not be written (%2%).", mPath,
                                  sqlite3_errmsg(mDb)));
    }
    return false;
}

void TPrefsDBData::ExecuteCommit() {
    if (!mDb) return;
    // A write that failed on a full disk has ended the transaction already, and
    // was logged with that cause; there is nothing left to commit.
    if (!sqlite3_get_autocommit(mDb))
        Run(Statement(kCommit), "the changes stay uncommitted until the next commit");
    if (sqlite3_get_autocommit(mDb)) Run(Statement(kBegin));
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
    if (mInstall == 0) return;
    const std::vector<uint8_t> bytes = Encipher(value);
    sqlite3_stmt* put = Statement(kPutGlobal);
    TStatementUse use(put);
    sqlite3_bind_int64(put, 1, mInstall);
    BindText(put, 2, key);
    BindBytes(put, 3, bytes.data(), static_cast<int>(bytes.size()));
    Run(put);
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
    if (user < 0 || mInstall == 0) return;
    while (GetNumUsers() <= user) {
        sqlite3_stmt* add = Statement(kAddUser);
        TStatementUse use(add);
        sqlite3_bind_int64(add, 1, mInstall);
        if (!Run(add)) return;
        mUserIds.push_back(sqlite3_last_insert_rowid(mDb));
    }
    const std::vector<uint8_t> bytes = Encipher(value);
    sqlite3_stmt* put = Statement(kPutUserValue);
    TStatementUse use(put);
    sqlite3_bind_int64(put, 1, mUserIds[static_cast<size_t>(user)]);
    BindText(put, 2, key);
    BindBytes(put, 3, bytes.data(), static_cast<int>(bytes.size()));
    Run(put);
}

void TPrefsDBData::DeleteUser(int user) {
    if (user < 0 || user >= GetNumUsers()) return;
    const int64_t id = mUserIds[static_cast<size_t>(user)];
    for (TStatement which : {kDeleteUserValues, kDeleteUser}) {
        sqlite3_stmt* statement = Statement(which);
        TStatementUse use(statement);
        sqlite3_bind_int64(statement, 1, id);
        // A delete that was dropped keeps the user, so the indices still match the file.
        if (!Run(statement)) return;
    }
    mUserIds.erase(mUserIds.begin() + user);
    if (mCommitEnabled) ExecuteCommit();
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

TPrefsDB::TPrefsDB(bool commitEnabled) : mCommitEnabled(commitEnabled) {
    mKeyText = TPlatform::GetConfig("encryptionkey");
    mCipher.reset(new TCipher(mKeyText));
    if (mKeyText.byteLength() == 0) LogLine("ERROR: No encryption key set before TPrefsDB construction!");

    str path;
    TFileLocation location;
    if (ResolveLocation(kPrefsFileName, false, location, nullptr) && location.kind == TFileLocation::kDisk) {
        path = location.path;
    }
    mData.reset(new TPrefsDBData());
    mData->Open(path, mCommitEnabled, this);

    mCurrentUserKey = "curuser";
    mCachedCurrentUser = -2;
}

TPrefsDB::~TPrefsDB() {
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

}  // namespace KS50
