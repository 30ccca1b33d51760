/*
 * Builds translation matrices and compares vectors component by component within a tolerance, so
 * that a failing model test shows which component is off.
 */
#pragma once

#include <gtest/gtest.h>

#include "core/foundation/TMatrix.h"

namespace model_test {

// A bone matrix (column vectors) that only translates.
inline KS50::TMat4 Translation(float x, float y, float z) {
    KS50::TMat4 m;
    // Sets just the fourth column; the other elements stay as the default constructor leaves them.
    m(0, 3) = x;
    m(1, 3) = y;
    m(2, 3) = z;
    return m;
}

inline void ExpectNear(const KS50::TVec3& a, const KS50::TVec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

inline void ExpectNear(const KS50::TVec4& a, const KS50::TVec4& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
    EXPECT_NEAR(a.w, b.w, eps);
}

}  // namespace model_test
