#pragma once

#include <cstdint>
#include <functional>

#include "core/foundation/str.h"

namespace lantern_works {

class InventoryContainer;

// What the game foundation asks of the scenes, the game window, the HUD, the
// main menu and the inventory, which are built above it. Each hook does
// nothing by default: there is then no logical sequence, no game window and
// no inventory. Those parts install their own hooks when they start.
class GameHooks {
public:
    virtual ~GameHooks() = default;

    // The logical sequence of the loaded location.
    virtual bool HasLogicalSequence() { return false; }
    virtual bool IsRestoringState() { return false; }
    virtual void SetRestoringState(bool /*restoring*/) {}
    virtual void SaveLogicalState(int /*saveType*/) {}
    virtual void SaveLogicalStateTo(const KS50::str& /*path*/) {}
    virtual void RestoreLogicalBlock(int /*saveType*/) {}
    virtual void OnChapterRaised() {}
    virtual void SetLOState(const KS50::str& /*name*/, int /*state*/) {}

    // The game window and its surfaces.
    virtual bool HasGameWindow() { return false; }
    virtual void RefreshAllSurfaces() {}
    // Solves and ends the active surface when it is a mini-game.
    virtual void SkipActiveMinigame() {}

    // The HUD's countdown.
    virtual void SetTimerKind(uint32_t /*kind*/) {}

    // The main menu's profiles button.
    virtual void UpdateProfilesButton() {}

    // A message for the player about their saved data, for the game's message
    // window; dropped by default.
    virtual void TellPlayer(const KS50::str& /*caption*/, const KS50::str& /*text*/) {}
    // Runs seen once the player has been shown the message told with text;
    // never by default, where messages are dropped.
    virtual void WhenSeen(const KS50::str& /*text*/, std::function<void()> /*seen*/) {}

    // The game state's inventory; none by default.
    virtual InventoryContainer* MakeInventory() { return nullptr; }
    virtual void DeleteInventory(InventoryContainer* /*inventory*/) {}
};

// The installed hooks, never null; the defaults until Install is called.
GameHooks& GetGameHooks();
// Installs hooks that outlive their use (null puts the defaults back) and
// answers the previous ones.
GameHooks* InstallGameHooks(GameHooks* hooks);

}  // namespace lantern_works
