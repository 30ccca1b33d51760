#include "core/files/SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "core/files/TFileLocation.h"
#include "core/foundation/OwnFile.h"

namespace KS50 {

namespace {

bool WriteAll(int fd, const void* bytes, size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = ::write(fd, next, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        next += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The rename only lasts a crash once the folder entry itself is on disk; some
// file systems cannot sync a folder, which costs nothing but that guarantee.
void SyncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void LogFailure(const str& engineName, const char* step, const char* reason) {
    LogLine(str::getFormatted("Could not save \"%1%\": %2% failed (%3%); the previous file is kept.",
                              engineName, step, reason));
}

void LogFailure(const str& engineName, const char* step, int error) {
    LogFailure(engineName, step, std::strerror(error));
}

// The save itself, of a disk path: 0, or the errno of why nothing was replaced.
// logName names the file in the log line and failed runs when nothing was replaced.
int SavePathSafely(const str& diskPath, const str& logName, const TSaveProducer& produce,
                   const std::function<void()>& failed) {
    const std::string path(diskPath.c_str(), static_cast<size_t>(diskPath.byteLength()));
    const str tempName = SafeSaveTempPath(diskPath);
    const std::string tempPath(tempName.c_str(), static_cast<size_t>(tempName.byteLength()));

    // Whatever a crash (or anyone) left at the temporary name goes first and the
    // file is made anew: an open of a FIFO there would wait for ever, and a link
    // would take the bytes elsewhere.
    const TFileKind leftOver = FileKindAt(tempPath.c_str());
    if (::unlink(tempPath.c_str()) != 0 && errno != ENOENT) {
        const int error = errno;
        LogFailure(logName, "creating its temporary file", error);
        failed();
        return error;
    }
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        LogFailure(logName, "creating its temporary file", error);
        failed();
        return error;
    }
    if (leftOver != TFileKind::kMissing && leftOver != TFileKind::kRegular) {
        LogLine(str::getFormatted("The temporary file \"%1%\" of \"%2%\" was %3%; it is replaced.", tempName,
                                  logName, FileKindName(leftOver)));
    }

    const char* failedStep = nullptr;
    int error = 0;
    const TSaveChunkWriter write = [&](const void* bytes, size_t size) {
        if (failedStep) return false;
        if (size == 0) return true;
        if (!bytes || !WriteAll(fd, bytes, size)) {
            failedStep = "writing its data";
            error = bytes ? errno : EINVAL;
            return false;
        }
        return true;
    };

    const bool produced = produce && produce(write);
    if (!failedStep && !produced) {
        failedStep = "producing its data";
        error = ECANCELED;
    }
    if (!failedStep && ::fsync(fd) != 0) {
        failedStep = "flushing it to disk";
        error = errno;
    }
    if (::close(fd) != 0 && !failedStep) {
        failedStep = "closing it";
        error = errno;
    }
    // The rename replaces the name itself, never what a link there leads to.
    const TFileKind replaced = failedStep ? TFileKind::kMissing : FileKindAt(path.c_str());
    if (!failedStep && ::rename(tempPath.c_str(), path.c_str()) != 0) {
        failedStep = "replacing the previous file";
        error = errno;
    }
    if (failedStep) {
        ::unlink(tempPath.c_str());
        LogFailure(logName, failedStep, error);
        failed();
        return error;
    }
    SyncFolderOf(path);
    if (replaced != TFileKind::kMissing && replaced != TFileKind::kRegular) {
        LogLine(str::getFormatted("The file of \"%1%\" was %2%; the save replaces it.", logName,
                                  FileKindName(replaced)));
    }
    return 0;
}

bool Answer(int error, int* errorOut) {
    if (errorOut) *errorOut = error;
    return error == 0;
}

}  // namespace

str SafeSaveTempPath(const str& path) { return path + str(".tmp"); }

bool SaveFileSafely(const str& engineName, const TSaveProducer& produce, int* error) {
    TFileLocation location;
    bool stored = false;
    int refusal = 0;
    if (!ResolveLocation(engineName, false, location, &stored, &refusal)) {
        LogFailure(engineName, "finding its file", "the name leads to no writable file");
        return Answer(refusal, error);
    }
    // Pack entries and memory blocks are never written.
    if (location.kind != TFileLocation::kDisk || location.IsEmpty()) {
        LogFailure(engineName, "finding its file", "the name is no disk file");
        return Answer(EROFS, error);
    }

    CreateFoldersFor(location.path);
    // A name recorded by this call must not outlive a save that made no file.
    return Answer(SavePathSafely(location.path, engineName, produce,
                                 [&] {
                                     if (stored && ::access(location.path.c_str(), F_OK) != 0)
                                         ForgetResolvedName(engineName, location.path);
                                 }),
                  error);
}

bool RemoveFile(const str& engineName) {
    TFileLocation location;
    if (!ResolveLocation(engineName, true, location, nullptr) || location.kind != TFileLocation::kDisk)
        return false;
    // A file already gone only leaves its name to forget.
    if (std::remove(location.path.c_str()) != 0 && errno != ENOENT) return false;
    ForgetResolvedName(engineName, location.path);
    return true;
}

bool SaveDiskFileSafely(const str& path, const void* bytes, size_t size) {
    if (path.byteLength() == 0) {
        LogFailure(path, "finding its file", "no path given");
        return false;
    }
    return SavePathSafely(
               path, path, [&](const TSaveChunkWriter& write) { return write(bytes, size); }, [] {}) == 0;
}

bool SaveFileSafely(const str& engineName, const void* bytes, size_t size, int* error) {
    return SaveFileSafely(
        engineName, [&](const TSaveChunkWriter& write) { return write(bytes, size); }, error);
}

}  // namespace KS50
