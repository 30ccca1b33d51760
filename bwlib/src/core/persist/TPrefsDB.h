#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/foundation/str.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_vfs;

namespace KS50 {

class TCipher;
class TPrefsDB;

// A byte range handed to or read from the database; not owned.
struct TPrefsBytes {
    const void* data = nullptr;
    int size = 0;
};

// SQLite's default file system, except that a name which is there but is no
// regular file does not open: a pipe there would block the open for ever, and
// a folder or a link is neither a database nor a journal. A folder whose path
// is too long for SQLite is reached by a short name of its own.
struct TRegularFilesVfs;

// The storage behind TPrefsDB: an SQLite file (or an in-memory stand-in) with
// one open transaction from Open to destruction, so that every read sees the
// writes before them whether or not they were committed.
class TPrefsDBData {
public:
    TPrefsDBData();
    // Commits when commits are enabled, rolls back otherwise.
    ~TPrefsDBData();
    TPrefsDBData(const TPrefsDBData&) = delete;
    TPrefsDBData& operator=(const TPrefsDBData&) = delete;

    // path: the disk file, or empty when there is none to use. playerData:
    // whether the folder holds what a player left (saves), asked when an empty
    // file lies at the name; may be empty.
    void Open(const str& path, bool commitEnabled, TPrefsDB* owner, std::function<bool()> playerData = {});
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
    bool LostStoredValues() const { return mLost; }
    bool CannotKeep() const { return mCannotKeep; }
    int GetChangesNotKept() const { return mChangesNotKept; }
    void SetChangeNotKeptHandler(std::function<void()> handler) { mOnChangeNotKept = std::move(handler); }
    void SetReplacedHandler(std::function<void(const str&)> handler) { mOnReplaced = std::move(handler); }

    // The text with its zero byte, as stored; not copied.
    static TPrefsBytes StoB(const char* text);
    // Stored bytes up to their first zero byte.
    static str BtoS(TPrefsBytes bytes);

private:
    // A change made since the last commit that reached the file: made again
    // when the file has to be opened anew before that commit.
    struct TChange {
        enum TKind { kGlobal, kUser, kDeleteUser } kind;
        int user;
        str key;
        str value;
    };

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

    // The game's own file: used in place, or whatever blocks its place moved
    // aside for a fresh one; false when nothing can be written there (logged).
    bool OpenToKeep();
    // Anyone else's: a copy in memory of a usable file.
    bool OpenToRead();
    // The file in place with the install set up and committed; false with the
    // SQLite code of the failure, leaving no database open and no file that
    // this call made. opened: the file was read as a database.
    bool StartInPlace(int& code, bool& opened);
    // Removes the file and its journal at the name, as a start that could not commit leaves them.
    void RemoveUnfinished();
    // Each answers false with the SQLite code of the failure (0 when the file can
    // only be read) and leaves no database open.
    bool OpenInPlace(int& code);
    bool OpenCopy(int& code);
    bool OpenEmpty();
    // The last key, the install's row and its users; commits when asked.
    bool SetUpInstall(bool commit, int& code);
    // Starts the transaction, makes the tables and prepares the statements.
    bool Prepare(int& code);
    void Close();
    // A cut file passes the opening; a whole-file check finds it. SQLITE_CORRUPT then.
    int QuickCheck();
    static bool IsDamage(int code);
    // Whether an empty file at the name is what a first start killed in its
    // first commit left, rather than a list of players emptied: nothing of a
    // player's, saves or a file set aside before, lies beside it.
    bool IsFirstStartsEmptyFile();
    // Sets the open path: the folder's links resolved, or a short name for a
    // folder whose path is too long for SQLite; empty when the folder is missing.
    void ChooseOpenPath();
    // Removes or moves aside what lies at the journal's names but is no regular
    // file, one line each; false when one of them stays.
    bool ClearCompanions();
    // Moves what blocks the file's place (and its journals) to a free name
    // beside it; false (logged) when there is none or the move failed.
    bool SetAside(const str& why);
    // Moves what is at the name, with its journals, to a free name beside it;
    // that name, or empty when it stays.
    str MoveAsideWithCompanions();
    // Logs (once) why the file could not be used, unless it is simply missing or unwritable.
    void ReportUnusable(int code);

    sqlite3_stmt* Statement(TStatement which);
    // Steps and resets a statement that returns no rows; the SQLite code.
    int Step(sqlite3_stmt* statement);
    // Logs a failed write or commit, with what became of the change when the file was busy.
    void LogFailure(int code, const char* busyOutcome);
    // Runs a statement that returns no rows; false (logged) on failure.
    bool Run(sqlite3_stmt* statement, const char* busyOutcome = "a change was dropped");
    // Makes the change and remembers it until the next commit; a file replaced
    // or moved under the game is opened again at its name once. False when the
    // change cannot be kept.
    bool Change(const TChange& change);
    // The SQLite code of the change's first failed statement.
    int Apply(const TChange& change);
    // The file at the name, with what this session committed when nothing is
    // there and the changes since made again; false (in memory from then on) when
    // it cannot be written. What is at the name but is not the database this
    // session last committed (another player's file, an older copy, a folder,
    // garbage) is never written: it is moved aside and the session's written anew.
    bool Reopen();
    // True when the file at the name holds exactly what committed holds.
    bool HoldsTheSame(sqlite3* committed);
    // Writes the committed contents of from to a new file at the name; false
    // (leaving no file) when that fails.
    bool WriteCopy(sqlite3* from);
    bool HasMoved();
    // A change that could not be kept: counted and handed on; when the
    // transaction went with it, so did every change since the last commit.
    void ChangeNotKept();
    void ListUsers();
    // Commits unless the file was moved first; busyOutcome as for LogFailure.
    void CommitChanges(const char* busyOutcome);
    str ReadValue(sqlite3_stmt* statement, const str& defaultValue);
    std::vector<uint8_t> Encipher(const str& value);
    str Decipher(const void* bytes, int size);
    void ExecuteCommit();

    bool mCommitEnabled = false;
    TPrefsDB* mOwner = nullptr;
    str mPath;
    // The path SQLite opens: the folder's links resolved, so that refusing to
    // follow one refuses only a link at the file's own name.
    str mOpenPath;
    std::unique_ptr<TRegularFilesVfs> mVfs;
    sqlite3* mDb = nullptr;
    sqlite3_stmt* mStatements[kStatementCount] = {};
    bool mReported = false;
    str mSetAsidePath;
    bool mLost = false;
    bool mCannotKeep = false;
    int64_t mInstall = 0;
    // The users of the selected install in index order.
    std::vector<int64_t> mUserIds;
    std::vector<TChange> mPending;
    int mChangesNotKept = 0;
    std::function<void()> mOnChangeNotKept;
    std::function<void(const str&)> mOnReplaced;
    std::function<bool()> mPlayerData;
    // The folder, held open for its short name; -1 when the path is short enough.
    int mFolderFd = -1;
};

// The player's persistent preferences: global values and one set per user,
// values enciphered with the settings cipher.
class TPrefsDB {
public:
    // playerData: see TPrefsDBData::Open.
    explicit TPrefsDB(bool commitEnabled, std::function<bool()> playerData = {});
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
    // A database found at construction could not be read: this one started empty.
    bool LostStoredValues() const;
    // Commits are enabled but reach no file (it can be neither written nor
    // replaced, or its folder is missing or full): this session's changes
    // stay in memory.
    bool CannotKeep() const;
    // Changes of this session that could not be kept on the disk (a full disk,
    // a file that cannot be opened again after it was replaced); each also
    // calls the handler, which is dropped before the database closes.
    int GetChangesNotKept() const;
    void SetChangeNotKeptHandler(std::function<void()> handler);
    // Another file found at the name while the game ran (not this session's
    // database) was moved to the path handed on, and the session's players and
    // options were written in its place. Dropped before the database closes.
    void SetReplacedHandler(std::function<void(const str&)> handler);
    // The disk file, empty when the player's folder is no disk folder.
    const str& GetPath() const { return mPath; }

private:
    friend class TPrefsDBData;

    std::unique_ptr<TCipher> mCipher;
    str mKeyText;
    bool mCommitEnabled = false;
    str mPath;
    std::unique_ptr<TPrefsDBData> mData;
    str mCurrentUserKey;
    int mCachedCurrentUser = -2;
    std::map<str, str> mUserCache;
};

}  // namespace KS50
