// Check boxes, sliders and item buttons with their list operations.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <functional>
#include <string>

#include "engine/visualitem/Sequencer.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/ButtonList.h"
#include "implementation/VisualItemSurface.h"
#include "implementation/WidgetTestKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using KS50::TPoint;

namespace {

// Collects widget events in the order they arrive: button names and check box states as text,
// slider values as floats. The tests compare whole lists or their sizes, so an extra, missing or
// misplaced event makes them fail.
struct Clicks {
    void Clicked(const ItemButton::Ptr& button) { names.push_back(button->GetName().c_str()); }
    void Checked(CheckBox* box) {
        // The state is read while the handler runs, so "check on" also shows that the box had
        // already changed when it told its listeners.
        names.push_back(std::string("check ") + (box->IsChecked() ? "on" : "off"));
    }
    void Moved(Slider* slider) { values.push_back(slider->GetValue()); }
    surface_test::Lines names;
    std::vector<float> values;
};

// Gives the tests one surface loaded from the button layout, with helpers that make buttons over
// its sets and read back which sets are shown. The button functions work on the list held here,
// and the handlers write into the clicks held here.
class WidgetsTest : public widget_test::WidgetTest {
protected:
    void SetUp() override {
        widget_test::WidgetTest::SetUp();
        // The layout script and its picture have to be in place before LoadRecursive below reads
        // the surface.
        game_test::ServeFile("fixture/buttons/surface.lua",
                             game_test::ReadFixture(KS50_TEST_DIR "/fixtures/buttons/surface.lua"));
        Texture("fixture/buttons/images/pic.png", 64, 32);
        surface = boost::make_shared<VisualItemSurface>("fixture/buttons/");
        surface->SetRectangle(KS50::TRect(0, 0, 1024, 768));
        surface->LoadRecursive();
    }
    void TearDown() override {
        // The buttons were made with the surface's manager, so they go first, then the surface,
        // and the base teardown runs last, the reverse of SetUp.
        list.clear();
        surface.reset();
        widget_test::WidgetTest::TearDown();
    }
    VisualItemManager& Manager() { return *surface->GetVisualItemManager(); }
    // The set must exist in the loaded layout, because the result is dereferenced at once.
    bool Shown(const char* set) { return Manager().GetSet(set, false)->IsEnabled(); }
    // The button "a" or "b" with its three sets; "a" with its glow and label.
    ItemButton::Ptr Button(const std::string& tag) {
        // The set names are built from the tag, so "b" gives "b_pr_na", "b_pr_cl" and "b_pr_mo".
        // The glow, the label and the hover sound are passed for "a" alone.
        const bool a = tag == "a";
        return ItemButton::Create(
            tag.c_str(), true, Manager(), (tag + "_pr_na").c_str(), (tag + "_pr_cl").c_str(),
            (tag + "_pr_mo").c_str(), a ? "a_pr_glow" : "", a ? "a_txt_label" : "", a ? "hover_a" : "",
            new ParametricHandler<Clicks, const ItemButton::Ptr&>(&clicks, &Clicks::Clicked));
    }
    // Which of the button's sets are shown: normal, over, pressed.
    std::string States(const std::string& tag) {
        // Each place in the text stands for one set, with "-" for a hidden one. "no-" therefore
        // means that the normal and over sets are shown together, which happens while a leave
        // animation plays.
        return std::string(Shown((tag + "_pr_na").c_str()) ? "n" : "-") +
               (Shown((tag + "_pr_mo").c_str()) ? "o" : "-") + (Shown((tag + "_pr_cl").c_str()) ? "p" : "-");
    }

    // The surface's animations run for ms of game time, 10 ms a frame.
    void Play(uint32_t ms) {
        // Time moves before the surface updates, so each frame sees its own 10 ms. A time that is
        // not a multiple of 10 is rounded up: 95 would run ten frames, 100 ms.
        for (uint32_t t = 0; t < ms; t += 10) {
            Advance(10);
            surface->Update();
        }
    }

    boost::shared_ptr<VisualItemSurface> surface;
    ButtonList list;
    Clicks clicks;
};

TEST_F(WidgetsTest, TheWidgetsEdgeCases) {
    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"a check box hit-tests the size of its picture at its top-left",
         [&] {
             // The last two arguments, 200 and 130, do not widen the hit area: it stays 24 by 24
             // from (100, 100). The right and bottom edges are outside, so 123 hits and 124
             // misses.
             CheckBox box("box", 100, 100, 200, 130);
             EXPECT_EQ(box.GetBox(), KS50::TRect(100, 100, 124, 124));
             const struct {
                 TPoint at;
                 bool hover;
             } points[] = {{{100, 100}, true},
                           {{123, 123}, true},
                           {{124, 110}, false},
                           {{150, 110}, false},
                           {{110, 125}, false}};
             for (const auto& point : points) {
                 box.OnMouseMove(point.at);
                 EXPECT_EQ(box.IsHovered(), point.hover) << point.at.x << "," << point.at.y;
             }
             // The offset moves the hit area to x 110-134. The point at x 130 was beyond the right
             // edge before and is now inside.
             box.SetOffset(10, 0);
             box.OnMouseMove(TPoint(130, 110));
             EXPECT_TRUE(box.IsHovered());
         }},
        {"a disabled check box ignores a click but answers true",
         [&] {
             CheckBox box("box", 0, 0, 24, 24);
             Subscribe(box.GetChangeEvent(),
                       new ParametricHandler<Clicks, CheckBox*>(&clicks, &Clicks::Checked));
             // This click checks the box and gives the "check on" entry. The two clicks after
             // SetEnabled(false) add nothing to the list, although they too answer true, even the
             // one at (50, 50) outside the box.
             EXPECT_TRUE(box.OnMouseDown(TPoint(5, 5)));
             box.SetEnabled(false);
             EXPECT_TRUE(box.OnMouseDown(TPoint(5, 5)));
             EXPECT_TRUE(box.OnMouseDown(TPoint(50, 50)));
             // Code can still change a disabled box. The two calls differ in their second argument
             // and together add a single "check off".
             box.SetChecked(false, false);
             box.SetChecked(false, true);
             EXPECT_EQ(clicks.names, (surface_test::Lines{"check on", "check off"}));
         }},
        {"a dragged knob sticks at the rail ends and reports every move",
         [&] {
             // The rail ends lie 6 inside the box, at 106 and 294, which is 188 apart, but the
             // length used for values is 186. A value is (x - 108) / 186, so x 108 gives 0 and x
             // 294 gives 1.
             Slider slider("volume", 100, 50, 300, 0);
             EXPECT_EQ(slider.GetBox(), KS50::TRect(100, 50, 300, 66));
             EXPECT_FLOAT_EQ(slider.GetRailStart(), 106);
             EXPECT_FLOAT_EQ(slider.GetRailEnd(), 294);
             EXPECT_FLOAT_EQ(slider.GetRailLength(), 186);
             Subscribe(slider.GetChangeEvent(),
                       new ParametricHandler<Clicks, Slider*>(&clicks, &Clicks::Moved));
             // The knob sits at 107 with value 0: [99, 115) takes the press.
             EXPECT_TRUE(slider.OnMouseDown(TPoint(120, 55)));
             // A press at x 120 is on the slider but beside the knob: it is answered with true and
             // starts no drag.
             EXPECT_FALSE(slider.IsDragging());
             EXPECT_TRUE(slider.OnMouseDown(TPoint(100, 55)));
             EXPECT_TRUE(slider.IsDragging());
             // 50 lies left of the rail and gives 0, 400 and 500 lie right of it and both give 1,
             // and 201 gives 93 / 186 = 0.5. The moves to 50 and 500 leave the value as it was and
             // are still reported, hence four entries.
             for (int x : {50, 400, 500, 201}) slider.OnMouseMove(TPoint(x, 55));
             ASSERT_EQ(clicks.values.size(), 4u);
             EXPECT_FLOAT_EQ(clicks.values[0], 0);
             EXPECT_FLOAT_EQ(clicks.values[1], 1);
             EXPECT_FLOAT_EQ(clicks.values[2], 1);
             EXPECT_FLOAT_EQ(clicks.values[3], (201 - 108) / 186.0f);
             // Once the knob is let go, a move over the slider only hovers: the count stays at
             // four.
             slider.OnMouseUp();
             slider.OnMouseMove(TPoint(150, 55));
             EXPECT_EQ(clicks.values.size(), 4u);
             EXPECT_TRUE(slider.IsHovered());
         }},
        {"pressing one button releases the others; a release over another clicks nothing",
         [&] {
             // In this layout (32, 16) hits "a" and (132, 16) hits "b", while (500, 500) hits
             // neither.
             list = {Button("a"), Button("b")};
             ItemButton::Ptr a = list.front();
             ItemButton::Ptr b = list.back();
             EXPECT_EQ(PressButtonAt(list, TPoint(32, 16)), a);
             EXPECT_TRUE(a->IsPressed());
             EXPECT_EQ(States("a"), "--p");
             // No release comes between the two presses, so it is the press on "b" itself that
             // lets go of "a".
             EXPECT_EQ(PressButtonAt(list, TPoint(132, 16)), b);
             EXPECT_FALSE(a->IsPressed());
             EXPECT_TRUE(b->IsPressed());
             // Nothing clicks here: "a" is under the pointer but no longer pressed, and "b" is
             // pressed but not under the pointer. The press on "b" ends all the same.
             ReleaseButtons(list, TPoint(32, 16));
             EXPECT_TRUE(clicks.names.empty());
             EXPECT_FALSE(b->IsPressed());
             // Off and back on before the release still clicks.
             PressButtonAt(list, TPoint(132, 16));
             // Leaving the button ends its hover but not its press, so coming back and releasing
             // there counts as a click. It is the first entry in the list, as the earlier release
             // added none.
             UpdateButtonsHover(list, TPoint(500, 500));
             EXPECT_EQ(UpdateButtonsHover(list, TPoint(132, 16)), b);
             ReleaseButtons(list, TPoint(132, 16));
             EXPECT_EQ(clicks.names, surface_test::Lines{"b"});
             EXPECT_EQ(PressButtonAt(list, TPoint(500, 500)), ItemButton::Ptr());
         }},
        {"a half-animated button keeps its over set while the leave half plays on it, and is unlit at its "
         "end; a name without its animation is a plain button's",
         [&] {
             ItemButton::Ptr a = Button("a");
             ItemButton::Ptr b = Button("b");
             // The layout answers to "a_half" but not to "b_half". Naming an animation that is not
             // there is no error: "b" then changes its sets at once, like a button without one.
             a->SetHalfAnimationName("a_half");
             b->SetHalfAnimationName("b_half");
             a->OnMouseMove(TPoint(32, 16));
             b->OnMouseMove(TPoint(132, 16));
             Play(100);
             // 100 ms is a quarter of the animation, so the whole lasts 400 ms. Leaving at 0.25
             // jumps to the mirrored place, 1 - 0.25 = 0.75, and the last quarter takes another
             // 100 ms.
             for (const ItemButton::Ptr& button : {a, b}) button->OnMouseMove(TPoint(500, 500));
             // Left a quarter in: the leave half plays from 0.75 to the end, 100 ms.
             EXPECT_EQ(States("a"), "no-");
             EXPECT_EQ(States("b"), "n--");
             // After 80 of the 100 ms the over set must still be there. The next 40 ms bring the
             // total to 120, past the end, and the set goes.
             Play(80);
             EXPECT_EQ(States("a"), "no-");
             Play(40);
             EXPECT_EQ(States("a"), "n--");
         }},
        {"a button whose pointer a window or layer above takes is unlit at once; a covered one is not drawn",
         [&] {
             list = {Button("a"), Button("b")};
             ItemButton::Ptr a = list.front();
             // With the half animation named, an ordinary leave would keep the over set for a
             // while. That makes the immediate "n--" below a real check.
             a->SetHalfAnimationName("a_half");
             UpdateButtonsHover(list, TPoint(32, 16));
             PressButtonAt(list, TPoint(32, 16));
             Play(100);
             // The true says that something above has the pointer. The button at that point is not
             // returned, and its hover and press are dropped without any frame being played.
             EXPECT_EQ(TrackButtonsHover(list, TPoint(32, 16), true), ItemButton::Ptr());
             EXPECT_FALSE(a->IsHovered());
             EXPECT_FALSE(a->IsPressed());
             EXPECT_EQ(States("a"), "n--");
             // The press was already dropped, so a release over the same button must not click.
             ReleaseButtons(list, TPoint(32, 16));
             EXPECT_TRUE(clicks.names.empty());
             EXPECT_EQ(TrackButtonsHover(list, TPoint(32, 16), false), a);
             // LeaveButtons also skips the leave half: the normal set is back with no time played.
             LeaveButtons(list);
             EXPECT_EQ(States("a"), "n--");
             // Covering hides the three state sets and the label. Uncovering brings back what the
             // button's state calls for, here the normal set and the label.
             a->SetCovered(true);
             EXPECT_EQ(States("a"), "---");
             EXPECT_FALSE(Shown("a_txt_label"));
             a->SetCovered(false);
             EXPECT_EQ(States("a"), "n--");
             EXPECT_TRUE(Shown("a_txt_label"));
         }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // The handlers point at this member, so it is emptied by assignment and keeps its address.
        // The surface is shared by the cases, and buttons of the same name are made anew over the
        // same sets.
        clicks = Clicks();
        list.clear();
        each.run();
    }
}

TEST_F(WidgetsTest, AButtonShowsItsSetsForItsState) {
    ItemButton::Ptr a = Button("a");
    EXPECT_EQ(States("a"), "n--");
    EXPECT_TRUE(Shown("a_txt_label"));
    EXPECT_FALSE(Shown("a_pr_glow"));
    a->OnMouseMove(TPoint(32, 16));
    EXPECT_EQ(States("a"), "-o-");
    EXPECT_TRUE(Shown("a_pr_glow"));
    // The glow set has its own transparency sequencer. It runs while the pointer is over the
    // button and is paused, not just hidden, after the pointer leaves.
    const boost::shared_ptr<Sequencer> glow =
        Manager().GetSet("a_pr_glow", false)->GetAnimationSequencer(AnimationType::atTransparency);
    ASSERT_TRUE(glow);
    EXPECT_TRUE(glow->IsRunning());
    EXPECT_EQ(sounds, surface_test::Lines{"hover_a"});
    a->OnMouseMove(TPoint(500, 500));
    EXPECT_EQ(States("a"), "n--");
    EXPECT_FALSE(Shown("a_pr_glow"));
    EXPECT_TRUE(glow->IsPaused());

    // A disabled visible button shows its normal set, without its label.
    a->OnMouseDown(TPoint(32, 16));
    // The button is pressed first so that disabling it has a press to drop.
    a->SetEnabled(false);
    EXPECT_FALSE(a->IsPressed());
    EXPECT_EQ(States("a"), "n--");
    EXPECT_FALSE(Shown("a_txt_label"));
    EXPECT_FALSE(a->OnMouseDown(TPoint(32, 16)));
    a->SetEnabled(true);
    // A hidden button shows none of its sets and refuses the press, unlike a disabled one, which
    // keeps its normal set. Showing it again restores "n--" with no mouse event.
    a->SetVisible(false);
    EXPECT_EQ(States("a"), "---");
    EXPECT_FALSE(a->OnMouseDown(TPoint(32, 16)));
    a->SetVisible(true);
    EXPECT_EQ(States("a"), "n--");
    // The label is part of the button.
    EXPECT_TRUE(a->HitTest(TPoint(10, 45)));
}

// Each row names one set that is not in the layout, and the message must tell which role it was
// meant for. The later rows use the existing "a_pr_na", so that the check of the normal set passes
// and the next one is reached.
TEST_F(WidgetsTest, MissingSetsAndButtonsAreFatal) {
    const struct {
        const char* normal;
        const char* pressed;
        const char* over;
        const char* text;
        const char* message;
    } rows[] = {
        {"x_na", "", "", "", "Normal set 'x_na' used by button was not found"},
        {"a_pr_na", "x_cl", "", "", "Pressed set 'x_cl' used by button was not found"},
        {"a_pr_na", "", "x_mo", "", "Over set 'x_mo' used by button was not found"},
        {"a_pr_na", "", "", "x_txt", "Text set 'x_txt' used by button was not found"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.message, FatalMessageOf([&] {
                      ItemButton::Create("x", false, Manager(), row.normal, row.pressed, row.over, "",
                                         row.text, "", nullptr);
                  }));
    }
    // A missing highlight is simply none.
    list = {ItemButton::Create("a", false, Manager(), "a_pr_na", "", "", "no_glow", "", "", nullptr)};
    // The last argument decides what a name not in the list does: true makes it fatal, false
    // returns an empty pointer.
    EXPECT_EQ(FindButton(list, "a", true), list.front());
    EXPECT_EQ(FindButton(list, "b", false), ItemButton::Ptr());
    EXPECT_EQ("Unable to find button with name 'b'", FatalMessageOf([&] { FindButton(list, "b", true); }));
}

}  // namespace
