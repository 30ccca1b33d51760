/*
 * Reads glyph metrics and outlines from an "MVC4" image in memory: a 12-byte header, then one
 * 18-byte record per glyph with its code, metrics and the offset of its command stream. The
 * constructor takes over the buffer, checks it, and derives codes, ascent, descent and a fit for
 * each glyph. Later calls find a glyph's index by code and read its record in place.
 */
#include "core/text/TMvecFont.h"

#include <algorithm>
#include <cstring>

namespace KS50 {

namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kRecordSize = 18;
// Byte offsets of a record's fields.
enum : int { kInkLeft = 4, kInkRight = 6, kInkTop = 8, kInkBottom = 10, kAdvance = 12, kOutline = 14 };

constexpr float kTopMargin = 0.15f;
constexpr float kBottomMargin = 0.05f;

// Low byte first: bytes 0x34, 0x12 give 0x1234.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t ReadU32(const uint8_t* p) { return static_cast<uint32_t>(ReadU16(p)) | static_cast<uint32_t>(ReadU16(p + 2)) << 16; }

// Operand bytes of each command; -1 outside the commands.
int OperandBytes(uint8_t command) {
    switch (command) {
        case 1: return 0;
        case 2:
        case 3: return 1;
        case 4:
        case 5: return 4;
        case 6: return 8;
        case 7: return 3;
        default: return -1;
    }
}

}  // namespace

TMvecFont::TMvecFont(uint8_t* image, size_t size) : mImage(image), mSize(image ? size : 0) {
    if (mSize < kHeaderSize || std::memcmp(mImage, "MVC4", 4) != 0) return;
    mGlyphCount = ReadU16(mImage + 4);
    if (!Validate()) {
        // With the count at zero every lookup misses and the getters return their defaults, so the
        // arrays are not read.
        mGlyphCount = 0;
        return;
    }
    mCodes = new uint32_t[mGlyphCount];
    mFits = new float[mGlyphCount];
    for (int i = 0; i < mGlyphCount; ++i) mCodes[i] = ReadU32(mImage + kHeaderSize + kRecordSize * i);

    // Needs mCodes filled, as FindGlyph searches it. Ink tops above the baseline are negative,
    // hence the change of sign.
    const int w = FindGlyph('W');
    mAscent = w >= 0 ? -GetInkTop(w) : 0.0f;
    for (int i = 0; i < mGlyphCount; ++i) {
        if (mCodes[i] <= 127 && mCodes[i] != '_') mDescent = std::max(mDescent, GetInkBottom(i));
    }

    // GetMargin uses both ascent and descent, so these lines must come after both are settled.
    const float below = mDescent + GetMargin(false);
    const float above = mAscent + GetMargin(true);
    for (int i = 0; i < mGlyphCount; ++i) {
        // A glyph reaching past the room above or below is shrunk to fit: ink bottom 3 with 2
        // below gives u = 1.5 and, if v is smaller, a fit of about 0.67.
        const float u = below > 0 ? GetInkBottom(i) / below : 0.0f;
        const float v = above > 0 ? -GetInkTop(i) / above : 0.0f;
        mFits[i] = u > 1 || v > 1 ? 1.0f / std::max(u, v) : 1.0f;
    }
}

TMvecFont::~TMvecFont() {
    delete[] mFits;
    delete[] mCodes;
    delete[] mImage;
}

// Operands that run past the end push offset beyond size, which ends the loop and fails the
// stream: with size 10, command 4 at offset 7 moves on to 12.
bool TMvecFont::IsStreamInside(const uint8_t* image, size_t size, size_t offset) {
    while (offset < size) {
        const int operands = OperandBytes(image[offset]);
        // End of the shape: command 8, or a byte the drawer stops at.
        if (operands < 0) return true;
        offset += 1 + static_cast<size_t>(operands);
    }
    return false;
}

bool TMvecFont::Validate() const {
    // Checked first, so that the loop reads no record beyond the image: 2 glyphs need 12 + 36 = 48
    // bytes.
    if (kHeaderSize + kRecordSize * static_cast<size_t>(mGlyphCount) > mSize) return false;
    for (int i = 0; i < mGlyphCount; ++i) {
        const uint32_t offset = ReadU32(mImage + kHeaderSize + kRecordSize * i + kOutline);
        if (!IsStreamInside(mImage, mSize, offset)) return false;
    }
    return true;
}

// Binary search, so the records must be in ascending order of code.
int TMvecFont::FindGlyph(uint32_t code) const {
    int low = 0;
    int high = mGlyphCount - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (mCodes[middle] == code) return middle;
        if (mCodes[middle] < code) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return -1;
}

// The sign matters: 0xFF80 reads as -128, which the getters turn into -1.0.
int16_t TMvecFont::RecordValue(int glyph, int field) const {
    return static_cast<int16_t>(ReadU16(mImage + kHeaderSize + kRecordSize * glyph + field));
}

float TMvecFont::GetAdvance(int glyph) const {
    return glyph >= 0 && glyph < mGlyphCount ? RecordValue(glyph, kAdvance) / 128.0f : 0.0f;
}
float TMvecFont::GetInkLeft(int glyph) const {
    return glyph >= 0 && glyph < mGlyphCount ? RecordValue(glyph, kInkLeft) / 128.0f : 0.0f;
}
float TMvecFont::GetInkRight(int glyph) const {
    return glyph >= 0 && glyph < mGlyphCount ? RecordValue(glyph, kInkRight) / 128.0f : 0.0f;
}
float TMvecFont::GetInkTop(int glyph) const {
    return glyph >= 0 && glyph < mGlyphCount ? RecordValue(glyph, kInkTop) / 128.0f : 0.0f;
}
float TMvecFont::GetInkBottom(int glyph) const {
    return glyph >= 0 && glyph < mGlyphCount ? RecordValue(glyph, kInkBottom) / 128.0f : 0.0f;
}

float TMvecFont::GetGlyphFit(int glyph) const {
    return glyph >= 0 && glyph < mGlyphCount ? mFits[glyph] : 1.0f;
}

const uint8_t* TMvecFont::GetOutline(int glyph) const {
    if (glyph < 0 || glyph >= mGlyphCount) return nullptr;
    // Points into the font's own image, so it is valid only while the font lives.
    return mImage + ReadU32(mImage + kHeaderSize + kRecordSize * glyph + kOutline);
}

float TMvecFont::GetMargin(bool top) const {
    return (mAscent + mDescent) * (top ? kTopMargin : kBottomMargin) / GetBoxFraction();
}

}  // namespace KS50
