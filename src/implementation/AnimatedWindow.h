#pragma once
// A window that slides down into place over 300 ms when it opens and slides
// up and closes its dialog over 300 ms once "StartFadeout" asks; the game's
// exit closes it at once. While it lives the game cursor shows "default",
// and the script's "RestoreCursor" brings back the one it replaced.

#include "core/window/TWindow.h"
#include "engine/core/GameScript.h"

namespace lantern_works {

class AnimatedWindow : public KS50::TWindow {
public:
    static KS50::TWindow* Create();
    static KS50::TClassIdFn ClassId() { return KS50::AsClassId(&Create); }

    AnimatedWindow();
    ~AnimatedWindow() override;

    // TWindow
    const char* GetClassName() const override { return "AnimatedWindow"; }
    bool IsKindOf(KS50::TClassIdFn id) const override;
    bool IsKindOf(KS50::TClassIdInt id) const override;
    void Init(KS50::TWindowStyle* style) override;
    bool OnTimer() override;

    // Puts Close on the close-animated-windows event.
    virtual void SubscribeClose();
    // Clears the fade-out request and pops the dialog holding the window.
    virtual void Close();

    void RestoreCursor();
    bool IsRolling() const { return rolling; }

protected:
    OwnedScriptGlobals globals;

private:
    void OnCloseEvent() { Close(); }

    uint32_t startTime = 0;
    int32_t height = 0;
    int32_t width = 0;
    int32_t homeLeft = 0;
    int32_t homeTop = 0;
    KS50::str savedCursor;
    bool rolling = true;
};

// The slide's length, where a sliding window waits for its first timer run,
// and its timer (each run schedules the next one a period later).
constexpr uint32_t kSlideMs = 300;
constexpr int32_t kSlideOffScreen = 1024;
constexpr uint32_t kSlideTimerMs = 10;
constexpr int kSlideTimerRepeat = 1;

// The window's slide offset above its home after elapsed ms: sliding in it
// falls from 768 pixels up to 0, sliding out it rises from 0.
int32_t SlideOffset(uint32_t elapsedMs, bool slidingOut);
// The current clock of the clock stack, in ms.
uint32_t ClockNow();

}  // namespace lantern_works

namespace KS50 {
template <>
inline TClassIdFn ClassIdOf<lantern_works::AnimatedWindow>() {
    return lantern_works::AnimatedWindow::ClassId();
}
}  // namespace KS50
