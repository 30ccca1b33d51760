/*
 * Gives the window's script an "ExitGame" function that starts the game's exit.
 */
#include "implementation/ReallyExitWindow.h"

#include "implementation/GameEntry.h"

namespace lantern_works {

KS50::TWindow* ReallyExitWindow::Create() { return new ReallyExitWindow(); }

ReallyExitWindow::ReallyExitWindow() {
    // The function captures nothing, since ExitGame is static, so it holds no pointer to this
    // window.
    globals.Install("ExitGame", [](lua_State*) {
        ExitGame();
        return 0;
    });
}

bool ReallyExitWindow::IsKindOf(KS50::TClassIdFn id) const {
    return id == ClassId() || AnimatedWindow::IsKindOf(id);
}

bool ReallyExitWindow::IsKindOf(KS50::TClassIdInt id) const {
    return IsKindOf(reinterpret_cast<KS50::TClassIdFn>(id));
}

void ReallyExitWindow::ExitGame() { BeginExit(); }

}  // namespace lantern_works
