#pragma once
// Shared by the targets that read the player's saves into the location flow:
// a small location (the menu and a hall as its screens, a door, and a lever on
// three points, states 2501 to 2503) restored the way the game starts it. The
// saves in the user folder may hold anything; the restore must end on one of
// the location's screens, never in a fatal error.

#include <memory>

#include "FuzzGame.h"
#include "FuzzInput.h"
#include "core/foundation/TPlatform.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TWindowScript.h"
#include "engine/lo/LogicalSequence.h"
#include "platform/TPlatformData.h"

namespace fuzz {

inline const char* FlowLocation() {
    return "fuzz_location = { { LogicalItems = {"
           " { item = 'menu', states = { { state = 3500 } } },"
           " { item = 'hall', states = { { state = 3500 } } },"
           " { item = 'door', states = { { state = 2000 } } },"
           " { item = 'lever', horizontal_movement = true,"
           "   path = { { x = 100, y = 300 }, { x = 200, y = 300 }, { x = 300, y = 300 } },"
           "   states = { { state = 2501 } } } } } }";
}

inline void RestoreFlow() {
    TrapFatalErrors();
    const TFuzzFolder& folder = TFuzzFolder::Get();
    KS50::TWindowManager* manager = new KS50::TWindowManager();
    KS50::TPlatform* platform = new KS50::TPlatform(new KS50::TPlatformData(manager, nullptr, nullptr));
    // The saves are the target's, not the home folder's.
    folder.UseRoots();
    bool onScreen = false;
    const bool restored = RunUntilFatal([&] {
        KS50::TScript* script = manager->GetScript();
        script->DoLuaString(FlowLocation());
        std::unique_ptr<KS50::TLuaTable> location(script->GetGlobalTable("fuzz_location"));
        if (!location) Fail("the location did not load");
        lantern_works::PuzzleLogicalSequence* sequence = lantern_works::PuzzleLogicalSequence::Create();
        sequence->LoadBlocks(*location);
        sequence->SetCurrentBlock(0);
        sequence->RestoreBlock(0);
        const KS50::str& screen = sequence->GetCurrentScreen();
        onScreen = screen == "menu" || screen == "hall";
    });
    RunUntilFatal([&] {
        lantern_works::PuzzleLogicalSequence::Destroy();
        delete platform;
    });
    folder.UseRoots();
    if (!restored) Fail("the saves made the restore fatal");
    if (!onScreen) Fail("the restore resumed on no screen of the location");
}

}  // namespace fuzz
