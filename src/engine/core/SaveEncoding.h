#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/foundation/str.h"

namespace lantern_works {

// The game's binary value encoding, little-endian with no header: u32, i32,
// byte, float32, u64 as two u32 (low first), strings as a u32 byte count that
// includes a terminating zero, then the bytes. Records are built in memory so
// that a save replaces its file in one step.
class SaveWriter {
public:
    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void Byte(uint8_t value) { mBytes.push_back(value); }
    void Bool(bool value) { Byte(value ? 1 : 0); }
    void Float(float value);
    void U64(uint64_t value);

    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

// Reads the encoding from bytes held in memory. Every read is checked against
// what is left; once one fails the reader stays failed and reads nothing more.
class SaveReader {
public:
    SaveReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    bool U32(uint32_t& value);
    bool I32(int32_t& value);
    bool Byte(uint8_t& value);
    bool Bool(bool& value);
    bool Float(float& value);
    bool U64(uint64_t& value);
    // A count of items that take at least itemBytes each: false when the bytes
    // left cannot hold that many, so no count allocates more than the file holds.
    bool Count(uint32_t& count, size_t itemBytes);

    bool Bytes(void* out, size_t size);

    bool Failed() const { return mFailed; }
    size_t Left() const { return mSize - mPos; }

private:

    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
    bool mFailed = false;
};

void WriteString(const KS50::str& text, SaveWriter& out);
// The bytes before the first zero byte (all of them when none); a length of
// zero reads an empty string.
bool ReadString(KS50::str& text, SaveReader& in);

}  // namespace lantern_works
