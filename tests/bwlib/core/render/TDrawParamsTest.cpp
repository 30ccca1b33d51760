/*
 * Checks that TDrawParams turns a position, alpha, scale and flags into a transform with neutral
 * defaults, and that the quad builders turn four corners, two texture corners and a colour into
 * vertices. BuildQuadVerticesAt uses the corners as they are, while BuildQuadVertices first
 * transforms them in place and then adds an offset to the vertices alone. Colours are compared as
 * bytes, and positions at a depth of 0.1.
 */
#include <gtest/gtest.h>

#include "core/render/TDrawParams.h"

using namespace KS50;

TEST(TDrawParams, ConstructionFromPositionAlphaScaleFlags) {
    const TDrawParams plain(TVec2(100, 50), 1.0f, 1.0f, 0);
    const TMat3 expected(1, 0, 0, 0, 1, 0, 100, 50, 1);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(plain.transform.rows[r], expected.rows[r]) << "row " << r;
    EXPECT_EQ(plain.center, TVec2(0, 0));
    EXPECT_EQ(plain.tint, TVec4(1, 1, 1, 1));
    EXPECT_EQ(plain.sourceRect, TRect());
    EXPECT_EQ(plain.blendMode, -1);
    EXPECT_EQ(plain.flags, 0u);

    // Scale acts before translation: (1, 1) doubled and moved by (10, 10) is (12, 12), where the
    // other order would give (22, 22).
    const TDrawParams scaled(TVec2(10, 10), 0.5f, 2.0f, TDrawParams::kFlipX | TDrawParams::kUseCenter);
    EXPECT_EQ(scaled.transform.Transform(TVec2(1, 1)), TVec2(12, 12));
    EXPECT_FLOAT_EQ(scaled.alpha, 0.5f);
    EXPECT_EQ(scaled.flags, 0x09u);

    TDrawParams copy;
    copy.CopyFrom(scaled);
    EXPECT_EQ(copy.transform.Transform(TVec2(1, 1)), TVec2(12, 12));
    EXPECT_EQ(copy.flags, scaled.flags);
    EXPECT_FLOAT_EQ(copy.alpha, 0.5f);
}

TEST(QuadBuilders, AlphaByteIsClamped) {
    struct Case {
        float alpha;
        int byte;
    };
    // The byte is truncated, not rounded: 0.5 * 255 is 127.5 and gives 127.
    const Case cases[] = {{1.5f, 255}, {-0.2f, 0}, {1.0f, 255}, {0.5f, 127}, {0.0f, 0}};
    const TVec2 uv[2] = {TVec2(0, 0), TVec2(1, 1)};
    for (const Case& c : cases) {
        // The builder writes to the corners, so each case needs a fresh set.
        TVec2 corners[4] = {TVec2(0, 0), TVec2(1, 0), TVec2(1, 1), TVec2(0, 1)};
        TLitVert out[4];
        BuildQuadVertices(TVec2(), out, corners, uv, TMat3(), c.alpha, TVec3(1, 1, 1));
        for (const TLitVert& v : out) EXPECT_EQ(v.color.GetAlpha(), c.byte) << "alpha " << c.alpha;
    }
}

TEST(QuadBuilders, ColourPositionAndTextureCorners) {
    const TVec2 corners[4] = {TVec2(1, 2), TVec2(3, 2), TVec2(3, 4), TVec2(1, 4)};
    const TVec2 uv[2] = {TVec2(0.25f, 0.5f), TVec2(0.75f, 1.0f)};
    // The two uv entries are opposite corners; the quad runs (u0, v0), (u1, v0), (u1, v1), (u0,
    // v1).
    const TVec2 expectedUV[4] = {TVec2(0.25f, 0.5f), TVec2(0.75f, 0.5f), TVec2(0.75f, 1.0f),
                                 TVec2(0.25f, 1.0f)};

    TLitVert at[4];
    BuildQuadVerticesAt(at, corners, uv, 1.0f, TVec3(1, 0.5f, 0));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(at[i].color, TColor32(255, 127, 0, 255)) << "vertex " << i;
        EXPECT_EQ(at[i].position, TVec3(corners[i].x, corners[i].y, 0.1f)) << "vertex " << i;
        EXPECT_EQ(at[i].uv, expectedUV[i]) << "vertex " << i;
    }

    // Out-of-range channels saturate rather than wrap into another colour.
    BuildQuadVerticesAt(at, corners, uv, 1.0f, TVec3(1.2f, -1, 2));
    EXPECT_EQ(at[0].color, TColor32(255, 0, 255, 255));

    // The transformed corners are written back; the offset only moves the vertices.
    TVec2 moved[4] = {corners[0], corners[1], corners[2], corners[3]};
    TMat3 transform;
    transform.Scale(2);
    transform.rows[2] = TVec3(10, 20, 1);
    TLitVert out[4];
    // Corner (1, 2) becomes (12, 24) and is written back; its vertex lands at (112, 224).
    BuildQuadVertices(TVec2(100, 200), out, moved, uv, transform, 1.0f, TVec3(0, 0, 1));
    for (int i = 0; i < 4; ++i) {
        const TVec2 expected(corners[i].x * 2 + 10, corners[i].y * 2 + 20);
        EXPECT_EQ(moved[i], expected) << "corner " << i;
        EXPECT_EQ(out[i].position, TVec3(expected.x + 100, expected.y + 200, 0.1f)) << "vertex " << i;
        EXPECT_EQ(out[i].uv, expectedUV[i]) << "vertex " << i;
        EXPECT_EQ(out[i].color, TColor32(0, 0, 255, 255)) << "vertex " << i;
    }
}
