#include "platform/TUserFolderLock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core/foundation/OwnFile.h"
#include "core/foundation/str.h"

namespace KS50 {

namespace {

enum class TLockStep { kLocked, kBusy, kNoLocks };

// A lock of the open file, not of the process: it conflicts with a second
// open of the same file even in this process.
TLockStep LockNow(int fd, int& error) {
    int result;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return TLockStep::kLocked;
    error = errno;
    return error == EWOULDBLOCK ? TLockStep::kBusy : TLockStep::kNoLocks;
}

std::string Reason(const std::string& path, int error) { return path + ": " + std::strerror(error); }

// The lock file at path, made when missing; -1 when the name holds no regular
// file that opens (error is 0 when it holds another kind). A link is not
// followed and a FIFO not waited on. No truncation: a second copy opens the
// file without changing it. Not inherited by programs the game starts (the
// URL opener), which would otherwise keep the folder locked after the game.
int OpenLockFile(const std::string& path, int& error) {
    const int flags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Open to write, never written: a network file system locks a file
    // exclusively only then.
    int fd = open(path.c_str(), O_RDWR | flags, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = open(path.c_str(), O_RDONLY | flags, 0644);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = 0;
        close(fd);
        return -1;
    }
    return fd;
}

// What sits at a name that OpenLockFile could not open; "" for nothing.
std::string WhatIsAt(const std::string& path, int openError) {
    const TFileKind kind = FileKindAt(path.c_str());
    if (kind == TFileKind::kMissing) return std::string();
    if (kind != TFileKind::kRegular) return FileKindName(kind);
    return std::string("a file that does not open (") + std::strerror(openError) + ")";
}

// A new lock file in place of what sits at path, or -1; said in one log line
// either way. Only the holder of the folder calls it: two copies replacing at
// once could each end up with a file of their own.
int ReplaceLockFile(const std::string& path, int openError) {
    const TFileKind kind = FileKindAt(path.c_str());
    const std::string what = WhatIsAt(path, openError);
    if (kind == TFileKind::kMissing) {
        LogLine(
            str::getFormatted("The lock file \"%1%\" cannot be made (%2%); the user folder itself is locked.",
                              path.c_str(), std::strerror(openError)));
        return -1;
    }
    // A file that failed to open for want of descriptors or memory may be
    // another copy's; one this copy may not open is a left-over.
    const bool replaceable =
        kind != TFileKind::kFolder && (kind != TFileKind::kRegular || openError == EACCES);
    if (!replaceable) {
        LogLine(str::getFormatted("The lock file \"%1%\" is %2%; the user folder itself is locked.",
                                  path.c_str(), what.c_str()));
        return -1;
    }
    int fd = -1;
    if (unlink(path.c_str()) == 0 || errno == ENOENT) {
        // Exclusive: whatever appeared at the name since is left alone.
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    }
    if (fd < 0) {
        LogLine(str::getFormatted(
            "The lock file \"%1%\" is %2% and cannot be replaced (%3%); the user folder itself is locked.",
            path.c_str(), what.c_str(), std::strerror(errno)));
        return -1;
    }
    LogLine(str::getFormatted("The lock file \"%1%\" was %2%; a new one replaces it.", path.c_str(),
                              what.c_str()));
    return fd;
}

}  // namespace

TUserFolderLock::~TUserFolderLock() { Release(); }

TUserFolderLock::TResult TUserFolderLock::Acquire(const std::string& folder) {
    if (mFolder >= 0 || mFile >= 0) return TResult::kHeld;
    mError.clear();
    if (folder.empty()) {
        mError = "no user folder";
        return TResult::kUnavailable;
    }
    int error = 0;

    // The folder first: whoever holds it may repair the file's name.
    std::string folderError;
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            mError = Reason(folder, error);
            return TResult::kUnavailable;
        }
        folderError = Reason(folder, error);
    } else {
        switch (LockNow(dir, error)) {
            case TLockStep::kBusy:
                close(dir);
                return TResult::kHeldElsewhere;
            case TLockStep::kLocked:
                mFolder = dir;
                break;
            case TLockStep::kNoLocks:
                close(dir);
                folderError = Reason(folder, error);
                break;
        }
    }

    const std::string path = folder + "/" + kFileName;
    std::string locked = path;
    int file = OpenLockFile(path, error);
    if (file < 0 && mFolder >= 0) {
        file = ReplaceLockFile(path, error);
        if (file < 0) return TResult::kHeld;
    }
    if (file < 0) {
        // Without the folder's lock the odd file stays, and every copy that
        // meets it takes the same second file instead.
        const std::string what = WhatIsAt(path, error);
        if (what.empty()) {
            mError = Reason(path, error) + "; " + folderError;
            return TResult::kUnavailable;
        }
        const std::string second = folder + "/" + kSecondFileName;
        file = OpenLockFile(second, error);
        if (file < 0) {
            mError = path + " is " + what + ", " +
                     (error ? Reason(second, error) : second + " is no regular file") + "; " + folderError;
            return TResult::kUnavailable;
        }
        LogLine(str::getFormatted(
            "The lock file \"%1%\" is %2% and the user folder cannot be locked (%3%): \"%4%\" "
            "is locked instead.",
            path.c_str(), what.c_str(), folderError.c_str(), second.c_str()));
        locked = second;
    }

    switch (LockNow(file, error)) {
        case TLockStep::kBusy:
            close(file);
            Release();
            return TResult::kHeldElsewhere;
        case TLockStep::kLocked:
            mFile = file;
            return TResult::kHeld;
        case TLockStep::kNoLocks:
            close(file);
            break;
    }
    // A file system that locks folders but no files: the folder's lock holds alone.
    if (mFolder >= 0) return TResult::kHeld;
    mError = Reason(locked, error) + "; " + folderError;
    return TResult::kUnavailable;
}

void TUserFolderLock::Release() {
    if (mFile >= 0) close(mFile);
    if (mFolder >= 0) close(mFolder);
    mFile = -1;
    mFolder = -1;
}

}  // namespace KS50
