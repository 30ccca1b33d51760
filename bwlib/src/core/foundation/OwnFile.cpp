/*
 * Gives the program a file to write under a fixed name, making sure the name leads to a plain file
 * of its own. OpenOwnFile opens without following a link or waiting, then judges what it got by
 * fstat on the descriptor, not by the name. A regular file with a single name is used in place; a
 * link, FIFO, socket, device or second name is unlinked, and an exclusive open makes a new file.
 * LogLine is called along the way, so a caller must not hold a lock that LogLine takes.
 */
#include "core/foundation/OwnFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core/foundation/str.h"

namespace KS50 {

namespace {

TFileKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return TFileKind::kRegular;
    if (S_ISDIR(mode)) return TFileKind::kFolder;
    if (S_ISLNK(mode)) return TFileKind::kLink;
    if (S_ISFIFO(mode)) return TFileKind::kFifo;
    if (S_ISSOCK(mode)) return TFileKind::kSocket;
    return TFileKind::kDevice;
}

void LogCannotOpen(const char* path, int error) {
    LogLine(
        str::getFormatted("The file \"%1%\" cannot be opened to write (%2%).", path, std::strerror(error)));
}

FILE* Stream(int fd, bool append) {
    // fdopen takes over the descriptor only when it succeeds; after a failure it is closed here,
    // so no caller has to.
    FILE* stream = fdopen(fd, append ? "ab" : "wb");
    if (!stream) close(fd);
    return stream;
}

}  // namespace

TFileKind FileKindAt(const char* path) {
    struct stat info;
    // Any lstat failure counts as missing, a folder that may not be searched as much as a name
    // that is not there.
    if (!path || lstat(path, &info) != 0) return TFileKind::kMissing;
    return KindOf(info.st_mode);
}

const char* FileKindName(TFileKind kind) {
    switch (kind) {
        case TFileKind::kMissing:
            return "missing";
        case TFileKind::kRegular:
            return "a regular file";
        case TFileKind::kFolder:
            return "a folder";
        case TFileKind::kLink:
            return "a symbolic link";
        case TFileKind::kFifo:
            return "a FIFO";
        case TFileKind::kSocket:
            return "a socket";
        case TFileKind::kDevice:
            return "a device";
    }
    return "unknown";
}

FILE* OpenOwnFile(const char* path, bool append) {
    if (!path || !*path) return nullptr;
    const int access = O_WRONLY | (append ? O_APPEND : 0);
    // Emptied only once it is known to be the program's own file.
    int fd = open(path, access | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    // Kept at once, since the lstat in FileKindAt may overwrite errno before it is logged.
    const int openError = errno;
    const char* what = nullptr;
    if (fd >= 0) {
        struct stat info;
        if (fstat(fd, &info) != 0) {
            const int error = errno;
            close(fd);
            LogCannotOpen(path, error);
            return nullptr;
        }
        if (S_ISREG(info.st_mode) && info.st_nlink <= 1) {
            // Non-blocking mode was for the open alone; the stream gets an ordinary blocking
            // descriptor.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            if (!append && ftruncate(fd, 0) != 0) {
                const int error = errno;
                close(fd);
                LogCannotOpen(path, error);
                return nullptr;
            }
            return Stream(fd, append);
        }
        // Writing a file with a second name would write wherever that name lies.
        what = S_ISREG(info.st_mode) ? "a file with a second name" : FileKindName(KindOf(info.st_mode));
        close(fd);
    } else {
        const TFileKind kind = FileKindAt(path);
        // A link fails to open under O_NOFOLLOW, and a FIFO without a reader under O_NONBLOCK;
        // both go on to be replaced. A regular file that fails, for want of permission say, stays
        // untouched.
        if (kind == TFileKind::kMissing || kind == TFileKind::kRegular || kind == TFileKind::kFolder) {
            LogCannotOpen(path, openError);
            return nullptr;
        }
        what = FileKindName(kind);
    }
    // ENOENT means the name has gone already, which leaves it just as free.
    if (unlink(path) != 0 && errno != ENOENT) {
        LogLine(str::getFormatted("The file \"%1%\" is %2% and cannot be replaced (%3%).", path, what,
                                  std::strerror(errno)));
        return nullptr;
    }
    // Exclusive: whatever appeared at the name since is left alone.
    fd = open(path, access | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        LogLine(str::getFormatted("The file \"%1%\" was %2% and cannot be replaced (%3%).", path, what,
                                  std::strerror(errno)));
        return nullptr;
    }
    LogLine(str::getFormatted("The file \"%1%\" was %2%; a new file replaces it.", path, what));
    return Stream(fd, append);
}

}  // namespace KS50
