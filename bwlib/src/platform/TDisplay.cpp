/*
 * Picks the display in use, keeps sets of screen modes, and hands out the OpenGL context. Context
 * requests go to the game view if there is one, else to a hidden window made on first demand. A
 * hold counter decides whether the context stays current between callbacks. The windowless state,
 * the test display and the counter are file-wide variables, shared by these functions without
 * locking.
 */
#include "platform/TDisplay.h"

#include <SDL.h>

#include "core/foundation/LogLine.h"
#include "platform/TGLView.h"
#include "platform/TMacDisplay.h"

namespace KS50 {

namespace {

TDisplay* gTestDisplay = nullptr;

// The context of runs without a game view: a hidden 1 x 1 window's.
struct TWindowlessContext {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool tried = false;
    bool ownsVideo = false;
};
TWindowlessContext gWindowless;
// Holds of the host loop; main thread only.
int gContextHolds = 0;

// SDL_GL_CreateContext makes the new context current, so the one that was current before has to be
// put back afterwards.
void RestoreCurrent(SDL_Window* window, SDL_GLContext context) {
    if (context) {
        SDL_GL_MakeCurrent(window, context);
    } else {
        SDL_GL_MakeCurrent(nullptr, nullptr);
    }
}

// Made once; a failure is not retried, so that it is logged once.
void MakeWindowlessContext() {
    gWindowless.tried = true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LogLine("Failed to find acceptable pixel format for windowless app!");
        return;
    }
    // Records that the video subsystem was started here, so that the release gives back exactly
    // this one start.
    gWindowless.ownsVideo = true;
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();

    // The pixel format must be applied before the window is created, as SDL reads the attributes
    // at that point. A depth of 24 is tried only when 32 gives no window.
    for (int depth : {32, 24}) {
        TGLView::ApplyPixelFormat(0, depth, false);
        gWindowless.window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (gWindowless.window) break;
    }
    if (!gWindowless.window) {
        LogLine("Failed to find acceptable pixel format for windowless app!");
        ReleaseWindowlessGLContext();
        // The release resets the whole record, including this flag. Without setting it again, the
        // next request would try once more and log the failure again.
        gWindowless.tried = true;
        return;
    }
    gWindowless.context = SDL_GL_CreateContext(gWindowless.window);
    if (!gWindowless.context) {
        LogLine("Failed to create context for given pixel format for windowless app!");
        ReleaseWindowlessGLContext();
        gWindowless.tried = true;
        return;
    }
    RestoreCurrent(previousWindow, previousContext);
}

}  // namespace

TDisplay* GetDisplay() { return gTestDisplay ? gTestDisplay : TMacDisplay::GetInstance(); }

void SetDisplayForTesting(TDisplay* display) { gTestDisplay = display; }

void DestroyDisplay() { TMacDisplay::DestroyInstance(); }

int GetGameDisplayID() {
    TGLView* view = TGLView::GetInstance();
    // Index 0 is the answer both without a game window and when SDL cannot tell the display.
    if (!view || !view->GetWindow()) return 0;
    const int index = SDL_GetWindowDisplayIndex(view->GetWindow());
    return index < 0 ? 0 : index;
}

void InsertDisplayModes(TDisplayModeSet& modes, const TDisplayMode* offered, int count) {
    if (!offered) return;
    for (int i = 0; i < count; ++i) {
        if (offered[i].bitsPerPixel <= 8) continue;
        TDisplayMode* mode = new TDisplayMode(offered[i]);
        // The set refuses a mode whose product is already present: 1024 x 768 and 768 x 1024 at 32
        // bits count as equal. The refused copy has no other owner and is freed here.
        if (!modes.insert(mode).second) delete mode;
    }
}

void FreeDisplayModes(TDisplayModeSet& modes) {
    for (TDisplayMode* mode : modes) delete mode;
    modes.clear();
}

void* GetCurrentGLContext() {
    if (TGLView* view = TGLView::GetInstance()) return view->GetContext();
    if (!gWindowless.tried) MakeWindowlessContext();
    return gWindowless.context;
}

bool MakeGLContextCurrent() {
    if (TGLView* view = TGLView::GetInstance()) return view->MakeCurrent();
    // This call may create the windowless context, so it has to come before gWindowless is used.
    if (!GetCurrentGLContext()) return false;
    return SDL_GL_MakeCurrent(gWindowless.window, gWindowless.context) == 0;
}

void ClearCurrentGLContext() {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GL_GetCurrentContext()) SDL_GL_MakeCurrent(nullptr, nullptr);
}

void HoldGLContext() { ++gContextHolds; }

void LetGoOfGLContext() {
    // A release without a matching hold changes nothing, and the counter cannot fall below zero.
    if (gContextHolds > 0 && --gContextHolds == 0) ClearCurrentGLContext();
}

bool IsGLContextHeld() { return gContextHolds > 0; }

void ReleaseGLContextUnlessHeld() {
    if (gContextHolds == 0) ClearCurrentGLContext();
}

void ReleaseWindowlessGLContext() {
    // The context goes before its window, and both go before the video subsystem they depend on.
    if (gWindowless.context) SDL_GL_DeleteContext(gWindowless.context);
    if (gWindowless.window) SDL_DestroyWindow(gWindowless.window);
    if (gWindowless.ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gWindowless = TWindowlessContext();
}

}  // namespace KS50
