/*
 * Converts between quaternions and rotation matrices and blends two rotations. The matrices hold
 * the rotated axes in their rows, and both conversions rely on that layout, so the signs in one
 * cannot change without the other. Quaternions are expected to have unit length.
 */
#include "core/model/QuatMatrix.h"

#include <cmath>

namespace KS50 {

TMat4 QuatToRotationMatrix(const TQuat& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // A quarter turn about z has z = w = 0.7071, which gives row 0 as (0, 1, 0) and row 1 as (-1,
    // 0, 0).
    return TMat4(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,  //
                 2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,  //
                 2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,  //
                 0, 0, 0, 1);
}

TQuat RotationMatrixToQuat(const TMat4& matrix) {
    TMat4 m = matrix;
    // With the last column cleared, the determinant depends only on the 3x3 part and the corner
    // element.
    m(0, 3) = m(1, 3) = m(2, 3) = 0;
    if (std::fabs(m.Determinant() - 1.0f) > 0.01f) {
        // Rebuilds perpendicular unit rows: row 0 keeps its direction, row 1 is straightened
        // against it, and row 2 comes from their cross product. A uniform scale of 2, with
        // determinant 8, is removed this way.
        TVec3 row0(m(0, 0), m(0, 1), m(0, 2));
        const TVec3 row1(m(1, 0), m(1, 1), m(1, 2));
        row0.Normalize();
        TVec3 row2 = row0.Cross(row1);
        row2.Normalize();
        const TVec3 newRow1 = row2.Cross(row0);
        for (int c = 0; c < 3; ++c) {
            m(0, c) = row0[c];
            m(1, c) = newRow1[c];
            m(2, c) = row2[c];
        }
    }
    TQuat q;
    const float trace = m(0, 0) + m(1, 1) + m(2, 2);
    // The branches pick a large component to divide by, which avoids dividing by nearly zero. A
    // half turn about x has diagonal 1, -1, -1 and trace -1, so the second branch gets s = 2 and x
    // = 1.
    if (trace > 0) {
        q.w = std::sqrt(trace + 1) / 2;
        q.x = (m(1, 2) - m(2, 1)) / (4 * q.w);
        q.y = (m(2, 0) - m(0, 2)) / (4 * q.w);
        q.z = (m(0, 1) - m(1, 0)) / (4 * q.w);
    } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
        const float s = std::sqrt(1 + m(0, 0) - m(1, 1) - m(2, 2));
        q.x = s / 2;
        q.w = (m(1, 2) - m(2, 1)) / (2 * s);
        q.y = (m(1, 0) + m(0, 1)) / (2 * s);
        q.z = (m(2, 0) + m(0, 2)) / (2 * s);
    } else if (m(1, 1) > m(2, 2)) {
        const float s = std::sqrt(1 + m(1, 1) - m(0, 0) - m(2, 2));
        q.y = s / 2;
        q.w = (m(2, 0) - m(0, 2)) / (2 * s);
        q.x = (m(1, 0) + m(0, 1)) / (2 * s);
        q.z = (m(2, 1) + m(1, 2)) / (2 * s);
    } else {
        const float s = std::sqrt(1 + m(2, 2) - m(0, 0) - m(1, 1));
        q.z = s / 2;
        q.w = (m(0, 1) - m(1, 0)) / (2 * s);
        q.x = (m(2, 0) + m(0, 2)) / (2 * s);
        q.y = (m(2, 1) + m(1, 2)) / (2 * s);
    }
    return q;
}

TQuat SlerpQuat(const TQuat& p, const TQuat& q, float a) {
    float c = p.Dot(q);
    float s = 1;
    bool nearlyParallel = false;
    // q and -q are the same rotation, so a negative dot product flips q to take the shorter arc.
    // Values rounded past -1 or 1 must not reach acos.
    if (c < -1) {
        s = -1;
        c = 1;
    } else if (c > 1) {
        nearlyParallel = true;
    } else if (c < 0) {
        s = -1;
        c = -c;
    }
    if (!nearlyParallel && c < 0.99f) {
        const float theta = std::acos(c);
        const float sinTheta = std::sin(theta);
        return TQuat(p * (std::sin((1 - a) * theta) / sinTheta) + q * (s * std::sin(a * theta) / sinTheta));
    }
    // For small angles the sine divisor approaches zero, so a straight blend, normalized
    // afterwards, is used instead.
    TVec4 result = p * (1 - a) + q * (s * a);
    return TQuat(result.Normalize());
}

}  // namespace KS50
