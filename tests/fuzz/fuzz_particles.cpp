// A particle description file loaded into a system, which then emits,
// animates and draws for a few frames. Descriptions are Lua: the run has a
// budget of Lua instructions and memory, so that a description that loops
// or grows without end ends its run instead of the fuzzer's.
#include <cstdlib>
#include <lua.hpp>

#include "FuzzInput.h"
#include "core/assets/TAssetManager.h"
#include "core/lua/LuaState.h"
#include "core/lua/TScript.h"
#include "core/lua/TScriptCode.h"
#include "core/particles/TLuaParticleSystem.h"
#include "core/particles/TParticleCollection.h"
#include "core/render/TRenderer.h"
#include "support/ScreenRenderer.h"

namespace {

constexpr int kInstructionBudget = 2000000;
constexpr long long kMemoryBudget = 64ll << 20;
// Particles times instructions per frame beyond which frames are skipped: a
// large store with long streams is slow, not wrong.
constexpr size_t kWorkPerFrame = 4000000;

struct TBudget {
    lua_Alloc allocate = nullptr;
    void* data = nullptr;
    // From the collector's rounded count: blocks made before may take it below 0.
    long long used = 0;
};

void* Allocate(void* ud, void* block, size_t oldSize, size_t newSize) {
    TBudget* budget = static_cast<TBudget*>(ud);
    const long long held = block ? (long long)oldSize : 0;
    const long long grown = (long long)newSize - held;
    if (grown > 0 && budget->used + grown > kMemoryBudget) return nullptr;
    void* result = budget->allocate(budget->data, block, oldSize, newSize);
    if (result || newSize == 0) budget->used += grown;
    return result;
}

void OutOfInstructions(lua_State* L, lua_Debug*) { luaL_error(L, "instruction budget spent"); }

KS50::TRenderer* Setup() {
    fuzz::Setup();
    // Count hooks fire only in interpreted code.
    KS50::TPlatform::SetConfig("nojit", "1");
    KS50::ResetJitSettingForTests();
    KS50::RegisterScriptCodeCreator();
    KS50::TRenderer* renderer = KS50::TRenderer::GetInstance();
    SizeRendererToScreen(renderer);
    return renderer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static KS50::TRenderer* const renderer = Setup();
    fuzz::TFuzzFile description("fx/fuzz.lua", data, size);
    // A manager of its own per run: the compiled description is not kept.
    KS50::TAssetManager manager;
    TBudget budget;
    KS50::TLuaParticleSystem system;
    lua_State* L = system.GetScript()->GetState();
    budget.allocate = lua_getallocf(L, &budget.data);
    budget.used = (long long)lua_gc(L, LUA_GCCOUNT, 0) * 1024;
    lua_setallocf(L, &Allocate, &budget);
    lua_sethook(L, &OutOfInstructions, LUA_MASKCOUNT, kInstructionBudget);
    // Finalizers run without hooks: a description gets none to write.
    system.GetScript()->DoLuaString(
        "newproxy = nil setmetatable(ParticleMemberMT, {__newindex = function(t, k, v) "
        "if k ~= '__gc' then rawset(t, k, v) end end})");

    system.Load("fx/fuzz.lua");
    const size_t streams = system.GetInitStream().size() + system.GetAnimStream().size() + 1;
    const size_t capacity = size_t(system.GetCollection()->GetCapacity()) + 1;
    if (capacity * streams <= kWorkPerFrame) {
        system.CreateParticles(3.5f);
        for (int frame = 0; frame < 3; ++frame) {
            system.Update(16);
            if (renderer->BeginDraw()) {
                KS50::T2dScope scope;
                if (KS50::T2dScope::Begin(scope)) system.Draw(KS50::TVec3(10, 20, 0));
                KS50::T2dScope::End(scope);
                renderer->EndDraw(true);
            }
        }
    }
    // The budget outlives the system, whose state frees through it.
    if (system.GetCollection()->GetCount() > system.GetCollection()->GetCapacity())
        fuzz::Fail("more live particles than slots");
    return 0;
}
