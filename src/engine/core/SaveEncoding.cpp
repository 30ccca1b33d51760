/*
 * Turns save values into little-endian bytes and back. Each read ends in SaveReader::Bytes, which
 * alone moves the position and checks the bounds, while Count adds a check of its own. The bytes
 * carry no type tags, so values must be read in the order and with the types they were written.
 */
#include "engine/core/SaveEncoding.h"

#include <cstring>

namespace lantern_works {

void SaveWriter::U32(uint32_t value) {
    // Lowest byte first on any machine: 0x12345678 is stored as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8) mBytes.push_back(static_cast<uint8_t>(value >> shift));
}

void SaveWriter::Float(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    U32(bits);
}

void SaveWriter::U64(uint64_t value) {
    U32(static_cast<uint32_t>(value));
    U32(static_cast<uint32_t>(value >> 32));
}

bool SaveReader::Bytes(void* out, size_t size) {
    if (size == 0) return !mFailed;
    // Comparing with what is left, not adding size to mPos, cannot overflow.
    if (mFailed || size > Left()) {
        mFailed = true;
        return false;
    }
    std::memcpy(out, mData + mPos, size);
    mPos += size;
    return true;
}

bool SaveReader::U32(uint32_t& value) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    value = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    return true;
}

bool SaveReader::I32(int32_t& value) {
    uint32_t bits;
    if (!U32(bits)) return false;
    value = static_cast<int32_t>(bits);
    return true;
}

bool SaveReader::Byte(uint8_t& value) { return Bytes(&value, 1); }

bool SaveReader::Bool(bool& value) {
    uint8_t b;
    if (!Byte(b)) return false;
    value = b != 0;
    return true;
}

bool SaveReader::Float(float& value) {
    uint32_t bits;
    if (!U32(bits)) return false;
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

bool SaveReader::U64(uint64_t& value) {
    uint32_t low, high;
    if (!U32(low) || !U32(high)) return false;
    value = uint64_t{high} << 32 | low;
    return true;
}

bool SaveReader::Count(uint32_t& count, size_t itemBytes) {
    if (!U32(count)) return false;
    // Dividing avoids an overflowing product: with 10 bytes left and 4 per item, 10 / 4 = 2, so a
    // count of 3 fails.
    if (itemBytes > 0 && count > Left() / itemBytes) {
        mFailed = true;
        return false;
    }
    return true;
}

void WriteString(const KS50::str& text, SaveWriter& out) {
    const int length = text.byteLength();
    // The count includes the final zero: "ab" is written as 3, 'a', 'b', 0.
    out.U32(static_cast<uint32_t>(length) + 1);
    const char* bytes = text.c_str();
    for (int i = 0; i < length; ++i) out.Byte(static_cast<uint8_t>(bytes[i]));
    out.Byte(0);
}

bool ReadString(KS50::str& text, SaveReader& in) {
    uint32_t count;
    if (!in.Count(count, 1)) return false;
    std::vector<char> bytes(count);
    // Count has already made sure that these bytes are there.
    in.Bytes(bytes.data(), count);
    const size_t length = count ? strnlen(bytes.data(), count) : 0;
    text.assign(bytes.data(), static_cast<int>(length));
    return true;
}

}  // namespace lantern_works
