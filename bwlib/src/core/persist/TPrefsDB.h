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
// each commit that has changes puts the whole copy in the file's place (see
// TPrefsFileKeeper). Between commits nothing of the game is open in the file.
class TPrefsDBData {
public:
    TPrefsDBData();
    // Commits when commits are enabled.
    ~TPrefsDBData();
    TPrefsDBData(const TPrefsDBData&) = delete;
    TPrefsDBData& operator=(const TPrefsDBData&) = delete;

    // path: the disk file, or empty when there is none to use. playerData:
    // whether the folder holds what a player left (saves), asked when an empty
    // file or none lies at the name, or a list without players; may be empty.
    // relist: lists the players again from what they left, when the list was
    // lost, before the start writes it (one write); answers their names.
    void Open(const str& path, bool commitEnabled, TPrefsDB* owner, std::function<bool()> playerData = {},
              std::function<str(TPrefsDB&)> relist = {});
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
    // The last commit; nothing is written after it. 0 when the file holds
    // every change, else the errno value of the failure.
    int CommitLast();
    // The player has been shown the start's notices: the list stops carrying them, written at once.
    void NoticesTold();
    const str& GetSetAsidePath() const { return mSetAsidePath; }
    bool LostStoredValues() const { return mLoss != TPrefsLoss::kNone; }
    TPrefsLoss GetLoss() const { return mLoss; }
    const str& GetRecovered() const { return mRecovered; }
    const str& GetReplacedAsidePath() const { return mReplacedAside; }
    bool CannotKeep() const { return mCannotKeep; }
    int GetChangesNotKept() const { return mChangesNotKept; }
    int GetLastWriteError() const { return mLastError; }
    void SetChangeNotKeptHandler(std::function<void()> handler) { mOnChangeNotKept = std::move(handler); }
    void SetReplacedHandler(std::function<bool(const str&)> handler) { mOnReplaced = std::move(handler); }

    // The text with its zero byte, as stored; not copied.
    static TPrefsBytes StoB(const char* text);
    // Stored bytes up to their first zero byte.
    static str BtoS(TPrefsBytes bytes);

private:
    enum TStatement {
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

    // The game's own file: read, or whatever blocks its place moved aside for
    // a fresh one; false when nothing can be kept (logged).
    bool OpenToKeep();
    // Anyone else's: a copy in memory of a usable file.
    bool OpenToRead();
    // The file at the name read into the session's copy; false with the SQLite code.
    bool ReadFile(int& code);
    // The session's copy of the database db; false with the SQLite code.
    bool Load(sqlite3* db, int& code);
    bool OpenEmpty();
    // The install set up and, when that changed anything, the file written.
    bool StartInstall();
    // The last key, the install's row and its users.
    bool SetUpInstall(int& code);
    // Makes the tables and prepares the statements.
    bool Prepare(int& code);
    void Close();
    // A cut file passes the opening; a whole-file check finds it. SQLITE_CORRUPT then.
    int IntegrityCheck();
    static bool IsDamage(int code);
    // Whether nothing of a player's, saves or a file set aside before, lies
    // beside the name: an empty file or none there is then a first start.
    bool NothingOfAPlayerBeside();
    // Moves what blocks the file's place (and its journals) aside; false
    // (logged) when it stays.
    bool SetAside(const str& why);
    // Runs a statement that changes the session's copy, bound by bind; the SQLite code.
    int Change(TStatement which, const std::function<void(sqlite3_stmt*)>& bind);
    // Whether the value stored under the statement's row (id, key) is value.
    bool Holds(TStatement get, int64_t id, const str& key, const str& value);
    void LogDropped(int code);
    // Puts the session's copy in the file's place.
    void WriteOut();
    // Another file was taken from the name while the game ran.
    void OnSetAside(const str& aside);
    // The start's notices, kept in the list until the player has been shown
    // them, so that a start or session cut short before that leaves them to the next one.
    void KeepNotices();
    void ClearNotices();
    // Whether the session's copy holds the metaglobals row key.
    bool HoldsMeta(const char* key);
    void ListUsers();
    str ReadValue(sqlite3_stmt* statement, const str& defaultValue);
    std::vector<uint8_t> Encipher(const str& value);
    str Decipher(const void* bytes, int size);

    bool mCommitEnabled = false;
    TPrefsDB* mOwner = nullptr;
    str mPath;
    std::unique_ptr<TPrefsFileKeeper> mKeeper;
    // The session's copy, in memory.
    sqlite3* mDb = nullptr;
    sqlite3_stmt* mStatements[kStatementCount] = {};
    str mSetAsidePath;
    TPrefsLoss mLoss = TPrefsLoss::kNone;
    str mReplacedAside;
    bool mToldReplaced = false;
    bool mOpening = false;
    bool mCannotKeep = false;
    // Changes the file does not hold yet.
    bool mDirty = false;
    // The last commit is done.
    bool mStopped = false;
    // The last write failed, with this errno value.
    bool mFailing = false;
    int mLastError = 0;
    int64_t mInstall = 0;
    // The users of the selected install in index order.
    std::vector<int64_t> mUserIds;
    // PrefsContents of the file read at the start, as it was.
    std::string mReadContents;
    int mChangesNotKept = 0;
    std::function<void()> mOnChangeNotKept;
    std::function<bool(const str&)> mOnReplaced;
    std::function<bool()> mPlayerData;
    std::function<str(TPrefsDB&)> mRelist;
    // The players listed again at the start, by name.
    str mRecovered;
    // Notices the list carries for the start: cleared once the player has been shown them.
    bool mNoticesKept = false;
};

// The player's persistent preferences: global values and one set per user,
// values enciphered with the settings cipher.
class TPrefsDB {
public:
    // playerData, relist: see TPrefsDBData::Open.
    explicit TPrefsDB(bool commitEnabled, std::function<bool()> playerData = {},
                      std::function<str(TPrefsDB&)> relist = {});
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
    // The last commit, as the game ends; nothing is written after it. 0 when
    // the file holds every change, else the errno value of the failure.
    int CommitLast();
    // Where a damaged database found at construction was moved; empty when none was.
    str GetSetAsidePath() const;
    // A database found at construction could not be read: this one started empty.
    bool LostStoredValues() const;
    TPrefsLoss GetLoss() const;
    // The names of the players listed again at the start (relist), or empty.
    str GetRecovered() const;
    // Another file took the database's place at the end of the last session,
    // when nobody could be told: it was moved to this path. Empty when not.
    str GetReplacedAsidePath() const;
    // The player has been shown what the start tells (GetLoss, GetRecovered,
    // GetReplacedAsidePath): the list stops carrying it. Until then every
    // start tells it again.
    void NoticesTold();
    // Commits are enabled but reach no file (its folder is missing, or what is
    // at its name can be neither read nor moved aside): this session's
    // changes stay in memory.
    bool CannotKeep() const;
    // Commits of this session that could not write its changes (a full disk,
    // a folder that takes no writes). The session keeps the changes, and every
    // later commit tries again unless nothing can be kept (CannotKeep). The
    // handler is called at the first of each run of failures, and dropped
    // before the database closes.
    int GetChangesNotKept() const;
    // The errno value of the last failed write; 0 once one succeeds.
    int GetLastWriteError() const;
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
