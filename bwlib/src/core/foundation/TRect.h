#pragma once

#include <algorithm>
#include <cstdint>

namespace KS50 {

// A pixel position; y grows downward in screen and window coordinates.
struct TPoint {
    int32_t x = 0;
    int32_t y = 0;

    constexpr TPoint() = default;
    constexpr TPoint(int32_t x_, int32_t y_) : x(x_), y(y_) {}

    constexpr bool operator==(const TPoint& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const TPoint& o) const { return !(*this == o); }
};

// A half-open pixel area: right and bottom are exclusive, so a w x h area at the
// origin is (0, 0, w, h). Right <= left or bottom <= top is empty; nothing
// normalises such a rectangle.
struct TRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(int32_t left_, int32_t top_, int32_t right_, int32_t bottom_)
        : left(left_), top(top_), right(right_), bottom(bottom_) {}
    constexpr TRect(const TPoint& topLeft, const TPoint& bottomRight)
        : left(topLeft.x), top(topLeft.y), right(bottomRight.x), bottom(bottomRight.y) {}

    constexpr bool operator==(const TRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    constexpr bool operator!=(const TRect& o) const { return !(*this == o); }

    constexpr int32_t Width() const { return right - left; }
    constexpr int32_t Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }

    constexpr bool Contains(int32_t x, int32_t y) const {
        return left <= x && x < right && top <= y && y < bottom;
    }
    constexpr bool Contains(const TPoint& p) const { return Contains(p.x, p.y); }
    // Every edge of inner lies on or inside this rectangle.
    constexpr bool Encloses(const TRect& inner) const {
        return left <= inner.left && top <= inner.top && right >= inner.right && bottom >= inner.bottom;
    }

    // Callers may ask for a rectangle to be made valid; it is taken as it is.
    void Validate() {}

    // An empty input widens the result like any other rectangle.
    static constexpr TRect Union(const TRect& a, const TRect& b) {
        return TRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom));
    }

    // Rectangles that do not overlap give an empty result, returned as computed.
    static constexpr TRect Intersection(const TRect& a, const TRect& b) {
        return TRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom));
    }
};

}  // namespace KS50
