/*
 * Shows one named table of a sample Lua script as a set of visual items, with its background
 * layers, and logs which set a mouse press hits. Build reads the script and loads the pictures up
 * front; Update and Draw then run per frame. The item manager doubles as the sign that a build
 * succeeded: while it is null, the other functions return at once.
 */
#include "itemsdemo.h"

#include <cstdio>
#include <memory>

#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/render/TRenderer.h"
#include "engine/core/GameState.h"
#include "engine/core/LuaReaders.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/ParalaxLayer.h"
#include "engine/visualitem/TextureCache.h"
#include "engine/visualitem/VisualItemManager.h"

using namespace KS50;
using namespace lantern_works;

namespace items_demo {

namespace {

// The closing slash matters: Build appends the file name directly, giving
// "samples/visualitems/items.lua".
const char kFolder[] = "samples/visualitems/";
// A screen reads its background layers with this group.
constexpr uint32_t kBackgroundGroup = 2;

// Build fills both pointers together, so a test of gManager also covers gLayers. The layers are
// read against the manager and are released before it.
std::unique_ptr<VisualItemManager> gManager;
std::unique_ptr<ParalaxLayerVector> gLayers;

// The format may hold at most one %s; with none, as in the failure message, the extra argument is
// ignored.
void Log(const char* format, const char* text) {
    std::printf(format, text);
    std::fflush(stdout);
}

}  // namespace

void Build(const char* name) {
    TScript script;
    std::unique_ptr<TLuaTable> globals;
    if (script.RunScript(str::getFormatted("%sitems.lua", kFolder))) globals.reset(script.GetGlobalTable("_G"));
    // Serves only as a check that the named table exists. A script that did not run leaves globals
    // null and ends in the same failure branch.
    std::unique_ptr<TLuaTable> definition(globals ? GetSubtable(*globals, name) : nullptr);
    if (!definition) {
        Log("items failed\n", "");
        return;
    }
    gManager.reset(new VisualItemManager());
    gManager->InitializeItems(*globals, name, kFolder, -1, false);
    // A screen would draw nothing until they are in; the host waits instead.
    for (const boost::shared_ptr<DynamicTextureInfo>& info : gManager->GetDynamicTextures())
        if (info->texture->GetLoadState() == TAsset::kNotLoaded) info->texture->Load();
    gManager->InitializeItemAnimations(*globals, name, false, nullptr);
    gManager->DisableRegionSets();
    gLayers.reset(new ParalaxLayerVector(1000));
    gLayers->ReadLayers(GetSubtable(*globals, "background_layers"), *gManager, kBackgroundGroup);
    // Prints the size of the draw list, so an empty one gives "items 0", distinct from "items
    // failed".
    std::printf("items %zu\n", gManager->GetDrawList().size());
    std::fflush(stdout);
}

void Update() {
    if (!gManager) return;
    gManager->Update();
    gLayers->Update(TVec2(-1, -1), false);
}

void Draw() {
    if (!gManager || !gManager->AreTexturesLoaded()) return;
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer->BeginDraw()) return;
    renderer->SetViewport(TRect(0, 0, 1024, 768));
    {
        T2dScope scope;
        if (T2dScope::Begin(scope)) gManager->Draw(1, 0);
    }
    renderer->EndDraw(true);
}

void MouseDown(const TPoint& point) {
    if (!gManager) return;
    // A press that hits no set logs nothing.
    if (const VisualItemSet* set = gManager->HitTestSet(point, 0)) Log("hit %s\n", set->GetName().c_str());
}

void Release() {
    if (!gManager) return;
    gLayers.reset();
    gManager.reset();
    AnimationRegistry::Destroy();
    GameState::Destroy();
    ClockStack::Destroy();
    TextureCache::Destroy();
}

}  // namespace items_demo
