#pragma once
// Little-endian fields of the old binary animation description (".anm"), for
// tests and fuzz seeds: the engine only reads the format.

#include <cstdint>
#include <cstring>
#include <string>

namespace packtool {

class TAnmWriter {
public:
    TAnmWriter& Tag(const char* tag) {
        mBytes.append(tag, 4);
        return *this;
    }
    TAnmWriter& Int(int32_t value) {
        for (int i = 0; i < 4; ++i)
            mBytes += static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
        return *this;
    }
    TAnmWriter& Float(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return Int(static_cast<int32_t>(bits));
    }
    // A byte count, then the bytes.
    TAnmWriter& Str(const std::string& text) {
        Int(static_cast<int32_t>(text.size()));
        mBytes += text;
        return *this;
    }
    size_t Size() const { return mBytes.size(); }
    const std::string& Bytes() const { return mBytes; }

private:
    std::string mBytes;
};

}  // namespace packtool
