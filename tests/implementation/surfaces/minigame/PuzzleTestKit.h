#pragma once
// What the puzzle tests share: the mini-game window over the project's own
// sample data (pictures decoded, so per-pixel hits work; the sound database
// read, sounds silent), a HUD that notes its button and counter calls, the
// sample location's flow, the seed source counting from a start, and the
// game time moved on frame by frame.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/assets/TAssetManager.h"
#include "core/sound/TOggDataSource.h"
#include "core/sound/TSoundManager.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/core/GameState.h"
#include "engine/core/Random.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/dialogs/YesNoContent.h"
#include "implementation/minigame/MiniGameTestKit.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "support/LoopbackSound.h"
#include "support/LuaEval.h"

namespace puzzle_test {

using minigame_test::Lines;

// The HUD's button and counter calls.
class ButtonHud : public minigame_test::RecordingHud {
public:
    using RecordingHud::RecordingHud;
    void SetResetButtonVisible(bool visible) override { Note(visible ? "reset shown" : "reset hidden"); }
    void SetSkipButtonVisible(bool visible) override { Note(visible ? "skip shown" : "skip hidden"); }
    void ShowJewelsCounter(bool show) override {
        Note(show ? "jewels counter shown" : "jewels counter hidden");
    }
};

class PuzzleTest : public minigame_test::MiniGameTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(env.Path("res"));
        std::filesystem::create_directory_symlink(
            std::filesystem::canonical(std::filesystem::path(surface_test::DataFolder())),
            env.Path("res/assets"));
        MiniGameTest::SetUp();
        previousSeeds = lantern_works::SetSeedSource([this] { return ++seed; });
        previousFinder = lantern_works::SetHudFinder([this] { return &buttons; });
        game_test::ServeFile(
            "scripts/surfaces.lua",
            "Surfaces = { { name = 'pipes_sample', script = 'surfaces/pipes_sample/definition.lua' },"
            " { name = 'jigsaw_sample', script = 'surfaces/jigsaw_sample/definition.lua' },"
            " { name = 'codelock_sample', script = 'surfaces/codelock_sample/definition.lua' },"
            " { name = 'tokens_sample', script = 'surfaces/tokens_sample/definition.lua' },"
            " { name = 'atoms_sample', script = 'surfaces/atoms_sample/definition.lua' },"
            " { name = 'similarity_sample', script = 'surfaces/similarity_sample/definition.lua' },"
            // An atom board under a name of the game's location list.
            " { name = 'bp_atomix', script = 't/bp_atomix.lua' },"
            " { name = 'hud', script = 't/hud.lua' },"
            // The sample location's other screens, plain.
            " { name = 'menu', script = 't/scene.lua' }, { name = 'map', script = 't/scene.lua' },"
            " { name = 'sample_hall', script = 't/scene.lua' },"
            " { name = 'sample_room', script = 't/scene.lua' },"
            " { name = 'cutscene1', script = 't/scene.lua' },"
            " { name = 'sample_zoom', script = 't/zoom.lua' },"
            " { name = 'zoom', script = 't/zoom.lua' },"
            " { name = 'dialogue', script = 'surfaces/dialogue/definition.lua' } }");
        KS50::RegisterOggDataSource();
        assets.reset(new KS50::TAssetManager());
        soundEngine.reset(new KS50::TSoundManager(&LoopbackSound::OpenNothing, false));
        lantern_works::ExtendedSoundManager::Create();
        previousSounds = lantern_works::SetSoundRequestListener(
            [this](const KS50::str& name) { sounds.push_back(name.c_str()); });
    }
    void TearDown() override {
        lantern_works::SetSoundRequestListener(previousSounds);
        windowManager->DestroyAll();
        lantern_works::PuzzleLogicalSequence::Destroy();
        lantern_works::ExtendedSoundManager::Destroy();
        soundEngine.reset();
        assets.reset();
        lantern_works::SetHudFinder(previousFinder);
        lantern_works::SetSeedSource(previousSeeds);
        // The wiring that made the game state's inventory deletes it.
        lantern_works::GameState::Destroy();
        MiniGameTest::TearDown();
    }

    // The game window over the puzzle screen, with the sample location's
    // flow running; frames pass until the pictures are in.
    template <class S>
    boost::shared_ptr<S> OpenPuzzle(const char* screen) {
        OpenWindow(std::string("'") + screen + "', 'hud', 'zoom', 'dialogue'");
        const boost::shared_ptr<S> puzzle = boost::dynamic_pointer_cast<S>(Main());
        EXPECT_TRUE(puzzle);
        if (!puzzle) return puzzle;
        LoadPictures(*puzzle);
        for (int i = 0; i < 200 && puzzle->GetVisibility() != lantern_works::SurfaceVisibility::kShown; ++i)
            Frames(1);
        EXPECT_EQ(puzzle->GetVisibility(), lantern_works::SurfaceVisibility::kShown);
        ForgetDelayedCalls();
        return puzzle;
    }
    // The game window over a plain scene with the close-up in the zoom-in
    // layer, the sample location's flow running; the close-up's pictures in.
    template <class S>
    boost::shared_ptr<S> OpenCloseUp(const char* screen) {
        OpenWindow(std::string("'menu', 'hud', '") + screen + "', 'dialogue'");
        const boost::shared_ptr<S> closeUp =
            Container().GetSurface<S>(lantern_works::ContainerSurfaceType::kZoomin, true);
        EXPECT_TRUE(closeUp);
        if (!closeUp) return closeUp;
        LoadPictures(*closeUp);
        Frames(2);
        ForgetDelayedCalls();
        return closeUp;
    }
    // The game window over the surfaces (a Lua list's entries), the first
    // active, with the sample location's flow running.
    void OpenWindow(const std::string& surfaces) {
        Flow("dofile('scripts/locations.lua')");
        window = new lantern_works::GameWindow();
        screen_->AddChild(window, false);
        std::unique_ptr<KS50::TLuaTable> style =
            Table("{ surface_list = { Surfaces = { " + surfaces + " }, ActiveSurface = 1 } }");
        KS50::TWindowStyle windowStyle(style.get());
        window->Init(&windowStyle);
    }
    static void LoadPictures(lantern_works::VisualItemSurface& surface) {
        for (const auto& info : surface.GetVisualItemManager()->GetDynamicTextures()) info->texture->Load();
    }
    // The first visit's info window is not the puzzles' business.
    static void ForgetDelayedCalls() { lantern_works::GameState::Instance().GetDelayedCalls().clear(); }
    // The yes/no question the dialogue layer holds, or null.
    lantern_works::YesNoContent* ShownQuestion() {
        const boost::shared_ptr<lantern_works::DialogueSurface> dialogue =
            Container().GetSurface<lantern_works::DialogueSurface>(
                lantern_works::ContainerSurfaceType::kDialogue, true);
        return dialogue ? dynamic_cast<lantern_works::YesNoContent*>(dialogue->GetContent()) : nullptr;
    }
    // Updates of ms each, on the driven clock.
    void Frames(int n, uint32_t ms = 16) {
        for (int i = 0; i < n; ++i) {
            Advance(ms);
            windowManager->Update();
        }
    }
    void Lua(const std::string& chunk) { windowManager->GetScript()->DoLuaString(chunk.c_str()); }
    std::string Eval(const std::string& expression) {
        return game_test::EvalLua(windowManager->GetScript()->GetRootState(), expression);
    }
    uint32_t State(const char* item) {
        return lantern_works::PuzzleLogicalSequence::GetInstance()->GetScriptHelper()->GetLOState(item);
    }
    // The queued statements with their delays, in order: "<ms> <statement>".
    Lines Queued() {
        Lines queued;
        for (const auto& call : lantern_works::GameState::Instance().GetDelayedCalls())
            queued.push_back(std::to_string(call.second.duration) + " " + call.second.statement.c_str());
        return queued;
    }
    bool Logged(const std::string& line) const { return TPlatformTestEnv::Logged(line); }

    KS50::TScreen*& screen_ = screen;
    uint32_t seed = 1000;
    lantern_works::SeedSource previousSeeds;
    ButtonHud buttons{&log};
    lantern_works::HudFinder previousFinder;
    lantern_works::SoundRequestListener previousSounds;
    Lines sounds;
    std::unique_ptr<KS50::TAssetManager> assets;
    std::unique_ptr<KS50::TSoundManager> soundEngine;
};

}  // namespace puzzle_test
