#include "implementation/GameWiring.h"

#include "engine/visualitem/VisualItemManager.h"
#include "implementation/Cursor.h"
#include "implementation/GameEntry.h"
#include "implementation/PersistentAssets.h"

namespace lantern_works {

void GameWiring::Install() {
    InstallGameHooks(this);
    InstallEntryHooks(this);
    InstallDialogMakers(this);
    SetPersistentManagersSource(&LoadedPersistentManagers);
}

bool GameWiring::HasGameWindow() { return GetGameWindow() != nullptr; }

KS50::TWindow* GameWiring::GetGameCursor() { return Cursor::Instance(); }

void RemoveGameWiring() {
    InstallGameHooks(nullptr);
    InstallEntryHooks(nullptr);
    InstallDialogMakers(nullptr);
    SetPersistentManagersSource(nullptr);
}

}  // namespace lantern_works
