#pragma once
// What the jewel board's surface tests share: a game window whose scene
// layer is the sample board "jb_sample" built by the factory from the
// project's data, a flow with its scene API, a recording HUD, the sounds the
// board asks for, a fixed seed source, and jewels placed from text grids
// (JewelGrids.h; the sample's types are in the legend's order).

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>
#include <vector>

#include "engine/core/ExtendedSound.h"
#include "engine/core/Random.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/dialogs/DialogTestKit.h"
#include "implementation/surfaces/minigame/JBSurface.h"
#include "implementation/surfaces/minigame/JewelGrids.h"
#include "tests/implementation/minigame/MiniGameTestKit.h"

namespace jewel_test {

typedef minigame_test::Lines Lines;

// A board of the sample's size with a gap at (2, 3), rock at (2, 5) and
// (3, 1) and ice at (1, 2) and (3, 5): the covers and a gap inside the
// board, which the sample itself keeps to the feet of its columns so that
// every cell refills.
inline std::string IcedBoardTable() { return game_test::ReadFixture(KS50_TEST_DIR "/fixtures/iced_board.lua"); }

// That board's shape (outside corners, a gap at (2, 3)) filled with no line.
inline const Grid kNoLine = {
    "-ABCDA-",  //
    "ABCDABC",  //
    "CDA#BDA",  //
    "BCDACBD",  //
    "DABAACB",  //
    "-BDCAB-",  //
};

class JewelBoardTest : public minigame_test::MiniGameTest {
protected:
    void SetUp() override {
        minigame_test::MiniGameTest::SetUp();
        dialog_test::ServeDataFolder("surfaces/jb_sample");
        game_test::ServeFile("surfaces/jb_sample/board.lua", IcedBoardTable());
        dialog_test::ServeDataFolder("icons/jewels");
        // The board's own dialogs read their folders when it is built.
        dialog_test::ServeDataFolder("dialog/specializations");
        dialog_test::ServeDataFolder("scripts/dialogue_contents");
        game_test::ServeFile("scripts/surfaces/jewelboard_surface.lua",
                             surface_test::DataFile("scripts/surfaces/jewelboard_surface.lua"));
        game_test::ServeFile(
            "scripts/surfaces.lua",
            "Surfaces = { { name = 'jb_sample', script = 'surfaces/jb_sample/definition.lua' },"
            " { name = 'hud', script = 't/hud.lua' },"
            " { name = 'zoom', script = 't/zoom.lua' },"
            " { name = 'dialogue', script = 't/dialogue.lua' } }");
        previousSeeds = lantern_works::SetSeedSource([] { return 5489u; });
        previousSounds = lantern_works::SetSoundPlayListener(
            [this](const KS50::str& sound, bool, float, uint32_t) { sounds.push_back(sound.c_str()); });
    }
    void TearDown() override {
        lantern_works::SetSoundPlayListener(previousSounds);
        lantern_works::SetSeedSource(previousSeeds);
        windowManager->DestroyAll();
        lantern_works::PuzzleLogicalSequence::Destroy();
        // The state hands its inventory back through the game's wiring, so
        // it goes before the wiring does.
        lantern_works::GameState::Destroy();
        minigame_test::MiniGameTest::TearDown();
    }

    // A game window over the sample board, the HUD, the zoom-in and the
    // dialogue layer; answers the board.
    boost::shared_ptr<lantern_works::JBSurface> OpenBoard() {
        lantern_works::GameWindow* made = new lantern_works::GameWindow();
        screen->AddChild(made, false);
        std::unique_ptr<KS50::TLuaTable> style = Table(
            "{ surface_list = { Surfaces = { 'jb_sample', 'hud', 'zoom', 'dialogue' }, ActiveSurface = 1 } "
            "}");
        KS50::TWindowStyle windowStyle(style.get());
        made->Init(&windowStyle);
        window = made;
        return boost::dynamic_pointer_cast<lantern_works::JBSurface>(Container().FindSurface("jb_sample"));
    }
    // A board built by the factory outside any window.
    boost::shared_ptr<lantern_works::JBSurface> LoadBoard() {
        const lantern_works::BasicSurface::Ptr surface =
            lantern_works::SurfaceFactory::Instance().LoadSurfaceByName("jb_sample");
        surface->LoadRecursive();
        return boost::dynamic_pointer_cast<lantern_works::JBSurface>(surface);
    }

public:
    // Puts a jewel of the grid's letter on every playable cell that has
    // one; the board's own shape and covers stay.
    static void Place(lantern_works::JBSurface& board, const Grid& grid) {
        lantern_works::JewelRules& rules = board.GetRules();
        for (int32_t r = 0; r < rules.Rows(); ++r) {
            for (int32_t c = 0; c < rules.Columns(); ++c) {
                const size_t type = TypeLetters().find(grid[r][c]);
                if (type == std::string::npos || rules.At(r, c).kind < 2) continue;
                lantern_works::VisualItemSet* set = board.CloneJewel(uint32_t(type));
                ASSERT_NE(set, nullptr);
                set->SetPosition(Center(board, r, c));
                board.Board(r, c).PlaceJewel(set, uint32_t(type));
                ++rules.types[type].count;
            }
        }
    }
    static KS50::TVec2 Center(lantern_works::JBSurface& board, int32_t row, int32_t column) {
        return board.Board(row, column).picture->GetCenter();
    }
    static KS50::TPoint Point(lantern_works::JBSurface& board, int32_t row, int32_t column,
                              KS50::TVec2 by = KS50::TVec2()) {
        const KS50::TVec2 at = Center(board, row, column) + by;
        return KS50::TPoint(int32_t(at.x), int32_t(at.y));
    }

protected:
    // The delayed calls stored for a surface not shown, as
    // "statement @delay [context]".
    static Lines Queued() {
        Lines statements;
        for (const auto& call : lantern_works::GameState::Instance().GetDelayedCalls())
            statements.push_back(std::string(call.second.statement.c_str()) + " @" +
                                 std::to_string(call.second.duration) + " [" + call.second.surface.c_str() +
                                 "]");
        return statements;
    }
    bool Heard(const std::string& sound) const {
        return std::find(sounds.begin(), sounds.end(), sound) != sounds.end();
    }

    Lines sounds;
    lantern_works::SeedSource previousSeeds;
    lantern_works::SoundPlayListener previousSounds;
};

}  // namespace jewel_test
