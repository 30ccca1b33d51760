// The atom puzzle on its sample board: the built board with its shadows,
// selecting and the arrows, slides on the driven clock with input blocked,
// and the win leading to the map.
#include <gtest/gtest.h>

#include "engine/visualitem/Image.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/surfaces/minigame/AtomSlidingSurface.h"
#include "implementation/surfaces/minigame/PuzzleTestKit.h"

using namespace lantern_works;
using puzzle_test::Lines;

namespace {

class AtomSlidingSurfaceTest : public puzzle_test::PuzzleTest {
protected:
    void SetUp() override {
        PuzzleTest::SetUp();
        atoms = OpenPuzzle<AtomSlidingSurface>("atoms_sample");
        ASSERT_TRUE(atoms);
        log.clear();
    }
    void TearDown() override {
        atoms.reset();
        PuzzleTest::TearDown();
    }
    KS50::TVec2 AtomCentre(int32_t row, int32_t column) {
        return atoms->GetAtomAt(row, column)->GetCurrentImage()->GetPosition(false);
    }
    // Frames of 20 ms until the atom has stopped (at most 2 s).
    int Settle() {
        int frames = 0;
        while (atoms->IsMoving() && frames < 100) {
            Frames(1, 20);
            ++frames;
        }
        return frames;
    }

    boost::shared_ptr<AtomSlidingSurface> atoms;
};

}  // namespace

TEST_F(AtomSlidingSurfaceTest, TheBoardIsBuiltWithAtomsAndShadows) {
    EXPECT_TRUE(atoms->IsKindOf(SurfaceKind::kAtomixSurface));
    EXPECT_TRUE(atoms->IsKindOf(SurfaceKind::kMiniGameSurface));
    EXPECT_FALSE(atoms->IsInputBlocked());
    VisualItemManager& manager = *atoms->GetVisualItemManager();
    EXPECT_EQ(atoms->GetAtomAt(2, 1), manager.GetSet("atoms_sample_pr_assemble0", false));
    EXPECT_EQ(atoms->GetAtomAt(4, 5), manager.GetSet("atoms_sample_pr_assemble2", false));
    EXPECT_EQ(AtomCentre(2, 2), atoms->GetCellCentre(2, 2));
    EXPECT_EQ(atoms->GetCellCentre(0, 0), KS50::TVec2(352, 192));
    // Walls have no cell shown, floors take the floor tile.
    EXPECT_FALSE(manager.GetSet("atoms_sample_pr_blr1s4", false)->IsEnabled());
    EXPECT_TRUE(manager.GetSet("atoms_sample_pr_blr1s1", false)->IsEnabled());
    EXPECT_FALSE(manager.GetSet("atoms_sample_pr_policko", false)->IsEnabled());
    // A corner, an edge and a cell beside a wall.
    EXPECT_EQ(atoms->GetShadow(0, 0), manager.GetSet("atoms_sample_ef_sh20", false));
    EXPECT_EQ(atoms->GetShadow(0, 1), manager.GetSet("atoms_sample_ef_sh4", false));
    EXPECT_EQ(atoms->GetShadow(1, 3), manager.GetSet("atoms_sample_ef_sh4", false));
    EXPECT_FALSE(atoms->GetShadow(3, 3));
    EXPECT_FALSE(manager.GetSet("atoms_sample_ef_sh4", false)->IsEnabled());
}

TEST_F(AtomSlidingSurfaceTest, APressOnAnAtomShowsItsArrows) {
    atoms->PressCell(2, 2);
    EXPECT_EQ(atoms->GetSelection(), (AtomRules::Cell{2, 2}));
    EXPECT_TRUE(atoms->GetVisualItemManager()->GetSet("atoms_sample_ef_preselect", false)->IsEnabled());
    // Up and down are free, the atom beside on the left has no arrow, the
    // floor on the right has.
    EXPECT_EQ(atoms->GetArrowTarget(0), (AtomRules::Cell{1, 2}));
    EXPECT_EQ(atoms->GetArrowTarget(1), (AtomRules::Cell{2, 3}));
    EXPECT_EQ(atoms->GetArrowTarget(2), (AtomRules::Cell{3, 2}));
    EXPECT_TRUE(atoms->GetArrowTarget(3).IsNone());
    EXPECT_TRUE(atoms->GetArrow(1)->IsEnabled());
    EXPECT_FALSE(atoms->GetArrow(3)->IsEnabled());
    EXPECT_EQ(atoms->GetArrow(1)->GetCurrentImage()->GetPosition(true), atoms->GetCellCentre(2, 3));
    // A press on a floor cell no arrow points at does nothing.
    atoms->PressCell(0, 0);
    EXPECT_EQ(atoms->GetSelection(), (AtomRules::Cell{2, 2}));
    EXPECT_FALSE(atoms->IsMoving());
}

TEST_F(AtomSlidingSurfaceTest, ASlideBlocksInputUntilTheAtomStops) {
    atoms->PressCell(4, 5);
    atoms->PressCell(3, 5);  // the up arrow
    ASSERT_TRUE(atoms->IsMoving());
    EXPECT_TRUE(atoms->IsInputBlocked());
    EXPECT_EQ(atoms->GetBoard()[2][5], 4u);
    EXPECT_EQ(atoms->GetBoard()[4][5], 1u);
    // Blocked, a press selects nothing.
    bool handled = false;
    atoms->OnMouseDown(KS50::TPoint(416, 320), handled);
    EXPECT_TRUE(atoms->GetSelection().IsNone());
    // Two cells and one: 300 ms.
    Frames(1, 20);
    const int frames = Settle();
    EXPECT_GE(frames, 12);
    EXPECT_LE(frames, 16);
    EXPECT_FALSE(atoms->IsInputBlocked());
    EXPECT_EQ(AtomCentre(2, 5), atoms->GetCellCentre(2, 5));
    // Not won: the atom stays selected where it stopped.
    EXPECT_EQ(atoms->GetSelection(), (AtomRules::Cell{2, 5}));
    EXPECT_TRUE(Queued().empty());
}

TEST_F(AtomSlidingSurfaceTest, ADragPushesTheAtomAndADiagonalDoesNot) {
    atoms->PressCell(4, 5);
    bool handled = false;
    atoms->OnMouseDown(KS50::TPoint(0, 0), handled);
    const KS50::TVec2 centre = atoms->GetCellCentre(4, 5);
    // Diagonal: up and left at once.
    atoms->OnMouseMove(KS50::TPoint(int32_t(centre.x) - 30, int32_t(centre.y) - 30), handled);
    EXPECT_FALSE(atoms->IsMoving());
    atoms->OnMouseMove(KS50::TPoint(int32_t(centre.x) - 25, int32_t(centre.y) - 25), handled);
    EXPECT_FALSE(atoms->IsMoving());
    atoms->OnMouseMove(KS50::TPoint(int32_t(centre.x) - 26, int32_t(centre.y)), handled);
    EXPECT_TRUE(atoms->IsMoving());
    EXPECT_EQ(atoms->GetBoard()[4][3], 4u);
}

TEST_F(AtomSlidingSurfaceTest, LiningTheAtomsUpLeadsToTheMap) {
    atoms->PressCell(4, 5);
    atoms->PressCell(3, 5);
    Settle();
    atoms->PressCell(2, 4);  // the left arrow
    Settle();
    EXPECT_EQ(atoms->GetBoard()[2][3], 4u);
    EXPECT_TRUE(atoms->IsInputBlocked());
    EXPECT_TRUE(atoms->GetSelection().IsNone());
    EXPECT_EQ(Queued(), (Lines{"3000 PrecacheAndSwitchTo('map')"}));
    const KeyedAnimation::Ptr good = atoms->GetVisualItemManager()
                                         ->GetSet("atoms_sample_ef_good", false)
                                         ->GetAnimation(AnimationType::atTransparency);
    ASSERT_TRUE(good);
    EXPECT_FALSE(good->GetSequencer()->IsPaused());
    // A skip answers true and moves nothing.
    EXPECT_TRUE(atoms->CheckAndFinish(true));
}

namespace {

// A board under a name of the game's location list: the sample's pictures
// and table with its sets named after the board.
class AtomixBoardTest : public puzzle_test::PuzzleTest {
protected:
    void SetUp() override {
        PuzzleTest::SetUp();
        game_test::ServeFile("t/bp_atomix.lua",
                             "SurfaceInfo = { ContainerSurfaceType = 1, Visible = false,"
                             " Load = { SurfaceType = 'atom_sliding_surface',"
                             " SurfaceRoot = 'surfaces/atoms_sample/' } }");
        std::string table = original = surface_test::DataFile("surfaces/atoms_sample/surface.lua");
        for (size_t at = table.find("atoms_sample_"); at != std::string::npos;
             at = table.find("atoms_sample_", at))
            table.replace(at, 13, "bp_atomix_");
        game_test::ServeFile("surfaces/atoms_sample/surface.lua", table);
    }
    void TearDown() override {
        game_test::ServeFile("surfaces/atoms_sample/surface.lua", original);
        PuzzleTest::TearDown();
    }
    std::string original;
};

}  // namespace

TEST_F(AtomixBoardTest, ABoardOfTheLocationListQueuesItsFirstVisitWindow) {
    const boost::shared_ptr<AtomSlidingSurface> atoms = OpenPuzzle<AtomSlidingSurface>("bp_atomix");
    ASSERT_TRUE(atoms);
    EXPECT_TRUE(atoms->IsFirstVisitShown());
    EXPECT_EQ(atoms->GetAtomAt(2, 1), atoms->GetVisualItemManager()->GetSet("bp_atomix_pr_assemble0", false));
}
