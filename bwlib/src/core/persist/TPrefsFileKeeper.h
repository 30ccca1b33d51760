#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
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

// The preferences file at its name in the player's folder.
//
// The game never writes into a file at the name: each write makes a whole new
// file beside it, flushed, and swaps it in, so a kill at any instant leaves
// the name with the list written last or the one before. What the swap takes
// from the name is looked at by what it holds: a list the game wrote or read
// (any copy of one, whatever its inode, mode or journal mode) goes; anything
// else is kept aside, with a journal or log beside it, and the owner is told.
class TPrefsFileKeeper {
public:
    enum TWrite {
        kWritten,
        // The system refused the write (a full disk, a read-only folder): error says why.
        kFailed,
        // Other files kept coming to the name: the write waits for the next.
        kChanging,
    };
    // The steps of a write, in order, for tests: a hook runs before each.
    enum TStep {
        kWriteNew,
        kFlushNew,
        // Before the new file takes its second name and is swapped in.
        kSwapIn,
        // The hook's answer here is taken as the system's to a link, and to an exchange of two names.
        kLink,
        kExchange,
        // A file was taken from the name (exchanged, or moved aside where
        // exchange is refused) and is not yet looked at.
        kTakenOut,
        // Before a failed write's second name goes, then its first; and
        // before the first goes once the new file is at the name. The hook's
        // answer is taken as the system's.
        kRemoveSecondName,
        kRemoveFirstName,
        kFlushFolder,
    };

    TPrefsFileKeeper();
    ~TPrefsFileKeeper();
    TPrefsFileKeeper(const TPrefsFileKeeper&) = delete;
    TPrefsFileKeeper& operator=(const TPrefsFileKeeper&) = delete;

    // The database's disk path in the player's folder; also chooses the path
    // SQLite opens at the start. False (logged by the caller) when the folder is missing.
    bool SetPath(const str& path);
    const str& Path() const { return mPath; }
    // The path SQLite opens: the folder's links resolved, or a short name for a
    // folder too long for SQLite.
    const str& OpenPath() const { return mOpenPath; }

    // What a live journal or log beside the list at the start comes to.
    enum TCompanions {
        kNoneLive,
        // Played on a copy, it reads as a whole list: SQLite plays it at the read.
        kPlayable,
        // It was made for another file: kept aside and told; the list is read without it.
        kKeptAside,
        // Neither the list with it nor the list alone reads whole.
        kUnreadable,
    };
    // At the start, before SQLite opens the file: a live journal or log beside
    // it is played on a copy first, as SQLite would play it, and judged by
    // what that reads.
    TCompanions JudgeCompanions();
    // At the start, before SQLite opens the file: clears the journals' names of
    // what SQLite could not open or would not play (anything no regular file,
    // an empty or zeroed file, a link to a file elsewhere); false when one of
    // them stays. A journal SQLite would play stays, to be played.
    bool ClearCompanions();
    // Moves what is at the name, with its journals, aside; that path, or empty when it stays.
    str MoveAsideWithCompanions();
    // Before the start's read: the newest whole list a write cut short kept
    // from the name takes it when the name holds nothing, no list of the
    // game's, the list that write was made to replace, or one older than it
    // (TStamp); what it takes the place of is judged as a write judges it. The
    // game's unfinished files go, an older list of the game's is kept aside
    // and told; a journal beside the name goes with what a swap took out of it.
    void TakeBackUnfinished();
    // After the start's read: what a swap took from the name and a kill kept
    // from being looked at goes when it is a list of the game's; anything
    // else is kept aside and told.
    void ClearUnfinished();
    // At the end: an empty file taken from the name that is still empty goes;
    // one another program has filled since is told.
    void SettleEmpties();
    // Whether a name that set-aside files take is taken.
    bool AnySetAside() const;
    // Why what lies at the name cannot be the database; empty when it may be.
    static str Unusable(const struct stat& info);
    // What lies at the name with suffix, not following a link; false (errno set) when nothing.
    bool Stat(const str& suffix, struct stat& info) const;
    // A connection to the file at the name, to read it at the start: with
    // write, SQLite plays a journal a crash left beside it. The SQLite code.
    int OpenReader(sqlite3** db, bool write) const;

    // The preferences read from the file at the start (PrefsContents), now at
    // the name: a copy of them is the game's.
    void NoteRead(std::string contents);
    // Whether the name holds the list written last (or, before any write, the one read).
    bool HoldsCurrent();
    // What a list the game writes whole carries of its own, in its metaglobals
    // row kStampKey: how many of the game's writes it counts (one more than the
    // list it replaces), and the change counter its header starts from, from
    // which SQLite counts the commits made in it in place since.
    struct TStamp {
        uint64_t writes = 0;
        uint32_t counter = 0;
        std::string Text() const;
    };
    static const char* const kStampKey;
    // The stamp of the next write, to be stored in the database it hands to Write.
    TStamp NextStamp();
    // Puts the database's bytes, stamped, at the name as a whole new file.
    // error: the errno value of a failure.
    TWrite Write(const std::string& database, const TStamp& stamp, int& error);
    // Where another file taken from the name was kept, as marked before it
    // was moved, while no list has carried that notice; empty when none.
    str MarkedNotice();
    // The list written last carries the notice, or the owner was told.
    void ClearNoticeMark();
    // Told where another file taken from the name was kept.
    void SetSetAsideHandler(std::function<void(const str&)> handler) { mOnSetAside = std::move(handler); }

    // For tests: runs before each step of a write; an errno value fails the step.
    static void SetStepHook(std::function<int(TStep)> hook);

private:
    // The folder, opened by its path for one operation.
    class TFolder;

    void ChooseOpenPath();
    // Moves from (a name in the folder) aside with the journal and log beside
    // it; kept once when the same bytes are kept aside already. The path it
    // is kept at, or empty when it stays. told: the owner is told, and the
    // notice is marked before anything moves.
    str KeepAside(int folder, const std::string& from, const str& why, bool told);
    // The first aside name free with its journals' names; the oldest gives
    // way when none is. Empty when none can be had.
    std::string FreeAsideName(int folder);
    // Whether the journal (or log) with suffix beside name would be played (or read) by SQLite.
    bool Live(int folder, const std::string& name, const char* suffix) const;
    bool AnyLive(int folder, const std::string& name) const;
    // The journal, log and log's memory beside from, to beside to.
    void MoveCompanions(int folder, const std::string& from, const std::string& to);
    // At the start: a live journal or log beside the name, to beside to,
    // when its first page shows it was made for what lies at to and not for
    // what lies at the name.
    void MoveCompanionsMadeFor(int folder, const std::string& to);
    void RemoveCompanions(int folder, const std::string& name);
    // The names a write cut short leaves, marked with mark.
    std::vector<std::string> Unfinished(int folder, const char* mark) const;
    // Whether bytes hold a list the game wrote or read in this session, or no list at all.
    bool Known(const std::string& bytes);
    // Whether what is at name (with the journals beside it) holds nothing of
    // anyone's but the game's; why, when it is another's or holds nothing.
    bool Disposable(int folder, const std::string& name, str& why);
    const std::string& CurrentContents();
    // What lies at name, taken from the list's name or found at it: removed
    // when it is a copy of the game's own list; an empty file waits aside
    // quietly, as another program may be filling it; anything else is kept
    // aside and told. False when it stays at name.
    bool Settle(int folder, const std::string& name);
    // Looks at what an exchange took from the name, now at out.
    void Judge(int folder, const std::string& out);
    // PrefsContents of the list at the name read through its live journals,
    // played on a copy; empty when it does not read whole, "-" when no copy
    // can be made. image: the database the copy reads as, when whole.
    std::string PlayOnCopy(int folder, const std::string& bytes, const std::vector<const char*>& live,
                           std::string* image = nullptr);
    void TellKeptAside(const str& why, const str& aside);
    // Marks, beside the list, that the owner is to be told of aside, unless a notice is marked already.
    void MarkNotice(int folder, const str& aside);
    // Where renaming with exchange is refused: what is at the name is looked
    // at first. True when the new file is at the name.
    bool PlaceWithoutExchange(int folder, const std::string& out);
    // PrefsContents of a database's bytes, when it is whole; empty when not.
    static std::string Contents(std::string bytes);

    str mPath;
    // The folder's path and the file's own name in it.
    std::string mFolder;
    std::string mBase;
    str mOpenPath;
    std::unique_ptr<TRegularFilesVfs> mVfs;
    // A folder whose path is too long for SQLite, held open for its short name; -1 when not.
    int mFolderFd = -1;
    // The list written last, and its contents once asked for.
    std::string mCurrent;
    std::string mCurrentContents;
    bool mHaveCurrentContents = false;
    std::string mReadContents;
    // Every list written in this session, and those a write cut short names
    // as the one it replaced, by a hash of its bytes: a copy of an earlier one
    // put back by a sync tool is the game's too.
    std::unordered_set<uint64_t> mWritten;
    // The hash of the list this session's next write replaces (written last,
    // or read), carried in the new file's name: a kill before the swap leaves
    // that to tell the game's own list from another at the name.
    uint64_t mPredecessor = 0;
    // The writes the list read counts, with the commits made in it in place,
    // or the last stamp given: the next write counts one more.
    uint64_t mWrites = 0;
    // Empty files taken from the name and kept aside quietly, by name and file.
    struct TQuietAside {
        std::string name;
        dev_t device;
        ino_t inode;
    };
    std::vector<TQuietAside> mQuietAside;
    unsigned mSwapNames = 0;
    std::function<void(const str&)> mOnSetAside;
};

}  // namespace KS50
