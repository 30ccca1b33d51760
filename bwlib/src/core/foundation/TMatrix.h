#pragma once

#include <cmath>

#include "core/foundation/TVector.h"

namespace KS50 {

// 4 x 4 matrix, stored row after row. Points are row vectors multiplied on the
// left (p' = p * M) and the translation lives in the last row, so the 16 floats
// are laid out exactly as OpenGL expects them, and A * B applies A first.
struct TMat4 {
    TVec4 rows[4];

    constexpr TMat4() : rows{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}
    constexpr TMat4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                    float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : rows{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {}
    constexpr TMat4(const TVec4& r0, const TVec4& r1, const TVec4& r2, const TVec4& r3)
        : rows{r0, r1, r2, r3} {}

    // Element (row, column).
    float& operator()(int row, int col) { return rows[row][col]; }
    float operator()(int row, int col) const { return rows[row][col]; }
    // The 16 floats in storage order, for the graphics API.
    const float* Data() const { return &rows[0].x; }

    TMat4& operator/=(float s) {
        for (TVec4& r : rows) r /= s;
        return *this;
    }

    TMat4 operator*(const TMat4& b) const {
        TMat4 out;
        for (int i = 0; i < 4; ++i) out.rows[i] = rows[i] * b;
        return out;
    }

    TMat4 Transposed() const {
        const TMat4& m = *this;
        return TMat4(m(0, 0), m(1, 0), m(2, 0), m(3, 0), m(0, 1), m(1, 1), m(2, 1), m(3, 1), m(0, 2), m(1, 2),
                     m(2, 2), m(3, 2), m(0, 3), m(1, 3), m(2, 3), m(3, 3));
    }

    float Determinant() const { return rows[0].Dot(TVec4::Cross(rows[1], rows[2], rows[3])); }

    // The cofactor matrix (the transpose of the classical adjugate).
    TMat4 Adjugate() const {
        return TMat4(TVec4::Cross(rows[1], rows[2], rows[3]), -TVec4::Cross(rows[0], rows[2], rows[3]),
                     TVec4::Cross(rows[0], rows[1], rows[3]), -TVec4::Cross(rows[0], rows[1], rows[2]));
    }

    // A singular matrix has no inverse; the identity keeps callers drawing something sane.
    TMat4 Inverse() const {
        const TMat4 cofactors = Adjugate();
        const float det = cofactors.rows[0].Dot(rows[0]);
        if (det == 0.0f) return TMat4();
        TMat4 out = cofactors.Transposed();
        out /= det;
        return out;
    }

    // Orthographic projection; depth maps zNear to 0 and zFar to 1.
    TMat4& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar) {
        *this = TMat4(2.0f / (right - left), 0, 0, 0,                                    //
                      0, 2.0f / (top - bottom), 0, 0,                                    //
                      0, 0, 1.0f / (zFar - zNear), 0,                                    //
                      (right + left) / (left - right), (top + bottom) / (bottom - top),  //
                      zNear / (zNear - zFar), 1);
        return *this;
    }

    // p taken as (x, y, z, 1), times the matrix; no division by w.
    TVec3 TransformPoint(const TVec3& p) const {
        const TMat4& m = *this;
        return TVec3(p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + m(3, 0),
                     p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + m(3, 1),
                     p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2));
    }

    // The column-vector form, for matrices whose translation sits in the last column.
    TVec3 TransformPointColumn(const TVec3& p) const {
        const TMat4& m = *this;
        return TVec3(m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3),
                     m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3),
                     m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3));
    }

    friend TVec4 operator*(const TVec4& v, const TMat4& m) {
        return m.rows[0] * v.x + m.rows[1] * v.y + m.rows[2] * v.z + m.rows[3] * v.w;
    }
};

// 3 x 3 matrix used as a 2D affine transform: rows (a, b, 0), (c, d, 0), (tx, ty, 1);
// a point (x, y) maps to (x*a + y*c + tx, x*b + y*d + ty).
struct TMat3 {
    TVec3 rows[3];

    constexpr TMat3() : rows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}
    constexpr TMat3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                    float m22)
        : rows{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}

    float& operator()(int row, int col) { return rows[row][col]; }
    float operator()(int row, int col) const { return rows[row][col]; }
    const float* Data() const { return &rows[0].x; }

    TMat3 operator*(const TMat3& b) const {
        TMat3 out;
        for (int i = 0; i < 3; ++i) {
            out.rows[i] = b.rows[0] * rows[i].x + b.rows[1] * rows[i].y + b.rows[2] * rows[i].z;
        }
        return out;
    }

    // Multiplies the linear 2 x 2 blocks and keeps a's translation row, so the
    // turn or stretch in b happens before a's translation.
    static TMat3 MultiplyAffine(const TMat3& a, const TMat3& b) {
        return TMat3(a(0, 0) * b(0, 0) + a(0, 1) * b(1, 0), a(0, 0) * b(0, 1) + a(0, 1) * b(1, 1), 0,  //
                     a(1, 0) * b(0, 0) + a(1, 1) * b(1, 0), a(1, 0) * b(0, 1) + a(1, 1) * b(1, 1), 0,  //
                     a(2, 0), a(2, 1), a(2, 2));
    }

    static TMat3 MakeRotation(float angle) {
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        return TMat3(c, s, 0, -s, c, 0, 0, 0, 1);
    }

    TMat3& Rotate(float angle) {
        *this = MultiplyAffine(*this, MakeRotation(angle));
        return *this;
    }

    TMat3& Scale(float sx, float sy) {
        *this = MultiplyAffine(*this, TMat3(sx, 0, 0, 0, sy, 0, 0, 0, 1));
        return *this;
    }
    TMat3& Scale(float s) { return Scale(s, s); }

    TVec2 Transform(const TVec2& p) const {
        const TMat3& m = *this;
        return TVec2(p.x * m(0, 0) + p.y * m(1, 0) + m(2, 0), p.x * m(0, 1) + p.y * m(1, 1) + m(2, 1));
    }
};

static_assert(sizeof(TMat4) == 16 * sizeof(float), "TMat4 must be 16 packed floats");
static_assert(sizeof(TMat3) == 9 * sizeof(float), "TMat3 must be 9 packed floats");

}  // namespace KS50
