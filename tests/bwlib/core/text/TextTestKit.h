#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/files/TFile.h"
#include "core/text/TFontCache.h"
#include "core/text/TMvecFont.h"
#include "tools/mvecfont/MvecWriter.h"

namespace text_test {

// A square of ink from (x0, y0) to (x1, y1), font units, y down.
inline std::string Square(float x0, float y0, float x1, float y1) {
    mvecfont::TOutline out;
    out.Fill(1).Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}).End();
    return out.Bytes();
}

inline mvecfont::TGlyph Glyph(uint32_t code, float advance, float top, float bottom) {
    mvecfont::TGlyph g;
    g.code = code;
    g.xMin = 0;
    g.xMax = advance;
    g.yMin = top;
    g.yMax = bottom;
    g.advance = advance;
    if (bottom > top) g.outline = Square(0, top, advance, bottom);
    return g;
}

// Every glyph of a monospaced test font: advance 100, ink 0..100, caps and
// digits from -100 to 0, small letters from -80 to 0 but "g", "p" and "y"
// down to 25, so ascent 100 and descent 25: at size 25 a unit is 0.64
// quarter pixels and a glyph 16 pixels wide. The space has no ink; the soft
// hyphen is 50 wide. No glyphs above U+00AD.
inline std::vector<mvecfont::TGlyph> MonoGlyphs() {
    std::vector<mvecfont::TGlyph> glyphs;
    glyphs.push_back(Glyph(' ', 100, 0, 0));
    for (uint32_t c = '!'; c <= '~'; ++c) {
        if (c == '<' || c == '>') continue;
        const bool low = c >= 'a' && c <= 'z';
        const bool descender = c == 'g' || c == 'p' || c == 'y';
        glyphs.push_back(Glyph(c, 100, low ? -80.0f : -100.0f, descender ? 25.0f : 0.0f));
    }
    glyphs.push_back(Glyph(0xAD, 50, -50, -40));
    return glyphs;
}

// Fonts registered as memory files under their names for the whole program.
inline const std::string& AddFont(const std::string& name, const std::string& image) {
    static std::map<std::string, std::string> images;
    std::string& kept = images[name];
    kept = image;
    KS50::AddMemoryFile(name.c_str(), kept.data(), kept.size());
    return kept;
}

inline const char* MonoFont() {
    static const bool added = (AddFont("fonts/test-mono.mvec", mvecfont::MakeFont(MonoGlyphs())), true);
    (void)added;
    return "fonts/test-mono.mvec";
}

// A font over a copy of image, owned by the caller.
inline KS50::TMvecFont* FontOf(const std::string& image) {
    uint8_t* bytes = new uint8_t[image.size() + 1];
    std::copy(image.begin(), image.end(), bytes);
    return new KS50::TMvecFont(bytes, image.size());
}

}  // namespace text_test
