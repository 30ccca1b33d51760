// A surface definition as the game's data holds it: Lua text, the body of both
// the definition's "Load" table (rectangle, under and over surfaces, clock)
// and the surface's own table (items, texts and their animations), read into
// a visual-item surface that is then loaded and updated. A definition the
// readers refuse is a fatal error, here an exception; nothing may overflow on
// the way.
#include <boost/shared_ptr.hpp>
#include <lua.hpp>
#include <memory>
#include <string>

#include "FuzzGame.h"
#include "FuzzInput.h"
#include "FuzzLuaBudget.h"
#include "core/files/TFile.h"
#include "core/foundation/TPlatform.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TWindowScript.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/TextureCache.h"
#include "implementation/BasicSurface.h"
#include "implementation/SurfaceFactory.h"
#include "platform/TPlatformData.h"

namespace {

constexpr int kInstructionBudget = 1000000;
constexpr long long kMemoryBudget = 32ll << 20;

// The kind script of the game's visual-item surfaces, over the surface table
// the input made.
const char kKindScript[] = "surface = dofile(GetSurfaceRoot() .. 'surface.lua')";
const char kSurfaceScript[] = "return fuzz_surface";
const char kRegistry[] = "Surfaces = {}";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::SetupScriptedEngine(), true);
    (void)ready;
    KS50::TWindowManager* manager = new KS50::TWindowManager();
    KS50::TPlatform* platform = new KS50::TPlatform(new KS50::TPlatformData(manager, nullptr, nullptr));
    // The facade's file layer starts without them.
    KS50::AddMemoryFile("scripts/surfaces/visual_item_surface.lua", kKindScript, sizeof(kKindScript) - 1);
    KS50::AddMemoryFile("fuzz/surface.lua", kSurfaceScript, sizeof(kSurfaceScript) - 1);
    KS50::AddMemoryFile("scripts/surfaces.lua", kRegistry, sizeof(kRegistry) - 1);
    lantern_works::GetClockStack();
    KS50::TScript* script = manager->GetScript();
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<KS50::TLuaTable> info;
    {
        fuzz::TLuaBudget budget(script->GetRootState(), kInstructionBudget, kMemoryBudget);
        // The type and root come last: the input cannot choose another class.
        const std::string chunk = "fuzz_surface = {" + body +
                                  "\n}\nfuzz_info = { ContainerSurfaceType = 1, Load = {" + body +
                                  "\n, SurfaceType = 'visual_item_surface', SurfaceRoot = 'fuzz/' } }";
        script->DoLuaString(KS50::str(chunk.c_str(), static_cast<int>(chunk.size())),
                            static_cast<int>(chunk.size()));
        info.reset(script->GetGlobalTable("fuzz_info"));
    }
    lantern_works::BasicSurface::Ptr surface;
    if (info) {
        fuzz::RunUntilFatal([&] {
            surface = lantern_works::SurfaceFactory::Instance().ReadContainerSurfaceInfo("fuzz", *info);
            fuzz::TLuaBudget budget(script->GetRootState(), kInstructionBudget, kMemoryBudget);
            surface->LoadRecursive();
            for (int i = 0; i < 3; ++i) surface->Update();
        });
    }
    info.reset();
    fuzz::RunUntilFatal([&] {
        surface.reset();
        lantern_works::SurfaceFactory::Destroy();
        lantern_works::AnimationRegistry::Destroy();
        lantern_works::TextureCache::Destroy();
        delete platform;
        lantern_works::ClockStack::Destroy();
    });
    return 0;
}
