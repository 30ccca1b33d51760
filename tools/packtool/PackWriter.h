#pragma once
// Writers for the engine's read-only data containers: ".bwp" packs and the
// compressed "ZXML" form. Used by the pack tool and by tests to build fixtures.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace packtool {

struct TPackEntry {
    std::string name;  // data name, "/" between folders
    std::string bytes;
};

inline void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// "BWPK", entry count, the table, then the entries' bytes in table order.
inline std::string MakePack(const std::vector<TPackEntry>& entries) {
    size_t tableSize = 8;
    for (const TPackEntry& e : entries) tableSize += 1 + e.name.size() + 8;
    std::string out = "BWPK";
    PutU32(out, static_cast<uint32_t>(entries.size()));
    uint32_t offset = static_cast<uint32_t>(tableSize);
    for (const TPackEntry& e : entries) {
        out.push_back(static_cast<char>(e.name.size()));
        out += e.name;
        PutU32(out, offset);
        PutU32(out, static_cast<uint32_t>(e.bytes.size()));
        offset += static_cast<uint32_t>(e.bytes.size());
    }
    for (const TPackEntry& e : entries) out += e.bytes;
    return out;
}

// "ZXML", compressed size, text size, one zlib stream of the text.
inline std::string MakeZxml(const std::string& text) {
    uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
                  reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return std::string();
    }
    packed.resize(packedSize);
    std::string out = "ZXML";
    PutU32(out, static_cast<uint32_t>(packedSize));
    PutU32(out, static_cast<uint32_t>(text.size()));
    return out + packed;
}

}  // namespace packtool
