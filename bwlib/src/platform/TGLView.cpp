/*
 * Owns the game's single SDL window and OpenGL context, replaces the pair when the sample count
 * changes, and limits how far the driver may lag behind. Create and RecreateWithSamples both build
 * through MakeWindow, which sets the pixel format before each attempt and stores the handles only
 * on success. Around each frame, WaitForFrameSlot comes before the drawing and FlushBuffer after
 * it: the fence FlushBuffer leaves in the ring is the one a later wait blocks on.
 */
#include "platform/TGLView.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <string>

#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"
#include "platform/TMacDisplay.h"

namespace KS50 {

namespace {

TGLView* gInstance = nullptr;

constexpr int kDefaultWidth = kDefaultModeWidth;
constexpr int kDefaultHeight = kDefaultModeHeight;
// 32 bits as the engine asks; many drivers offer 24 at most.
constexpr int kDepthBits[] = {32, 24};

}  // namespace

// SDL reads these attributes when a window and its context are created, so they must be set before
// both. They are global to SDL, hence the reset first: nothing set for an earlier window carries
// over.
void TGLView::ApplyPixelFormat(int samples, int depthBits, bool shareWithCurrent) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, shareWithCurrent ? 1 : 0);
}

// Tries each depth in turn and leaves the new context current, as creating one does. The members
// change only on success, so after a failure the view still holds the pair it had. With share set
// but no context current, the new context shares with none.
bool TGLView::MakeWindow(int samples, bool share, int x, int y, int width, int height, const char* title) {
    SDL_GLContext shareWith = share ? SDL_GL_GetCurrentContext() : nullptr;
    SDL_Window* shareWindow = share ? SDL_GL_GetCurrentWindow() : nullptr;
    for (int depth : kDepthBits) {
        // A failed attempt may have changed what is current.
        if (shareWith) SDL_GL_MakeCurrent(shareWindow, shareWith);
        ApplyPixelFormat(samples, depth, shareWith != nullptr);
        SDL_Window* window =
            SDL_CreateWindow(title, x, y, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) continue;
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context) {
            SDL_DestroyWindow(window);
            continue;
        }
        // The attribute outlives this call, so it is cleared on both ways out; otherwise a context
        // created later would share by accident.
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        mWindow = window;
        mContext = context;
        mSamples = samples;
        return true;
    }
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    return false;
}

TGLView* TGLView::Create() {
    // An existing view is returned before video is initialised again, so the one SDL_QuitSubSystem
    // in Destroy balances the one init here.
    if (gInstance) return gInstance;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LogLine(str::sprintf("The game window cannot be made without video: %s", SDL_GetError()));
        return nullptr;
    }
    TGLView* view = new TGLView();
    if (!view->MakeWindow(0, false, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                          kDefaultHeight, "")) {
        // The error is read before the cleanup, whose SDL calls could replace it.
        LogLine(str::sprintf("The game window cannot be made: %s", SDL_GetError()));
        delete view;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    gInstance = view;
    if (TMacDisplay* display = TMacDisplay::GetInstanceIfCreated()) display->OnViewCreated(view);
    return view;
}

TGLView* TGLView::GetInstance() { return gInstance; }

void TGLView::Destroy() {
    if (!gInstance) return;
    TGLView* view = gInstance;
    // The display is told while the view still exists, and gInstance is cleared before the delete.
    if (TMacDisplay* display = TMacDisplay::GetInstanceIfCreated()) display->ForgetView(view);
    gInstance = nullptr;
    delete view;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TGLView::~TGLView() {
    if (mContext) SDL_GL_DeleteContext(mContext);
    if (mWindow) SDL_DestroyWindow(mWindow);
}

bool TGLView::MakeCurrent() { return mWindow && SDL_GL_MakeCurrent(mWindow, mContext) == 0; }

void TGLView::FlushBuffer() {
    if (!mWindow) return;
    SDL_GL_SwapWindow(mWindow);
    if (mHasFences < 0) {
        // Fences are the sync objects of OpenGL 3.2.
        mHasFences = SDL_GL_ExtensionSupported("GL_ARB_sync") ? 1 : 0;
        if (!mHasFences) LogLine("The OpenGL context has no fences; frames in flight are not bounded.");
    }
    if (!mHasFences) return;
    // The slot still holds a fence when no wait came since it was filled; it is deleted here so
    // that it does not leak.
    if (mFences[mNextFence]) glDeleteSync(static_cast<GLsync>(mFences[mNextFence]));
    mFences[mNextFence] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // With two slots, swap 1 fills slot 0 and swap 2 slot 1; the index is then back at 0, so the
    // next wait is for swap 1 while swap 2 may still be drawing.
    mNextFence = (mNextFence + 1) % kFramesInFlight;
}

void TGLView::WaitForFrameSlot() {
    const GLsync fence = static_cast<GLsync>(mFences[mNextFence]);
    // Empty until the ring has filled once, and for good without fence support.
    if (!fence) return;
    // A driver that never signals must not hang the game: waits of a second
    // at a time, for a few seconds at most.
    constexpr GLuint64 kWaitNs = 1000000000u;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const GLenum result = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNs);
        // A failed wait ends the loop as a signalled fence does; only a timeout is tried again.
        if (result != GL_TIMEOUT_EXPIRED) break;
    }
    glDeleteSync(fence);
    mFences[mNextFence] = nullptr;
}

uint32_t TGLView::GetWindowId() const { return mWindow ? SDL_GetWindowID(mWindow) : 0; }

void TGLView::Minimize() {
    if (mWindow) SDL_MinimizeWindow(mWindow);
}

void TGLView::SetTitle(const str& title) {
    if (mWindow) SDL_SetWindowTitle(mWindow, title.c_str());
}

void TGLView::SetShown(bool shown) {
    mShown = shown;
    if (!shown) {
        SDL_HideWindow(mWindow);
        return;
    }
    SDL_ShowWindow(mWindow);
    NeedsDisplay();
    TPlatform* platform = TPlatform::GetInstance();
    if (!platform) return;
    // A width still at -1 after the call means there is no mode to apply again.
    int width = -1;
    int height = -1;
    bool fullScreen = false;
    bool letterbox = false;
    int samples = 0;
    platform->GetDisplayMode(width, height, fullScreen, &letterbox, &samples);
    if (width != -1) platform->SetDisplayMode(width, height, fullScreen, letterbox, samples);
}

bool TGLView::RecreateWithSamples(int samples) {
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    // MakeWindow overwrites the members, so the old pair is kept here to be destroyed later.
    SDL_Window* oldWindow = mWindow;
    SDL_GLContext oldContext = mContext;

    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    SDL_GetWindowPosition(oldWindow, &x, &y);
    SDL_GetWindowSize(oldWindow, &width, &height);
    const std::string title = SDL_GetWindowTitle(oldWindow);

    // The old context is current while the new one is made, so that they share.
    SDL_GL_MakeCurrent(oldWindow, oldContext);
    bool made = false;
    // Asked for 6, it tries 6, 4, 2 and 0, each at both depths.
    for (int n = samples; n >= 0 && !made; n -= 2)
        made = MakeWindow(n, true, x, y, width, height, title.c_str());

    if (!made) {
        if (previousContext) {
            SDL_GL_MakeCurrent(previousWindow, previousContext);
        } else {
            SDL_GL_MakeCurrent(nullptr, nullptr);
        }
        return false;
    }

    // If 6 were asked for and 4 made, this holds 6 while mSamples holds 4.
    mRequestedSamples = samples;
    if (mShown) SDL_ShowWindow(mWindow);
    // Shared objects live on as long as one context of the group does, so the old one goes only
    // now that the new one exists.
    SDL_GL_DeleteContext(oldContext);
    SDL_DestroyWindow(oldWindow);
    // The caller gets back what was current before, with the new context standing in for the old
    // one.
    if (previousContext == oldContext) {
        MakeCurrent();
    } else if (previousContext) {
        SDL_GL_MakeCurrent(previousWindow, previousContext);
    } else {
        SDL_GL_MakeCurrent(nullptr, nullptr);
    }
    return true;
}

}  // namespace KS50
