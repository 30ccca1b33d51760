/*
 * Serves reads from a block of memory through the file interface, without copying the block or
 * taking ownership of it. Opening by text parses an address and a size and passes them to the same
 * routine that accepts a pointer directly. The block must stay valid until the handle is closed,
 * because each read copies straight from it.
 */
#include "core/files/TMemoryFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace KS50 {

namespace {

// A decimal number taking the whole text up to stop (or the end); false otherwise.
bool ParseUnsigned(const char* text, char stop, unsigned long long& value, const char** rest) {
    if (*text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    if (errno == ERANGE || *end != stop) return false;
    if (rest) *rest = end;
    return true;
}

}  // namespace

bool TMemoryFile::Open(const str& location, int mode) {
    Close();
    mMode = mode;
    const char* text = location.c_str();
    if (mode != kFileRead || text[0] != '&') return false;
    unsigned long long address = 0;
    unsigned long long size = 0;
    const char* rest = nullptr;
    // The size must run to the end of the text, so nothing may follow it; rest is not needed after
    // that.
    if (!ParseUnsigned(text + 1, ',', address, &rest) || !ParseUnsigned(rest + 1, '\0', size, nullptr)) {
        return false;
    }
    static_assert(sizeof(unsigned long long) >= sizeof(uintptr_t), "addresses fit the location number");
    return OpenBlock(reinterpret_cast<const void*>(static_cast<uintptr_t>(address)),
                     static_cast<unsigned long>(size), mode);
}

bool TMemoryFile::OpenBlock(const void* address, unsigned long size, int mode) {
    Close();
    // Recorded before the checks, so GetMode reports the requested mode even when the open is
    // refused.
    mMode = mode;
    if (mode != kFileRead || !address) return false;
    mBase = static_cast<const unsigned char*>(address);
    mSize = size;
    mPosition = 0;
    return true;
}

// Only forgets the block; its memory is not freed here.
void TMemoryFile::Close() {
    mBase = nullptr;
    mPosition = 0;
    mSize = 0;
}

void TMemoryFile::UngetChar() { Seek(-1, kSeekCurrent); }

void TMemoryFile::Seek(long offset, int origin) {
    mPosition = SeekTarget<unsigned long>(mPosition, mSize, offset, origin);
    if (mPosition > mSize) mPosition = mSize;
}

long TMemoryFile::GetLength() { return static_cast<long>(mSize); }

long TMemoryFile::Tell() { return static_cast<long>(mPosition); }

int TMemoryFile::Read(void* buffer, int count) {
    if (!mBase || !buffer || count <= 0) return 0;
    // Cannot wrap, because Seek and Read keep the position at or below the size. With size 10 and
    // position 7, a request for 5 yields 3.
    unsigned long left = mSize - mPosition;
    unsigned long n = static_cast<unsigned long>(count) < left ? static_cast<unsigned long>(count) : left;
    std::memcpy(buffer, mBase + mPosition, n);
    mPosition += n;
    return static_cast<int>(n);
}

int TMemoryFile::Write(const void*, int) { return 0; }

bool TMemoryFile::IsEof() { return mPosition == mSize; }

}  // namespace KS50
