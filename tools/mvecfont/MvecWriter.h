#pragma once
// Writes ".mvec" vector font images: the font converter's output and the
// fixtures of the font tests. Values are font units; a stored value is one
// unit times 128 in a signed 16-bit field.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace mvecfont {

// Largest magnitude a stored 16-bit value can hold, in font units.
constexpr float kMaxUnits = 32767.0f / 128.0f;

inline bool Fits(float units) { return std::fabs(units) * 128.0f <= 32767.0f; }

inline int16_t Stored(float units) {
    const float v = std::round(units * 128.0f);
    return static_cast<int16_t>(std::max(-32768.0f, std::min(32767.0f, v)));
}

inline void PutU16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void PutU32(std::string& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// A shape in the drawer's command stream.
class TOutline {
public:
    TOutline& Fill(uint8_t n) {
        mBytes.push_back(2);
        mBytes.push_back(static_cast<char>(n));
        return *this;
    }
    // A second fill layer: drawn as a union with the first.
    TOutline& Layer() {
        mBytes.push_back(1);
        return *this;
    }
    TOutline& MoveTo(float x, float y) { return Command(4, {x, y}); }
    TOutline& LineTo(float x, float y) { return Command(5, {x, y}); }
    TOutline& CurveTo(float cx, float cy, float x, float y) { return Command(6, {cx, cy, x, y}); }
    TOutline& End() {
        mBytes.push_back(8);
        return *this;
    }
    // A closed polygon: a move to the first point, lines to the others and
    // back to the first.
    TOutline& Polygon(const std::vector<std::pair<float, float>>& points) {
        if (points.empty()) return *this;
        MoveTo(points[0].first, points[0].second);
        for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].first, points[i].second);
        return LineTo(points[0].first, points[0].second);
    }
    const std::string& Bytes() const { return mBytes; }

private:
    TOutline& Command(uint8_t command, std::initializer_list<float> values) {
        mBytes.push_back(static_cast<char>(command));
        for (float v : values) PutU16(mBytes, static_cast<uint16_t>(Stored(v)));
        return *this;
    }
    std::string mBytes;
};

struct TGlyph {
    uint32_t code = 0;
    // Ink box and advance, font units; y grows downwards.
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0, advance = 0;
    // Ends with command 8; a glyph without ink is the single byte 8.
    std::string outline = std::string(1, '\x08');
};

// "MVC4", the glyph count, six unused bytes, the records sorted by code, then
// the outlines in record order.
inline std::string MakeFont(std::vector<TGlyph> glyphs) {
    std::sort(glyphs.begin(), glyphs.end(), [](const TGlyph& a, const TGlyph& b) { return a.code < b.code; });
    std::string out = "MVC4";
    PutU16(out, static_cast<uint32_t>(glyphs.size()));
    out.append(6, '\0');
    uint32_t offset = static_cast<uint32_t>(12 + 18 * glyphs.size());
    for (const TGlyph& g : glyphs) {
        PutU32(out, g.code);
        for (float v : {g.xMin, g.xMax, g.yMin, g.yMax, g.advance}) PutU16(out, static_cast<uint16_t>(Stored(v)));
        PutU32(out, offset);
        offset += static_cast<uint32_t>(g.outline.size());
    }
    for (const TGlyph& g : glyphs) out += g.outline;
    return out;
}

}  // namespace mvecfont
