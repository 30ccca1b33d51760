#pragma once

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/TDisplay.h"

struct SDL_Cursor;

namespace KS50 {

class TGLView;

// The display on SDL: one game window (the game view's) whose content is the
// mode's size, windowed and centred or full screen in an exact screen mode.
// Letterbox selects nothing different here: full screen needs an exact w x h
// mode either way, so the picture is never stretched.
class TMacDisplay : public TDisplay {
public:
    static constexpr int kDefaultWidth = kDefaultModeWidth;
    static constexpr int kDefaultHeight = kDefaultModeHeight;

    TMacDisplay();
    ~TMacDisplay() override;
    TMacDisplay(const TMacDisplay&) = delete;
    TMacDisplay& operator=(const TMacDisplay&) = delete;

    // The singleton behind GetDisplay, made on first use; the other one does
    // not make it. DestroyInstance is for the host's end and for tests.
    static TMacDisplay* GetInstance();
    static TMacDisplay* GetInstanceIfCreated();
    static void DestroyInstance();

    void SetDisplayMode(const TDisplayModeRecord& mode) override;
    TDisplayModeRecord GetCurrentMode() const override { return mCurrent; }
    bool CanRunWindowed() override;
    void SetWindowTitle(const str& title) override;
    void BringWindowToFront() override;
    void SetCursorImage(TTexture* texture, TPoint hotSpot) override;
    void ShowCursor(bool show) override;
    bool IsCursorVisible() const override { return mCursorVisible; }
    void WarpMouse(TPoint point) override;
    void PushRenderView(TRenderView* view) override;
    TRenderView* PopRenderView() override;
    void RequestRedraw() override;
    void GetDisplayModes(TDisplayModeSet* modes) override;

    // Asked of the OpenGL renderer once, while a context is current on the
    // calling thread (no context: false, asked again next time); the answer
    // is logged and kept. Any drawing thread may ask.
    bool IsGPUX1600() override;
    bool IsGPUGMA950() override;
    bool IsGPUGeForce7300() override;

    // The game view tells the display when it appears and goes.
    void OnViewCreated(TGLView* view);
    void ForgetView(TRenderView* view);

private:
    bool ReadDesktopMode();
    bool GetDesktopSize(int& width, int& height);
    void GetFrameSize(int contentWidth, int contentHeight, int& width, int& height) const;
    bool EnterFullScreen(TGLView& view, int width, int height);
    void ApplyWindowedMode(TGLView& view, int width, int height);
    void ApplyCursor();
    // cache: 0 no, 1 yes, 2 not tested yet.
    bool TestRenderer(std::atomic<int>& cache, const char* part, const char* shownName, bool logName);

    std::deque<TRenderView*> mViews;
    // The screen mode in use before full screen; 0 until known.
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;
    TDisplayModeRecord mCurrent;
    str mTitle;
    bool mCursorVisible = true;
    // What SDL was last told, so hiding and showing stay balanced.
    bool mCursorHidden = false;
    // The image cursor in use; null is the system arrow.
    SDL_Cursor* mCursor = nullptr;
    std::mutex mGPUTestMutex;
    std::atomic<int> mIsX1600{2};
    std::atomic<int> mIsGMA950{2};
    std::atomic<int> mIsGeForce7300{2};
};

}  // namespace KS50
