/*
 * Opens regular disk files and serves the TFileData operations over stdio. OpenDiskStream checks
 * the file through a raw descriptor before turning it into a stream, which TDiskFileData then owns
 * until Close. Beside the stream it tracks the byte read last, for UngetChar, and the direction of
 * the last transfer, so that SwitchTo can reposition between reading and writing.
 */
#include "core/files/TDiskFileData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/foundation/OwnFile.h"

namespace KS50 {

FILE* OpenDiskStream(const str& path, int mode) {
    if (path.byteLength() == 0) return nullptr;
    // Never truncated or blocked on before it is known to be a regular file.
    int flags = O_RDONLY;
    const char* stdioMode = "rb";
    switch (mode) {
        case kFileWrite:
            flags = O_WRONLY | O_CREAT;
            stdioMode = "wb";
            break;
        case kFileAppend:
            flags = O_WRONLY | O_CREAT | O_APPEND;
            stdioMode = "ab";
            break;
        case kFileReadUpdate:
            flags = O_RDWR;
            stdioMode = "r+b";
            break;
        default:
            break;
    }
    // A write never goes through a link at the name to wherever it leads.
    if (mode != kFileRead) flags |= O_NOFOLLOW;
    // O_NONBLOCK keeps the open itself from waiting on a FIFO, which the check below could not
    // prevent.
    const int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A FIFO without a reader, a socket or a link to write through fail the
        // open itself; a link to nothing is only a missing file to read.
        const TFileKind kind = FileKindAt(path.c_str());
        const bool odd = kind == TFileKind::kFifo || kind == TFileKind::kSocket ||
                         kind == TFileKind::kDevice || (kind == TFileKind::kLink && mode != kFileRead);
        if (odd) {
            LogLine(str::getFormatted("The file \"%1%\" is %2%, not a regular file, and is not opened.", path,
                                      FileKindName(kind)));
        }
        return nullptr;
    }
    struct stat info;
    // Checking the descriptor rather than the path judges the very file that was opened, even if
    // the name changes meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        LogLine(str::getFormatted("The file \"%1%\" is not a regular file and is not opened.", path));
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // fdopen does not truncate for "wb", so old contents are emptied here, once the file is known
    // to be regular.
    if (mode == kFileWrite && ftruncate(fd, 0) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* stream = fdopen(fd, stdioMode);
    // fdopen takes over the descriptor only when it succeeds.
    if (!stream) close(fd);
    return stream;
}

TDiskFileData::~TDiskFileData() { Close(); }

bool TDiskFileData::Open(const str& path, int mode) {
    Close();
    mStream = OpenDiskStream(path, mode);
    return mStream != nullptr;
}

void TDiskFileData::Close() {
    if (mStream) std::fclose(mStream);
    mStream = nullptr;
    mLastByte = -1;
    mLastOp = kNoOp;
}

void TDiskFileData::UngetChar() {
    // One byte can go back per read: after reading 65, the first call pushes 65 and sets -1, so a
    // second call does nothing.
    if (!mStream || mLastByte < 0) return;
    std::ungetc(mLastByte, mStream);
    mLastByte = -1;
}

void TDiskFileData::Seek(long offset, int origin) {
    if (!mStream) return;
    int whence = SEEK_SET;
    if (origin == kSeekCurrent) whence = SEEK_CUR;
    if (origin == kSeekEnd) whence = SEEK_END;
    std::fseek(mStream, offset, whence);
    // The byte read last no longer lies just before the position.
    mLastByte = -1;
    mLastOp = kNoOp;
}

long TDiskFileData::GetLength() {
    if (!mStream) return 0;
    long here = std::ftell(mStream);
    std::fseek(mStream, 0, SEEK_END);
    long length = std::ftell(mStream);
    if (here >= 0) std::fseek(mStream, here, SEEK_SET);
    // The seeks above already count as the repositioning SwitchTo would do; mLastByte stays valid
    // because the position is restored.
    mLastOp = kNoOp;
    return length < 0 ? 0 : length;
}

long TDiskFileData::Tell() {
    if (!mStream) return 0;
    return std::ftell(mStream);
}

void TDiskFileData::SwitchTo(TLastOp op) {
    // A seek by zero keeps the position but satisfies stdio's rule for changing direction. Callers
    // must have checked mStream first.
    if (mLastOp != kNoOp && mLastOp != op) std::fseek(mStream, 0, SEEK_CUR);
    mLastOp = op;
}

int TDiskFileData::Read(void* buffer, int count) {
    if (!mStream || !buffer || count <= 0) return 0;
    SwitchTo(kReadOp);
    size_t got = std::fread(buffer, 1, static_cast<size_t>(count), mStream);
    if (got > 0) mLastByte = static_cast<const unsigned char*>(buffer)[got - 1];
    return static_cast<int>(got);
}

int TDiskFileData::Write(const void* buffer, int count) {
    if (!mStream || !buffer || count <= 0) return 0;
    SwitchTo(kWriteOp);
    mLastByte = -1;
    return static_cast<int>(std::fwrite(buffer, 1, static_cast<size_t>(count), mStream));
}

// feof turns true only after a read has hit the end, not on reaching the last byte.
bool TDiskFileData::IsEof() { return !mStream || std::feof(mStream) != 0; }

}  // namespace KS50
