/*
 * Pins down the arithmetic of rectangles and packed colours with tables of inputs and expected
 * results. Rectangles are left, top, right, bottom, with the right and bottom edges outside.
 * Colours are held as one 32-bit word with alpha in the top byte, then red, green and blue, and
 * are converted to and from floats by a factor of 255. The HSL cases cover the branches of the
 * usual hue formula, with alpha passed straight through.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/foundation/TColor32.h"
#include "core/foundation/TRect.h"

using namespace KS50;

TEST(TRect, UnionAndIntersection) {
    struct Case {
        TRect a, b, unionAB, intersectionAB;
    };
    // A union takes the smaller left and top and the larger right and bottom; an intersection does
    // the reverse. For the disjoint pair that gives left = max(0, 20) = 20 and right = min(10, 30)
    // = 10, and a left edge at or beyond the right one counts as empty.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {0, 0, 20, 20}, {5, 5, 10, 10}},
        // Disjoint: the intersection comes back as computed, and is empty.
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 30, 30}, {20, 20, 10, 10}},
        // An empty rectangle still widens the union.
        {{0, 0, 0, 0}, {5, 5, 20, 20}, {0, 0, 20, 20}, {5, 5, 0, 0}},
        // Signed comparisons.
        {{-10, -5, 3, 4}, {-2, -20, 8, 1}, {-10, -20, 8, 4}, {-2, -5, 3, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TRect::Union(c.a, c.b), c.unionAB);
        EXPECT_EQ(TRect::Union(c.b, c.a), c.unionAB);
        EXPECT_EQ(TRect::Intersection(c.a, c.b), c.intersectionAB);
    }
    EXPECT_TRUE(TRect::Intersection({0, 0, 10, 10}, {20, 20, 30, 30}).IsEmpty());
    EXPECT_TRUE(TRect::Intersection({0, 0, 10, 10}, {10, 0, 20, 10}).IsEmpty());  // touching edges
}

TEST(TRect, HalfOpenInsideRule) {
    const TRect r(TPoint(2, 3), TPoint(6, 8));
    EXPECT_EQ(r, TRect(2, 3, 6, 8));
    EXPECT_EQ(r.Width(), 4);
    EXPECT_EQ(r.Height(), 5);
    EXPECT_TRUE(r.Contains(TPoint(2, 3)));
    EXPECT_TRUE(r.Contains(TPoint(5, 7)));
    EXPECT_FALSE(r.Contains(TPoint(6, 3)));  // x == right
    EXPECT_FALSE(r.Contains(TPoint(2, 8)));  // y == bottom
    EXPECT_FALSE(r.Contains(TPoint(1, 3)));
    // With left equal to right no x satisfies 5 <= x < 5, so even the rectangle's own corner is
    // outside.
    EXPECT_FALSE(TRect(5, 5, 5, 9).Contains(TPoint(5, 5)));
    EXPECT_TRUE(TRect(5, 5, 5, 9).IsEmpty());
    EXPECT_TRUE(TRect(9, 0, 5, 9).IsEmpty());
}

TEST(TColor32, FloatToPackedTruncatesAndClamps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        TVec4 rgba;
        uint32_t word;
    };
    // Channels go in as red, green, blue, alpha but land as 0xAARRGGBB. NaN becomes 0, so the row
    // with 0.25 in blue leaves just 63.75 cut to 63, or 0x3F. Infinity stops at 255 and minus
    // infinity at 0.
    const Case cases[] = {
        {{1, 0, 0, 1}, 0xFFFF0000u},
        {{0.5f, 0.5f, 0.5f, 0.5f}, 0x7F7F7F7Fu},  // 127.5 truncates to 127
        {{-0.2f, 0, 0, 1}, 0xFF000000u},
        {{0, 0, 0, 0}, 0u},
        {{0.999f, 0.002f, 0.0039f, 1}, 0xFFFE0000u},  // 254.7 -> 254, 0.51 -> 0, 0.99 -> 0
        {{nan, nan, 0.25f, nan}, 0x0000003Fu},
        // Above 1 stops at 255 and never spills into the neighbouring byte.
        {{2.0f, 0, 1.5f, 0}, 0x00FF00FFu},
        {{0, 100.0f, 0, 0.5f}, 0x7F00FF00u},
        {{std::numeric_limits<float>::infinity(), 0, 0, -std::numeric_limits<float>::infinity()},
         0x00FF0000u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TColor32(c.rgba).value, c.word)
            << c.rgba.x << "," << c.rgba.y << "," << c.rgba.z << "," << c.rgba.w;
    }
}

TEST(TColor32, ChannelsAndConversionToFloats) {
    TColor32 c(255, 64, 32, 128);
    EXPECT_EQ(c.value, 0x80FF4020u);
    EXPECT_EQ(c.GetRed(), 255);
    EXPECT_EQ(c.GetGreen(), 64);
    EXPECT_EQ(c.GetBlue(), 32);
    EXPECT_EQ(c.GetAlpha(), 128);
    // Replaces the top byte alone: 16 is 0x10 and the three colour bytes stay as they were.
    c.SetAlpha(16);
    EXPECT_EQ(c.value, 0x10FF4020u);
    EXPECT_EQ(TColor32().value, 0u);

    const TVec4 f = static_cast<TVec4>(TColor32(0x80FF4000u));
    EXPECT_FLOAT_EQ(f.x, 1.0f);
    EXPECT_FLOAT_EQ(f.y, 64 / 255.0f);
    EXPECT_FLOAT_EQ(f.z, 0.0f);
    EXPECT_FLOAT_EQ(f.w, 128 / 255.0f);

    // Every byte survives the trip to floats and back.
    for (uint32_t b = 0; b < 256; ++b) {
        // Gives the channels different bytes, so a mix-up between them shows, while each channel
        // still runs through all 256 values. For b = 1 the word is 0x01FE015B.
        const TColor32 word((b << 24) | ((255 - b) << 16) | (b << 8) | (b ^ 0x5A));
        // Packing truncates, so a product landing just under a whole number, such as 63.99999 for
        // 64, would lose one here.
        ASSERT_EQ(TColor32(word.ToVec4()).value, word.value) << b;
    }
}

TEST(HSLToRGB, StandardConversion) {
    struct Case {
        float h, s, l;
        TVec4 rgb;
    };
    // Hue is a fraction of a full turn. With s = 0.5 and l = 0.25, q = l * (1 + s) = 0.375 and p =
    // 2 * l - q = 0.125. For l = 0.75 and s = 1 the upper branch gives q = l + s - l * s = 1 and p
    // = 0.5.
    const Case cases[] = {
        {0.0f, 1.0f, 0.5f, {1, 0, 0, 0.25f}},           // red
        {1.0f / 3, 1.0f, 0.5f, {0, 1, 0, 0.25f}},       // green
        {2.0f / 3, 1.0f, 0.5f, {0, 0, 1, 0.25f}},       // blue
        {1.0f / 6, 1.0f, 0.5f, {1, 1, 0, 0.25f}},       // yellow
        {0.5f, 0.0f, 0.3f, {0.3f, 0.3f, 0.3f, 0.25f}},  // grey
        {0.0f, 1.0f, 0.75f, {1, 0.5f, 0.5f, 0.25f}},    // light red, q from the upper branch
        {0.0f, 0.5f, 0.25f, {0.375f, 0.125f, 0.125f, 0.25f}},
        {1.0f / 12, 1.0f, 0.5f, {1, 0.5f, 0, 0.25f}},  // orange, rising edge
        {7.0f / 12, 1.0f, 0.5f, {0, 0.5f, 1, 0.25f}},  // falling edge
    };
    for (const Case& c : cases) {
        const TVec4 out = HSLToRGB(c.h, c.s, c.l, 0.25f);
        SCOPED_TRACE(testing::Message() << "h=" << c.h << " s=" << c.s << " l=" << c.l);
        // Hues such as 1/3 have no exact float, hence the tolerance; alpha is not computed with,
        // so it must match exactly.
        EXPECT_NEAR(out.x, c.rgb.x, 1e-5f);
        EXPECT_NEAR(out.y, c.rgb.y, 1e-5f);
        EXPECT_NEAR(out.z, c.rgb.z, 1e-5f);
        EXPECT_EQ(out.w, 0.25f);
    }
}
