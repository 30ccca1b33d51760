/*
 * Checks how two text windows size themselves, one with a caption and a portrait and one with text
 * alone. The layouts' region sets give the resting sizes; a text is set, LayoutText measures it,
 * and the bounds follow from the measured extents. The tests feed the same regions and extents to
 * the layout functions and compare, so the expected bounds do not depend on a font's exact line
 * height. FitHeight comes after LayoutText and shortens or restores the shown text to suit a given
 * room.
 */
#include <gtest/gtest.h>

#include <string>

#include "implementation/dialogs/DialogLayout.h"
#include "implementation/dialogs/DialogTestKit.h"
#include "implementation/dialogs/InfoContent.h"
#include "implementation/dialogs/TextualContent.h"

using namespace lantern_works;
using KS50::TPoint;
using KS50::TRect;

namespace {

const char kLongText[] =
    "A text long enough to need several lines in the window, so that the window has to grow downwards "
    "below the one line its layout gives the text area, and then some more words to be sure of it.";

class TextWindowTest : public dialog_test::DialogTest {
protected:
    // The set must exist and hold an item, as both lookups are dereferenced unchecked.
    static VisualItem& First(VisualItemContent& content, const char* set) {
        return *content.GetItemManager().GetSet(set, false)->GetItem(0);
    }
    static TRect Region(VisualItemContent& content, const char* set) {
        return First(content, set).GetImageRect();
    }
};

TEST_F(TextWindowTest, TheInfoWindowGrowsAroundItsTextAndPortraitAndFollowsAMove) {
    InfoContent info;
    info.Initialize();
    for (const char* region : {"info_rg_bg", "info_rg_textarea", "info_rg_caption"})
        EXPECT_FALSE(info.GetItemManager().GetSet(region, false)->IsEnabled()) << region;
    EXPECT_EQ(First(info, "txtCaption").GetTextBounds().top >= Region(info, "info_rg_caption").top, true);

    info.SetCaption("A note");
    info.SetText(kLongText);
    info.SetPortrait("notebook.png");
    info.LayoutText();
    const TRect textArea = Region(info, "info_rg_textarea");
    const TRect background = Region(info, "info_rg_bg");
    const TRect extents = First(info, "txtContent").GetTextExtents();
    // Guards the comparison below: a text that fitted its region would not make the window grow.
    EXPECT_GT(extents.Height(), textArea.Height());
    const InfoWindowLayout expected = LayoutInfoWindow(textArea, background, extents, KS50::TVec2(96, 96));
    EXPECT_EQ(info.GetBounds(), expected.bounds);
    EXPECT_EQ(info.GetPortraitPosition(), expected.portraitCentre);
    EXPECT_EQ(std::string(First(info, "txtCaption").GetText().c_str()), "A note");

    // A copy taken before the move, so each edge can be compared with itself shifted by (100, 50);
    // the size must not change.
    const TRect before = info.GetBounds();
    info.MoveTo(TPoint(100, 50));
    EXPECT_EQ(info.GetBounds(),
              TRect(before.left + 100, before.top + 50, before.right + 100, before.bottom + 50));

    // Clear drops the portrait but leaves the caption standing.
    info.Clear();
    EXPECT_FALSE(info.HasPortrait());
    EXPECT_EQ(std::string(First(info, "txtCaption").GetText().c_str()), "A note");
}

TEST_F(TextWindowTest, TheTextWindowMeasuresItsTextInATallBox) {
    TextualContent text;
    text.Initialize();
    // With no text set yet, the height is 50 plus the distance from the background's top to the
    // text area's.
    text.LayoutText();
    const TRect textArea = Region(text, "textual_rg_textarea");
    const TRect background = Region(text, "textual_rg_bg");
    EXPECT_EQ(text.GetBounds().Height(), 50 + (textArea.top - background.top));

    text.SetText(kLongText);
    EXPECT_EQ(First(text, "txtContent").GetTextBounds().top >= textArea.top, true);
    text.LayoutText();
    const TRect extents = First(text, "txtContent").GetTextExtents();
    EXPECT_GT(extents.Height(), textArea.Height());
    EXPECT_EQ(text.GetBounds(), LayoutTextualWindow(textArea, background, extents));
    EXPECT_EQ(text.GetBounds().Width(), background.Width());
}

// Edge: a room as high as the window keeps the whole text; a pixel less cuts
// the path's middle until the window fits. The window keeps the whole text:
// more room brings it back.
TEST_F(TextWindowTest, ATextTallerThanItsRoomLosesTheMiddleOfItsLongestWord) {
    TextualContent text;
    text.Initialize();
    // The path has no spaces, so it counts as one word. Each round appends the length so far:
    // /home (5) becomes /home/folder5 (13), then gains /folder13, which keeps the pieces distinct.
    std::string path = "/home";
    while (path.size() < 400) path += "/folder" + std::to_string(path.size());
    const std::string start = "The players cannot be saved in ";
    const std::string end = " and will not be kept.";
    text.SetText((start + path + end).c_str());
    text.LayoutText();
    const int32_t whole = text.GetBounds().Height();
    // The cut case runs first, so the second starts from a shortened text and shows it restored.
    const struct {
        int32_t room;
        bool cut;
    } cases[] = {{whole - 1, true}, {whole, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        text.FitHeight(c.room);
        const std::string shown = First(text, "txtContent").GetText().c_str();
        EXPECT_LE(text.GetBounds().Height(), c.room);
        if (!c.cut) {
            EXPECT_EQ(shown, start + path + end);
            EXPECT_EQ(text.GetBounds().Height(), whole);
            continue;
        }
        // The sentence stays whole around what is left of the path's two ends.
        ASSERT_GT(shown.size(), start.size() + end.size() + 3);
        EXPECT_EQ(shown.substr(0, start.size() + 10), start + path.substr(0, 10));
        // The size check above leaves more than 34 characters in front of the closing words, so
        // this unsigned subtraction cannot wrap.
        EXPECT_EQ(shown.substr(shown.size() - end.size() - 10), path.substr(path.size() - 10) + end);
        EXPECT_NE(shown.find("..."), std::string::npos);
        EXPECT_LT(shown.size(), start.size() + path.size() + end.size());
    }
}

TEST_F(TextWindowTest, ThePortraitFadesWithTheTextAtItsCentre) {
    const boost::shared_ptr<item_test::RecordingTexture> portrait =
        item_test::RecordingTexture::Make("portrait", 96, 96);
    // Cached under the images/ path before SetPortrait names the file, so the window draws the
    // recording texture.
    TextureCache::Insert("images/notebook.png", portrait);
    InfoContent info;
    info.Initialize();
    info.SetText("One line");
    info.SetPortrait("notebook.png");
    info.LayoutText();
    info.GetItemManager().GetSet("txtContent", false)->SetAlpha(0.25f);
    // The list of draws is shared, so it is emptied to count this Draw alone.
    item_test::RecordingTexture::Draws().clear();
    info.Draw();
    int portraits = 0;
    for (const item_test::RecordingTexture::DrawCall& draw : item_test::RecordingTexture::Draws()) {
        if (draw.texture != "portrait") continue;
        ++portraits;
        EXPECT_FLOAT_EQ(draw.params.alpha, 0.25f);
        EXPECT_FLOAT_EQ(draw.params.transform.rows[2].x, info.GetPortraitPosition().x);
        EXPECT_FLOAT_EQ(draw.params.transform.rows[2].y, info.GetPortraitPosition().y);
    }
    // Without this count the loop would pass even if no portrait were drawn.
    EXPECT_EQ(portraits, 1);
}

}  // namespace
