#include "engine/core/GameHooks.h"

namespace lantern_works {

namespace {

GameHooks& DefaultHooks() {
    static GameHooks hooks;
    return hooks;
}

GameHooks* gHooks = nullptr;

}  // namespace

GameHooks& GetGameHooks() { return gHooks ? *gHooks : DefaultHooks(); }

GameHooks* InstallGameHooks(GameHooks* hooks) {
    GameHooks* previous = gHooks ? gHooks : &DefaultHooks();
    gHooks = hooks == &DefaultHooks() ? nullptr : hooks;
    return previous;
}

}  // namespace lantern_works
