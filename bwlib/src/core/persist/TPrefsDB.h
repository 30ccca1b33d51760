#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/str.h"
#include "core/persist/TPrefsFileKeeper.h"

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

// Why the values stored before a start were lost.
enum class TPrefsLoss {
    kNone,
    // The file could not be read as a database (garbage, cut, emptied).
    kDamaged,
    // Something that is no file was at its name (a folder, a link, a pipe).
    kInTheWay,
    // There was no file, though a player's saves lay beside its name.
    kMissing,
};

// The storage behind TPrefsDB. The session reads and writes a copy in memory;
// each commit makes the changes since the last one in the file, in one SQLite
// transaction, by the rows' identifiers. Between commits nothing of the game
// is open in the file.
class TPrefsDBData {
public:
    TPrefsDBData();
    // Commits when commits are enabled.
    ~TPrefsDBData();
    TPrefsDBData(const TPrefsDBData&) = delete;
    TPrefsDBData& operator=(const TPrefsDBData&) = delete;

    // path: the disk file, or empty when there is none to use. playerData:
    // whether the folder holds what a player left (saves), asked when an empty
    // file or none lies at the name; may be empty.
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
    bool LostStoredValues() const { return mLoss != TPrefsLoss::kNone; }
    TPrefsLoss GetLoss() const { return mLoss; }
    const str& GetReplacedAsidePath() const { return mReplacedAside; }
    bool CannotKeep() const { return mCannotKeep; }
    int GetChangesNotKept() const { return mChangesNotKept; }
    void SetChangeNotKeptHandler(std::function<void()> handler) { mOnChangeNotKept = std::move(handler); }
    void SetReplacedHandler(std::function<bool(const str&)> handler) { mOnReplaced = std::move(handler); }

    // The text with its zero byte, as stored; not copied.
    static TPrefsBytes StoB(const char* text);
    // Stored bytes up to their first zero byte.
    static str BtoS(TPrefsBytes bytes);

private:
    // A change made since the last commit, made again in the file at the
    // next. Rows are named by their identifiers: an index would name another
    // row in a file that changed meanwhile.
    struct TChange {
        enum TKind { kMeta, kDeleteMeta, kInstall, kGlobal, kAddUser, kDeleteUser, kUserValue } kind;
        // The row's identifier; 0 in a new row's change until it is made.
        int64_t id;
        // A new user's install.
        int64_t parent;
        std::string key;
        // Stored bytes: enciphered for preferences.
        std::string value;
    };

    enum TStatement {
        kBegin,
        kCommit,
        kRollback,
        kGetMeta,
        kPutMeta,
        kDeleteMeta,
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
    using TStatements = sqlite3_stmt* [kStatementCount];

    // The game's own file: used in place, or whatever blocks its place moved
    // aside for a fresh one; false when nothing can be written there (logged).
    bool OpenToKeep();
    // Anyone else's: a copy in memory of a usable file.
    bool OpenToRead();
    // The file in place read and set up, the install committed; false with the
    // SQLite code of the failure, leaving no database open and no file that
    // this call made. opened: the file was read as a database.
    bool StartInPlace(int& code, bool& opened);
    // The session's copy of the database db; false with the SQLite code.
    bool Load(sqlite3* db, int& code);
    bool OpenCopy(int& code);
    bool OpenEmpty();
    // The last key, the install's row and its users.
    bool SetUpInstall(int& code);
    // Starts the transaction, makes the tables and prepares the statements.
    bool Prepare(int& code);
    void Close();
    // A cut file passes the opening; a whole-file check finds it. SQLITE_CORRUPT then.
    int QuickCheck();
    static bool IsDamage(int code);
    // Whether nothing of a player's, saves or a file set aside before, lies
    // beside the name: an empty file or none there is then a first start.
    bool NothingOfAPlayerBeside();
    // Moves what blocks the file's place (and its journals) to a free name
    // beside it; false (logged) when there is none or the move failed.
    bool SetAside(const str& why);
    // Logs (once) why the file could not be used, unless it is simply missing or unwritable.
    void ReportUnusable(int code);

    // Logs a failed write or commit, with what became of the change when the file was busy.
    void LogFailure(int code, const str& error, const char* busyOutcome);
    // Makes the change in the session's copy and remembers it until the next
    // commit; the SQLite code. A new row's identifier is written back.
    int Change(TChange& change);
    // The SQLite code of the change's first failed statement; a new row's
    // identifier is chosen when the change has none.
    static int Apply(sqlite3* db, TStatements& statements, TChange& change);
    // Makes every change since the last commit in the file db; with touch,
    // also writes the header, so that the commit always reaches the disk.
    int ApplyPending(sqlite3* db, bool touch);
    // The session's copy is what the file holds: the keeper's check compares against it.
    void NoteCommitted();
    // Another file was moved from the name while the game ran.
    void OnSetAside(const str& aside);
    // A change that could not be kept: counted and handed on.
    void ChangeNotKept();
    void ListUsers();
    // Commits the changes since the last commit to the file; busyOutcome as
    // for LogFailure. The start's first commit is handled by its caller.
    void CommitChanges(const char* busyOutcome);
    // The commit itself; code and error tell why it did not happen.
    TPrefsFileKeeper::TCommit CommitToFile(bool touch, int& code, str& error);
    TPrefsFileKeeper::TCommit CommitOnce(bool touch, int& code, str& error);
    str ReadValue(sqlite3_stmt* statement, const str& defaultValue);
    std::vector<uint8_t> Encipher(const str& value);
    str Decipher(const void* bytes, int size);

    bool mCommitEnabled = false;
    TPrefsDB* mOwner = nullptr;
    str mPath;
    std::unique_ptr<TPrefsFileKeeper> mKeeper;
    // The session's copy, in memory, with a transaction open.
    sqlite3* mDb = nullptr;
    TStatements mStatements = {};
    bool mReported = false;
    str mSetAsidePath;
    TPrefsLoss mLoss = TPrefsLoss::kNone;
    str mReplacedAside;
    bool mToldReplaced = false;
    bool mOpening = false;
    bool mCannotKeep = false;
    int64_t mInstall = 0;
    // The users of the selected install in index order.
    std::vector<int64_t> mUserIds;
    std::vector<TChange> mPending;
    int mChangesNotKept = 0;
    std::function<void()> mOnChangeNotKept;
    std::function<bool(const str&)> mOnReplaced;
    std::function<bool()> mPlayerData;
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
    TPrefsLoss GetLoss() const;
    // Another file took the database's place at the end of the last session,
    // when nobody could be told: it was moved to this path. Empty when not.
    str GetReplacedAsidePath() const;
    // Commits are enabled but reach no file (it can be neither written nor
    // replaced, or its folder is missing or full): this session's changes
    // stay in memory.
    bool CannotKeep() const;
    // Commits of this session that could not write its changes (a full disk,
    // a folder that takes no writes, a file that cannot be written again after
    // another took its place); each also calls the handler, which is dropped
    // before the database closes. The session keeps the changes, and the next
    // commit makes them again unless nothing can be kept (CannotKeep).
    int GetChangesNotKept() const;
    void SetChangeNotKeptHandler(std::function<void()> handler);
    // Another file found at the name while the game ran (not this session's
    // database) was moved to the path handed on, and the session's players and
    // options were written in its place. Answers whether the player is told;
    // when not, the next start tells (GetReplacedAsidePath). Asked once a
    // session; dropped before the database closes.
    void SetReplacedHandler(std::function<bool(const str&)> handler);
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
