#pragma once

#include <cstddef>
#include <cstdint>

namespace KS50 {

// One ".mvec" vector font held in memory: per character a few metrics and an
// outline in the vector drawer's command stream, used in place. A file
// without the magic, or a damaged one (records, outline offsets or outline
// streams that run past its end), is a font without glyphs.
// Values are font units: a stored 16-bit value divided by 128; y grows down.
class TMvecFont {
public:
    // Takes ownership of image (allocated with new[]).
    TMvecFont(uint8_t* image, size_t size);
    ~TMvecFont();
    TMvecFont(const TMvecFont&) = delete;
    TMvecFont& operator=(const TMvecFont&) = delete;

    // Index of the glyph for a code point, -1 when the font has none.
    int FindGlyph(uint32_t code) const;
    int GetGlyphCount() const { return mGlyphCount; }

    // Minus the ink top of "W" (0 without one).
    float GetAscent() const { return mAscent; }
    // The lowest ink among codes 0..127 but "_", never below 0.
    float GetDescent() const { return mDescent; }

    // 0 for an index out of range.
    float GetAdvance(int glyph) const;
    float GetInkLeft(int glyph) const;
    float GetInkRight(int glyph) const;
    float GetInkTop(int glyph) const;
    float GetInkBottom(int glyph) const;
    // The factor that squeezes a glyph taller than the line box into it; 1
    // for an index out of range.
    float GetGlyphFit(int glyph) const;
    // The glyph's command stream inside the image; null for an index out of
    // range. Stays valid as long as the font.
    const uint8_t* GetOutline(int glyph) const;

    bool IsBold() const { return mBold; }
    float GetBoldFactor() const { return mBoldFactor; }

    // The share of a line's font size that the glyph box (ascent plus
    // descent) fills; the rest is margin, 0.15 above and 0.05 below.
    static constexpr float GetBoxFraction() { return 0.8f; }
    // The margin above (top) or below the glyph box, in font units.
    float GetMargin(bool top) const;

    // Whether the command stream at offset ends (command 8, or a byte outside
    // the commands) before size without any operand running past it.
    static bool IsStreamInside(const uint8_t* image, size_t size, size_t offset);

private:
    bool Validate() const;
    int16_t RecordValue(int glyph, int field) const;

    uint8_t* mImage = nullptr;
    size_t mSize = 0;
    int mGlyphCount = 0;
    uint32_t* mCodes = nullptr;
    float* mFits = nullptr;
    float mAscent = 0;
    float mDescent = 0;
    bool mBold = false;
    float mBoldFactor = 1.0f;
};

}  // namespace KS50
