/*
 * Checks the two pure layout functions with tables of rectangles, without a window or any served
 * files. Each row supplies the text area, the background and the measured text, and the info
 * window also takes a portrait size; the results are compared with values worked out by hand. Both
 * windows keep the background's top-left corner and grow downwards with the text, but the info
 * window takes its width from text area and portrait, while the textual window keeps the
 * background's width.
 */
#include <gtest/gtest.h>

#include "implementation/dialogs/DialogLayout.h"

using KS50::TRect;
using KS50::TVec2;
using lantern_works::InfoWindowLayout;
using lantern_works::LayoutInfoWindow;
using lantern_works::LayoutTextualWindow;

namespace {

// Rectangles are given as left, top, right, bottom. In the tall portrait case the 128 high
// portrait outweighs the 20 high text, so the text rectangle runs from 60 to 188. The window ends
// 30 lower at 218 and is 300 + 40 + 64 = 404 wide. The portrait's centre is half its width from
// the left edge, 32, and halfway down the text rectangle, 124.
struct InfoCase {
    const char* name;
    TRect textArea;
    TRect background;
    TRect text;
    TVec2 portrait;
    TRect textRect;
    TRect bounds;
    TVec2 centre;
};

// Text area 300 wide, 60 below the background's top (dy = 60) unless said otherwise.
const InfoCase kInfoCases[] = {
    {"no portrait: 40 wider than the text area, text height + dy + 30", TRect(20, 60, 320, 100),
     TRect(0, 0, 400, 200), TRect(20, 60, 300, 80), TVec2(), TRect(20, 60, 320, 80), TRect(0, 0, 340, 110),
     TVec2(0, 70)},
    {"no portrait, empty text: exactly dy + 30", TRect(20, 60, 320, 100), TRect(0, 0, 400, 200), TRect(),
     TVec2(), TRect(20, 60, 320, 60), TRect(0, 0, 340, 90), TVec2(0, 60)},
    {"one line beside a tall portrait: the portrait's height", TRect(20, 60, 320, 100), TRect(0, 0, 400, 200),
     TRect(20, 60, 300, 80), TVec2(64, 128), TRect(20, 60, 320, 188), TRect(0, 0, 404, 218), TVec2(32, 124)},
    {"a fractional portrait size is truncated", TRect(20, 60, 320, 100), TRect(0, 0, 400, 200),
     TRect(20, 60, 300, 80), TVec2(64.9f, 128.9f), TRect(20, 60, 320, 188), TRect(0, 0, 404, 218),
     TVec2(32, 124)},
    {"long text: the text's height, the centre halved downwards", TRect(30, 65, 330, 100),
     TRect(10, 5, 400, 200), TRect(30, 65, 320, 366), TVec2(65, 100), TRect(30, 65, 330, 366),
     TRect(10, 5, 415, 396), TVec2(42.5f, 215)},
    {"the window keeps the background's top-left corner", TRect(120, 150, 220, 170),
     TRect(100, 100, 300, 300), TRect(120, 150, 200, 190), TVec2(), TRect(120, 150, 220, 190),
     TRect(100, 100, 240, 220), TVec2(100, 170)},
};

}  // namespace

TEST(DialogLayoutTest, InfoWindowGrowsWithTextAndPortrait) {
    for (const InfoCase& c : kInfoCases) {
        SCOPED_TRACE(c.name);
        const InfoWindowLayout layout = LayoutInfoWindow(c.textArea, c.background, c.text, c.portrait);
        EXPECT_EQ(layout.textRect, c.textRect);
        EXPECT_EQ(layout.bounds, c.bounds);
        // The centre can fall on a half, such as 10 + 65 / 2 = 42.5, so it is compared as floats
        // while the rectangles are compared exactly.
        EXPECT_FLOAT_EQ(layout.portraitCentre.x, c.centre.x);
        EXPECT_FLOAT_EQ(layout.portraitCentre.y, c.centre.y);
    }
}

TEST(DialogLayoutTest, TextualWindowGrowsWithTextAndFloorsAtFifty) {
    struct Case {
        const char* name;
        TRect textArea;
        TRect background;
        TRect text;
        TRect bounds;
    };
    // The height is the text's height plus dy plus 50, and at least 50. Long text gives 200 + 40 +
    // 50 = 290. With the text area 30 above the background, dy is -30 and the sum is only 20, so
    // the floor applies and the window runs from 30 to 80.
    const Case cases[] = {
        {"empty text: 50 + dy", TRect(20, 40, 480, 60), TRect(0, 0, 500, 300), TRect(), TRect(0, 0, 500, 90)},
        {"text area above the background: floors at 50", TRect(20, 0, 480, 60), TRect(0, 30, 500, 300),
         TRect(), TRect(0, 30, 500, 80)},
        {"long text grows the window", TRect(20, 40, 480, 60), TRect(0, 0, 500, 300), TRect(20, 40, 470, 240),
         TRect(0, 0, 500, 290)},
        {"the background's width and corner", TRect(220, 140, 380, 160), TRect(200, 100, 400, 150),
         TRect(220, 140, 300, 170), TRect(200, 100, 400, 220)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LayoutTextualWindow(c.textArea, c.background, c.text), c.bounds);
    }
}
