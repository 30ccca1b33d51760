#pragma once

#include <cstdint>

#include "core/foundation/str.h"
#include "platform/TDisplay.h"

struct SDL_Window;

namespace KS50 {

// The game's OpenGL view: one SDL window with its OpenGL 2.1 compatibility
// context (double buffered, 24-bit colour, 8-bit alpha, depth). It is created
// hidden; being the top render view of the display is what shows it.
//
// A window's pixel format cannot change after creation, so a new sample count
// replaces the window and its context; the new context shares objects with
// the old one. Event routing must therefore ask GetWindowId() each time.
class TGLView : public TRenderView {
public:
    // Creates the one view (or returns the existing one); null when no window
    // or context can be made. Leaves the view's context current.
    static TGLView* Create();
    static TGLView* GetInstance();
    static void Destroy();

    // Frames the driver may still be drawing when the next one is drawn.
    static constexpr int kFramesInFlight = 2;

    bool MakeCurrent();
    // Swaps the buffers and marks the swapped frame with a fence.
    void FlushBuffer();
    // Before a frame is drawn: waits until no more than kFramesInFlight - 1
    // swapped frames are still being drawn by the driver. Without the bound a
    // driver that copies the draws and draws later lets frames pile up until
    // one of them pays for all at once, and input lags by the whole pile.
    // Needs the view's context current.
    void WaitForFrameSlot();
    uint32_t GetWindowId() const;
    void Minimize();

    bool IsRedrawRequested() const { return mRedrawRequested; }
    void ClearRedrawRequest() { mRedrawRequested = false; }

    // Shown means the window is shown; being shown again re-applies the
    // current display mode, as the view's window may have changed meanwhile.
    void SetShown(bool shown) override;
    void NeedsDisplay() override { mRedrawRequested = true; }
    bool IsShown() const { return mShown; }

    SDL_Window* GetWindow() const { return mWindow; }
    void* GetContext() const { return mContext; }
    void SetTitle(const str& title);

    // The sample count the window was made with (0, 2, 4 or 6) and the one
    // that was asked for when it was made.
    int GetSamples() const { return mSamples; }
    int GetRequestedSamples() const { return mRequestedSamples; }

    // Makes a new window and context with the sample count, stepping down by
    // 2 while that fails. False, with the old window kept, when even no
    // samples fail.
    bool RecreateWithSamples(int samples);

    // Sets SDL's attributes for the engine's pixel format.
    static void ApplyPixelFormat(int samples, int depthBits, bool shareWithCurrent);

private:
    TGLView() = default;
    ~TGLView() override;
    TGLView(const TGLView&) = delete;
    TGLView& operator=(const TGLView&) = delete;

    bool MakeWindow(int samples, bool share, int x, int y, int width, int height, const char* title);

    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
    // Fences of the last swaps, oldest at mNextFence; they belong to the
    // objects the contexts share, so a replaced context keeps them.
    void* mFences[kFramesInFlight] = {};
    int mNextFence = 0;
    // Whether the context has fences: unknown (-1), no (0) or yes (1).
    int mHasFences = -1;
    int mSamples = 0;
    int mRequestedSamples = 0;
    bool mShown = false;
    bool mRedrawRequested = false;
};

}  // namespace KS50
