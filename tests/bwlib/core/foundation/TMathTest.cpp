/*
 * Pins down the arithmetic and conventions of the vector and matrix types with small cases that
 * can be worked by hand. Points are row vectors multiplied from the left, so translation sits in
 * the last row and the left factor of a product acts first. Exact comparison is used where the
 * inputs give exact floats, and a tolerance where rotation or division rounds. Several cases also
 * fix what happens on degenerate input, such as zero vectors and singular matrices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/foundation/TMatrix.h"
#include "core/foundation/TVector.h"

using namespace KS50;

namespace {

// A tolerance of 0 demands equal values, though -0 still matches 0. Each element is reported by
// row and column.
void ExpectMatNear(const TMat4& actual, const TMat4& expected, float tol = 1e-5f) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual(i, j), expected(i, j), tol) << "element " << i << "," << j;
    }
}

TMat4 Translation(float tx, float ty, float tz) {
    return TMat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1);
}

}  // namespace

TEST(TVec, EqualityFollowsFloatRulesForNaNAndNegativeZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const TVec2 withNaN(nan, 0.0f);
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_FALSE(TVec2(0, nan) == TVec2(0, nan));
    EXPECT_TRUE(TVec3(1, nan, 2) != TVec3(1, nan, 2));

    const TVec2 negZero = -TVec2(0.0f, 0.0f);
    // Equality cannot tell -0 from 0, so the sign bit is read directly. Negation has to flip it;
    // computing 0 - x would give +0.
    EXPECT_TRUE(std::signbit(negZero.x));
    EXPECT_TRUE(std::signbit(negZero.y));
    EXPECT_TRUE(negZero == TVec2(0.0f, 0.0f));
}

TEST(TVec, NormalizeLeavesZeroAndScalesToUnitLength) {
    TVec3 zero;
    // A zero vector comes back unchanged; dividing by its length would give NaN.
    EXPECT_EQ(zero.Normalize(), TVec3(0, 0, 0));
    TVec4 zero4;
    EXPECT_EQ(zero4.Normalize(), TVec4(0, 0, 0, 0));

    TVec3 v(3, 0, 4);
    v.Normalize();
    EXPECT_FLOAT_EQ(v.Length(), 1.0f);
    // The length of (3, 0, 4) is 5, hence 0.6 and 0.8.
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    TVec4 w(0, 3, 0, 4);
    EXPECT_FLOAT_EQ(w.Normalize().Length(), 1.0f);
}

TEST(TVec, CrossProducts) {
    EXPECT_EQ(TVec3(1, 0, 0).Cross(TVec3(0, 1, 0)), TVec3(0, 0, 1));
    EXPECT_EQ(TVec3(0, 1, 0).Cross(TVec3(1, 0, 0)), TVec3(0, 0, -1));
    // Fixes the sign convention: the x, y and z axes in this order give minus w.
    EXPECT_EQ(TVec4::Cross(TVec4(1, 0, 0, 0), TVec4(0, 1, 0, 0), TVec4(0, 0, 1, 0)), TVec4(0, 0, 0, -1));

    // The 4D cross product is orthogonal to all three inputs.
    const TVec4 a(1, 2, 3, 4), b(-2, 0, 5, 1), c(3, -1, 0, 2);
    const TVec4 n = TVec4::Cross(a, b, c);
    // A zero result would pass the three dot product checks below without proving anything.
    EXPECT_NE(n, TVec4());
    EXPECT_FLOAT_EQ(n.Dot(a), 0.0f);
    EXPECT_FLOAT_EQ(n.Dot(b), 0.0f);
    EXPECT_FLOAT_EQ(n.Dot(c), 0.0f);
}

TEST(TVec, ArithmeticAndQuatSharesIt) {
    TVec2 p(1, 2);
    p += TVec2(3, 4);
    p *= 2.0f;
    // (1, 2) + (3, 4) is (4, 6), doubled to (8, 12).
    EXPECT_EQ(p, TVec2(8, 12));
    EXPECT_EQ(p / 4.0f - TVec2(1, 1), TVec2(1, 2));
    EXPECT_FLOAT_EQ(TVec2(3, 4).Length(), 5.0f);
    EXPECT_EQ(2.0f * TVec3(TVec2(1, 2), 3), TVec3(2, 4, 6));
    EXPECT_EQ(TVec4(TVec3(1, 2, 3), 4) / 2.0f, TVec4(0.5f, 1, 1.5f, 2));

    const TQuat q(1, 2, 3, 4);
    const TQuat sum = q + TQuat(1, 1, 1, 1);
    EXPECT_EQ(sum, TVec4(2, 3, 4, 5));
    EXPECT_FLOAT_EQ(q.Dot(q), 30.0f);
}

TEST(TMat4, DeterminantAdjugateAndProductOfIdentity) {
    const TMat4 id;
    EXPECT_FLOAT_EQ(id.Determinant(), 1.0f);
    ExpectMatNear(id.Adjugate(), id, 0.0f);

    // Row-vector convention: A * B applies A first, then B.
    const TMat4 scale(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    const TVec3 p = (scale * Translation(1, 2, 3)).TransformPoint(TVec3(1, 1, 1));
    // (1, 1, 1) is doubled to (2, 2, 2) and then moved to (3, 4, 5). The other order would give
    // (4, 6, 8).
    EXPECT_EQ(p, TVec3(3, 4, 5));
    const TVec4 v = TVec4(1, 1, 1, 1) * (scale * Translation(1, 2, 3));
    EXPECT_EQ(v, TVec4(3, 4, 5, 1));
}

TEST(TMat4, InverseOfTranslationGeneralAndSingularMatrices) {
    ExpectMatNear(Translation(5, -7, 11).Inverse(), Translation(-5, 7, -11));

    // The determinant is 25, so an inverse exists. It is checked from both sides, because a row
    // and column mix-up could hide in a simpler matrix.
    const TMat4 general(2, 1, 0, 0, 0, 3, 1, 0, 1, 0, 4, 0, 5, 6, 7, 1);
    ExpectMatNear(general * general.Inverse(), TMat4());
    ExpectMatNear(general.Inverse() * general, TMat4());

    struct Case {
        const char* name;
        TMat4 m;
    };
    const Case singular[] = {
        {"zero row", TMat4(1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3)},
        {"equal rows", TMat4(1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1)},
        {"all zero", TMat4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)},
    };
    for (const Case& c : singular) {
        SCOPED_TRACE(c.name);
        // A matrix without an inverse yields exactly the identity, so callers get no infinities or
        // NaN but also no sign of the failure.
        ExpectMatNear(c.m.Inverse(), TMat4(), 0.0f);
    }
}

TEST(TMat4, OrthoMapsScreenWithDepthZeroToOne) {
    // Filled with nines so that any element SetOrtho fails to write would show up in the
    // comparison.
    TMat4 m(TVec4(9, 9, 9, 9), TVec4(9, 9, 9, 9), TVec4(9, 9, 9, 9), TVec4(9, 9, 9, 9));
    m.SetOrtho(0, 1024, 768, 0, -1, 1);
    const TMat4 expected(2.0f / 1024, 0, 0, 0,  //
                         0, -2.0f / 768, 0, 0,  //
                         0, 0, 0.5f, 0,         //
                         -1, 1, 0.5f, 1);
    ExpectMatNear(m, expected, 1e-7f);

    // Screen corners land on the clip-space corners, near on depth 0 and far on 1.
    EXPECT_EQ(m.TransformPoint(TVec3(0, 0, -1)), TVec3(-1, 1, 0));
    // x is 1024 * 2/1024 - 1 = 1, y is 768 * -2/768 + 1 = -1 and depth is 1 * 0.5 + 0.5 = 1.
    EXPECT_EQ(m.TransformPoint(TVec3(1024, 768, 1)), TVec3(1, -1, 1));

    // Handed to the graphics API unchanged: translation at storage positions 12..14.
    EXPECT_FLOAT_EQ(m.Data()[12], -1.0f);
    EXPECT_FLOAT_EQ(m.Data()[13], 1.0f);
    EXPECT_FLOAT_EQ(m.Data()[14], 0.5f);
}

TEST(TMat4, TransformPointRowAndColumnForms) {
    const TMat4 rowForm = Translation(10, 20, 30);
    EXPECT_EQ(rowForm.TransformPoint(TVec3(1, 2, 3)), TVec3(11, 22, 33));
    // Transposing moves the translation into the last column, where the column form expects it.
    EXPECT_EQ(rowForm.Transposed().TransformPointColumn(TVec3(1, 2, 3)), TVec3(11, 22, 33));
    // No division by w.
    const TMat4 withW(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2);
    // Here w comes out as 2; dividing by it would give (0.5, 1, 1.5).
    EXPECT_EQ(withW.TransformPoint(TVec3(1, 2, 3)), TVec3(1, 2, 3));
}

TEST(TMat3, RotationTransform) {
    // A positive angle turns the x axis towards the y axis.
    const TVec2 p = TMat3::MakeRotation(kPi / 2).Transform(TVec2(1, 0));
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);

    TMat3 m(1, 0, 0, 0, 1, 0, 10, 20, 1);
    const TVec2 q = m.Rotate(kPi / 2).Transform(TVec2(1, 0));
    // Turned first, then moved by the unchanged translation.
    EXPECT_NEAR(q.x, 10.0f, 1e-5f);
    // The quarter turn takes (1, 0) to (0, 1), and adding (10, 20) gives (10, 21).
    EXPECT_NEAR(q.y, 21.0f, 1e-5f);
}

TEST(TMat3, AffineOpsKeepTranslationRow) {
    const TMat3 base(2, 1, 0, -1, 3, 0, 10, 20, 1);
    TMat3 rotated = base;
    rotated.Rotate(0.7f);
    TMat3 scaled = base;
    scaled.Scale(3.0f, -2.0f);
    TMat3 uniform = base;
    uniform.Scale(4.0f);
    for (const TMat3* m : {&rotated, &scaled, &uniform}) {
        EXPECT_EQ(m->rows[2], TVec3(10, 20, 1));
        EXPECT_EQ((*m)(0, 2), 0.0f);
        EXPECT_EQ((*m)(1, 2), 0.0f);
    }
    // Scale stretches the linear block: rows (a*sx, b*sy), (c*sx, d*sy).
    EXPECT_EQ(scaled.rows[0], TVec3(6, -2, 0));
    EXPECT_EQ(scaled.rows[1], TVec3(-3, -6, 0));

    // MultiplyAffine ignores b's translation and a's third column.
    const TMat3 a(1, 2, 7, 3, 4, 8, 5, 6, 9);
    const TMat3 b(1, 1, 5, 0, 1, 5, 100, 100, 5);
    const TMat3 r = TMat3::MultiplyAffine(a, b);
    EXPECT_EQ(r.rows[0], TVec3(1, 3, 0));
    EXPECT_EQ(r.rows[1], TVec3(3, 7, 0));
    // The last row of the left factor passes through whole, 9 included. A full product would give
    // 5*1 + 6*0 + 9*100 = 905 as its first element.
    EXPECT_EQ(r.rows[2], TVec3(5, 6, 9));
}

TEST(TMat3, FullProductAppliesLeftFirst) {
    const TMat3 scale(2, 0, 0, 0, 2, 0, 0, 0, 1);
    const TMat3 move(1, 0, 0, 0, 1, 0, 5, 7, 1);
    EXPECT_EQ((scale * move).Transform(TVec2(1, 1)), TVec2(7, 9));
    // Moving first gives (6, 8), which is then doubled; scaling first gives (2, 2), which is then
    // moved to (7, 9).
    EXPECT_EQ((move * scale).Transform(TVec2(1, 1)), TVec2(12, 16));
}
