#pragma once
// The quit question: an animated window whose script confirms the quit
// through "ExitGame", which begins the game's exit.

#include "implementation/AnimatedWindow.h"

namespace lantern_works {

class ReallyExitWindow : public AnimatedWindow {
public:
    static KS50::TWindow* Create();
    static KS50::TClassIdFn ClassId() { return KS50::AsClassId(&Create); }

    ReallyExitWindow();

    const char* GetClassName() const override { return "ReallyExitWindow"; }
    bool IsKindOf(KS50::TClassIdFn id) const override;
    bool IsKindOf(KS50::TClassIdInt id) const override;

    static void ExitGame();
};

}  // namespace lantern_works

namespace KS50 {
template <>
inline TClassIdFn ClassIdOf<lantern_works::ReallyExitWindow>() {
    return lantern_works::ReallyExitWindow::ClassId();
}
}  // namespace KS50
