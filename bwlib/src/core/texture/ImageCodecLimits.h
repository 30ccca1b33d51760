#pragma once
// Shared by the image readers only.

#include <cstddef>
#include <cstdint>
#include <new>

namespace KS50 {

// Larger sides are refused before anything is allocated: a header can claim
// any size, and width x height x 4 has to stay a sane allocation.
constexpr long kMaxImageSide = 16384;

inline bool IsImageSizeAcceptable(long width, long height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

// width x height 32-bit pixels from the array heap, or null.
inline uint8_t* AllocateImagePixels(long width, long height) {
    return new (std::nothrow) uint8_t[static_cast<size_t>(width) * static_cast<size_t>(height) * 4];
}

}  // namespace KS50
