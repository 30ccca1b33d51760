// One frame of the sample HUD in the scene mode, shown, with its countdown
// running and a hint recharge under way: the update (fades, animations,
// recharge mask, countdown text) and the draw, on the renderer's null back
// end with stand-in textures.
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
#include "engine/core/GameState.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/TextureCache.h"
#include "implementation/FontManager.h"
#include "implementation/surfaces/hud/HudSurface.h"
#include "platform/TDisplay.h"
#include "platform/TPlatformData.h"
#include "support/DisplayDouble.h"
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

void BM_HudFrameSceneMode(benchmark::State& state) {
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
        for (auto _ : state) {
            hud->Update();
            hud->RenderContent();
        }
    }
    AnimationRegistry::Destroy();
    GameState::Destroy();
    TextureCache::Destroy();
    FontManager::Destroy();
    pictures.clear();
    delete platform;
    ClockStack::Destroy();
    TRenderer::Destroy();
    SetDisplayForTesting(nullptr);
}
BENCHMARK(BM_HudFrameSceneMode)->Unit(benchmark::kMicrosecond);

}  // namespace
