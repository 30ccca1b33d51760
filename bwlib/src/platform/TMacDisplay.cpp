/*
 * Manages the game window on SDL: its display mode, title, cursor and mouse warping, the stack of
 * render views and the tests on the renderer's name. SetDisplayMode is the centre: it vets a
 * request, has the view recreated when another sample count needs it, enters or leaves full
 * screen, and records mCurrent only after success. The window belongs to TGLView and may not exist
 * yet; the title and cursor visibility are kept meanwhile, and OnViewCreated applies them together
 * with the last accepted mode.
 */
#include "platform/TMacDisplay.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"
#include "platform/TCursorBitmap.h"
#include "platform/TGLView.h"
#include "platform/TKeyInputView.h"

namespace KS50 {

namespace {

TMacDisplay* gInstance = nullptr;

bool VideoReady() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool IsFullScreenRestorePending() {
    TKeyInputView* input = TKeyInputView::GetInstance();
    return input && input->IsFullScreenRestorePending();
}

// SDL reports the 32-bit XRGB formats as 24 bits per pixel.
int ScreenBits(uint32_t format) {
    const int bits = SDL_BITSPERPIXEL(format);
    // A format reported as 24 bits gives 32 and so passes the 32-bit test in EnterFullScreen; a
    // 16-bit one stays 16 and does not.
    return bits >= 24 ? 32 : bits;
}

void LogScreenMode(const char* what, int width, int height, int bits, int refresh) {
    LogLine(str::sprintf("%s: %d x %d, %d bits per pixel, %d Hz", what, width, height, bits, refresh));
}

// The screen modes a display offers, best first as SDL lists them; its desktop
// mode counts too, as some drivers (offscreen) list no usable mode.
std::vector<SDL_DisplayMode> OfferedModes(int display) {
    std::vector<SDL_DisplayMode> modes;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) == 0 && mode.w > 0 && mode.h > 0) modes.push_back(mode);
    }
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(display, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        // The refresh rate is left out of the comparison, so a desktop mode that is listed at
        // another rate is not added again.
        const bool listed = std::any_of(modes.begin(), modes.end(), [&](const SDL_DisplayMode& mode) {
            return mode.w == desktop.w && mode.h == desktop.h && mode.format == desktop.format;
        });
        if (!listed) modes.push_back(desktop);
    }
    return modes;
}

// Makes the view's context current for a while and puts back what was current.
class TViewContextScope {
public:
    // The initialisers record what is current before the body changes it. The destructor relies on
    // that order, and unbinds the view's context when nothing was current before.
    explicit TViewContextScope(TGLView& view)
        : mWindow(SDL_GL_GetCurrentWindow()), mContext(SDL_GL_GetCurrentContext()) {
        view.MakeCurrent();
    }
    ~TViewContextScope() {
        if (mContext) {
            SDL_GL_MakeCurrent(mWindow, mContext);
        } else {
            SDL_GL_MakeCurrent(nullptr, nullptr);
        }
    }
    TViewContextScope(const TViewContextScope&) = delete;
    TViewContextScope& operator=(const TViewContextScope&) = delete;

private:
    SDL_Window* mWindow;
    SDL_GLContext mContext;
};

// Another count than 0, 2, 4 or 6 is logged and becomes 0, no multisampling, so the mode change
// still goes ahead.
int ValidSamples(int samples) {
    if (samples == 0 || samples == 2 || samples == 4 || samples == 6) return samples;
    LogLine(str::sprintf("Invalud FSAA mode requested : %d", samples));
    return 0;
}

}  // namespace

TMacDisplay* TMacDisplay::GetInstance() {
    if (!gInstance) gInstance = new TMacDisplay();
    return gInstance;
}

TMacDisplay* TMacDisplay::GetInstanceIfCreated() { return gInstance; }

void TMacDisplay::DestroyInstance() {
    delete gInstance;
    gInstance = nullptr;
}

TMacDisplay::TMacDisplay() {
    // Without video yet, the game view reads it when it is made.
    ReadDesktopMode();
    // Returns at once while there is no game window; OnViewCreated applies the mode when one
    // appears.
    SetDisplayMode(mCurrent);
}

TMacDisplay::~TMacDisplay() {
    if (mCursor) {
        // The image cursor is taken out of use before it is freed, which needs SDL's video still
        // running.
        if (VideoReady()) SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(mCursor);
        mCursor = nullptr;
    }
    ClearCurrentGLContext();
    ReleaseWindowlessGLContext();
    mViews.clear();
    if (gInstance == this) gInstance = nullptr;
}

// On failure the remembered size stays as it was, so an earlier good reading is not lost.
bool TMacDisplay::ReadDesktopMode() {
    if (!VideoReady()) return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(GetGameDisplayID(), &mode) != 0) return false;
    mDesktopWidth = mode.w;
    mDesktopHeight = mode.h;
    return true;
}

// In full screen the remembered size is the answer, since the screen may then be running in the
// game's mode. In a window SDL is asked afresh, because the user can change the desktop at any
// time. Returns false, with the outputs untouched, while no size is known.
bool TMacDisplay::GetDesktopSize(int& width, int& height) {
    if (!mCurrent.fullScreen || mDesktopWidth <= 0) ReadDesktopMode();
    if (mDesktopWidth <= 0 || mDesktopHeight <= 0) return false;
    if (mCurrent.fullScreen) {
        width = mDesktopWidth;
        height = mDesktopHeight;
        return true;
    }
    SDL_DisplayMode mode;
    if (VideoReady() && SDL_GetDesktopDisplayMode(GetGameDisplayID(), &mode) == 0) {
        width = mode.w;
        height = mode.h;
    } else {
        width = mDesktopWidth;
        height = mDesktopHeight;
    }
    return true;
}

void TMacDisplay::GetFrameSize(int contentWidth, int contentHeight, int& width, int& height) const {
    width = contentWidth;
    height = contentHeight;
    TGLView* view = TGLView::GetInstance();
    int top = 0, left = 0, bottom = 0, right = 0;
    // Drivers without decorations (or before the window is mapped) give the content size.
    if (view && view->GetWindow() &&
        SDL_GetWindowBordersSize(view->GetWindow(), &top, &left, &bottom, &right) == 0) {
        // An 800 x 600 content with borders of 1 left, 1 right, 30 top and 1 bottom gives a frame
        // of 802 x 631.
        width += left + right;
        height += top + bottom;
    }
}

void TMacDisplay::SetDisplayMode(const TDisplayModeRecord& requested) {
    TGLView* view = TGLView::GetInstance();
    if (!view || !view->GetWindow()) return;
    TDisplayModeRecord mode = requested;

    // The fit test is left out for a size of -1, which stands for the default, and while
    // Alt+Escape has left full screen for a time: that window is about to be minimized.
    if (!mode.fullScreen && mode.width != -1 && mode.height != -1 && !IsFullScreenRestorePending()) {
        int frameWidth = 0, frameHeight = 0, desktopWidth = 0, desktopHeight = 0;
        GetFrameSize(mode.width, mode.height, frameWidth, frameHeight);
        if (GetDesktopSize(desktopWidth, desktopHeight) &&
            !WindowFitsDesktop(frameWidth, frameHeight, desktopWidth, desktopHeight)) {
            LogLine(
                str::sprintf("A %d x %d window does not fit the %d x %d desktop; the display is unchanged.",
                             mode.width, mode.height, desktopWidth, desktopHeight));
            return;
        }
    }

    // Being asked for the full-screen mode already in use costs no fade or mode switch. Windowed
    // requests go on, so the window is sized and centred again.
    if (mCurrent.fullScreen && mode.fullScreen && mode.width == mCurrent.width &&
        mode.height == mCurrent.height && mode.letterbox == mCurrent.letterbox) {
        return;
    }
    // Every return below this line must pass the value to EndDisplayFade, or a fade that was begun
    // would not be ended. It is 0 when neither mode is full screen.
    const uint32_t fade = (mCurrent.fullScreen || mode.fullScreen) ? BeginDisplayFade() : 0;

    const int samples = ValidSamples(mode.samples);
    // The view is recreated only if the count matches neither what was asked for nor what was
    // obtained. If 4 was requested and 2 came out, asking for 4 or 2 again keeps the view.
    if (samples != view->GetRequestedSamples() && samples != view->GetSamples() &&
        !view->RecreateWithSamples(samples)) {
        LogLine("Failed to allocate valid pixel format!");
        EndDisplayFade(fade);
        return;
    }

    // The default replaces -1 for the window only; mCurrent keeps the -1, so CanRunWindowed makes
    // the same substitution.
    const int width = mode.width == -1 ? kDefaultWidth : mode.width;
    const int height = mode.height == -1 ? kDefaultHeight : mode.height;
    if (mode.fullScreen) {
        if (!EnterFullScreen(*view, width, height)) {
            EndDisplayFade(fade);
            return;
        }
    } else {
        ApplyWindowedMode(*view, width, height);
    }

    {
        TViewContextScope scope(*view);
        // Only once the mode is taken: a refused one leaves the window as it was.
        // Some servers (Xvfb) have no retrace to wait for; frames are paced anyway.
        if (mode.fullScreen || GetBoolSetting("vsyncwinmode")) SDL_GL_SetSwapInterval(1);
        if (view->GetSamples() > 0) {
            glEnable(GL_MULTISAMPLE);
            if (SDL_GL_ExtensionSupported("GL_NV_multisample_filter_hint")) {
                glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_NICEST);
            }
        } else {
            glDisable(GL_MULTISAMPLE);
        }
    }

    mCurrent = mode;
    // The count the view really has is recorded, which may differ from the requested one.
    mCurrent.samples = view->GetSamples();
    EndDisplayFade(fade);
}

bool TMacDisplay::EnterFullScreen(TGLView& view, int width, int height) {
    SDL_Window* window = view.GetWindow();
    // Read only when coming from a window: between two full-screen modes the size from before the
    // first must survive, as it describes the desktop to return to.
    if (!mCurrent.fullScreen) ReadDesktopMode();

    SDL_DisplayMode chosen;
    bool found = false;
    // Needs an exact size at 32 bits and takes the first match, the best one given the order of
    // the list. With no match it fails before the window has been touched.
    for (const SDL_DisplayMode& mode : OfferedModes(GetGameDisplayID())) {
        if (mode.w == width && mode.h == height && ScreenBits(mode.format) == 32) {
            chosen = mode;
            found = true;
            break;
        }
    }
    if (!found) {
        LogLine(str::sprintf("No %d x %d screen mode at 32 bits per pixel; full screen is not entered.",
                             width, height));
        return false;
    }

    LogScreenMode("Full-screen mode", chosen.w, chosen.h, ScreenBits(chosen.format), chosen.refresh_rate);
    SDL_SetWindowSize(window, width, height);
    if (SDL_SetWindowDisplayMode(window, &chosen) != 0 ||
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
        LogLine(str::sprintf("Full screen cannot be entered: %s", SDL_GetError()));
        // Undoes a half-made switch when coming from a window.
        if (!mCurrent.fullScreen) SDL_SetWindowFullscreen(window, 0);
        return false;
    }
    view.NeedsDisplay();
    return true;
}

void TMacDisplay::ApplyWindowedMode(TGLView& view, int width, int height) {
    SDL_Window* window = view.GetWindow();
    if (mCurrent.fullScreen) {
        LogScreenMode("Desktop mode", mDesktopWidth, mDesktopHeight, 32, 0);
        // Full screen is left before the size and position are set, so that both act on an
        // ordinary window. Centring comes after sizing because it depends on the size.
        SDL_SetWindowFullscreen(window, 0);
    }
    SDL_SetWindowSize(window, width, height);
    const int display = GetGameDisplayID();
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    view.NeedsDisplay();
    // SDL can only raise a window together with the focus; a hidden one stays hidden.
    if (view.IsShown() && !GetBoolSetting("nowindow")) SDL_RaiseWindow(window);
}

bool TMacDisplay::CanRunWindowed() {
    if (IsFullScreenRestorePending()) return true;
    int desktopWidth = 0, desktopHeight = 0;
    // With the desktop size unknown there is no ground for a refusal, so a window is allowed.
    if (!GetDesktopSize(desktopWidth, desktopHeight)) return true;
    int frameWidth = 0, frameHeight = 0;
    GetFrameSize(mCurrent.width == -1 ? kDefaultWidth : mCurrent.width,
                 mCurrent.height == -1 ? kDefaultHeight : mCurrent.height, frameWidth, frameHeight);
    return WindowFitsDesktop(frameWidth, frameHeight, desktopWidth, desktopHeight);
}

void TMacDisplay::SetWindowTitle(const str& title) {
    mTitle = title;
    if (TGLView* view = TGLView::GetInstance()) view->SetTitle(title);
}

void TMacDisplay::BringWindowToFront() {
    TGLView* view = TGLView::GetInstance();
    if (view && view->GetWindow()) SDL_RaiseWindow(view->GetWindow());
}

void TMacDisplay::SetCursorImage(TTexture* texture, TPoint hotSpot) {
    if (!VideoReady()) return;
    SDL_Cursor* previous = mCursor;
    mCursor = nullptr;
    if (SDL_Surface* image = MakeCursorBitmap(texture)) {
        // A hot spot outside the picture is refused by SDL; the nearest corner is meant.
        const int x = std::clamp(hotSpot.x, 0, image->w - 1);
        const int y = std::clamp(hotSpot.y, 0, image->h - 1);
        mCursor = SDL_CreateColorCursor(image, x, y);
        if (!mCursor) LogLine(str::getFormatted("The cursor image could not be made: %s", SDL_GetError()));
        SDL_FreeSurface(image);
    }
    // The new cursor is set before the previous one is freed, so SDL is never left using a freed
    // cursor. Without a usable image the system arrow is shown.
    SDL_SetCursor(mCursor ? mCursor : SDL_GetDefaultCursor());
    // The system arrow is SDL's own and is never freed.
    if (previous) SDL_FreeCursor(previous);
}

void TMacDisplay::ShowCursor(bool show) {
    mCursorVisible = show;
    ApplyCursor();
}

void TMacDisplay::ApplyCursor() {
    // SDL is called only when its state differs from the wanted one. Before video is ready
    // mCursorHidden stays unchanged, so the call from OnViewCreated still sees the difference and
    // applies it.
    if (!VideoReady() || mCursorHidden == !mCursorVisible) return;
    mCursorHidden = !mCursorVisible;
    SDL_ShowCursor(mCursorHidden ? SDL_DISABLE : SDL_ENABLE);
}

void TMacDisplay::WarpMouse(TPoint point) {
    if (!VideoReady()) return;
    if (SDL_WarpMouseGlobal(point.x, point.y) == 0) return;
    // Drivers without global warping get the same spot through the window.
    TGLView* view = TGLView::GetInstance();
    if (!view || !view->GetWindow()) return;
    int x = 0, y = 0;
    SDL_GetWindowPosition(view->GetWindow(), &x, &y);
    // Screen coordinates become window coordinates: with the window at (100, 50), the point (300,
    // 200) becomes (200, 150).
    SDL_WarpMouseInWindow(view->GetWindow(), point.x - x, point.y - y);
}

// The back of mViews is the view on show. A view already in the stack is moved to the top instead
// of being listed twice, and pushing the top view again hides it and then shows it.
void TMacDisplay::PushRenderView(TRenderView* view) {
    if (!view) return;
    if (!mViews.empty()) mViews.back()->SetShown(false);
    mViews.erase(std::remove(mViews.begin(), mViews.end(), view), mViews.end());
    mViews.push_back(view);
    view->SetShown(true);
}

TRenderView* TMacDisplay::PopRenderView() {
    if (mViews.empty()) return nullptr;
    TRenderView* top = mViews.back();
    mViews.pop_back();
    top->SetShown(false);
    if (!mViews.empty()) mViews.back()->SetShown(true);
    return top;
}

// Drops the view without calling anything on it, unlike PopRenderView, which hides the view it
// returns. If it was on top, the one below is shown.
void TMacDisplay::ForgetView(TRenderView* view) {
    const bool wasTop = !mViews.empty() && mViews.back() == view;
    mViews.erase(std::remove(mViews.begin(), mViews.end(), view), mViews.end());
    if (wasTop && !mViews.empty()) mViews.back()->SetShown(true);
}

void TMacDisplay::RequestRedraw() {
    if (!mViews.empty()) mViews.back()->NeedsDisplay();
}

void TMacDisplay::GetDisplayModes(TDisplayModeSet* modes) {
    if (!modes) return;
    // The set is emptied first, so a caller gets an empty set, not stale modes, when video is not
    // ready.
    FreeDisplayModes(*modes);
    if (!VideoReady()) return;
    std::vector<TDisplayMode> offered;
    for (const SDL_DisplayMode& mode : OfferedModes(GetGameDisplayID())) {
        offered.push_back({static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
                           static_cast<uint32_t>(ScreenBits(mode.format))});
    }
    InsertDisplayModes(*modes, offered.data(), static_cast<int>(offered.size()));
}

void TMacDisplay::OnViewCreated(TGLView* view) {
    if (mDesktopWidth <= 0) ReadDesktopMode();
    if (mTitle.byteLength() > 0) view->SetTitle(mTitle);
    ApplyCursor();
    // The new window starts windowed; bring it to the mode asked for last.
    const TDisplayModeRecord mode = mCurrent;
    // The record is reset so that SetDisplayMode does not take a remembered full-screen mode for
    // one already in use and return early. If the mode is refused, the default record stays.
    mCurrent = TDisplayModeRecord();
    SetDisplayMode(mode);
}

bool TMacDisplay::TestRenderer(std::atomic<int>& cache, const char* part, const char* shownName,
                               bool logName) {
    // The answer is read without the lock once it is known. Until then it is tested again under
    // the mutex, so threads that ask together run and log the test once.
    const int known = cache.load();
    if (known != 2) return known == 1;
    // Without a context this false is not stored, and a later call with one current can still find
    // the real answer.
    if (!VideoReady() || !SDL_GL_GetCurrentContext()) return false;
    std::lock_guard<std::mutex> lock(mGPUTestMutex);
    if (cache.load() != 2) return cache.load() == 1;
    const GLubyte* text = glGetString(GL_RENDERER);
    const char* renderer = text ? reinterpret_cast<const char*>(text) : "";
    if (logName) LogLine(str::sprintf("GL Renderer Name: %s", renderer));
    // SDL does not tell the renderer's id, so the name alone decides.
    const bool yes = std::strstr(renderer, part) != nullptr;
    LogLine(str::sprintf("GPU is %s%s", yes ? "" : "NOT ", shownName));
    cache.store(yes ? 1 : 0);
    return yes;
}

bool TMacDisplay::IsGPUX1600() { return TestRenderer(mIsX1600, "X1600", "X1600", true); }

bool TMacDisplay::IsGPUGMA950() { return TestRenderer(mIsGMA950, "GMA 950", "GMA950", false); }

bool TMacDisplay::IsGPUGeForce7300() {
    return TestRenderer(mIsGeForce7300, "NVIDIA GeForce 7300", "NVidia 7300", false);
}

}  // namespace KS50
