/*
 * Exercises the text widget from its label to its links: resolving a label against a string table,
 * laying it out from a style, turning link clicks into button presses, and rescaling. Link tests
 * ask the laid-out graphic where a link is, convert that point to screen coordinates and send
 * mouse events through the window manager. The resulting messages reach the modal dialog, which
 * logs them in the shared call list that Delivered reads. That list keeps growing, so a test
 * clears it before checking the next step.
 */
#include <gtest/gtest.h>

#include <string>

#include "bwlib/core/widgets/WidgetTestEnv.h"
#include "core/files/TFile.h"
#include "core/files/TStringTable.h"
#include "core/text/TTextGraphic.h"
#include "core/widgets/TButton.h"
#include "core/widgets/TText.h"

using namespace KS50;
using namespace KS50::test;

namespace {

class TextTest : public WidgetTest {
protected:
    // A point inside the link's first run, in the text window's coordinates.
    static TPoint LinkPoint(TText* text, const char* id) {
        const TTextGraphic* graphic = text->GetGraphic();
        // Line tops are not stored, so the position is rebuilt by starting at the graphic's anchor
        // and adding the height of each line passed over.
        float top = float(graphic->GetYAnchor()) + graphic->GetYShift();
        for (const auto& line : graphic->GetLines()) {
            for (const TTextRun& run : line->runs) {
                // Two units in from the run's left edge and half a line down keeps the point off
                // the borders, where rounding to int could put it in a neighbour.
                if (run.linkId == id)
                    return TPoint(int(float(line->anchor + run.left) + line->shift) + 2,
                                  int(top) + line->height / 2);
            }
            top += float(line->height);
        }
        // This failure is not fatal, so the caller goes on with the default point and later checks
        // may fail as a consequence.
        ADD_FAILURE() << "no link " << id;
        return TPoint();
    }

    // Presses at the point of one link and lets go at that of another, in
    // screen coordinates.
    void ClickLinks(TText* text, const char* down, const char* up) {
        // Both points are computed before the press, so nothing the press changes can shift where
        // the release lands.
        TPoint from = LinkPoint(text, down);
        TPoint to = LinkPoint(text, up);
        text->WindowToScreen(from);
        text->WindowToScreen(to);
        MouseDown(from);
        MouseUp(to);
    }
};

// In the click test each id stands for a different target: ok names a TButton, gone names no
// window, and plain names a window that is not a button. The other link serves for releasing and
// hovering.
const char* const kLinks =
    "{name = 'body', x = 20, y = 30, w = 400, h = 100,"
    " label = [[Go <a id='ok'>there</a> or <a id='other'>here</a>"
    " <a id='gone'>nowhere</a> <a id='plain'>plain</a>]]}";

}  // namespace

TEST(LookupLabel, LiteralOrFromTheStringTable) {
    TPlatformTestEnv env;
    static const char kSheet[] =
        "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
        "<Worksheet ss:Name=\"Strings\"><Table>\n"
        "<Row><Cell><Data ss:Type=\"String\">title</Data></Cell>"
        "<Cell><Data ss:Type=\"String\">The Title</Data></Cell></Row>\n"
        "</Table></Worksheet></Workbook>\n";
    // The size leaves out the literal's terminating zero, which is not part of the XML.
    AddMemoryFile("labels.xml", kSheet, sizeof kSheet - 1);
    TStringTable table;
    ASSERT_TRUE(table.Load("labels.xml"));
    // With lookup on, a leading # is dropped and the rest shown without a table search, so
    // "#title" gives "title" and not "The Title". "12.50" is not in the table either, yet stays as
    // it is, while "missing" turns into "#####". With lookup off the label is untouched, #
    // included.
    const struct {
        const char* label;
        bool lookup;
        const char* shown;
    } cases[] = {
        {"#title", true, "title"},
        {"12.50", true, "12.50"},
        {"title", true, "The Title"},
        {"missing", true, "#####"},
        {"title", false, "title"},
        {"#title", false, "#title"},
        {"", true, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LookupLabel(c.label, c.lookup, &table), c.shown) << c.label;
    // Without a table the key itself is shown, not the "#####" of a failed search.
    EXPECT_EQ(LookupLabel("title", true, nullptr), "title");
}

TEST_F(TextTest, LaysOutWithTheStyleOrLogsWithoutASize) {
    TText* plain = Make<TText>(dialog, "{label = 'Hello', w = 100, h = 40}");
    ASSERT_TRUE(plain->GetGraphic());
    EXPECT_EQ(plain->GetGraphic()->GetFont(), "__DEFAULT");
    EXPECT_EQ(plain->GetGraphic()->GetFontSize(), 16);
    EXPECT_EQ(plain->GetText(), "Hello");
    manager->Draw();
    // Every vertex with red or blue, or without any green, counts as other. A green vertex that is
    // not fully opaque counts in neither total, so translucent ones do not fail the test.
    int green = 0;
    int other = 0;
    for (const auto& draw : backend->draws) {
        for (const TScreenVert& v : draw.As<TScreenVert>()) {
            const bool pureGreen = v.color.GetRed() == 0 && v.color.GetBlue() == 0 && v.color.GetGreen() > 0;
            green += pureGreen && v.color.GetAlpha() == 255;
            other += !pureGreen;
        }
    }
    EXPECT_GT(green, 0);
    EXPECT_EQ(other, 0);

    // A font size of 0 in the style ends up as 12, unlike the 16 used when the style names no font
    // at all.
    TText* styled =
        Make<TText>(dialog, "{label = 'x', w = 50, h = 20, font = {'fonts/x.mvec', 0}, flags = 17}");
    EXPECT_EQ(styled->GetGraphic()->GetFont(), "fonts/x.mvec");
    EXPECT_EQ(styled->GetGraphic()->GetFontSize(), 12);
    EXPECT_EQ(styled->GetGraphic()->GetFlags(), 17u);
    // The defflags value takes effect here because the style gives no flags.
    EXPECT_EQ(Make<TText>(dialog, "{label = 'x', w = 50, h = 20, defflags = 4}")->GetGraphic()->GetFlags(),
              4u);

    // A width without a height is not enough: no graphic is made, GetText returns an empty string,
    // and the logged size is (0,0) although w is 80.
    TText* empty = Make<TText>(dialog, "{name = 'caption', label = 'Hi', w = 80}");
    EXPECT_FALSE(empty->GetGraphic());
    EXPECT_EQ(empty->GetText(), "");
    EXPECT_TRUE(TPlatformTestEnv::Logged(
        "ERROR: Attempting to create text window of size(0,0): named 'caption', label 'Hi'"));
    // The earlier Draw left its vertices in the backend, so they must go before an empty list can
    // prove that a widget without a graphic draws nothing.
    backend->Clear();
    manager->Invalidate();
    empty->Draw();
    EXPECT_TRUE(backend->draws.empty());
}

TEST_F(TextTest, ClickedLinksPressTheirButtons) {
    Make<TButton>(dialog, "{name = 'ok'}");
    TWindow* plain = new TWindow();
    plain->SetName("plain");
    dialog->AddChild(plain, true);
    TText* text = Make<TText>(dialog, kLinks);
    // Checks the computed point against the graphic's own hit test first; if the two disagreed,
    // the clicks below would prove nothing.
    ASSERT_EQ(text->GetGraphic()->GetLinkAt(LinkPoint(text, "ok")), "ok");

    ClickLinks(text, "ok", "ok");
    // The entry is the message kind followed by its name, so "3 ok" is a kind 3 message named
    // after the link.
    EXPECT_EQ(Delivered(), Strings({"3 ok"}));
    Calls().clear();
    // Pressing one link and releasing on another presses neither, even though ok has a button.
    ClickLinks(text, "ok", "other");
    ClickLinks(text, "gone", "gone");
    ClickLinks(text, "plain", "plain");
    EXPECT_TRUE(Delivered().empty());
    EXPECT_TRUE(TPlatformTestEnv::Logged("ERROR: Command window gone not found"));
    EXPECT_TRUE(TPlatformTestEnv::Logged("ERROR: Command window plain not a derived class of TButton"));

    // Hovering a link is noticed; leaving forgets it.
    TPoint over = LinkPoint(text, "other");
    text->WindowToScreen(over);
    MouseMove(over);
    EXPECT_EQ(text->GetGraphic()->GetHoverLink(), "other");
    text->OnMouseLeave();
    EXPECT_EQ(text->GetGraphic()->GetHoverLink(), "");
}

TEST_F(TextTest, ALinkOutsideEveryModalWindowFindsNoButton) {
    Make<TButton>(dialog, "{name = 'ok'}");
    // Built by hand because Make would attach the widget to a parent, and here it has to be a root
    // window. The ok button does exist in the dialog, but the search from this widget does not
    // reach it.
    TText* text = static_cast<TText*>(TText::Create());
    TWindowStyle& style = kit.Style(kLinks);
    text->Init(&style);
    text->PostChildrenInit(&style);
    manager->AddRootWindow(text);
    ClickLinks(text, "ok", "ok");
    EXPECT_TRUE(Delivered().empty());
    EXPECT_TRUE(TPlatformTestEnv::Logged("ERROR: Command window ok not found"));
}

TEST_F(TextTest, SetTextAndRescale) {
    TText* text = Make<TText>(dialog, "{label = 'one', w = 100, h = 20}");
    text->SetText("one<br>two<br>three<br>four");
    EXPECT_EQ(text->GetText(), "one<br>two<br>three<br>four");
    ASSERT_GT(text->GetGraphic()->GetLineCount(), 1);
    // Read before Rescale, which moves the first line. The expected position is half a line past
    // this value, so a bottom line of 3 would give 3.5.
    const int bottom = text->GetGraphic()->GetBottomScrollLine(1.0f);
    text->Rescale(1.0f);
    EXPECT_FLOAT_EQ(text->GetGraphic()->GetFirstLine(), bottom + 0.5f);
}
