/*
 * Drives the shared cursor through its public calls and checks what it would put on screen, taken
 * from a recording texture rather than real pixels. Each test loads the persistent assets, moves
 * the pointer, picks a class or a secondary picture, steps the clock in small frames and then
 * reads one drawn frame. The cursor is a single instance, so a test that loads it more than once
 * destroys the persistent assets in between. The remaining cases cover errors in the cursor tables
 * and the order in which the cursor and the window manager go away.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/foundation/TPlatform.h"
#include "core/window/TScreen.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Sequencer.h"
#include "implementation/Cursor.h"
#include "implementation/PersistentTestKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using item_test::RecordingTexture;
using KS50::str;
using KS50::TPoint;
using KS50::TVec2;

namespace {

// One picture the cursor drew: its file, the point it went to, its scale.
struct Drawn {
    std::string texture;
    float x, y, scale;
};

class CursorTest : public persistent_test::PersistentTest {
protected:
    // A test that called UseScreen has its windows destroyed before the base fixture tears down
    // the rest. The screen itself is only forgotten here, never deleted by the fixture.
    void TearDown() override {
        if (screen) {
            windowManager->DestroyAll();
            screen = nullptr;
        }
        persistent_test::PersistentTest::TearDown();
    }
    // What one Draw of the cursor puts on screen.
    std::vector<Drawn> Frame() {
        // The record is shared by all textures and keeps growing, so it is emptied first; what
        // remains afterwards comes from this one Draw, in drawing order.
        RecordingTexture::Draws().clear();
        Cursor::Instance()->Draw();
        std::vector<Drawn> out;
        for (const RecordingTexture::DrawCall& call : RecordingTexture::Draws()) {
            const KS50::TMat3& m = call.params.transform;
            // The third row of the transform holds the translation. The first element of the first
            // row is the horizontal scale, which reads as the plain scale as long as the picture
            // is not rotated.
            out.push_back({call.texture, m.rows[2].x, m.rows[2].y, m.rows[0].x});
        }
        return out;
    }
    // Frames of 10 ms: the clocks advance at most 30 ms per reading.
    static void Run(uint32_t ms) {
        // One jump of 500 ms would count as 30 ms at most, hence the small steps with a timer call
        // after each. A length that is not a multiple of 10 is rounded up: 15 runs two steps, 20
        // ms.
        for (uint32_t t = 0; t < ms; t += 10) {
            Advance(10);
            Cursor::Instance()->OnTimer();
        }
    }
    void MoveTo(int x, int y) {
        TPoint point(x, y);
        Cursor::Instance()->OnMouseMove(&point);
    }
    void UseScreen() {
        screen = new KS50::TScreen();
        windowManager->SetScreen(screen);
    }
    // Wraps a cursors table, given as Lua text, in an otherwise well-formed script. Its items
    // include a set named 'pic', so a row that refers to 'pic' can fail only for the fault it is
    // meant to show.
    static std::string Message(const std::string& cursors) {
        return "PersistentAssets = { cursor_items = { Items = { { name = 'cursors_pr_tooltip', text = { text "
               "= "
               "'' } }, { name = 'pic', text = { text = 'x' } } } }, cursors = " +
               cursors + " }";
    }

    KS50::TScreen* screen = nullptr;
};

TEST_F(CursorTest, ReadersReportMalformedTables) {
    const struct {
        const char* cursors;
        const char* message;
    } rows[] = {
        {"{ 5 }", "Malformed entry within cursor families table"},
        {"{ { family_name = 'default', 'x' } }", "Malformed entry within cursor class table."},
        {"{ { { class_name = 'a' } } }",
         "Malformed entry within class table, 'class_name' or 'set_name' missing."},
        {"{ { { set_name = 'pic' } } }",
         "Malformed entry within class table, 'class_name' or 'set_name' missing."},
        {"{ { { class_name = 'a', set_name = 'nothing' } } }", "Set with name 'nothing' not found"},
    };
    for (const auto& row : rows) {
        game_test::ServeFile("scripts/persistents.lua", Message(row.cursors));
        // The managers are fetched inside the lambda because loading is what raises the fatal
        // message; the script for this row must already be served by then.
        EXPECT_EQ(row.message, FatalMessageOf([] { GetPersistentManagers(); })) << row.cursors;
        // Dropped after each row, so that the next one loads its own script instead of meeting
        // what this one left behind.
        DestroyPersistentAssets();
    }
}

TEST_F(CursorTest, HotspotsPlaceTheImage) {
    Cursor& cursor = Loaded();
    MoveTo(100, 200);
    // (0, 0) on 32 x 32: the image's top-left corner is at the pointer.
    EXPECT_EQ("default", std::string(cursor.GetCursorClassName().c_str()));
    // The class offset is the hotspot less half the image size: 0 - 32 / 2 = -16 on both axes. For
    // the 'centre' class below it is 16 - 16 = 0.
    EXPECT_FLOAT_EQ(-16, cursor.GetClassOffset().x);
    EXPECT_FLOAT_EQ(-16, cursor.GetClassOffset().y);
    std::vector<Drawn> frame = Frame();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ("cursors/arrow.png", frame[0].texture);
    const Drawn topLeft = frame[0];

    // (16, 16): the image's middle is at the pointer.
    ASSERT_TRUE(cursor.SetCursor("centre", false));
    EXPECT_FLOAT_EQ(0, cursor.GetClassOffset().x);
    EXPECT_FLOAT_EQ(0, cursor.GetClassOffset().y);
    frame = Frame();
    ASSERT_EQ(1u, frame.size());
    // The picture is placed at the pointer less the offset, so going from -16 to 0 moves it 16
    // pixels left and up. Comparing two frames keeps the check free of absolute draw positions.
    EXPECT_FLOAT_EQ(topLeft.x - 16, frame[0].x);
    EXPECT_FLOAT_EQ(topLeft.y - 16, frame[0].y);
    EXPECT_EQ(TPoint(100, 200), cursor.GetHotspotPoint());
}

TEST_F(CursorTest, UnknownClassOrFamilyDrawsNothing) {
    Cursor& cursor = Loaded();
    MoveTo(10, 10);
    // A failed SetCursor does not keep the previous class: the main set becomes null, the name
    // empties and nothing is drawn.
    EXPECT_FALSE(cursor.SetCursor("missing", false));
    EXPECT_EQ(nullptr, cursor.GetMainSet());
    EXPECT_EQ("", std::string(cursor.GetCursorClassName().c_str()));
    EXPECT_TRUE(Frame().empty());
    EXPECT_FALSE(cursor.SelectFamily("missing"));
    // The failed SelectFamily above leaves a usable family in place, so a known class can still be
    // chosen straight after it.
    EXPECT_TRUE(cursor.SetCursor("default", false));
    EXPECT_EQ(1u, Frame().size());
    // Another family serves the same class name from its own set.
    EXPECT_TRUE(cursor.SelectFamily("other"));
    // No SetCursor follows the change of family; SelectFamily itself looks up the current class,
    // 'default', in the new family.
    EXPECT_EQ(std::string("cursors_pr_centre"), cursor.GetMainSet()->GetName().c_str());
}

TEST_F(CursorTest, LoopingSwitchStopsOnRequest) {
    Cursor& cursor = Loaded();
    ASSERT_TRUE(cursor.SetCursor("spin", false));
    EXPECT_TRUE(cursor.IsSwitching());
    Run(500);
    EXPECT_TRUE(cursor.IsSwitching());
    // Taken before the next SetCursor, which replaces the main set; the checks below need the set
    // that was looping.
    VisualItemSet* spin = cursor.GetMainSet();
    // The request ends the loop at its start and is served at once.
    EXPECT_TRUE(cursor.SetCursor("default", false));
    EXPECT_EQ(0.0f, spin->GetAnimationSequencer(AnimationType::atScale)->GetProgress());
    EXPECT_TRUE(spin->GetAnimationSequencer(AnimationType::atScale)->IsPaused());
    EXPECT_EQ(std::string("cursors_pr_default"), cursor.GetMainSet()->GetName().c_str());
}

TEST_F(CursorTest, OneShotSwitchServesRememberedClassAtItsEnd) {
    const struct {
        bool remember;
        const char* after;
    } rows[] = {{true, "centre"}, {false, "grow"}};
    for (const auto& row : rows) {
        Cursor& cursor = Loaded();
        MoveTo(50, 50);
        ASSERT_TRUE(cursor.SetCursor("grow", false));
        EXPECT_TRUE(cursor.IsSwitching());
        // While a one-shot switch plays, a new class is refused with false either way. The flag
        // decides whether it is kept and served when the switch ends; a secondary cursor is
        // refused as well.
        EXPECT_FALSE(cursor.SetCursor("centre", row.remember));
        EXPECT_FALSE(cursor.SetSecondaryCursor("look", false));
        Run(100);
        EXPECT_EQ("grow", std::string(cursor.GetCursorClassName().c_str()));
        // The switch is still playing after 100 ms and over by 250 ms in total, which is where a
        // remembered class takes its place.
        Run(150);
        EXPECT_FALSE(cursor.IsSwitching());
        // Without a remembered class the one that played stays and is drawn.
        EXPECT_EQ(row.after, std::string(cursor.GetCursorClassName().c_str())) << row.remember;
        EXPECT_EQ(1u, Frame().size());
        DestroyPersistentAssets();
    }
}

TEST_F(CursorTest, SecondaryCrossFadesByScale) {
    Cursor& cursor = Loaded();
    MoveTo(100, 100);
    ASSERT_TRUE(cursor.SetSecondaryCursor("look", false));
    // The fade lasts 300 ms, so 310 ms carries it past its end: the main picture and the secondary
    // one are left.
    Run(310);
    EXPECT_EQ(2u, Frame().size());
    ASSERT_TRUE(cursor.SetSecondaryCursor("use", false));
    for (const float p : {0.1f, 0.2f, 0.5f}) {
        cursor.GetFadeSequencer()->SetProgress(p);
        const std::vector<Drawn> frame = Frame();
        // During a change of secondary there are three draws: the main picture, the outgoing one,
        // then the incoming one. The outgoing one is still drawn once its scale has reached 0.
        ASSERT_EQ(3u, frame.size()) << p;
        // The outgoing picture shrinks three times as fast as the other grows: at 0.1 the scales
        // are 0.7 and 0.1, at 0.2 they are 0.4 and 0.2, and at 0.5 the value 1 - 1.5 is held at 0.
        EXPECT_NEAR(std::max(0.0f, 1 - 3 * p), frame[1].scale, 1e-3) << p;
        EXPECT_NEAR(p, frame[2].scale, 1e-3) << p;
        // Both sit at the pointer less the class offset plus their own.
        EXPECT_FLOAT_EQ(frame[0].x + 20, frame[2].x);
    }
    // Cleared at once: only the fade's last frame is left.
    EXPECT_FALSE(cursor.SetSecondaryCursor("", true));
    EXPECT_NEAR(0.99f, cursor.GetFadeSequencer()->GetProgress(), 1e-3);
    EXPECT_EQ("", std::string(cursor.GetSecondaryName().c_str()));
}

TEST_F(CursorTest, FadeRunsOnTheMusicClockWhileTheGameIsPaused) {
    Cursor& cursor = Loaded();
    ASSERT_TRUE(cursor.SetSecondaryCursor("look", false));
    GetClockStack()->SetRunningState(ClockStack::kMusicOnly);
    Run(150);
    // Half of the 300 ms fade has passed although only the music clock runs; the tolerance of 0.02
    // allows for 6 ms.
    EXPECT_NEAR(0.5f, cursor.GetFadeSequencer()->GetProgress(), 0.02);
    GetClockStack()->SetRunningState(ClockStack::kAllRunning);
}

TEST_F(CursorTest, TooltipAndLeave) {
    UseScreen();
    Cursor& cursor = Loaded();
    Cursor::ShowTooltip(true);
    cursor.SetTooltipText("A lamp");
    TPoint point(300, 400);
    // False tells the caller that the move was not consumed, yet the cursor has captured the
    // mouse, which is how it can learn of the pointer leaving.
    EXPECT_FALSE(cursor.OnMouseMove(&point));
    EXPECT_TRUE(windowManager->GetTopModalWindow()->IsCaptured(&cursor));
    Frame();
    VisualItemSet* tooltip = cursor.GetItemManager().GetSet("cursors_pr_tooltip", false);
    const KS50::TRect& at = tooltip->GetCurrentItem()->textRect;
    // With the default class offset of -16 the text starts at 316, 416, right and below the
    // pointer at 300, 400.
    EXPECT_EQ(300 - int(cursor.GetClassOffset().x), at.left);
    EXPECT_EQ(400 - int(cursor.GetClassOffset().y), at.top);

    // Leaving gives up the capture and hides the cursor until the next move, which the end of the
    // test makes.
    EXPECT_FALSE(cursor.OnMouseLeave());
    EXPECT_FALSE(windowManager->GetTopModalWindow()->IsCaptured(&cursor));
    EXPECT_TRUE(Frame().empty());
    MoveTo(10, 10);
    EXPECT_FALSE(Frame().empty());
}

TEST_F(CursorTest, DestroyBeforeAndAfterTheWindowManager) {
    // The window manager deletes its root window first: only the families go.
    Cursor* cursor = &Loaded();
    windowManager->AddRootWindow(cursor);
    // The cursor is deleted here as a root window, so the pointer dangles until it is assigned
    // again. Destroying the assets afterwards must not delete it a second time.
    windowManager->DestroyAll();
    EXPECT_EQ(nullptr, Cursor::Peek());
    DestroyPersistentAssets();
    // A root window taken off by the exit, or still a root window.
    for (bool root : {false, true}) {
        cursor = &Loaded();
        if (root) windowManager->AddRootWindow(cursor);
        DestroyPersistentAssets();
        EXPECT_EQ(nullptr, Cursor::Peek());
        // Whether or not the cursor was registered, no root window may be left pointing at the
        // deleted object.
        EXPECT_TRUE(windowManager->GetRootWindows().empty());
    }
}

}  // namespace
