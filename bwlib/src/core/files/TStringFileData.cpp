/*
 * Keeps a file's contents in one heap array that grows as data are written. Reads, writes and
 * seeks share a single position, which stays at or below the length, and the length stays at or
 * below the capacity. Closing or reopening discards the bytes.
 */
#include "core/files/TStringFileData.h"

#include <cstring>
#include <new>

namespace KS50 {

TStringFileData::~TStringFileData() { delete[] mBuffer; }

bool TStringFileData::Open(const str&, int mode) {
    Close();
    // Must follow Close, which sets the end mark.
    mEnd = false;
    mMode = mode;
    return true;
}

void TStringFileData::Close() {
    delete[] mBuffer;
    mBuffer = nullptr;
    mMode = 0;
    mPosition = 0;
    mLength = 0;
    mCapacity = 0;
    mEnd = true;
}

void TStringFileData::UngetChar() {
    Seek(-1, kSeekCurrent);
    mEnd = false;
}

void TStringFileData::Seek(long offset, int origin) {
    size_t position = SeekTarget<size_t>(mPosition, mLength, offset, origin);
    if (position > mLength) {
        mPosition = mLength;
    } else {
        mPosition = position;
        mEnd = false;
    }
}

long TStringFileData::GetLength() { return static_cast<long>(mLength); }

long TStringFileData::Tell() { return static_cast<long>(mPosition); }

int TStringFileData::Read(void* buffer, int count) {
    if (!buffer || count <= 0) return 0;
    size_t n = static_cast<size_t>(count);
    if (mPosition + n > mLength) {
        mEnd = true;
        n = mLength - mPosition;
    }
    if (n > 0) std::memcpy(buffer, mBuffer + mPosition, n);
    mPosition += n;
    return static_cast<int>(n);
}

int TStringFileData::Write(const void* data, int count) {
    if (!data || count <= 0) return 0;
    size_t n = static_cast<size_t>(count);
    if (mPosition + n > mCapacity) {
        size_t capacity = 2 * mCapacity;
        // Doubling alone may be too little: an empty buffer taking 10 bytes gets 0 + 20, and a
        // full one of 20 taking 30 gets 40 + 60.
        if (mPosition + n > capacity) capacity += 2 * n;
        uint8_t* grown = new (std::nothrow) uint8_t[capacity];
        // The old buffer is still in place here, so a failed growth loses no earlier data.
        if (!grown) {
            LogLine(str::sprintf("A buffer file could not grow to %zu bytes.", capacity));
            return 0;
        }
        if (mLength > 0) std::memcpy(grown, mBuffer, mLength);
        delete[] mBuffer;
        mBuffer = grown;
        mCapacity = capacity;
    }
    std::memcpy(mBuffer + mPosition, data, n);
    mPosition += n;
    // Overwriting bytes inside the file leaves its length alone.
    if (mPosition > mLength) mLength = mPosition;
    return count;
}

bool TStringFileData::IsEof() { return mEnd; }

}  // namespace KS50
