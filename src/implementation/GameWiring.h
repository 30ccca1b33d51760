#pragma once

#include "engine/core/GameHooks.h"
#include "implementation/EntryHooks.h"
#include "implementation/dialogs/DialogMakers.h"

namespace lantern_works {

// The running game's one answer to every hook: the parts of the game that
// exist fill their members here, so this file shows what is wired. Installed
// by the program's main before the engine starts; ShutdownGame puts the
// defaults back.
class GameWiring : public GameHooks, public EntryHooks, public DialogMakers {
public:
    // Installs the wiring as the game hooks, the entry hooks and the dialog
    // makers, and the persistent assets as the source of the persistent
    // managers.
    void Install();

    // GameHooks
    bool HasGameWindow() override;

    // EntryHooks
    KS50::TWindow* GetGameCursor() override;
};

// Puts the default hooks, makers and persistent-manager source back.
void RemoveGameWiring();

}  // namespace lantern_works
