// The pause, animated and really-exit windows: the pause's clocks and
// Escape, the slide in and out, the exit, and the script globals' lifetime.
#include "implementation/AnimatedWindow.h"
#include "implementation/PauseWindow.h"
#include "implementation/ReallyExitWindow.h"
#include "implementation/menus/MenusTestKit.h"

using namespace lantern_works;
using KS50::str;

namespace {

// Runs the windows on a clock that the tests move by hand, so that a slide can be checked at an
// exact millisecond. At sets the time and calls the window's timer, which places the window or
// closes its dialog; a changed Top shows the closing. The later tests use the same fixture for the
// script globals the windows bind, the game clocks a pause holds, and the Escape key.
class WindowsTest : public menus_test::MenusTest {
protected:
    // A start time of 0 stands for a resting window: the game's clock is
    // well past it.
    void SetUp() override {
        menus_test::MenusTest::SetUp();
        Advance(1000);
    }
    AnimatedWindow* Animated(const char* style, const char* modal = "quit") {
        // The style goes last in the Lua table; when it is empty a trailing comma remains, which
        // Lua allows.
        return OpenIn<AnimatedWindow>(modal,
                                      std::string("{ x = 100, y = 200, w = 300, h = 100, ") + style + " }");
    }
    // Moves the clock to ms after the reference and runs the window's timer.
    void At(uint32_t reference, uint32_t ms, KS50::TWindow* window) {
        // The difference is unsigned, so times must go forward: with the clock at 1150, asking for
        // 100 ms after 1000 would wrap round instead of giving -50.
        Advance(reference + ms - ClockNow());
        window->OnTimer();
    }
    PauseWindow* Pause(const char* surfaces) {
        // The surfaces come as a quoted Lua list such as 'pause', 'dialogue', and the first one is
        // active.
        return OpenIn<PauseWindow>("pause", std::string("{ surface_list = { Surfaces = { ") + surfaces +
                                                " }, ActiveSurface = 1 } }");
    }
};

struct Resumes {
    void OnResumed() { ++count; }
    int count = 0;
};

TEST_F(WindowsTest, TheWindowSlidesDownIn300MsAndUpAfterTheFadeOutRequest) {
    const uint32_t opened = ClockNow();
    AnimatedWindow* window = Animated("");
    KS50::TModalWindow* modal = Top();
    // 1124 is the window's x of 100 plus the screen's width of 1024.
    EXPECT_EQ(window->GetRect().left, 1124) << "off the screen until the first timer run";
    struct Step {
        uint32_t ms;
        int32_t top;
    };
    // The window starts one screen height, 768, above its place and covers that in 300 ms. At 150
    // ms half is left, 384; at 299 ms 768 * 1 / 300 = 2.56 is left, cut to 2.
    for (const Step& step : {Step{0, 200 - 768}, Step{150, 200 - 384}, Step{299, 200 - 2}, Step{300, 200}}) {
        At(opened, step.ms, window);
        EXPECT_EQ(window->GetRect().top, step.top) << "in, " << step.ms << " ms";
        EXPECT_EQ(window->GetRect().left, 100);
    }
    Advance(1000);
    window->OnTimer();
    EXPECT_EQ(window->GetRect().top, 200) << "resting";

    StartFadeout();
    // For a resting window the fade-out counts from the timer run that finds the request, so the
    // reference time is read right after it.
    window->OnTimer();
    const uint32_t fading = ClockNow();
    // The same slide reversed: at 299 ms the window has risen 768 * 299 / 300 = 765.44, cut to
    // 765.
    for (const Step& step : {Step{0, 200}, Step{150, 200 - 384}, Step{299, 200 - 765}}) {
        At(fading, step.ms, window);
        EXPECT_EQ(window->GetRect().top, step.top) << "out, " << step.ms << " ms";
        EXPECT_EQ(Top(), modal);
    }
    At(fading, 300, window);
    EXPECT_NE(Top(), modal) << "its dialog closed";
    // The request is cleared along with the closing, so it doesn't carry over to the next window.
    EXPECT_FALSE(IsFadeoutRequested());
}

// Without rolling the window stands at its place from the first timer run, yet a fade-out still
// waits the full 300 ms before the dialog closes.
TEST_F(WindowsTest, AWindowThatDoesNotRollKeepsItsPlaceButKeepsTheTimes) {
    const uint32_t opened = ClockNow();
    AnimatedWindow* window = Animated("rolling = false");
    KS50::TModalWindow* modal = Top();
    for (uint32_t ms : {0u, 150u, 300u, 500u}) {
        At(opened, ms, window);
        EXPECT_EQ(window->GetRect().top, 200);
        EXPECT_EQ(window->GetRect().left, 100);
    }
    StartFadeout();
    window->OnTimer();
    const uint32_t fading = ClockNow();
    At(fading, 299, window);
    EXPECT_EQ(window->GetRect().top, 200);
    EXPECT_EQ(Top(), modal);
    At(fading, 300, window);
    EXPECT_NE(Top(), modal);
}

// A slide still under way keeps its start time when the fade-out is asked for. At 100 ms the
// window is 768 * 200 / 300 = 512 above its place; at 150 ms both directions give 384, so the turn
// causes no jump there.
TEST_F(WindowsTest, AFadeOutDuringTheSlideInCountsFromTheOpening) {
    const uint32_t opened = ClockNow();
    AnimatedWindow* window = Animated("");
    KS50::TModalWindow* modal = Top();
    At(opened, 100, window);
    EXPECT_EQ(window->GetRect().top, 200 - 512);
    StartFadeout();
    At(opened, 150, window);
    EXPECT_EQ(window->GetRect().top, 200 - 384) << "at the same point of the upward slide";
    At(opened, 299, window);
    EXPECT_EQ(Top(), modal);
    At(opened, 300, window);
    EXPECT_NE(Top(), modal) << "closed 300 ms after it opened";
}

TEST_F(WindowsTest, ExitGameBeginsTheExitAndClosesTheQuestionAtOnce) {
    OpenIn<ReallyExitWindow>("really_exit", "{ x = 312, y = 264, w = 400, h = 240 }");
    KS50::TModalWindow* modal = Top();
    EXPECT_EQ(TypeOf("ExitGame"), "function");
    Run("ExitGame()");
    EXPECT_TRUE(EarlyQuit());
    EXPECT_NE(Top(), modal) << "closed without the slide";
    // Gives the closed window a frame to go, after which its script functions must be unbound.
    Frames(1);
    EXPECT_EQ(TypeOf("ExitGame"), "nil");
    EXPECT_EQ(TypeOf("RestoreCursor"), "nil");
}

TEST_F(WindowsTest, AWindowThatGoesLeavesALaterWindowsGlobalsBound) {
    AnimatedWindow* first = Animated("", "first");
    OpenIn<ReallyExitWindow>("really_exit", "{ x = 312, y = 264, w = 400, h = 240 }");
    EXPECT_EQ(TypeOf("RestoreCursor"), "function");
    // The first one goes while the later one stays.
    first->GetParent()->RemoveChild(first);
    // Only the window is destroyed; its dialog stays, so it can still be popped by name below.
    windowManager->SafeDestroyWindow(first);
    Frames(1);
    EXPECT_EQ(TypeOf("RestoreCursor"), "function");
    EXPECT_EQ(TypeOf("ExitGame"), "function");
    // Popping the lower dialog takes the later window above it along, and only now do the globals
    // go.
    windowManager->DoPopModal("first");
    Frames(1);
    EXPECT_EQ(TypeOf("RestoreCursor"), "nil");
    EXPECT_EQ(TypeOf("ExitGame"), "nil");
}

TEST_F(WindowsTest, TheCloseEventClosesEveryAnimatedWindow) {
    KS50::TModalWindow* below = Top();
    Animated("", "first");
    Animated("", "second");
    // Both dialogs are gone as soon as the event returns, with no slide, timer run or frame
    // between.
    FireSimpleEvent(GetCloseAnimatedWindowsEvent());
    EXPECT_EQ(Top(), below);
}

TEST_F(WindowsTest, ThePauseWindowHoldsTheGameClocksWhileItLives) {
    Resumes resumes;
    Subscribe(Settings::Instance()->GetResumedEvent(),
              new SimpleHandler<Resumes>(&resumes, &Resumes::OnResumed));
    PauseWindow* window = Pause("'pause'");
    EXPECT_EQ(GetClockStack()->GetRunningState(), int(ClockStack::kMusicOnly));
    EXPECT_EQ(GetPauseWindow(), window);
    EXPECT_EQ(GetActiveWindow(), window);
    // The resumed event belongs to the end of the pause, so opening one must not raise it.
    EXPECT_EQ(resumes.count, 0);
    windowManager->DoPopModal("pause");
    Frames(1);
    EXPECT_EQ(GetClockStack()->GetRunningState(), int(ClockStack::kAllRunning));
    EXPECT_EQ(resumes.count, 1);
    EXPECT_EQ(GetPauseWindow(), nullptr);
    // The counter is a local object, so its subscription has to end before the test returns.
    Unsubscribe(Settings::Instance()->GetResumedEvent(), new SimpleHandler<Resumes>(&resumes, nullptr));
}

TEST_F(WindowsTest, EscapeClosesTheBarePauseScreenOnly) {
    PauseWindow* window = Pause("'pause', 'dialogue'");
    const auto pause = window->GetContainer().GetSurface<PauseSurface>(ContainerSurfaceType::kScene);
    ASSERT_TRUE(pause);
    Frames(60);
    ASSERT_EQ(pause->GetVisibility(), SurfaceVisibility::kShown);
    EXPECT_FALSE(window->OnKeyUp('a'));

    // Makes the dialogue type the active one without showing any dialogue, which is enough for
    // Escape to be left alone.
    window->GetContainer().PushActiveType(ContainerSurfaceType::kDialogue);
    EXPECT_FALSE(window->OnKeyUp(27)) << "a dialog is open in it";
    EXPECT_EQ(pause->GetVisibility(), SurfaceVisibility::kShown);
    window->GetContainer().PopActiveTypeIfTop(ContainerSurfaceType::kDialogue);

    EXPECT_TRUE(window->OnKeyUp(27));
    EXPECT_TRUE(pause->IsClosing());
    // Escape only starts the closing: the screen is still fading here, not gone.
    EXPECT_EQ(pause->GetVisibility(), SurfaceVisibility::kDisappearing);
}

TEST_F(WindowsTest, EscapeWithoutAPauseScreenDoesNothing) {
    PauseWindow* window = Pause("'sample_hall'");
    KS50::TModalWindow* modal = Top();
    // Escape counts as handled even with no pause screen to close, so true does not mean that
    // something closed.
    EXPECT_TRUE(window->OnKeyUp(27));
    Frames(60);
    EXPECT_EQ(Top(), modal);
}

}  // namespace
