#pragma once

#include "core/foundation/TVector.h"
#include "core/window/TModalWindow.h"

namespace KS50 {

// The modal window at the bottom of the stack: it spans the display and
// clears it every frame.
class TScreen : public TModalWindow {
public:
    static TWindow* Create();
    static TClassIdFn ClassId() { return AsClassId(&Create); }

    // Named "_screen_".
    TScreen();
    const char* GetClassName() const override { return "TScreen"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    // Fills the viewport with the colour.
    void Draw() override;

    // Red, green, blue, alpha in 0..1; transparent black at first.
    void SetColor(const TVec4& color) { mColor = color; }
    // Off: the screen fills only while it is the top modal window.
    void SetFillAlways(bool on) { mFillAlways = on; }
    void SetNoFill(bool on) { mNoFill = on; }

private:
    bool mFillAlways = true;
    bool mNoFill = false;
    TVec4 mColor{0.0f, 0.0f, 0.0f, 0.0f};
};

template <>
inline TClassIdFn ClassIdOf<TScreen>() {
    return TScreen::ClassId();
}

}  // namespace KS50
