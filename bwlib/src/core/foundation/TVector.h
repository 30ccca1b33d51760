#pragma once

#include <cmath>
#include <cstdint>

namespace KS50 {

constexpr float kPi = 3.14159265358979323846f;

// Plain single-precision vectors. Nothing here clamps or checks its values:
// IEEE rules decide what a division by zero or a NaN gives.

struct TVec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr TVec2() = default;
    constexpr TVec2(float x_, float y_) : x(x_), y(y_) {}

    // Component by index 0..1; any other index reads the last component.
    constexpr float& operator[](int i) { return i == 0 ? x : y; }
    constexpr float operator[](int i) const { return i == 0 ? x : y; }

    // Float comparison, so a NaN component makes vectors unequal, even to themselves.
    constexpr bool operator==(const TVec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const TVec2& o) const { return !(*this == o); }

    TVec2& operator+=(const TVec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    TVec2& operator-=(const TVec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    TVec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    TVec2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }

    constexpr TVec2 operator+(const TVec2& o) const { return TVec2(x + o.x, y + o.y); }
    constexpr TVec2 operator-(const TVec2& o) const { return TVec2(x - o.x, y - o.y); }
    constexpr TVec2 operator-() const { return TVec2(-x, -y); }
    constexpr TVec2 operator*(float s) const { return TVec2(x * s, y * s); }
    constexpr TVec2 operator/(float s) const { return TVec2(x / s, y / s); }

    constexpr float Dot(const TVec2& o) const { return x * o.x + y * o.y; }
    float Length() const { return std::sqrt(Dot(*this)); }
};

inline constexpr TVec2 operator*(float s, const TVec2& v) { return v * s; }

struct TVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr TVec3() = default;
    constexpr TVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr TVec3(const TVec2& v, float z_) : x(v.x), y(v.y), z(z_) {}

    constexpr float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    constexpr float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }

    constexpr bool operator==(const TVec3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const TVec3& o) const { return !(*this == o); }

    TVec3& operator+=(const TVec3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    TVec3& operator-=(const TVec3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    TVec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    TVec3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    constexpr TVec3 operator+(const TVec3& o) const { return TVec3(x + o.x, y + o.y, z + o.z); }
    constexpr TVec3 operator-(const TVec3& o) const { return TVec3(x - o.x, y - o.y, z - o.z); }
    constexpr TVec3 operator-() const { return TVec3(-x, -y, -z); }
    constexpr TVec3 operator*(float s) const { return TVec3(x * s, y * s, z * s); }
    constexpr TVec3 operator/(float s) const { return TVec3(x / s, y / s, z / s); }

    constexpr float Dot(const TVec3& o) const { return x * o.x + y * o.y + z * o.z; }
    // Right-handed: x cross y is z.
    constexpr TVec3 Cross(const TVec3& o) const {
        return TVec3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    float Length() const { return std::sqrt(Dot(*this)); }
    // A zero vector has no direction and is left as it is.
    TVec3& Normalize() {
        const float len = Length();
        if (len != 0.0f) *this /= len;
        return *this;
    }
};

inline constexpr TVec3 operator*(float s, const TVec3& v) { return v * s; }

struct TVec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr TVec4() = default;
    constexpr TVec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr TVec4(const TVec3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    // A colour given as bytes: each divided by 255.
    static constexpr TVec4 FromColorBytes(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
        return TVec4(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
    }

    constexpr float& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    constexpr float operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

    constexpr bool operator==(const TVec4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    constexpr bool operator!=(const TVec4& o) const { return !(*this == o); }

    TVec4& operator+=(const TVec4& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    TVec4& operator-=(const TVec4& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    TVec4& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    TVec4& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }

    constexpr TVec4 operator+(const TVec4& o) const { return TVec4(x + o.x, y + o.y, z + o.z, w + o.w); }
    constexpr TVec4 operator-(const TVec4& o) const { return TVec4(x - o.x, y - o.y, z - o.z, w - o.w); }
    constexpr TVec4 operator-() const { return TVec4(-x, -y, -z, -w); }
    constexpr TVec4 operator*(float s) const { return TVec4(x * s, y * s, z * s, w * s); }
    constexpr TVec4 operator/(float s) const { return TVec4(x / s, y / s, z / s, w / s); }

    constexpr float Dot(const TVec4& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    float Length() const { return std::sqrt(Dot(*this)); }
    TVec4& Normalize() {
        const float len = Length();
        if (len != 0.0f) *this /= len;
        return *this;
    }

    // Four-dimensional cross product: the vector orthogonal to a, b and c whose
    // dot product with a fourth vector d is the determinant of the rows (d, a, b, c).
    static constexpr TVec4 Cross(const TVec4& a, const TVec4& b, const TVec4& c) {
        // Minor over three of the four columns: column p dotted with (column q x column r).
        auto minor = [&](float TVec4::*p, float TVec4::*q, float TVec4::*r) {
            const TVec3 cp(a.*p, b.*p, c.*p);
            const TVec3 cq(a.*q, b.*q, c.*q);
            const TVec3 cr(a.*r, b.*r, c.*r);
            return cp.Dot(cq.Cross(cr));
        };
        return TVec4(minor(&TVec4::y, &TVec4::z, &TVec4::w), -minor(&TVec4::x, &TVec4::z, &TVec4::w),
                     minor(&TVec4::x, &TVec4::y, &TVec4::w), -minor(&TVec4::x, &TVec4::y, &TVec4::z));
    }
};

inline constexpr TVec4 operator*(float s, const TVec4& v) { return v * s; }

// A quaternion record (x, y, z, w). It only carries the values: it shares the
// construction and four-component arithmetic of TVec4 and adds no algebra.
struct TQuat : TVec4 {
    using TVec4::TVec4;
    constexpr TQuat() = default;
    constexpr TQuat(const TVec4& v) : TVec4(v) {}
};

static_assert(sizeof(TVec2) == 2 * sizeof(float), "TVec2 must be two packed floats");
static_assert(sizeof(TVec3) == 3 * sizeof(float), "TVec3 must be three packed floats");
static_assert(sizeof(TVec4) == 4 * sizeof(float), "TVec4 must be four packed floats");
static_assert(sizeof(TQuat) == sizeof(TVec4), "TQuat shares the TVec4 layout");

}  // namespace KS50
