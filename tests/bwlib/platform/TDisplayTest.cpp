/*
 * Checks the display code from the mode helpers up to a real window. The free functions are tested
 * on plain values. The DisplayRows tests put a fake display under TPlatform and look at which mode
 * records reach it and what TPlatform then reports. The GameView tests drive the real display and
 * GL view on SDL's offscreen driver, where a sample change can replace the window and its context.
 * Both fixtures install global state in SetUp and take it back in TearDown, so the tests can run
 * one after another.
 */
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TRenderer.h"
#include "platform/TDisplay.h"
#include "platform/TGLView.h"
#include "platform/TKeyInputView.h"
#include "platform/TMacDisplay.h"
#include "platform/TPlatformData.h"
#include "support/HeadlessGL.h"
#include "support/PlatformTestEnv.h"

using namespace KS50;

namespace {

// The log hook is a plain function without a context argument, so the captured lines live in a
// static that both it and the tests can reach.
std::vector<std::string>& Log() {
    static std::vector<std::string> lines;
    return lines;
}
void CaptureLog(const char* text) { Log().push_back(text); }
int CountLogged(const std::string& part) {
    int count = 0;
    // Adds 0 or 1 per line: a line that holds the text twice still counts once.
    for (const std::string& line : Log()) count += line.find(part) != std::string::npos;
    return count;
}

}  // namespace

TEST(DisplayModes, ModesOfEqualProductAreOneEntryAndEightBitModesAreSkipped) {
    // 1024 x 768 x 32 and 768 x 1024 x 32 both give 25165824, so the second is taken as a
    // duplicate. The set is ordered by that product too, which is why 640 x 480 x 16 (4915200) is
    // listed first.
    const TDisplayMode offered[] = {
        {1024, 768, 32}, {768, 1024, 32}, {800, 600, 8}, {640, 480, 16}, {1280, 1024, 32}, {1280, 1024, 32},
    };
    TDisplayModeSet modes;
    // This mode is already in the set when the same one is offered below, so duplicates are also
    // caught against earlier entries.
    modes.insert(new TDisplayMode{640, 480, 16});
    InsertDisplayModes(modes, offered, 6);

    std::vector<std::string> listed;
    for (const TDisplayMode* mode : modes) {
        listed.push_back(std::to_string(mode->width) + "x" + std::to_string(mode->height) + "x" +
                         std::to_string(mode->bitsPerPixel));
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"640x480x16", "1024x768x32", "1280x1024x32"}));

    // A null list must not be read even though the count says 3.
    InsertDisplayModes(modes, nullptr, 3);
    EXPECT_EQ(modes.size(), 3u);
    FreeDisplayModes(modes);
    EXPECT_TRUE(modes.empty());
}

TEST(DisplayModes, WindowFitsDesktopWhenNoWiderAndNoHigher) {
    const struct {
        int frameWidth, frameHeight, desktopWidth, desktopHeight;
        bool fits;
    } cases[] = {
        {1024, 768, 1024, 768, true}, {1024, 790, 1024, 768, false},  {1030, 700, 1024, 768, false},
        {800, 600, 1920, 1080, true}, {1921, 600, 1920, 1080, false}, {0, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowFitsDesktop(c.frameWidth, c.frameHeight, c.desktopWidth, c.desktopHeight), c.fits)
            << c.frameWidth << "x" << c.frameHeight << " on " << c.desktopWidth << "x" << c.desktopHeight;
    }
}

namespace {

// Keeps a list of every mode asked for, apart from the mode that is current. The two flags let a
// test refuse windowed or full-screen running, and a refused full-screen request shows up in
// applied while current stays as it was.
class FakeDisplay : public TDisplay {
public:
    void SetDisplayMode(const TDisplayModeRecord& mode) override {
        applied.push_back(mode);
        // A display without the asked-for screen mode keeps its current mode.
        if (!mode.fullScreen || hasFullScreenMode) current = mode;
    }
    TDisplayModeRecord GetCurrentMode() const override { return current; }
    bool CanRunWindowed() override { return canRunWindowed; }
    void SetWindowTitle(const str& text) override { title = text; }
    void BringWindowToFront() override {}
    void SetCursorImage(TTexture*, TPoint) override {}
    void ShowCursor(bool show) override { cursorShown = show; }
    bool IsCursorVisible() const override { return cursorShown; }
    void WarpMouse(TPoint) override {}
    void PushRenderView(TRenderView*) override {}
    TRenderView* PopRenderView() override { return nullptr; }
    void RequestRedraw() override {}
    void GetDisplayModes(TDisplayModeSet*) override {}

    // Starts as a default record, whose width of -1 means that no mode has been set.
    TDisplayModeRecord current;
    std::vector<TDisplayModeRecord> applied;
    bool canRunWindowed = true;
    bool hasFullScreenMode = true;
    str title;
    bool cursorShown = true;
};

bool SameMode(const TDisplayModeRecord& a, const TDisplayModeRecord& b) {
    return a.fullScreen == b.fullScreen && a.letterbox == b.letterbox && a.width == b.width &&
           a.height == b.height && a.samples == b.samples;
}

// Builds a TPlatform over the fake display. The fake is a member, so it outlives the platform
// object that is deleted in TearDown.
class DisplayRows : public ::testing::Test {
protected:
    void SetUp() override { SetDisplayForTesting(&mDisplay); }
    void TearDown() override {
        // The platform goes first, while the fake display is still installed, so nothing in its
        // destruction can meet a missing display.
        delete mFacade;
        SetDisplayForTesting(nullptr);
    }
    // Overwrites mFacade, so a test that calls this twice must delete the earlier platform first.
    // The command line is passed by address and is therefore a member and not a local.
    TPlatform& Make(TAssetManager* assets = nullptr) {
        mRecord = new TPlatformData(nullptr, assets, nullptr);
        mRecord->SetCommandLine(&mCommandLine);
        mFacade = new TPlatform(mRecord);
        return *mFacade;
    }
    // Writes the mode straight into the fake, so applied stays empty and a test can count just the
    // requests made through TPlatform.
    void SetCurrent(bool fullScreen, bool letterbox, int width, int height, int samples) {
        mDisplay.current = TDisplayModeRecord{fullScreen, letterbox, width, height, samples};
    }

    // Declared first, so the test environment is set up before the other members and torn down
    // after them.
    TPlatformTestEnv mEnv;
    FakeDisplay mDisplay;
    str mCommandLine = "game";
    TPlatformData* mRecord = nullptr;
    TPlatform* mFacade = nullptr;
};

}  // namespace

TEST_F(DisplayRows, SetFullScreenRefusesWindowedOnlyWhenTheDisplayCannotRunIt) {
    TPlatform& platform = Make();
    SetCurrent(true, true, 1280, 720, 4);
    mDisplay.canRunWindowed = false;
    EXPECT_FALSE(platform.SetFullScreen(false));
    EXPECT_TRUE(platform.SetFullScreen(true));
    // Neither call got as far as the display: the first was refused, and the second asked for the
    // state already in force, which counts as success.
    EXPECT_TRUE(mDisplay.applied.empty());
    EXPECT_TRUE(platform.IsFullScreen());

    mDisplay.canRunWindowed = true;
    EXPECT_TRUE(platform.SetFullScreen(false));
    ASSERT_EQ(mDisplay.applied.size(), 1u);
    // A switch changes the one flag and carries letterbox, size and samples over from the current
    // mode.
    EXPECT_TRUE(SameMode(mDisplay.applied[0], TDisplayModeRecord{false, true, 1280, 720, 4}));
    EXPECT_FALSE(platform.IsFullScreen());
}

TEST_F(DisplayRows, AFullScreenSwitchTheDisplayCannotMakeIsReportedAsRefused) {
    TPlatform& platform = Make();
    SetCurrent(false, false, 1024, 768, 0);
    mDisplay.hasFullScreenMode = false;
    // The answer comes from the mode the display has afterwards, not from the fact that it was
    // asked: the request is made once, the mode stays windowed, and the result is false.
    EXPECT_FALSE(platform.SetFullScreen(true));
    EXPECT_EQ(mDisplay.applied.size(), 1u);
    EXPECT_FALSE(platform.IsFullScreen());
}

// The game's start on a display without its full-screen mode leaves the mode
// unset; a later switch (Options' box, Alt+Enter) must still give the renderer
// the window's size, or every draw after it is clipped away.
TEST_F(DisplayRows, ASwitchFromAModeNeverSetKeepsTheRendererAtTheWindowSize) {
    const struct {
        const char* what;
        // A member function pointer lets both switches run through the same steps.
        bool (TPlatform::*change)(bool);
        TDisplayModeRecord asked;
    } cases[] = {
        {"full screen", &TPlatform::SetFullScreen, {true, false, 1024, 768, 0}},
        {"letterbox", &TPlatform::SetLetterbox, {false, true, 1024, 768, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPlatform& platform = Make();
        mDisplay.hasFullScreenMode = false;
        mDisplay.applied.clear();
        platform.SetDisplayMode(1024, 768, true, false, 0);
        // The full-screen request was refused, so the display still holds its unset record. The
        // switch below cannot take its size from there.
        ASSERT_EQ(mDisplay.current.width, -1);

        (platform.*c.change)(true);
        ASSERT_EQ(mDisplay.applied.size(), 2u);
        // Entry 0 is the refused start, entry 1 the switch. It must carry 1024 x 768 and not the
        // unset -1. In the letterbox case fullScreen is false, because the display never went full
        // screen.
        EXPECT_TRUE(SameMode(mDisplay.applied[1], c.asked));
        EXPECT_FALSE(platform.IsFullScreen());
        TRenderer* renderer = TRenderer::GetInstance();
        EXPECT_EQ(renderer->GetScreenWidth(), 1024);
        EXPECT_EQ(renderer->GetScreenHeight(), 768);
        EXPECT_EQ(renderer->GetClipRect(), TRect(0, 0, 1024, 768));
        // The next pass calls Make again, so this platform is deleted now. The pointer is cleared
        // to keep TearDown from deleting it twice, and the mode goes back to unset so that the
        // second case starts like the first.
        delete mFacade;
        mFacade = nullptr;
        mDisplay.current = TDisplayModeRecord();
    }
}

TEST_F(DisplayRows, SetLetterboxReappliesEvenWhenUnchanged) {
    TPlatform& platform = Make();
    SetCurrent(true, false, 1024, 768, 2);
    EXPECT_TRUE(platform.SetLetterbox(false));
    EXPECT_TRUE(platform.SetLetterbox(true));
    // Unlike SetFullScreen, which skips a request for the present state, this applies the mode
    // both times, the first with letterbox false as it already was.
    ASSERT_EQ(mDisplay.applied.size(), 2u);
    EXPECT_TRUE(SameMode(mDisplay.applied[0], TDisplayModeRecord{true, false, 1024, 768, 2}));
    EXPECT_TRUE(SameMode(mDisplay.applied[1], TDisplayModeRecord{true, true, 1024, 768, 2}));
    EXPECT_TRUE(platform.IsLetterbox());

    int width = 0, height = 0, depth = 0;
    bool fullScreen = false;
    platform.GetDisplayMode(width, height, fullScreen);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_TRUE(fullScreen);
    bool letterbox = false;
    // The last two arguments are optional. The one called depth here receives the sample count, 2,
    // and not a colour depth.
    platform.GetDisplayMode(width, height, fullScreen, &letterbox, &depth);
    EXPECT_TRUE(letterbox);
    EXPECT_EQ(depth, 2);
}

TEST_F(DisplayRows, AWindowedRequestBecomesFullScreenWhenWindowsCannotRun) {
    TPlatform& platform = Make();
    mDisplay.canRunWindowed = false;
    platform.SetDisplayMode(800, 600, false, true, 4);
    mDisplay.canRunWindowed = true;
    platform.SetDisplayMode(640, 480, false, false, 0);
    ASSERT_EQ(mDisplay.applied.size(), 2u);
    // The full-screen flag alone is forced on; size, letterbox and samples pass through as asked.
    // Once windows can run again, the next request is passed on unchanged.
    EXPECT_TRUE(SameMode(mDisplay.applied[0], TDisplayModeRecord{true, true, 800, 600, 4}));
    EXPECT_TRUE(SameMode(mDisplay.applied[1], TDisplayModeRecord{false, false, 640, 480, 0}));
}

TEST_F(DisplayRows, SetDisplayModePausesTheAssetLoader) {
    TPlatform& platform = Make(new TAssetManager());
    ASSERT_NE(TLoader::GetInstance(), nullptr);
    EXPECT_FALSE(TLoader::GetInstance()->IsPaused());
    platform.SetDisplayMode(1024, 768, true, false, 0);
    // The loader is still paused when SetDisplayMode returns, so resuming it is left to a later
    // step.
    EXPECT_TRUE(TLoader::GetInstance()->IsPaused());
}

TEST_F(DisplayRows, WindowedModeIsAllowedByTheDisplayOrTheSetting) {
    TPlatform& platform = Make();
    mDisplay.canRunWindowed = false;
    EXPECT_FALSE(platform.IsWindowedModeAllowed());
    // Either source is enough: the setting allows windows on a display that cannot run them, and
    // "0" does not forbid them on a display that can.
    TPlatform::SetConfig("alwaysallowwindowed", "1");
    EXPECT_TRUE(platform.IsWindowedModeAllowed());
    TPlatform::SetConfig("alwaysallowwindowed", "0");
    mDisplay.canRunWindowed = true;
    EXPECT_TRUE(platform.IsWindowedModeAllowed());
}

TEST_F(DisplayRows, TitleAndCursorReachTheDisplay) {
    TPlatform& platform = Make();
    TPlatform::SetConfig("cheatmode", "1");
    TPlatform::SetConfig("windowtitle", "Lantern Works");
    // The suffix is added on the way to the display and the platform record, while the setting
    // itself keeps the plain title.
    EXPECT_EQ(mDisplay.title, "Lantern Works - CHEAT");
    EXPECT_EQ(mRecord->GetWindowTitle(), "Lantern Works - CHEAT");
    EXPECT_EQ(TPlatform::GetConfig("windowtitle"), "Lantern Works");

    platform.ShowCursor(false);
    EXPECT_FALSE(mDisplay.cursorShown);
}

namespace {

// The real display over the game view, on SDL's offscreen driver (a 1024 x 768
// desktop with that one screen mode).
class GameView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KeepGLDriverLoaded(); }
    void SetUp() override {
        TPlatform::ClearConfig();
        Log().clear();
        // The hook goes in before the view is created, so messages from its creation are captured
        // too.
        mPreviousHook = SetLogHook(&CaptureLog);
        mView = TGLView::Create();
        ASSERT_NE(mView, nullptr);
        mDisplay = GetDisplay();
    }
    void TearDown() override {
        // Teardown runs view, display, hook: the view goes before the display, and the old hook
        // returns last, so messages from both steps still go to the captured log.
        TGLView::Destroy();
        DestroyDisplay();
        SetLogHook(mPreviousHook);
        TPlatform::ClearConfig();
    }
    static TDisplayModeRecord Mode(bool fullScreen, int width, int height, int samples) {
        return TDisplayModeRecord{fullScreen, false, width, height, samples};
    }
    // Asks the view for its window on every call, because a change of sample count can replace the
    // window and leave a stored pointer dangling.
    uint32_t Flags() const { return SDL_GetWindowFlags(mView->GetWindow()); }
    void ExpectWindowSize(int width, int height) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(mView->GetWindow(), &w, &h);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
    }

    TGLView* mView = nullptr;
    TDisplay* mDisplay = nullptr;
    TLogHook mPreviousHook = nullptr;
};

// The least a TKeyInputView needs to be built: it claims to be full screen and to accept any
// switch, and it ignores the rest.
class NoInput : public TInputServices {
public:
    void Dispatch(const TEvent&) override {}
    bool IsFullScreen() override { return true; }
    bool SetFullScreen(bool) override { return true; }
    void ToggleDebugOverlay() override {}
    void MinimizeWindow() override {}
};

}  // namespace

TEST_F(GameView, CreatedHiddenWithACurrentContextAndShownOnTopOfTheStack) {
    EXPECT_EQ(SDL_GL_GetCurrentContext(), mView->GetContext());
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    EXPECT_EQ(GetCurrentGLContext(), mView->GetContext());
    EXPECT_FALSE(Flags() & SDL_WINDOW_SHOWN);
    ExpectWindowSize(1024, 768);

    mDisplay->SetWindowTitle("Lantern Works - CHEAT");
    EXPECT_STREQ(SDL_GetWindowTitle(mView->GetWindow()), "Lantern Works - CHEAT");

    mDisplay->PushRenderView(mView);
    EXPECT_TRUE(Flags() & SDL_WINDOW_SHOWN);
    // Clears whatever pushing the view may have requested, so the flag seen below can come from
    // RequestRedraw alone.
    mView->ClearRedrawRequest();
    mDisplay->RequestRedraw();
    EXPECT_TRUE(mView->IsRedrawRequested());

    EXPECT_EQ(mDisplay->PopRenderView(), mView);
    EXPECT_FALSE(Flags() & SDL_WINDOW_SHOWN);
    mView->ClearRedrawRequest();
    mDisplay->RequestRedraw();
    // A redraw request goes to the view on top of the stack; with the stack empty it reaches none.
    EXPECT_FALSE(mView->IsRedrawRequested());
}

TEST_F(GameView, SampleCountsAreCheckedAndSteppedDownOnANewSharedContext) {
    const uint32_t firstWindow = mView->GetWindowId();
    // A size of -1 x -1 keeps the window as it is. Three samples is not an accepted count, so the
    // request is logged, samples stay at 0 and the same window is kept.
    mDisplay->SetDisplayMode(Mode(false, -1, -1, 3));
    EXPECT_EQ(CountLogged("Invalud FSAA mode requested : 3"), 1);
    EXPECT_EQ(mDisplay->GetCurrentMode().samples, 0);
    EXPECT_EQ(mView->GetWindowId(), firstWindow);

    ASSERT_TRUE(mView->MakeCurrent());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A name from glGenTextures becomes a texture once it is bound; without this glIsTexture would
    // be false even in the first context.
    glBindTexture(GL_TEXTURE_2D, texture);
    // Lets go of the context, so that the check further down can tell whether the switch leaves
    // none current, as it found it.
    ClearCurrentGLContext();

    // The software renderer offers 4 samples but not 6.
    mDisplay->SetDisplayMode(Mode(false, -1, -1, 6));
    EXPECT_EQ(mView->GetSamples(), 4);
    EXPECT_EQ(mDisplay->GetCurrentMode().samples, 4);
    // The new window id shows that the view was rebuilt for 4 samples; the size is carried over.
    EXPECT_NE(mView->GetWindowId(), firstWindow);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    ExpectWindowSize(1024, 768);
    ASSERT_TRUE(MakeGLContextCurrent());
    // The texture was made in the first context, so finding it here proves that the new context
    // shares its objects.
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_TRUE(glIsEnabled(GL_MULTISAMPLE));

    // This time a context is current before the switch, and the GL calls below need one to be
    // current after it as well.
    mDisplay->SetDisplayMode(Mode(false, -1, -1, 0));
    EXPECT_EQ(mView->GetSamples(), 0);
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_FALSE(glIsEnabled(GL_MULTISAMPLE));
}

TEST_F(GameView, FullScreenNeedsAnExactScreenModeAndLeavingItCentresTheWindow) {
    TDisplayModeSet modes;
    mDisplay->GetDisplayModes(&modes);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ((*modes.begin())->width, 1024u);
    EXPECT_EQ((*modes.begin())->bitsPerPixel, 32u);
    // GetDisplayModes fills the caller's set with pointers, and the caller has to release them.
    FreeDisplayModes(modes);

    mDisplay->SetDisplayMode(Mode(true, 1024, 768, 0));
    EXPECT_TRUE(mDisplay->GetCurrentMode().fullScreen);
    EXPECT_TRUE(Flags() & SDL_WINDOW_FULLSCREEN);

    mDisplay->SetDisplayMode(Mode(true, 800, 600, 0));
    EXPECT_EQ(CountLogged("No 800 x 600 screen mode"), 1);
    // A size without an exact match is refused, not rounded to a near one, and the mode in force
    // is kept, full screen included.
    EXPECT_TRUE(SameMode(mDisplay->GetCurrentMode(), Mode(true, 1024, 768, 0)));

    mDisplay->SetDisplayMode(Mode(false, 640, 480, 0));
    EXPECT_FALSE(mDisplay->GetCurrentMode().fullScreen);
    EXPECT_FALSE(Flags() & SDL_WINDOW_FULLSCREEN);
    ExpectWindowSize(640, 480);
    int x = 0, y = 0;
    SDL_GetWindowPosition(mView->GetWindow(), &x, &y);
    // Half of the space left over on each axis: (1024 - 640) / 2 = 192 and (768 - 480) / 2 = 144.
    EXPECT_EQ(x, (1024 - 640) / 2);
    EXPECT_EQ(y, (768 - 480) / 2);
}

TEST_F(GameView, AWindowLargerThanTheDesktopNeedsAPendingFullScreenRestore) {
    mDisplay->SetDisplayMode(Mode(false, 1280, 720, 0));
    // 1280 is wider than the 1024 desktop, so the request is dropped: the record is still unset
    // and the window keeps its size.
    EXPECT_EQ(mDisplay->GetCurrentMode().width, -1);
    ExpectWindowSize(1024, 768);
    EXPECT_TRUE(mDisplay->CanRunWindowed());

    NoInput services;
    {
        TKeyInputView input(services);
        // Braces zero the whole event, so the type, key and modifier set below are the only ones
        // that matter.
        SDL_Event altEscape{};
        altEscape.type = SDL_KEYDOWN;
        altEscape.key.keysym.sym = SDLK_ESCAPE;
        altEscape.key.keysym.mod = KMOD_LALT;
        input.HandleSdlEvent(altEscape);
        ASSERT_TRUE(input.IsFullScreenRestorePending());

        mDisplay->SetDisplayMode(Mode(false, 1280, 720, 0));
        EXPECT_EQ(mDisplay->GetCurrentMode().width, 1280);
        ExpectWindowSize(1280, 720);
        // Same oversized window as after the block, but the pending restore still makes it
        // acceptable.
        EXPECT_TRUE(mDisplay->CanRunWindowed());
    }
    // With the input view gone nothing is pending, so the 1280 wide window is measured against the
    // desktop and fails.
    EXPECT_FALSE(mDisplay->CanRunWindowed());
}

TEST(WindowlessContext, MadeOnFirstUseWithoutAGameView) {
    KeepGLDriverLoaded();
    // The test depends on no view being left from an earlier test, or the context would come from
    // that view.
    ASSERT_EQ(TGLView::GetInstance(), nullptr);
    void* context = GetCurrentGLContext();
    ASSERT_NE(context, nullptr);
    // A second request returns the context already made and does not create another.
    EXPECT_EQ(GetCurrentGLContext(), context);
    ASSERT_TRUE(MakeGLContextCurrent());
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    ClearCurrentGLContext();
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    // The windowless context belongs to no fixture, so the test has to release it itself.
    ReleaseWindowlessGLContext();
}
