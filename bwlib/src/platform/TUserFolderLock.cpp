#include "platform/TUserFolderLock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

namespace KS50 {

TUserFolderLock::~TUserFolderLock() { Release(); }

TUserFolderLock::TResult TUserFolderLock::Acquire(const std::string& folder) {
    if (mFile >= 0) return TResult::kHeld;
    mError.clear();
    if (folder.empty()) {
        mError = "no user folder";
        return TResult::kUnavailable;
    }
    // No truncation: a second copy opens the file without changing it. Not
    // inherited by programs the game starts (the URL opener), which would
    // otherwise keep the folder locked after the game has ended.
    const std::string path = folder + "/" + kFileName;
    const int file = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (file < 0) {
        mError = path + ": " + std::strerror(errno);
        return TResult::kUnavailable;
    }
    // A lock of the open file, not of the process: it conflicts with a
    // second open of the same file even in this process.
    int result;
    do {
        result = flock(file, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        close(file);
        if (error == EWOULDBLOCK) return TResult::kHeldElsewhere;
        mError = path + ": " + std::strerror(error);
        return TResult::kUnavailable;
    }
    mFile = file;
    return TResult::kHeld;
}

void TUserFolderLock::Release() {
    if (mFile < 0) return;
    close(mFile);
    mFile = -1;
}

}  // namespace KS50
