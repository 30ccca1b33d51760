// The pause screen in its window: its labels on its buttons, where a release
// resumes or closes, one close request per closing, the early exit, and the
// way to the main menu.
#include <filesystem>

#include "engine/core/GameState.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/PauseWindow.h"
#include "implementation/menus/MenusTestKit.h"

using namespace lantern_works;
using KS50::TPoint;

namespace {

// Drives the pause screen with mouse presses and releases at fixed points and reads the outcome
// from its closing state, the sounds played, the lines noted in hooks and the modal window on top.
// OpenPause comes first in each test, because Release and CountCloseRequests work on the surface
// it stores. Closing takes some frames, so tests that look for its end run 60 of them before
// checking.
class PauseSurfaceTest : public menus_test::MenusTest {
protected:
    void TearDown() override {
        // Dropped before the base teardown, since this shared pointer would otherwise keep the
        // surface alive until the fixture itself is destroyed.
        pause.reset();
        menus_test::MenusTest::TearDown();
    }
    PauseSurface& OpenPause() {
        pauseWindow =
            OpenIn<PauseWindow>("pause", "{ surface_list = { Surfaces = { 'pause' }, ActiveSurface = 1 } }");
        // Holding the surface by shared pointer lets a test still ask it IsClosing after its
        // window has gone, as the early quit test does.
        pause = pauseWindow->GetContainer().GetSurface<PauseSurface>(ContainerSurfaceType::kScene);
        Frames(60);
        return *pause;
    }
    void Release(const TPoint& at) {
        bool handled = false;
        pause->OnMouseDown(at, handled);
        // Cleared again so that the release doesn't arrive marked as handled by the press.
        handled = false;
        pause->OnMouseUp(at, handled);
    }
    int CloseRequests() {
        int count = 0;
        // The comparison adds 1 for a match and 0 for the other lines that hooks may hold.
        for (const std::string& line : hooks) count += line == "close asked";
        return count;
    }
    // Needs an open pause, and counts only the requests made after this call.
    void CountCloseRequests() {
        Subscribe(pause->GetCloseAskedEvent(), new ParametricHandler<PauseSurfaceTest, BasicSurface::Ptr>(
                                                   this, &PauseSurfaceTest::OnCloseAsked));
    }
    void OnCloseAsked(BasicSurface::Ptr) { hooks.push_back("close asked"); }

    PauseWindow* pauseWindow = nullptr;
    boost::shared_ptr<PauseSurface> pause;
};

// The table spans (312, 224)-(712, 544) inside the pause window (292, 204)-(732, 564); the
// buttons lie on it at x 412-612.
const TPoint kOffEverything(100, 100);
// Inside the table but left of the buttons, since 330 is below 412.
const TPoint kOnTable(330, 500);
const TPoint kOnRules(500, 330);

TEST_F(PauseSurfaceTest, TheWindowsAreaIsTheRegionsRectangle) {
    OpenPause();
    EXPECT_EQ(pause->GetPauseRect(), KS50::TRect(292, 204, 732, 564));
    ASSERT_EQ(pause->GetButtons().size(), 4u);
    EXPECT_FALSE(pause->IsClosing());
    EXPECT_FALSE(
        pause->GetVisualItemManager()->GetSet("paused_window_rg_pausewindowdimensions", false)->IsEnabled());
}

// Each label's box is its button's picture, in which the label is centred.
TEST_F(PauseSurfaceTest, EachLabelLiesOnItsButton) {
    OpenPause();
    VisualItemManager& items = *pause->GetVisualItemManager();
    for (const char* name : {"options", "rules", "resume", "menu"}) {
        SCOPED_TRACE(name);
        const std::string button = std::string("paused_window_pr_") + name;
        const std::string label = std::string("paused_window_txt_") + name;
        EXPECT_EQ(items.GetSet(label.c_str(), false)->GetItem(0)->textRect,
                  items.GetSet(button.c_str(), false)->GetItem(0)->GetImageRect());
    }
}

TEST_F(PauseSurfaceTest, AReleaseOutsideTheWindowResumesAndAsksToCloseOnce) {
    OpenPause();
    CountCloseRequests();
    sounds.clear();
    Release(kOffEverything);
    EXPECT_EQ(sounds, (menus_test::Lines{"button_click4", "dialog_out"}));
    EXPECT_TRUE(pause->IsClosing());
    Frames(60);
    EXPECT_EQ(CloseRequests(), 1);
}

TEST_F(PauseSurfaceTest, AReleaseOnTheWindowButOffTheTableClosesWithoutTheResumeSounds) {
    OpenPause();
    // Inside the region, beside the table.
    sounds.clear();
    // 300 lies in the window's 292-732 but left of the table's edge at 312; likewise 210 is above
    // the table's top at 224.
    Release(TPoint(300, 210));
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(pause->IsClosing());
}

// The rules button plays the same two sounds as resuming does, so only IsClosing tells the two
// apart.
TEST_F(PauseSurfaceTest, AButtonOnTheTableRunsAndTheScreenStays) {
    OpenPause();
    sounds.clear();
    Release(kOnRules);
    EXPECT_EQ(sounds, (menus_test::Lines{"button_click4", "dialog_out"}));
    EXPECT_FALSE(pause->IsClosing());
    Release(kOnTable);
    EXPECT_FALSE(pause->IsClosing());
}

// Close has already begun the closing when the two releases come. Either point would play two
// sounds on an open pause, so silence shows that neither action ran, and the count of 1 shows that
// the second way of closing added no request.
TEST_F(PauseSurfaceTest, WhileClosingButtonsAreDeadButAReleaseOffTheTableStillCloses) {
    OpenPause();
    CountCloseRequests();
    pause->Close();
    sounds.clear();
    Release(kOnRules);
    EXPECT_TRUE(sounds.empty()) << "no button";
    Release(kOffEverything);
    EXPECT_TRUE(sounds.empty()) << "no resume";
    Frames(60);
    EXPECT_EQ(CloseRequests(), 1);
}

TEST_F(PauseSurfaceTest, ThePauseAfterTheEarlyQuitClosesAtOnceAndTheExitClosesIt) {
    KS50::TModalWindow* below = Top();
    // Set before opening, so that the pause meets the flag as it starts and is gone within
    // OpenPause's own 60 frames.
    SetEarlyQuit(true);
    OpenPause();
    EXPECT_TRUE(pause->IsClosing());
    EXPECT_EQ(Top(), below) << "its window went with it";

    SetEarlyQuit(false);
    OpenPause();
    KS50::TModalWindow* modal = Top();
    FireSimpleEvent(GetCloseAnimatedWindowsEvent());
    Frames(60);
    // Only the pointers are compared; the closed window is not touched.
    EXPECT_NE(Top(), modal);
}

TEST_F(PauseSurfaceTest, MenuSavesAndLeavesAtOnceWithoutAQuestion) {
    Settings::Instance()->CreateNewUser("Ada");
    Location();
    OpenGame();
    ASSERT_TRUE(Opened("sample_hall"));
    OpenPause();
    menus_test::Notes().clear();
    // x 500 is within the buttons' 412-612, and y 450 falls on the menu button.
    Release(TPoint(500, 450));
    EXPECT_EQ(menus_test::Notes(), (menus_test::Lines{"hud ask exit", "hud lock"}));
    EXPECT_TRUE(pause->IsClosing());
    EXPECT_EQ(Flow().GetCurrentScreen(), "menu");
    const std::string user = env.Home();
    bool state = false, log = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(user)) {
        const std::string name = entry.path().filename().string();
        // rfind from position 0 matches only a name that begins with the word, while the log's
        // word may stand anywhere in its name.
        state = state || name.rfind("gamestate", 0) == 0;
        log = log || name.find("lostate") != std::string::npos;
    }
    EXPECT_TRUE(state) << "the game-state file";
    EXPECT_TRUE(log) << "the state log";
}

TEST_F(PauseSurfaceTest, ElsewhereMenuAsksFirstAndNoKeepsThePause) {
    OpenPause();
    // The test HUD now keeps the answer's callback in hud.yes, and the pause stays open until that
    // is called.
    hud.ask = true;
    Release(TPoint(500, 450));
    EXPECT_FALSE(pause->IsClosing());
    ASSERT_TRUE(hud.yes);
    hud.yes();
    EXPECT_TRUE(pause->IsClosing());
}

}  // namespace
