#pragma once
// The game window with the developer keys: advancing chapters, granting
// resources, finishing scenes and mini-games, jumping to screens. Every key
// but Tab acts only while the game state's cheat-keys flag is set, which a
// start-up option turns on. Keys are compared as the engine's full key codes.

#include "implementation/GameWindow.h"

namespace lantern_works {

class CheatWindow : public GameWindow {
public:
    static KS50::TWindow* Create();
    static KS50::TClassIdFn ClassId() { return KS50::AsClassId(&Create); }

    // TWindow
    const char* GetClassName() const override { return "CheatWindow"; }
    bool IsKindOf(KS50::TClassIdFn id) const override;
    bool IsKindOf(KS50::TClassIdInt id) const override;
    // The surfaces get the key first, then the key's action runs on the
    // game clock. False for "X" and for a key that needs the location flow
    // when there is none.
    bool OnKeyDown(int key, int flags) override;
    // The release of Tab resumes the jewel board.
    bool OnKeyUp(int key) override;
};

}  // namespace lantern_works

namespace KS50 {
template <>
inline TClassIdFn ClassIdOf<lantern_works::CheatWindow>() {
    return lantern_works::CheatWindow::ClassId();
}
}  // namespace KS50
