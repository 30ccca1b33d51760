#pragma once
// The window of the pause screen. While it exists every game clock but the
// music clock stands, and menu dialogs open on it; when it goes the clocks
// run again and the settings announce the resume.

#include "implementation/BasicWindow.h"

namespace lantern_works {

class PauseWindow : public BasicWindow {
public:
    static KS50::TWindow* Create();
    static KS50::TClassIdFn ClassId() { return KS50::AsClassId(&Create); }

    PauseWindow();
    ~PauseWindow() override;

    const char* GetClassName() const override { return "PauseWindow"; }
    bool IsKindOf(KS50::TClassIdFn id) const override;
    bool IsKindOf(KS50::TClassIdInt id) const override;
    void Init(KS50::TWindowStyle* style) override;
    // Escape closes the pause screen unless a dialog is open over it.
    bool OnKeyUp(int key) override;

    // The alternative appear transition when the pause came from losing the
    // focus.
    bool GetInitialVisibility() override;
};

}  // namespace lantern_works

namespace KS50 {
template <>
inline TClassIdFn ClassIdOf<lantern_works::PauseWindow>() {
    return lantern_works::PauseWindow::ClassId();
}
}  // namespace KS50
