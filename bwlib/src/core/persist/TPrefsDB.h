#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/foundation/str.h"

struct sqlite3;
struct sqlite3_stmt;

namespace KS50 {

class TCipher;
class TPrefsDB;

// A byte range handed to or read from the database; not owned.
struct TPrefsBytes {
    const void* data = nullptr;
    int size = 0;
};

// The storage behind TPrefsDB: an SQLite file (or an in-memory stand-in) with
// one open transaction from Open to destruction, so that every read sees the
// writes before them whether or not they were committed.
class TPrefsDBData {
public:
    TPrefsDBData() = default;
    // Commits when commits are enabled, rolls back otherwise.
    ~TPrefsDBData();
    TPrefsDBData(const TPrefsDBData&) = delete;
    TPrefsDBData& operator=(const TPrefsDBData&) = delete;

    // path: the disk file, or empty when there is none to use.
    void Open(const str& path, bool commitEnabled, TPrefsDB* owner);
    str SelectInstall();
    // The cipher's text form of text, with its zero byte enciphered too.
    str Encrypt(const char* text);

    str GetGlobal(const str& key, const str& defaultValue);
    void SetGlobal(const str& key, const str& value);
    str GetUserValue(int user, const str& key, const str& defaultValue);
    void SetUserValue(int user, const str& key, const str& value);
    void DeleteUser(int user);
    int GetNumUsers() const { return static_cast<int>(mUserIds.size()); }
    void Commit();
    const str& GetSetAsidePath() const { return mSetAsidePath; }

    // The text with its zero byte, as stored; not copied.
    static TPrefsBytes StoB(const char* text);
    // Stored bytes up to their first zero byte.
    static str BtoS(TPrefsBytes bytes);

private:
    enum TStatement {
        kBegin,
        kCommit,
        kRollback,
        kGetMeta,
        kPutMeta,
        kFindInstall,
        kAddInstall,
        kGetGlobal,
        kPutGlobal,
        kListUsers,
        kAddUser,
        kDeleteUser,
        kDeleteUserValues,
        kGetUserValue,
        kPutUserValue,
        kStatementCount
    };

    // Each answers false with the SQLite code of the failure (0 when the file can
    // only be read) and leaves no database open.
    bool OpenInPlace(int& code);
    bool OpenCopy(int& code);
    bool OpenEmpty();
    // Starts the transaction, makes the tables and prepares the statements.
    bool Prepare(int& code);
    void Close();
    // A cut file passes the opening; a whole-file check finds it. SQLITE_CORRUPT then.
    int QuickCheck();
    static bool IsDamage(int code);
    // Moves the damaged file (and its journal) to a free name beside it; false
    // (logged) when there is none or the move failed.
    bool SetAside(int code);
    // Logs (once) why the file could not be used, unless it is simply missing or unwritable.
    void ReportUnusable(int code);

    sqlite3_stmt* Statement(TStatement which);
    // Runs a statement that returns no rows; false (logged, with what became of
    // the change when the file was busy) on failure.
    bool Run(sqlite3_stmt* statement, const char* busyOutcome = "a change was dropped");
    str ReadValue(sqlite3_stmt* statement, const str& defaultValue);
    std::vector<uint8_t> Encipher(const str& value);
    str Decipher(const void* bytes, int size);
    void ExecuteCommit();

    bool mCommitEnabled = false;
    TPrefsDB* mOwner = nullptr;
    str mPath;
    sqlite3* mDb = nullptr;
    sqlite3_stmt* mStatements[kStatementCount] = {};
    bool mReported = false;
    str mSetAsidePath;
    int64_t mInstall = 0;
    // The users of the selected install in index order.
    std::vector<int64_t> mUserIds;
};

// The player's persistent preferences: global values and one set per user,
// values enciphered with the settings cipher.
class TPrefsDB {
public:
    explicit TPrefsDB(bool commitEnabled);
    ~TPrefsDB();
    TPrefsDB(const TPrefsDB&) = delete;
    TPrefsDB& operator=(const TPrefsDB&) = delete;

    // User indices: -1 the globals, -2 the current user (the globals when there
    // is none), 0 or more that user.
    void Commit();
    str GetStrPreference(const str& key, const str& defaultValue, int user);
    int GetIntPreference(const str& key, int defaultValue, int user);
    void SetStrPreference(const str& key, const str& value, int user, bool commit);
    void SetIntPreference(const str& key, int value, int user, bool commit);
    int GetCurrentUser();
    void SetCurrentUser(int index);
    void DeleteUser(int index);
    int GetNumUsers() const;
    // Where a damaged database found at construction was moved; empty when none was.
    str GetSetAsidePath() const;

private:
    friend class TPrefsDBData;

    std::unique_ptr<TCipher> mCipher;
    str mKeyText;
    bool mCommitEnabled = false;
    std::unique_ptr<TPrefsDBData> mData;
    str mCurrentUserKey;
    int mCachedCurrentUser = -2;
    std::map<str, str> mUserCache;
};

}  // namespace KS50
