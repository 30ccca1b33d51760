#include "implementation/GameWiring.h"

#include "implementation/GameEntry.h"

namespace lantern_works {

void GameWiring::Install() {
    InstallGameHooks(this);
    InstallEntryHooks(this);
}

bool GameWiring::HasGameWindow() { return GetGameWindow() != nullptr; }

void RemoveGameWiring() {
    InstallGameHooks(nullptr);
    InstallEntryHooks(nullptr);
}

}  // namespace lantern_works
