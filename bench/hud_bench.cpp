// One frame of the sample HUD in the scene mode, shown, with its countdown
// running and a hint recharge under way: the update (fades, animations,
// recharge mask, countdown text) and the draw, on the renderer's null back
// end with stand-in textures. The second adds a full collect list and an
// open inventory bar of seven items whose tooltips all show.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/files/TFile.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TRenderer.h"
#include "core/window/TWindowManager.h"
#include "engine/core/GameHooks.h"
#include "engine/core/GameState.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/TextureCache.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/EntryHooks.h"
#include "implementation/FontManager.h"
#include "implementation/surfaces/hud/HoContainer.h"
#include "implementation/surfaces/hud/HudSurface.h"
#include "implementation/surfaces/hud/IconVisual.h"
#include "implementation/surfaces/hud/InventoryContainer.h"
#include "implementation/surfaces/hud/InventoryContainerHudDrawer.h"
#include "implementation/surfaces/hud/InventoryEntry.h"
#include "platform/TDisplay.h"
#include "platform/TPlatformData.h"
#include "support/DisplayDouble.h"
#include "support/InventoryWiring.h"
#include "support/ScreenRenderer.h"
#include "support/StubTexture.h"

using namespace KS50;
using namespace lantern_works;

namespace {

std::string ReadData(const std::string& below) {
    std::ifstream in(std::string(KS50_SOURCE_DIR) + "/data/assets/" + below, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Serves a file of the data folder under its own name for the program's life.
void Serve(const std::string& below) {
    static std::map<std::string, std::string> kept;
    std::string& bytes = kept[below];
    bytes = ReadData(below);
    AddMemoryFile(below.c_str(), bytes.data(), bytes.size());
}

PersistentManagerMap& NoManagers() {
    static PersistentManagerMap managers;
    return managers;
}

const int kBarItems = 7;

// The sample HUD in the scene mode, shown, its countdown and a hint recharge
// running; with inventory, a full collect list and seven items in the open
// bar, every tooltip shown.
void RunHudFrames(benchmark::State& state, bool inventory) {
    DisplayDouble display;
    SetDisplayForTesting(&display);
    TRenderer::SetBackendFactory(nullptr);
    SizeRendererToScreen(TRenderer::GetInstance());
    TWindowManager* windowManager = new TWindowManager();
    TPlatform* platform = new TPlatform(new TPlatformData(windowManager, nullptr, nullptr));
    GetClockStack();
    for (const char* file :
         {"scripts/surfaces/visual_item_surface.lua", "scripts/game_locations.lua", "fonts/scripts/font.lua"})
        Serve(file);
    // The HUD's and its dialogs' definitions, and stand-ins for their
    // pictures, held here too: loading a definition purges what only the
    // cache holds.
    std::vector<boost::shared_ptr<TTexture>> pictures;
    const std::filesystem::path data(std::string(KS50_SOURCE_DIR) + "/data/assets");
    for (const char* folder : {"surfaces/hud", "dialog/specializations", "scripts/dialogue_contents"}) {
        for (const std::filesystem::directory_entry& entry :
             std::filesystem::recursive_directory_iterator(data / folder)) {
            const std::string below = entry.path().lexically_relative(data).generic_string();
            if (entry.path().extension() == ".lua") {
                Serve(below);
            } else if (entry.path().extension() == ".png") {
                pictures.push_back(boost::make_shared<StubTexture>(64, 64));
                TextureCache::Insert(str(below.c_str()), pictures.back());
            }
        }
    }
    // Seven file icons; the badge's background is left out (no "auxilary"
    // manager), its text is drawn.
    static std::string icons = "local t = {} for i = 1, 7 do t[i] = { name = 'item' .. i } end return t";
    AddMemoryFile("icons/icons.lua", icons.data(), icons.size());
    for (int i = 1; i <= kBarItems; ++i) {
        pictures.push_back(boost::make_shared<StubTexture>(48, 48));
        TextureCache::Insert(str::sprintf("icons/images/icons_pr_item%d.png", i), pictures.back());
    }
    inventory_wiring::InventoryHooks hooks;
    GameHooks* previousGameHooks = InstallGameHooks(&hooks);
    EntryHooks* previousEntryHooks = InstallEntryHooks(&hooks);
    const PersistentManagersSource previousSource = SetPersistentManagersSource(&NoManagers);
    {
        GameState::Create(0);
        GameState::Instance().SetHints(0);
        GameState::Instance().SetTimer(1, 600000);
        const boost::shared_ptr<HudSurface> hud = boost::make_shared<HudSurface>("surfaces/hud/");
        hud->SetName("hud");
        hud->SetPervasive(true);
        hud->SetRectangle(TRect(0, 0, 1024, 768));
        hud->LoadRecursive();
        hud->SetHudMode(HudRules::kSceneMode);
        hud->ApplyHudMode();
        hud->ShowHud();
        hud->SetTimerKind(1);
        hud->ResumeCounter();
        if (!hud->GetHintRecharge()) state.SkipWithError("no hint recharge runs");
        if (inventory) {
            const boost::shared_ptr<HoContainer> list = hud->CreateHoContainer();
            for (int i = 0; i < int(HoContainer::kMaxEntries); ++i)
                list->AddEntry(str::sprintf("object%d", i))->SetCount(uint32_t(i % 3));
            hud->SetActiveControl(list);
            for (int i = 1; i <= kBarItems; ++i) {
                const boost::shared_ptr<InventoryEntry> entry(new InventoryEntry(str::sprintf("item%d", i)));
                entry->SetTotal(i % 2 ? 1 : 4);
                entry->SetCount(1);
                GameState::Instance().GetInventory()->AddEntry(entry);
            }
            hud->RequestInventory(true, true);
            const InventoryContainerHudDrawer& bar = *hud->GetInventoryBar();
            for (const auto& drawer : bar.GetDrawers()) drawer->SetHover(true);
            // The tooltips show 800 ms after the pointer came to rest.
            bool shown = false;
            for (int frame = 0; frame < 1000000 && !shown; ++frame) {
                hud->Update();
                shown = hud->IsInventoryOpen();
                for (const auto& drawer : bar.GetDrawers()) shown = shown && drawer->GetTooltipAlpha() >= 1;
            }
            if (!shown) state.SkipWithError("the tooltips never showed");
        }
        TRenderer* renderer = TRenderer::GetInstance();
        for (auto _ : state) {
            hud->Update();
            if (!inventory) {
                hud->RenderContent();
                continue;
            }
            // Inside a frame, so that the texts reach the back end.
            renderer->BeginDraw();
            {
                T2dScope scope;
                T2dScope::Begin(scope);
                hud->RenderContent();
            }
            renderer->EndDraw(false);
        }
    }
    IconVisual::Destroy();
    AnimationRegistry::Destroy();
    GameState::Destroy();
    SetPersistentManagersSource(previousSource);
    InstallEntryHooks(previousEntryHooks);
    InstallGameHooks(previousGameHooks);
    TextureCache::Destroy();
    FontManager::Destroy();
    pictures.clear();
    delete platform;
    ClockStack::Destroy();
    TRenderer::Destroy();
    SetDisplayForTesting(nullptr);
}

void BM_HudFrameSceneMode(benchmark::State& state) { RunHudFrames(state, false); }
BENCHMARK(BM_HudFrameSceneMode)->Unit(benchmark::kMicrosecond);

void BM_HudFrameWithInventory(benchmark::State& state) { RunHudFrames(state, true); }
BENCHMARK(BM_HudFrameWithInventory)->Unit(benchmark::kMicrosecond);

}  // namespace
