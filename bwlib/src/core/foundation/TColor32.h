#pragma once

#include <cstdint>

#include "core/foundation/TVector.h"

namespace KS50 {

// The packed colour word 0xAARRGGBB: in memory on a little-endian machine its
// bytes read blue, green, red, alpha.
struct TColor32 {
    uint32_t value = 0;

    constexpr TColor32() = default;
    constexpr TColor32(uint32_t argb) : value(argb) {}
    constexpr TColor32(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : value(uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue)) {}
    // Red, green, blue, alpha as floats 0..1; each channel is truncated, not rounded.
    explicit TColor32(const TVec4& rgba)
        : value(FloatToByte(rgba.w) << 24 | FloatToByte(rgba.x) << 16 | FloatToByte(rgba.y) << 8 |
                FloatToByte(rgba.z)) {}

    constexpr bool operator==(const TColor32& o) const { return value == o.value; }
    constexpr bool operator!=(const TColor32& o) const { return value != o.value; }

    constexpr int GetAlpha() const { return int(value >> 24); }
    constexpr int GetRed() const { return int((value >> 16) & 0xFF); }
    constexpr int GetGreen() const { return int((value >> 8) & 0xFF); }
    constexpr int GetBlue() const { return int(value & 0xFF); }

    TColor32& SetAlpha(uint8_t alpha) {
        value = (value & 0x00FFFFFFu) | uint32_t(alpha) << 24;
        return *this;
    }

    // (red, green, blue, alpha), each byte divided by 255.
    TVec4 ToVec4() const {
        return TVec4::FromColorBytes(uint8_t(GetRed()), uint8_t(GetGreen()), uint8_t(GetBlue()), uint8_t(GetAlpha()));
    }
    explicit operator TVec4() const { return ToVec4(); }

    // One float channel to its byte: negative or NaN gives 0, and anything past 1
    // stops at 255 so it can never spill into the neighbouring channel.
    static uint32_t FloatToByte(float c) {
        const float scaled = c * 255.0f;
        if (!(scaled > 0.0f)) return 0;
        if (scaled >= 255.0f) return 255;
        return uint32_t(scaled);
    }
};

static_assert(sizeof(TColor32) == sizeof(uint32_t), "TColor32 must be one 32-bit word");

// Hue, saturation and lightness (all 0..1) to (red, green, blue, alpha); alpha passes through.
TVec4 HSLToRGB(float hue, float saturation, float lightness, float alpha);

}  // namespace KS50
