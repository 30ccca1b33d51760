#pragma once
// The location flow on the sample data: the sample location and screen
// definitions, each screen a surface of its definition's class and layer
// holding named empty sets (no pictures to load), a HUD in layer 2 that
// records what the flow asks of it, a game window over them on the driven
// clock, the game state, and the names of the sounds asked for.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <lua.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/LogLine.h"
#include "core/lua/TScript.h"
#include "core/window/TScreen.h"
#include "core/window/TWindowStyle.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/GameWiring.h"
#include "implementation/GameplaySurface.h"
#include "implementation/ParalaxSurface.h"
#include "implementation/SurfaceFactory.h"
#include "implementation/SurfaceTestKit.h"
#include "implementation/SurfaceTypeTable.h"
#include "implementation/ZoominSurface.h"
#include "implementation/surfaces/HiddenObjectGameplaySurface.h"
#include "implementation/surfaces/hud/HudLink.h"
#include "support/LuaEval.h"
#include "support/PlatformTestEnv.h"
#include "tests/engine/lo/LoTestKit.h"

namespace flow_test {

typedef std::vector<std::string> Lines;

// The sets every sample screen holds, by screen name.
inline std::map<std::string, Lines>& SetsOf() {
    static std::map<std::string, Lines> sets{
        {"sample_room",
         {"room_pr_chest", "room_pr_vase", "room_pr_key", "room_pr_clock", "room_pr_key_2", "room_pr_gem",
          "room_pr_door", "room_pr_jbshard"}},
        {"sample_hall",
         {"hall_pr_lamp", "hall_pr_door_room", "hall_pr_door_map", "hall_pr_cabinet", "hall_pr_lever",
          "hall_pr_vase", "hall_pr_vase_broken", "hall_pr_painting", "hall_pr_door_shore", "hall_pr_sign_pipes",
          "hall_pr_sign_jigsaw", "hall_pr_sign_board", "hall_pr_sign_tokens", "hall_pr_sign_atoms",
          "hall_pr_sign_pairs", "hall_pr_sign_lock", "hall_pr_candle", "hall_pr_book", "hall_pr_coin",
          "hall_pr_sign_shelf", "hall_pr_jbshard"}},
        {"sample_shore",
         {"shore_pr_door_hall", "shore_pr_shell1", "shore_pr_shell2", "shore_pr_shell3", "shore_pr_shell4",
          "shore_pr_shell5", "shore_pr_shell6", "shore_pr_buoy", "shore_pr_boat", "shore_pr_door_sp"}},
        {"sample_zoom", {"zoom_pr_lid", "zoom_pr_socket", "zoom_pr_gem", "zoom_pr_jbshard"}},
        {"sample_pick", {"ho_pick_pr_seeds", "ho_pick_pr_oil"}}};
    // The scrolling puzzle's door and its twenty-four objects.
    if (!sets.count("sp_shore")) {
        Lines& puzzle = sets["sp_shore"];
        puzzle.push_back("sp_pr_door");
        for (int index = 1; index <= 24; ++index) puzzle.push_back("sp_pr_object" + std::to_string(index));
    }
    return sets;
}

// A surface of the definition's class whose content is the named sets.
template <class Base>
class SampleSurface : public Base {
public:
    explicit SampleSurface(const KS50::str& root) : Base(root) {}
    bool IsReady() override { return true; }
    void Initialize() override {
        lantern_works::BasicSurface::Initialize();
        for (const std::string& set : SetsOf()[this->GetName().c_str()]) {
            lantern_works::VisualItemSet* made = new lantern_works::VisualItemSet(set.c_str());
            this->GetVisualItemManager()->AddSet(made, nullptr);
        }
    }
};

// The HUD: notes what the flow asks of it.
class RecordingHud : public SampleSurface<lantern_works::VisualItemSurface>, public lantern_works::HudLink {
public:
    using SampleSurface::SampleSurface;
    void RequestInventory(bool open, bool force) override {
        Calls().push_back(std::string("inventory ") + (open ? "open" : "close") + (force ? " forced" : ""));
    }
    void StopHighlight() override { Calls().push_back("stop highlight"); }
    void SetInventoryLock(bool locked) override { Calls().push_back(locked ? "lock" : "unlock"); }
    static Lines& Calls() {
        static Lines calls;
        return calls;
    }
};

class FlowTest : public surface_test::SurfaceTest {
protected:
    void SetUp() override {
        surface_test::SurfaceTest::SetUp();
        for (const char* file :
             {"scripts/surfaces.lua", "surfaces/menu/definition.lua", "surfaces/sample_hall/definition.lua",
              "surfaces/sample_room/definition.lua", "surfaces/sample_zoom/definition.lua",
              "surfaces/sample_shore/definition.lua", "surfaces/hud/definition.lua", "surfaces/map/definition.lua",
              "surfaces/notebook/definition.lua", "scripts/locations.lua", "surfaces/sample_talk/definition.lua",
              "surfaces/pipes_sample/definition.lua", "surfaces/jigsaw_sample/definition.lua",
              "surfaces/jb_sample/definition.lua", "surfaces/tokens_sample/definition.lua",
              "surfaces/atoms_sample/definition.lua", "surfaces/similarity_sample/definition.lua",
              "surfaces/codelock_sample/definition.lua", "surfaces/sample_pick/definition.lua"})
            game_test::ServeFile(file, surface_test::DataFile(file));
        Register("visual_item_surface", &MakeSurface<lantern_works::VisualItemSurface>);
        // The menu's buttons need its pictures; here it is a plain screen.
        Register("main_menu_surface", &MakeSurface<lantern_works::VisualItemSurface>);
        // The map, a neighbour of the hall through its door, and the notebook:
        // plain screens here.
        Register("map_surface", &MakeSurface<lantern_works::VisualItemSurface>);
        Register("notebook_surface", &MakeSurface<lantern_works::VisualItemSurface>);
        Register("gameplay_surface", &MakeSurface<lantern_works::GameplaySurface>);
        Register("ho_gameplay_surface", &MakeSurface<lantern_works::HiddenObjectGameplaySurface>);
        Register("zoomin_surface", &MakeSurface<lantern_works::ZoominSurface>);
        // The talk, a neighbour of the hall through its lamp: a plain close-up here.
        Register("conversation_zoomin_surface", &MakeSurface<lantern_works::ZoominSurface>);
        Register("paralax_surface", &MakeSurface<lantern_works::ParalaxSurface>);
        // The close-up's frame: a plain surface, so the close-up has no Close to show.
        Register("border_surface", &MakeSurface<lantern_works::VisualItemSurface>);
        Register("hud_surface", [](const KS50::str& root) {
            return lantern_works::BasicSurface::Ptr(boost::make_shared<RecordingHud>(root));
        });
        // The puzzles and the board, neighbours of the hall through its signs:
        // plain screens and close-ups here (the shelf's pick screen among them).
        for (const char* type :
             {"pipe_surface", "puzzle_surface", "jewelboard_surface", "token_surface", "atom_sliding_surface"})
            Register(type, &MakeSurface<lantern_works::VisualItemSurface>);
        for (const char* type : {"similarity_surface", "code_surface", "ho_pick_surface"})
            Register(type, &MakeSurface<lantern_works::ZoominSurface>);
        screen = new KS50::TScreen();
        windowManager->SetScreen(screen);
        lantern_works::InstallGameHooks(&wiring);
        previousHud = lantern_works::SetHudFinder([] {
            return dynamic_cast<lantern_works::HudLink*>(lantern_works::GameWindow::GetHudSurface().get());
        });
        previousSounds = lantern_works::SetSoundRequestListener(
            [this](const KS50::str& name) { sounds.push_back(name.c_str()); });
        lantern_works::GameState::Create(0);
        previousClickable =
            lantern_works::PuzzleLogicalBlock::SetItemClass(2000, &lo_test::MakeRecording<2000>);
        lo_test::RecordingItem::Calls().clear();
        RecordingHud::Calls().clear();
        TPlatformTestEnv::Log().clear();
    }
    void TearDown() override {
        windowManager->DestroyAll();
        lantern_works::PuzzleLogicalSequence::Destroy();
        lantern_works::PuzzleLogicalBlock::SetItemClass(2000, previousClickable);
        lantern_works::GameState::Destroy();
        lantern_works::SetSoundRequestListener(previousSounds);
        lantern_works::SetHudFinder(previousHud);
        lantern_works::InstallGameHooks(nullptr);
        for (auto& entry : previousTypes)
            lantern_works::SurfaceFactory::RegisterSurfaceType(entry.first, entry.second);
        lantern_works::SurfaceFactory::Destroy();
        surface_test::SurfaceTest::TearDown();
    }

    template <class S>
    static lantern_works::BasicSurface::Ptr MakeSurface(const KS50::str& root) {
        return lantern_works::BasicSurface::Ptr(boost::make_shared<SampleSurface<S>>(root));
    }
    void Register(const char* type, lantern_works::SurfaceCreator creator) {
        previousTypes.emplace_back(type, lantern_works::SurfaceFactory::RegisterSurfaceType(type, creator));
    }

    // The sample location (extended by the chunk, which may change the
    // global "location"), block 0 current, before the game window opens.
    lantern_works::PuzzleLogicalSequence& Location(const std::string& change = std::string()) {
        KS50::TScript* script = windowManager->GetScript();
        script->DoLuaString(("location = dofile('scripts/locations.lua') " + change).c_str());
        std::unique_ptr<KS50::TLuaTable> table(script->GetGlobalTable("location"));
        EXPECT_TRUE(table);
        lantern_works::PuzzleLogicalSequence* sequence = lantern_works::PuzzleLogicalSequence::Create();
        sequence->LoadBlocks(*table);
        sequence->SetCurrentBlock(0);
        return *sequence;
    }
    // The game window over the hall, the HUD and the close-up; it starts the
    // flow.
    lantern_works::GameWindow* OpenGame() { return OpenGameOver("'sample_hall', 'hud', 'sample_zoom'"); }
    // The game window over the listed surfaces (Lua strings), the first one
    // active.
    lantern_works::GameWindow* OpenGameOver(const std::string& surfaces) {
        window = new lantern_works::GameWindow();
        screen->AddChild(window, false);
        std::unique_ptr<KS50::TLuaTable> style =
            Table("{ surface_list = { Surfaces = { " + surfaces + " }, ActiveSurface = 1 } }");
        KS50::TWindowStyle windowStyle(style.get());
        window->Init(&windowStyle);
        return window;
    }
    lantern_works::PuzzleLogicalSequence& Flow() {
        return *lantern_works::PuzzleLogicalSequence::GetInstance();
    }
    lantern_works::ScriptHelper& Helper() { return *Flow().GetScriptHelper(); }
    lantern_works::SurfaceContainer& Container() { return window->GetContainer(); }
    std::string MainName() {
        return Container().GetSurfaceByType(lantern_works::ContainerSurfaceType::kScene)->GetName().c_str();
    }
    // Manager updates of ms each (the window's timer runs once an update).
    void Frames(int n, uint32_t ms = 16) {
        for (int i = 0; i < n; ++i) {
            Advance(ms);
            windowManager->Update();
        }
    }
    // Updates until the main layer holds the screen, shown, or 400 passed.
    bool ShowsScreen(const std::string& name) {
        for (int i = 0; i < 400; ++i) {
            const lantern_works::BasicSurface::Ptr main =
                Container().GetSurfaceByType(lantern_works::ContainerSurfaceType::kScene);
            if (main->GetName() == name.c_str() &&
                main->GetVisibility() == lantern_works::SurfaceVisibility::kShown && Flow().IsActive())
                return true;
            Frames(1);
        }
        return false;
    }
    // The value of a Lua expression through tostring; the error when it fails.
    std::string Eval(const std::string& expression) {
        return game_test::EvalLua(windowManager->GetScript()->GetRootState(), expression);
    }
    void Run(const std::string& chunk) { windowManager->GetScript()->DoLuaString(chunk.c_str()); }
    bool Logged(const std::string& line) const {
        for (const std::string& each : TPlatformTestEnv::Log())
            if (each.find(line) != std::string::npos) return true;
        return false;
    }

    TPlatformTestEnv env;
    KS50::TScreen* screen = nullptr;
    lantern_works::GameWindow* window = nullptr;
    lantern_works::GameWiring wiring;
    lantern_works::HudFinder previousHud;
    lantern_works::SoundRequestListener previousSounds;
    std::vector<std::pair<const char*, lantern_works::SurfaceCreator>> previousTypes;
    lantern_works::PuzzleLogicalBlock::ItemCreator previousClickable = nullptr;
    Lines sounds;
};

}  // namespace flow_test
