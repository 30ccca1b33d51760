/*
 * Sets up a hidden object room for search tests and drives it by hand. Setup swaps in the
 * fixture's own item class, seed source and HUD finder and fills the surface container; a test
 * then starts a flow on the room, moves the clock and reads the lines gathered in the shared log.
 * The lookups go through the current flow or the room, so they need a started flow.
 */
#include "SearchTestKit.h"

#include <algorithm>

#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"

using namespace lantern_works;

namespace search_test {

std::string SearchHud::Name(VisualItemSet* set) { return set ? set->GetName().c_str() : "(none)"; }

void SearchTest::SetUp() {
    SceneApiTest::SetUp();
    previousPlain = PuzzleLogicalBlock::SetItemClass(2000, &PlainSceneItem::Create);
    // The lambda reads the field at each call, so a test may change the seed after setup.
    previousSeeds = SetSeedSource([this] { return seed; });
    SetHudFinder([this] { return &searchHud; });
    // The search's way back leads to the map.
    game_test::ServeFile("scripts/surfaces.lua",
                         "Surfaces = { { name = 'jb_ancientcity', script = 'test/jb_ancientcity.lua' },"
                         " { name = 'map', script = 'test/map.lua' } }");
    game_test::ServeFile("test/map.lua",
                         "SurfaceInfo = { ContainerSurfaceType = 1, Visible = false, "
                         "Load = { SurfaceType = 'basic_surface' } }");
    SurfaceContainer& container = Container();
    // Emptied first, so that the room, the HUD layer and the dialogue go into a fresh container in
    // this order.
    container.Clear();
    room = boost::make_shared<HiddenObjectGameplaySurface>("room/");
    room->SetName("room");
    room->SetContainerType(ContainerSurfaceType::kScene);
    container.AddSurface(room);
    container.AddSurface(hudLayer);
    container.AddSurface(dialogue);
    container.PushActiveType(ContainerSurfaceType::kScene);
}

// The flow goes before the room whose surface its block was attached to, and the earlier seed
// source and item class are put back before the base tears down.
void SearchTest::TearDown() {
    PuzzleLogicalSequence::Destroy();
    room.reset();
    SetSeedSource(previousSeeds);
    PuzzleLogicalBlock::SetItemClass(2000, previousPlain);
    SceneApiTest::TearDown();
}

// The sets named in roomSets must be filled in before this call, since they join the room before
// the flow starts and its areas attach.
PuzzleLogicalSequence& SearchTest::StartRoom(const std::string& definition) {
    for (const std::string& name : roomSets)
        room->GetVisualItemManager()->AddSet(new VisualItemSet(name.c_str()), nullptr);
    PuzzleLogicalSequence& sequence = Start(definition);
    sequence.SetCurrentScreen("room");
    PuzzleLogicalBlock* block = sequence.GetCurrentBlock();
    // As the start applies the block: while it restores, its doors joined
    // to their places.
    sequence.SetRestoringState(true);
    block->PrepareConnections();
    sequence.SetRestoringState(false);
    block->AttachAreas("room", true, room.get());
    block->EnterMainArea("room");
    room->Show(true);
    room->Activate();
    return sequence;
}

// Time passes in whole steps of 30 ms, so the length rounds up: 100 runs four steps, 120 ms. The
// clock moves before each update, so the effects see the new time.
void SearchTest::Play(uint32_t ms) {
    for (uint32_t done = 0; done < ms; done += 30) {
        game_test::NowUs() += 30000;
        room->GetEffectList()->Update();
    }
}

LogicalItem* SearchTest::Item(const char* name) const {
    return PuzzleLogicalSequence::GetInstance()->FindItem(name);
}

LogicalAreaItem* SearchTest::Area(const char* name) const {
    return PuzzleLogicalSequence::GetInstance()->GetCurrentBlock()->FindArea(name);
}

VisualItemSet* SearchTest::Set(const char* name) const {
    return room->GetVisualItemManager()->GetSet(name, true);
}

// Swapping leaves the log empty, so each call returns just the lines added since the one before.
Lines SearchTest::Take() {
    Lines taken;
    taken.swap(log);
    return taken;
}

// Matches a whole line, not a part of one, and leaves the log as it is.
bool SearchTest::Has(const std::string& line) const {
    return std::find(log.begin(), log.end(), line) != log.end();
}

}  // namespace search_test
