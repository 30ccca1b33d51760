#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/str.h"

struct sqlite3;

namespace KS50 {

// SQLite's default file system, except that a name which is there but is no
// regular file does not open: a pipe there would block the open for ever, and
// a folder or a link is neither a database nor a journal. A folder whose path
// is too long for SQLite is reached by a short name of its own.
struct TRegularFilesVfs;

// The schema and every row of the preferences' tables, in order, as bytes:
// two databases with the same hold the same preferences. "empty" for a
// database without tables, an empty text when a table cannot be read.
std::string PrefsContents(sqlite3* db);

// The preferences file at its name in the player's folder: what lies there,
// what is moved aside, and the game's own connection to it.
//
// While the game runs, nothing of the game is written into a file at the name
// unless it is the file the game opened (looked at by the folder's path,
// without following a link) and holds what the game last committed there.
// Anything else (another player's file renamed over it or copied into it, a
// link, a file with someone's journal beside it, an empty file, nothing at all)
// is moved aside with its journals, and what the game last committed, which
// it holds itself, is written at the name in a file that is then checked in
// the same way before the commit goes on.
class TPrefsFileKeeper {
public:
    enum TCommit {
        kCommitted,
        // Locked by another program, or the name kept changing: the changes wait for the next commit.
        kBusy,
        // The file refused the changes (a full disk): they are gone.
        kFailed,
        // Nothing can be written at the name any more (logged).
        kNotKept,
    };

    TPrefsFileKeeper();
    ~TPrefsFileKeeper();
    TPrefsFileKeeper(const TPrefsFileKeeper&) = delete;
    TPrefsFileKeeper& operator=(const TPrefsFileKeeper&) = delete;

    // The database's disk path in the player's folder; also chooses the path
    // SQLite opens. False (logged by the caller) when the folder is missing.
    bool SetPath(const str& path);
    const str& Path() const { return mPath; }
    // The path SQLite opens: the folder's links resolved, or a short name for a
    // folder too long for SQLite.
    const str& OpenPath() const { return mOpenPath; }

    // Clears the journals' names of what SQLite would not play into the file
    // (anything no regular file, an empty file, a link to a file elsewhere),
    // and, while the game runs, moves aside other bytes that are no journal;
    // false when one of them stays. A journal SQLite would play stays.
    bool ClearCompanions(bool running);
    // Moves what is at the name, with its journals, to a free name beside it;
    // that name, or empty when it stays.
    str MoveAsideWithCompanions();
    // Removes the file and its journal at the name, as a start that could not
    // commit leaves them.
    void RemoveUnfinished();
    // Whether a name that set-aside files take is taken.
    bool AnySetAside() const;
    // Why what lies at the name cannot be the database; empty when it may be.
    static str Unusable(const struct stat& info);

    // How long a commit waits for another program's lock on the file.
    void SetBusyTimeout(int ms);
    // The next commit is the last: it waits longer for another program's lock,
    // and then keeps the locked file aside rather than drop the changes.
    void SetLastCommit(int busyTimeoutMs);
    // What lies at the name with suffix, not following a link; false (errno set) when nothing.
    bool Stat(const str& suffix, struct stat& info) const;
    // Opens the file at the name for the game, making it when it is missing;
    // false with the SQLite code (0 when the file can only be read).
    bool OpenDisk(int& code);
    // A read-only connection to the file at the name; the SQLite code.
    int OpenReader(sqlite3** db) const;
    sqlite3* Disk() const { return mDisk; }
    void CloseDisk();

    // What the game last committed: the database's bytes and PrefsContents of them.
    void SetCommitted(std::string image, std::string contents);
    // Told where another file at the name was moved while the game ran.
    void SetSetAsideHandler(std::function<void(const str&)> handler) { mOnSetAside = std::move(handler); }

    // Checks the name, puts the game's committed database there when another
    // file is found, then runs apply on the game's connection in one
    // transaction and commits it; committed is called then, and must hand the
    // keeper what the file now holds (SetCommitted). apply answers an SQLite
    // code; code and error tell why the commit did not happen.
    TCommit Commit(const std::function<int(sqlite3*)>& apply, const std::function<void()>& committed,
                   int& code, str& error);
    // Switches a file another program set to write a log beside it back to a journal; the SQLite code.
    int UseRollbackJournal();

    // For tests: called after the game's database was written at the name,
    // before it is checked.
    static void SetPlacedHook(std::function<void()> hook);

private:
    enum TAtName { kOurs, kMissing, kOther, kUnreachable };
    enum TPlaced { kPlaced, kChanged, kCannotPlace };
    // A name in the database's folder as the system's calls take it.
    struct TAt {
        int folder;
        std::string name;
    };

    // Sets the open path: the folder's links resolved, or a short name for a
    // folder whose path is too long for SQLite; empty when the folder is missing.
    void ChooseOpenPath();
    // The database's name with suffix: by the folder's path, or below the
    // folder held open when the path is too long for the system.
    TAt At(const str& suffix) const;
    // Never over what is already at to.
    bool Rename(const str& from, const str& to) const;
    bool Remove(const str& suffix, bool folder) const;
    // Moves what is at the name with suffix to a free name beside it, with its
    // journals when asked; that name's suffix, or empty when it stays.
    str MoveAside(const str& suffix, bool withCompanions);
    // Whether the file at the name with suffix, whose look is info, is empty or all zeroes.
    bool HoldsNothing(const str& suffix, const struct stat& info) const;
    // Whether SQLite would play the journal (or read the log) at the name with
    // suffix, whose look is info.
    bool Live(const str& suffix, const struct stat& info) const;
    // A journal that SQLite would play, or a log it would read, beside the file.
    bool ForeignCompanion() const;
    // What lies at the name; why, when it is not the game's file.
    TAtName Look(str& why);
    // Whether the game's connection holds the file at the name, checked after an open.
    bool NoteIdentity();
    // The file under the game's connection holds what the game last committed.
    bool HoldsCommitted(str& why);
    // PrefsContents of a database's bytes, when it is whole; empty when not.
    static std::string Contents(std::string bytes);
    // Whether the file moved aside to the name with suffix aside holds the
    // bytes of one this session kept aside before; kept: that one's suffix.
    bool SameAsKept(const str& aside, str& kept) const;
    // Moves what is at the name aside (when there is anything) and writes the
    // committed database there; aside: where it went.
    TPlaced Place(TAtName at, str& aside);
    // Writes the committed database into the empty file under the game's connection.
    bool WriteCommitted();

    str mPath;
    // The file's own name in its folder.
    str mBase;
    str mOpenPath;
    // Long enough to ride out another program's commit, short enough not to stall a frame for long.
    int mBusyTimeoutMs = 200;
    // Regular files moved aside in this session, by their names' suffixes.
    std::vector<str> mKeptAside;
    bool mLastCommit = false;
    std::unique_ptr<TRegularFilesVfs> mVfs;
    // The folder, held open for its short name; -1 when the path is short enough.
    int mFolderFd = -1;
    sqlite3* mDisk = nullptr;
    // The file the game's connection opened.
    bool mHaveIdentity = false;
    dev_t mDevice = 0;
    ino_t mInode = 0;
    std::string mImage;
    std::string mContents;
    bool mHaveCommitted = false;
    std::function<void(const str&)> mOnSetAside;
};

}  // namespace KS50
