/*
 * Keeps the one process-wide slot through which the game foundation calls the parts built above
 * it.
 */
#include "engine/core/GameHooks.h"

#include "engine/core/InstalledSeam.h"

namespace lantern_works {

namespace {

InstalledSeam<GameHooks> gInstalled;

}  // namespace

GameHooks& GetGameHooks() { return gInstalled.Get(); }

GameHooks* InstallGameHooks(GameHooks* hooks) { return gInstalled.Install(hooks); }

}  // namespace lantern_works
