/*
 * Implements the display interface without keeping any state: commands drop their arguments, and
 * queries give fixed answers whatever was called before.
 */
#pragma once

#include "platform/TDisplay.h"

// A display that does nothing; tests override what they watch.
class DisplayDouble : public KS50::TDisplay {
public:
    void SetDisplayMode(const KS50::TDisplayModeRecord&) override {}
    KS50::TDisplayModeRecord GetCurrentMode() const override { return KS50::TDisplayModeRecord(); }
    bool CanRunWindowed() override { return true; }
    void SetWindowTitle(const KS50::str&) override {}
    void BringWindowToFront() override {}
    void SetCursorImage(KS50::TTexture*, KS50::TPoint) override {}
    void ShowCursor(bool) override {}
    // Still true after ShowCursor(false).
    bool IsCursorVisible() const override { return true; }
    void WarpMouse(KS50::TPoint) override {}
    void PushRenderView(KS50::TRenderView*) override {}
    // Null even right after a push, since PushRenderView stores nothing.
    KS50::TRenderView* PopRenderView() override { return nullptr; }
    void RequestRedraw() override {}
    // Leaves the caller's set untouched, so an empty one stays empty.
    void GetDisplayModes(KS50::TDisplayModeSet*) override {}
};
