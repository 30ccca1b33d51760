#pragma once

#include <string>

namespace KS50 {

// One running copy per user folder: an exclusive lock on a file in it, held
// until the lock is destroyed or the process ends. The kernel drops the lock
// with the process however it ends, so the file a crashed copy leaves behind
// blocks nobody; the file's content is never read or written.
class TUserFolderLock {
public:
    static constexpr const char* kFileName = "instance.lock";

    enum class TResult {
        kHeld,           // this copy has the folder
        kHeldElsewhere,  // another copy (or another lock in this one) has it
        kUnavailable,    // no lock can be taken there (no folder, no write access)
    };

    TUserFolderLock() = default;
    ~TUserFolderLock();
    TUserFolderLock(const TUserFolderLock&) = delete;
    TUserFolderLock& operator=(const TUserFolderLock&) = delete;

    // Never waits. Taking it again while held answers kHeld.
    TResult Acquire(const std::string& folder);
    void Release();
    // Why the last Acquire answered kUnavailable.
    const std::string& GetError() const { return mError; }

private:
    int mFile = -1;
    std::string mError;
};

}  // namespace KS50
