#pragma once

#include <string>

namespace KS50 {

// One running copy per user folder: exclusive locks held until the lock is
// destroyed or the process ends. The kernel drops them with the process
// however it ends, so what a crashed copy leaves behind blocks nobody; the
// lock file's content is never read or written.
//
// Two locks are taken: the folder itself, wherever its file system locks a
// folder, so that whatever sits at the lock file's name two copies never both
// run; and the lock file in it, for file systems that lock files only (a
// network folder) and for copies that know only the file. Only the holder of
// the folder replaces an odd file at the name (a FIFO, a link, a file it may
// not open); a folder at the name stays, and the folder's lock is the guard.
// Where the folder cannot be locked, every copy that meets an odd file at the
// name locks kSecondFileName instead and leaves the odd file alone.
class TUserFolderLock {
public:
    static constexpr const char* kFileName = "instance.lock";
    static constexpr const char* kSecondFileName = "instance2.lock";

    enum class TResult {
        kHeld,           // this copy has the folder
        kHeldElsewhere,  // another copy (or another lock in this one) has it
        kUnavailable,    // no lock can be taken there (no folder, a file system without locks)
    };

    TUserFolderLock() = default;
    ~TUserFolderLock();
    TUserFolderLock(const TUserFolderLock&) = delete;
    TUserFolderLock& operator=(const TUserFolderLock&) = delete;

    // Never waits, not even on a FIFO at the name. Taking it again while held
    // answers kHeld. What was replaced or left at the name is logged in one line.
    TResult Acquire(const std::string& folder);
    void Release();
    // Why the last Acquire answered kUnavailable.
    const std::string& GetError() const { return mError; }

private:
    int mFolder = -1;
    int mFile = -1;
    std::string mError;
};

}  // namespace KS50
