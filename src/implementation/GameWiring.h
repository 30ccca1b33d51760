#pragma once

#include "engine/core/GameHooks.h"
#include "implementation/EntryHooks.h"

namespace lantern_works {

// The running game's one answer to every hook: the parts of the game that
// exist fill their members here, so this file shows what is wired. Installed
// by the program's main before the engine starts; ShutdownGame puts the
// defaults back.
class GameWiring : public GameHooks, public EntryHooks {
public:
    // Installs the wiring as the game hooks and the entry hooks.
    void Install();

    // GameHooks
    bool HasGameWindow() override;
};

// Puts the default game and entry hooks back.
void RemoveGameWiring();

}  // namespace lantern_works
