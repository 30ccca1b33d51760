// The collect list, the inventory model with its icons and the inventory
// bar, on the sample HUD, icons and "auxilary" manager, over the recording
// renderer and a driven clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/foundation/TEvent.h"
#include "core/lua/TScript.h"
#include "core/window/TModalWindow.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/PickEffects.h"
#include "implementation/Cursor.h"
#include "implementation/GameWiring.h"
#include "implementation/surfaces/hud/HoContainer.h"
#include "implementation/surfaces/hud/InventoryContainerHudDrawer.h"
#include "implementation/surfaces/hud/InventoryRules.h"
#include "implementation/surfaces/hud/InventoryTestKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using hud_test::InventoryTest;
using hud_test::TestManagers;
using item_test::RecordingTexture;
using KS50::TPoint;
using KS50::TVec2;

namespace {

// Receives the entry-clicked event and keeps the names in the order of the presses, so a test can
// check both which entry was pressed and that no other press got through.
struct Clicks {
    void Clicked(const boost::shared_ptr<InventoryEntry>& entry) {
        names.push_back(entry->GetName().c_str());
    }
    std::vector<std::string> names;
};
typedef ParametricHandler<Clicks, const boost::shared_ptr<InventoryEntry>&> ClickHandler;

// An item whose state-1 picture is the given set: what a pick flies.
class PickedItem : public hud_test::NamedItem {
public:
    // Holds one component, under state 1, with one set in it. The item's name differs from the
    // inventory entry's name used in the pick test, which shows whose name ends up as the pick's
    // tag.
    explicit PickedItem(VisualItemSet* set) : NamedItem("sample_room_key_1", 1) {
        LogicalItemComponent* component = new LogicalItemComponent(this);
        LogicalItemComponent::SetEntry entry;
        entry.set = set;
        component->sets.push_back(entry);
        components[1] = component;
    }
};

// The bar's whole motion is this one sequence: the first half of it raises the bar, the second
// half lowers it. It is looked up afresh on each call, so no test holds on to a sequencer from an
// earlier window.
Sequencer::Ptr BarSequencer() {
    return AnimationRegistry::GetInstance().FindAnimation("AdvHud", false)->GetSequencer();
}

// Gives plain pointers to effects that the HUD's list holds. They are good only until the list is
// cleared or an effect leaves it, so copy what is needed before running frames. The kind is
// checked first because the cast itself checks nothing.
std::vector<const DelayEffect*> Delays(HudSurface& hud) {
    std::vector<const DelayEffect*> out;
    for (const LwEffect::Ptr& effect : *hud.GetEffectList())
        if (effect->GetKind() == LwEffect::kDelayEffect)
            out.push_back(static_cast<const DelayEffect*>(effect.get()));
    return out;
}

int Count(const std::vector<std::string>& list, const std::string& name) {
    return int(std::count(list.begin(), list.end(), name));
}

// The game as the engine drives it: pointer events through the window
// manager, to the game cursor (a root window) and to the window under the
// pointer; frames of 23 ms, as on a busy machine (they do not divide the
// bar's rise, which then ends between two frames, as it mostly does in play),
// each running the game window's timer while it is on top and drawing it; a
// pause as a window over the game, the game clocks stopped. Moves come
// between frames; now counts game time, in ms.
class Play {
public:
    static const uint32_t kFrame = 23;

    // The window manager must know the cursor as a root window before the first event is sent,
    // since pointer moves are meant to reach it as well as the game.
    Play(KS50::TWindowManager& manager, GameWindow& game) : manager(manager), game(game) {
        // As the game's definition makes it.
        game.SetSize(1024, 768);
        manager.AddRootWindow(Cursor::Instance());
    }
    // A failed ASSERT can leave a test in the middle of a pause; resuming here keeps the modal
    // window and the stopped clocks out of the next test. The tests call CloseGame() before this
    // runs, so the destructor must not touch the game.
    ~Play() {
        if (pause) Resume();
        Cursor::Destroy();
    }
    // Time moves first, so the timer and the drawing see the new time. During a pause the game is
    // still drawn under the modal window but gets no timer call.
    void Frame() {
        Tick(kFrame);
        if (!pause) game.OnTimer();
        game.Draw();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // The 7 ms put the move between two frames. A move followed by a frame therefore adds 30 ms to
    // the game time, which matters when a test measures how long the bar took.
    void MoveTo(const TPoint& at) {
        Tick(7);
        Send(KS50::kEventMouseMove, at);
    }
    // Press and release share one clock reading, with no frame between them.
    void Click(const TPoint& at) {
        Send(KS50::kEventMouseDown, at);
        Send(KS50::kEventMouseUp, at);
    }
    // Off the window, onto another window over it.
    void LeaveWindow() { Send(KS50::kEventMouseLeave, TPoint()); }
    // The pointer doubles as the pause flag: while it is set, Frame() skips the timer and Tick()
    // leaves the game time alone. The clock stack is switched as well, because the driven clock
    // itself keeps moving.
    void Pause() {
        pause = new KS50::TModalWindow();
        pause->SetName("pause");
        manager.PushModal(pause);
        GetClockStack()->SetRunningState(ClockStack::kMusicOnly);
    }
    // Undoes Pause(): the modal window goes, the flag is cleared, and the game clocks run again.
    // No frame is run here, so the caller decides when the game first looks at the pointer again.
    void Resume() {
        manager.PopModal();
        pause = nullptr;
        GetClockStack()->SetRunningState(ClockStack::kAllRunning);
    }

    uint32_t now = 0;

private:
    // The driven clock is in microseconds and widened before multiplying. Ten paused frames move
    // it on by 230 ms and the game time by nothing.
    void Tick(uint32_t ms) {
        game_test::NowUs() += uint64_t{ms} * 1000u;
        if (!pause) now += ms;
    }
    // Events enter at the window manager, so a modal window on top gets them in place of the game.
    // That is what lets a test move the pointer behind the game's back during a pause.
    void Send(uint32_t kind, const TPoint& at) {
        KS50::TEvent event = KS50::MakeTEvent(kind, 0, at, 0);
        manager.HandleEvent(&event);
    }

    KS50::TWindowManager& manager;
    GameWindow& game;
    KS50::TModalWindow* pause = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------
// The collect list

TEST_F(InventoryTest, TheCollectListHoldsTwelveFoundByNameIgnoringCase) {
    HudSurface& hud = OpenHud();
    const boost::shared_ptr<HoContainer> list = hud.CreateHoContainer();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetControlType(), IControl::kCollectList);
    EXPECT_EQ(std::string(list->GetAnimationName().c_str()), "HoHud");
    // Twelve entries fill the list to its limit; the next one is the first that must fail, and the
    // message names it.
    for (int i = 1; i <= 12; ++i) ASSERT_TRUE(list->AddEntry(("item" + std::to_string(i)).c_str()));
    EXPECT_EQ("HoContainer overflowed maximum limit of items 12 by item late",
              FatalMessageOf([&] { list->AddEntry("late"); }));
    // The result is compared with the stored third entry itself, which rules out a copy or an
    // entry made on demand.
    EXPECT_EQ(list->FindEntry("ITEM3", false), list->GetEntries()[2].get());
    // The flag decides what a missing name does: true gives null, false is a fatal error.
    EXPECT_EQ(list->FindEntry("other", true), nullptr);
    EXPECT_EQ("Can not find CollectEntry by name other",
              FatalMessageOf([&] { list->FindEntry("other", false); }));
    CollectEntry& entry = *list->GetEntries()[0];
    // Types 0 to 2 are in use, so 3 is the first value out of range.
    EXPECT_EQ("Unknown visualization type", FatalMessageOf([&] { entry.SetVisualizationType(3); }));
}

TEST_F(InventoryTest, ACollectEntryShowsItsLocalisedNameAndCountInBold) {
    // An entry whose count was never set reads the same as one counted once.
    CollectEntry entry("sample_room_key");
    EXPECT_EQ(std::string(entry.GetText().c_str()), "<b>Key</b>");
    entry.SetCount(1);
    EXPECT_EQ(std::string(entry.GetText().c_str()), "<b>Key</b>");
    entry.SetCount(3);
    EXPECT_EQ(std::string(entry.GetText().c_str()), "<b>Key: 3x</b>");
    // The display text is the same wording without the bold tags.
    EXPECT_EQ(std::string(entry.GetDisplayText().c_str()), "Key: 3x");
    // The list is indexed by the visualization type's number, so its order must follow those
    // numbers.
    const KS50::TVec4 colours[] = {
        {0.1f, 0.05f, 0.05f, 1}, {0.3f, 0.3f, 0.3f, 0.1f}, {0.43f, 0.05f, 0.05f, 1}};
    for (uint32_t type : {2u, 1u, 0u}) {
        entry.SetVisualizationType(type);
        EXPECT_EQ(entry.GetColor(), colours[type]) << type;
    }
}

TEST_F(InventoryTest, PressesOnTheCollectGrid) {
    HudSurface& hud = OpenHud();
    const boost::shared_ptr<HoContainer> list = hud.CreateHoContainer();
    list->AddEntry("sample_room_key")->SetVisualizationType(CollectEntry::kFound);
    list->AddEntry("sample_room_vase")->SetVisualizationType(CollectEntry::kBlocked);
    const KS50::TRect region = Set("hud_rg_hocontainer").GetItem(0)->GetImageRect();
    // Gives the centre of a cell, worked out with the same grid rule as the tests in
    // InventoryRulesTest, so the presses follow the region if the sample HUD moves it.
    const auto inside = [&](unsigned index) {
        const InventoryRules::GridCell cell = InventoryRules::CollectCell(region, index);
        return TPoint(cell.origin.x + cell.width / 2, cell.origin.y + cell.height / 2);
    };
    // A known text goes into the status bar first; a press that publishes nothing leaves it
    // standing, which an empty bar could not show.
    hud.PublishStatusText("before");
    // The list has two entries, so cell 5 is empty and the press is not taken. A found entry takes
    // the press silently, and a blocked one takes it and says why.
    EXPECT_FALSE(list->OnMouseDown(inside(5)));
    EXPECT_TRUE(list->OnMouseDown(inside(0)));
    EXPECT_EQ(Text("txt_hud_statusbar"), "before");
    EXPECT_TRUE(list->OnMouseDown(inside(1)));
    EXPECT_EQ(Text("txt_hud_statusbar"), "Needs something first");
}

TEST_F(InventoryTest, OnlyBlockedLeftAsksForTheInventoryInAChapterWithTheBarClosed) {
    HudSurface& hud = OpenHud();
    const boost::shared_ptr<HoContainer> list = hud.CreateHoContainer();
    list->AddEntry("a")->SetVisualizationType(CollectEntry::kFound);
    CollectEntry* second = list->AddEntry("b");
    second->SetVisualizationType(CollectEntry::kBlocked);
    // The list is already in the state that asks for the inventory; chapter 0 alone holds the
    // request back, as the same call in chapter 1 shows.
    GameState::Instance().SetChapter(0);
    list->CheckOnlyBlockedLeft();
    EXPECT_EQ(Count(icons.shown, "UseInventory"), 0);
    GameState::Instance().SetChapter(1);
    list->CheckOnlyBlockedLeft();
    EXPECT_EQ(Count(icons.shown, "UseInventory"), 1);
    // One entry still to find means there is other work left than the blocked ones.
    second->SetVisualizationType(CollectEntry::kToFind);
    list->CheckOnlyBlockedLeft();
    // With both entries found nothing is blocked, so there is nothing to use the inventory for.
    second->SetVisualizationType(CollectEntry::kFound);
    list->CheckOnlyBlockedLeft();
    // The guide's names pile up over the whole test, so a count still at 1 means that neither of
    // the last two checks asked.
    EXPECT_EQ(Count(icons.shown, "UseInventory"), 1);
    second->SetVisualizationType(CollectEntry::kBlocked);
    // Back to the state that would ask, but with the bar open. The 400 ms outlast the bar's rise.
    hud.RequestInventory(true, true);
    Run(400);
    ASSERT_TRUE(hud.IsInventoryOpen());
    list->CheckOnlyBlockedLeft();
    EXPECT_EQ(Count(icons.shown, "UseInventory"), 1);
}

// The drawer goes with the HUD: hidden for the main menu, no edge of it stays.
TEST_F(InventoryTest, HidingTheHudClosesTheDrawer) {
    HudSurface& hud = OpenHud();
    // Both ways of hiding must take the bar along, the gradual one and the immediate one.
    for (const bool immediately : {false, true}) {
        SCOPED_TRACE(immediately);
        // The first pass leaves the HUD hidden, so it is shown again before the bar is opened.
        hud.ShowHud();
        hud.RequestInventory(true, true);
        Run(400);
        ASSERT_TRUE(hud.IsInventoryOpen());
        if (immediately)
            hud.HideHudImmediately(false);
        else
            hud.HideHud();
        // Time for the hiding and for the bar's way down, whichever way the HUD was told to go.
        Run(1500);
        EXPECT_FALSE(hud.IsInventoryOpen());
    }
}

TEST_F(InventoryTest, TheHudShowsTheCollectListInItsSlot) {
    HudSurface& hud = OpenHud();
    const boost::shared_ptr<HoContainer> list = hud.CreateHoContainer();
    HudLink& link = FindHud();
    link.SetActiveControl(list);
    // The link answers with the new control at once; the HUD's current control is checked only
    // after frames have run.
    EXPECT_EQ(link.GetActiveControl(), list);
    Run(400);
    EXPECT_TRUE(IControl::Ptr(list) == hud.GetCurrentControl());
    // An empty pointer takes the control out of the slot.
    link.SetActiveControl(boost::shared_ptr<HoContainer>());
    EXPECT_FALSE(link.GetActiveControl());
}

// ---------------------------------------------------------------------------
// The model and its icons

TEST_F(InventoryTest, TheIconTableAndItsFatalErrors) {
    const IconVisual& store = IconVisual::Instance();
    EXPECT_EQ(store.GetDefinitions().size(), 6u);
    EXPECT_EQ(store.GetDefinition("sample_seeds").standard, IconVisual::kBag);
    EXPECT_EQ(store.GetDefinition("sample_seeds").large, IconVisual::kLargeFile);
    EXPECT_EQ("Can not find entry with name nothing",
              FatalMessageOf([&] { Inventory().FindEntry("nothing", false); }));
    EXPECT_EQ("Can not find icon defininition with name nothing",
              FatalMessageOf([&] { store.GetDefinition("nothing"); }));
    EXPECT_EQ("Unknown definition type at icon sample_lantern",
              FatalMessageOf([&] { store.CreateImage("sample_lantern", 4); }));
    // The store finds its composing sets through the manager registered under this name. An empty
    // manager in its place makes the area lookup fail for a known icon of a known type. The real
    // one must go back before this test ends, because the substitute is a local.
    VisualItemManager* auxilary = TestManagers()["auxilary"];
    VisualItemManager empty;
    TestManagers()["auxilary"] = &empty;
    EXPECT_EQ("Can not locate area asset", FatalMessageOf([&] { store.CreateImage("sample_seeds", 2); }));
    TestManagers()["auxilary"] = auxilary;

    // The store reads its table when it is made, so the old one has to go before the new table can
    // take effect. The reference taken above is dead from here on. The second row of the new table
    // has no name, and that makes the load fatal.
    IconVisual::Destroy();
    game_test::ServeFile("icons/icons.lua", "return { { name = 'a' }, { standard = 1 } }");
    EXPECT_EQ("Icon name can not be emtpy!", FatalMessageOf([&] { IconVisual::Instance(); }));
}

TEST_F(InventoryTest, AnEntryGetsItsIconsWhenMade) {
    // The constructor looks up the definition and makes both pictures, a 48-pixel one and a
    // 96-pixel one. An entry with an unknown name therefore fails while it is being made, not
    // later when it is drawn.
    InventoryEntry lantern("sample_lantern");
    ASSERT_TRUE(lantern.GetStandardImage());
    ASSERT_TRUE(lantern.GetLargeImage());
    EXPECT_EQ(lantern.GetStandardImage()->GetSize(), TPoint(48, 48));
    EXPECT_EQ(lantern.GetLargeImage()->GetSize(), TPoint(96, 96));
    EXPECT_EQ("Can not find icon defininition with name stranger",
              FatalMessageOf([&] { InventoryEntry stranger("stranger"); }));
}

TEST_F(InventoryTest, ABagIsComposedInOneTargetOfItsAreasSize) {
    // Clears the calls recorded during setup, so the counts below belong to one composed image.
    backend->Clear();
    std::unique_ptr<Image> bag(IconVisual::Instance().CreateImage("sample_seeds", IconVisual::kBag));
    EXPECT_EQ(bag->GetSize(), TPoint(64, 64));
    // Each begin has its matching end, or the following drawing would still go into the bag's
    // picture.
    EXPECT_EQ(backend->Count("BeginRenderTarget"), 1);
    EXPECT_EQ(backend->Count("EndRenderTarget"), 1);
    EXPECT_EQ(backend->Count("Begin2dState"), 1);
    EXPECT_EQ(backend->Count("End2dState"), 1);
    // In name order: the bag, then the item's picture where the holder is;
    // the area and the holder are never drawn.
    const std::vector<RecordingTexture::DrawCall>& draws = RecordingTexture::Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].texture, "icons/images/aux_bag.png");
    // The middle of the 64 by 64 area is (32, 32), where the bag sits; the item hangs 4 pixels
    // lower, at the holder.
    EXPECT_EQ(At(draws[0].params), TVec2(32, 32));
    EXPECT_EQ(draws[1].texture, "icons/images/icons_pr_sample_seeds.png");
    EXPECT_EQ(At(draws[1].params), TVec2(32, 36));

    // The recorder keeps one shared list, and draws above refers to it, so it is emptied here too.
    RecordingTexture::Draws().clear();
    std::unique_ptr<Image> photo(IconVisual::Instance().CreateImage("sample_photo", IconVisual::kPolaroid));
    // A polaroid has its own area, 64 by 76, with its middle at (32, 38). The picture sits 8
    // pixels above that.
    EXPECT_EQ(photo->GetSize(), TPoint(64, 76));
    ASSERT_EQ(RecordingTexture::Draws().size(), 2u);
    EXPECT_EQ(RecordingTexture::Draws()[0].texture, "icons/images/aux_polaroid.png");
    EXPECT_EQ(At(RecordingTexture::Draws()[0].params), TVec2(32, 38));
    EXPECT_EQ(At(RecordingTexture::Draws()[1].params), TVec2(32, 30));
}

TEST_F(InventoryTest, ARefusedTargetGivesThePlainPicture) {
    // With no target to draw into, the caller still gets a usable image: the item's own 48 by 48
    // picture in place of the 64 by 64 bag.
    backend->failRenderTarget = true;
    render_test::LogLines lines;
    std::unique_ptr<Image> bag(IconVisual::Instance().CreateImage("sample_seeds", IconVisual::kBag));
    EXPECT_EQ(bag->GetSize(), TPoint(48, 48));
    // Nothing was begun, so nothing may be ended or drawn either.
    EXPECT_EQ(backend->Count("Begin2dState"), 0);
    EXPECT_EQ(backend->Count("EndRenderTarget"), 0);
    EXPECT_TRUE(RecordingTexture::Draws().empty());
    int logged = 0;
    // The fallback is logged exactly once per image, so a bag that turns up without its wrapping
    // can be traced.
    for (const std::string& line : lines.Get()) logged += line.find("no render target") != std::string::npos;
    EXPECT_EQ(logged, 1);
    // Inside a frame the renderer refuses too.
    backend->failRenderTarget = false;
    // An open 2d state stands for a frame in progress. Images have to be composed outside of one,
    // otherwise the plain picture comes back as above.
    Open2d();
    std::unique_ptr<Image> inFrame(IconVisual::Instance().CreateImage("sample_seeds", IconVisual::kBag));
    Close2d();
    EXPECT_EQ(inFrame->GetSize(), TPoint(48, 48));
}

// ---------------------------------------------------------------------------
// The bar

TEST_F(InventoryTest, TheBarFollowsTheInventoryOnItsSlots) {
    HudSurface& hud = OpenHud();
    const InventoryContainerHudDrawer& bar = *hud.GetInventoryBar();
    EXPECT_EQ(bar.GetSlots().size(), 7u);
    EXPECT_EQ(std::string(bar.GetSlots().front()->GetName().c_str()), "hud_rg_caseslot01");
    const auto a = Add("sample_lantern");
    // The two numbers are the count and the total, shown as "2/5". The entries added without them
    // get no counter.
    const auto b = Add("sample_amulet", 2, 5);
    const auto c = Add("sample_seeds");
    ASSERT_EQ(bar.GetDrawers().size(), 3u);
    EXPECT_FALSE(bar.GetDrawers()[0]->GetCounter());
    ASSERT_TRUE(bar.GetDrawers()[1]->GetCounter());
    EXPECT_EQ(std::string(bar.GetDrawers()[1]->GetCounter()->GetText().c_str()), "2/5");
    // The counter follows a change made on the entry itself; the bar is not told separately.
    b->SetCount(3);
    EXPECT_EQ(std::string(bar.GetDrawers()[1]->GetCounter()->GetText().c_str()), "3/5");

    // Removing the middle entry closes the gap: the seeds move from the third slot to the second.
    // An entry that is no longer in the bar has the position (-1, -1), which callers must treat as
    // no position.
    Inventory().RemoveEntry(b);
    ASSERT_EQ(bar.GetDrawers().size(), 2u);
    EXPECT_EQ(bar.GetDrawers()[1]->GetEntry(), c);
    EXPECT_EQ(bar.GetEntryPosition(c), Set("hud_rg_caseslot02").GetItem(0)->GetCenter());
    EXPECT_EQ(bar.GetEntryPosition(b), TVec2(-1, -1));
    EXPECT_EQ(bar.GetEntryPosition(a), Set("hud_rg_caseslot01").GetItem(0)->GetCenter());
}

TEST_F(InventoryTest, ThePoseOfTheSlotCarriesTheIcon) {
    HudSurface& hud = OpenHud();
    Add("sample_lantern");
    Add("sample_amulet");
    const InventoryContainerHudDrawer& bar = *hud.GetInventoryBar();
    ASSERT_GE(bar.GetDrawers().size(), 2u);
    const InventoryEntryDrawer& second = *bar.GetDrawers()[1];
    // Rotation and scale are read from the slot's visual item, so an icon tilts and grows with its
    // slot while the bar moves.
    VisualItem& slot = *Set("hud_rg_caseslot02").GetItem(0);
    EXPECT_FLOAT_EQ(second.GetRotation(), slot.rotation);
    EXPECT_EQ(second.GetScale(), slot.scale);
    // A drawer made by hand belongs to no slot and has no position type. Asking for its pose is
    // fatal, so the bar has to place a drawer before using it.
    InventoryEntryDrawer loose(Add("sample_photo"));
    EXPECT_EQ(
        "Can not perform GetPivot on inventory item sample_photo, because no known position type is set",
        FatalMessageOf([&] { loose.GetPivot(); }));
    EXPECT_EQ(
        "Can not perform GetScale on inventory item sample_photo, because no known position type is set",
        FatalMessageOf([&] { loose.GetScale(); }));
}

TEST_F(InventoryTest, HitBoxesAndClicks) {
    HudSurface& hud = OpenHud();
    const auto lantern = Add("sample_lantern");
    const auto amulet = Add("sample_amulet");
    InventoryContainerHudDrawer& bar = *hud.GetInventoryBar();
    // The first slot stands straight, on whole pixels.
    const TVec2 pivot = bar.GetEntryPosition(lantern);
    const InventoryEntryDrawer& drawer = *bar.GetDrawers()[0];
    // The box reaches 40 pixels each way from the slot's centre, though the icon is only 48 wide.
    // The near edge counts and the far one does not: x - 40 and x + 39 hit, x - 41 and x + 40
    // miss, which makes 80 pixels in all.
    const int x = int(pivot.x), y = int(pivot.y);
    struct Case {
        TPoint point;
        bool in;
    } cases[] = {{{x - 40, y - 40}, true}, {{x + 39, y + 39}, true}, {{x + 40, y}, false},
                 {{x, y + 40}, false},     {{x - 41, y}, false},     {{x, y - 41}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(drawer.HitTest(c.point), c.in);
    }
    Clicks clicks;
    ASSERT_TRUE(FindHud().GetInventoryEntryClickedEvent());
    Subscribe(*FindHud().GetInventoryEntryClickedEvent(), new ClickHandler(&clicks, &Clicks::Clicked));
    // Closed, the bar takes no press through the HUD.
    bool handled = false;
    hud.ShowHud();
    Run(600);
    // The slots travel with the bar, so the amulet's position is read once for the closed bar and
    // again for the open one.
    const TVec2 closed = bar.GetEntryPosition(amulet);
    hud.OnMouseDown(TPoint(int(closed.x), int(closed.y)), handled);
    EXPECT_TRUE(clicks.names.empty());
    hud.RequestInventory(true, true);
    Run(400);
    const TVec2 open = bar.GetEntryPosition(amulet);
    // The flag is shared with the first press and is reset so that the second press alone can set
    // it.
    handled = false;
    hud.OnMouseDown(TPoint(int(open.x), int(open.y)), handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(clicks.names, std::vector<std::string>{"sample_amulet"});
    // The receiver is a local of this test while the HUD lives until TearDown, so the subscription
    // is taken back here.
    Unsubscribe(*FindHud().GetInventoryEntryClickedEvent(), new ClickHandler(&clicks, nullptr));
}

TEST_F(InventoryTest, TheTooltipFadesInAfterARestAndOutOnLeaving) {
    HudSurface& hud = OpenHud();
    Add("sample_lantern");
    InventoryContainerHudDrawer& bar = *hud.GetInventoryBar();
    InventoryEntryDrawer& drawer = *bar.GetDrawers()[0];
    EXPECT_GT(drawer.GetHalfWidth(), 0.0f);
    const TVec2 pivot = drawer.GetPivot();
    const TPoint on(int(pivot.x), int(pivot.y));
    // Negative means no tooltip, as in the TooltipAlpha rule.
    EXPECT_LT(drawer.GetTooltipAlpha(), 0);
    EXPECT_TRUE(bar.OnMouseMove(on));
    // At 580 ms the pointer is still resting; at 700 ms the fade is under way, and at 900 ms it is
    // complete. The bounds in the middle are wide because the frames come in steps of 20 ms.
    Run(580);
    EXPECT_LT(drawer.GetTooltipAlpha(), 0);
    Run(120);
    EXPECT_GT(drawer.GetTooltipAlpha(), 0.2f);
    EXPECT_LT(drawer.GetTooltipAlpha(), 0.8f);
    Run(200);
    EXPECT_FLOAT_EQ(drawer.GetTooltipAlpha(), 1);
    // Off the icon the move is not taken, and the fade-out starts: about half gone after 100 ms,
    // gone after 220.
    EXPECT_FALSE(bar.OnMouseMove(TPoint(0, 0)));
    Run(100);
    EXPECT_GT(drawer.GetTooltipAlpha(), 0.2f);
    EXPECT_LT(drawer.GetTooltipAlpha(), 0.8f);
    Run(120);
    EXPECT_LT(drawer.GetTooltipAlpha(), 0);
    // Leaving early runs the same fade-out.
    bar.OnMouseMove(on);
    Run(200);
    bar.OnMouseMove(TPoint(0, 0));
    // The fade-out depends on the time since leaving and not on what was showing. With p at 0 the
    // rule gives 1 - 0 = 1, even after a rest of only 200 ms.
    EXPECT_FLOAT_EQ(drawer.GetTooltipAlpha(), 1);
    Run(220);
    EXPECT_LT(drawer.GetTooltipAlpha(), 0);
}

TEST_F(InventoryTest, AHeldEntryIsDimmedAndAFlyingOneNotDrawn) {
    HudSurface& hud = OpenHud();
    const auto lantern = Add("sample_lantern");
    Add("sample_amulet", 2, 5);
    InventoryContainerHudDrawer& bar = *hud.GetInventoryBar();
    const std::string icon = "icons/images/icons_pr_sample_lantern.png";
    Open2d();
    bar.Draw();
    ASSERT_EQ(DrawsOf(icon).size(), 1u);
    EXPECT_EQ(DrawsOf(icon)[0].tint, KS50::TVec4(1, 1, 1, 1));
    EXPECT_EQ(At(DrawsOf(icon)[0]), bar.GetEntryPosition(lantern));
    // The badge's background under the amulet.
    EXPECT_EQ(DrawsOf("icons/images/aux_inventorycounter.png").size(), 1u);
    // The list is emptied before each drawing, so the sizes below count a single pass over the
    // bar.
    RecordingTexture::Draws().clear();
    lantern->SetPresentationState(InventoryEntry::kHeld);
    bar.Draw();
    ASSERT_EQ(DrawsOf(icon).size(), 1u);
    // A held entry keeps its place in the bar, darkened to a fifth, while the real picture goes
    // with the pointer.
    EXPECT_EQ(DrawsOf(icon)[0].tint, KS50::TVec4(0.2f, 0.2f, 0.2f, 1));
    RecordingTexture::Draws().clear();
    // A flying entry is left out altogether, since the pick effect shows it on its way. Its
    // neighbour is still drawn.
    lantern->SetPresentationState(InventoryEntry::kFlying);
    bar.Draw();
    Close2d();
    EXPECT_TRUE(DrawsOf(icon).empty());
    EXPECT_EQ(DrawsOf("icons/images/icons_pr_sample_amulet.png").size(), 1u);
}

TEST_F(InventoryTest, ANewGameStateRebindsTheBar) {
    HudSurface& hud = OpenHud();
    Add("sample_lantern");
    ASSERT_EQ(hud.GetInventoryBar()->GetDrawers().size(), 1u);
    // Replaces the state made in SetUp, and its inventory with it. The bar must let go of the old
    // inventory's entries and follow the new one, or additions after a new game would not show.
    GameState::Create(0);
    EXPECT_TRUE(hud.GetInventoryBar()->GetDrawers().empty());
    Add("sample_seeds");
    ASSERT_EQ(hud.GetInventoryBar()->GetDrawers().size(), 1u);
    EXPECT_EQ(std::string(hud.GetInventoryBar()->GetDrawers()[0]->GetEntry()->GetName().c_str()),
              "sample_seeds");
}

TEST_F(InventoryTest, TheGameWiringDrawsTheHeldItemAndDropsTheIconStore) {
    // This entry is never added to the inventory; drawing a held item needs only the entry itself.
    const boost::shared_ptr<InventoryEntry> lantern(new InventoryEntry("sample_lantern"));
    GameWiring wiring;
    // The wiring is a local, so the hooks that were installed before are put back at the end of
    // the test, before it goes.
    EntryHooks* before = InstallEntryHooks(&wiring);
    Open2d();
    GetEntryHooks().DrawHeldItem(lantern.get(), TPoint(100, 200));
    Close2d();
    const auto draws = DrawsOf("icons/images/icons_pr_sample_lantern.png");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(At(draws[0]), TVec2(100, 200));
    ASSERT_TRUE(IconVisual::Exists());
    // Dropping the store is not final: the next entry made brings it back, with its pictures.
    GetEntryHooks().DestroyIconStore();
    EXPECT_FALSE(IconVisual::Exists());
    const boost::shared_ptr<InventoryEntry> again(new InventoryEntry("sample_seeds"));
    EXPECT_TRUE(again->GetStandardImage());
    InstallEntryHooks(before);
}

// ---------------------------------------------------------------------------
// The HUD's side

TEST_F(InventoryTest, TheMapIsBlockedWhileTheBarIsOpenAndEveryCloseIsTold) {
    HudSurface& hud = OpenHud();
    EXPECT_FALSE(hud.IsInventoryOpen());
    hud.RequestInventory(true, false);
    // The map is blocked from the request on, before a single frame has raised the bar.
    EXPECT_TRUE(hud.IsMapBlocked());
    EXPECT_FALSE(Button("map")->IsEnabled());
    Run(400);
    EXPECT_TRUE(hud.IsInventoryOpen());
    // The bar rests at the middle of its sequence. A close plays the second half.
    EXPECT_FLOAT_EQ(BarSequencer()->GetProgress(), 0.5f);
    // The guide, the sound and the map all react to the request itself, while the bar is still on
    // its way down.
    hud.RequestInventory(false, false);
    EXPECT_EQ(Count(icons.shown, "InventoryClosed"), 1);
    EXPECT_TRUE(Heard("inv_out"));
    EXPECT_FALSE(hud.IsMapBlocked());
    EXPECT_TRUE(Button("map")->IsEnabled());
    Run(400);
    EXPECT_FALSE(hud.IsInventoryOpen());
    // The bar is already closed and does not move, yet the guide is told again. Listeners must
    // therefore accept repeated closes.
    hud.RequestInventory(false, false);
    EXPECT_EQ(Count(icons.shown, "InventoryClosed"), 2);

    // The pause screen's lock keeps the bar closed unless forced.
    hud.SetInventoryLock(true);
    hud.RequestInventory(true, false);
    Run(400);
    EXPECT_FALSE(hud.IsInventoryOpen());
    // Force gets past the lock without lifting it.
    hud.RequestInventory(true, true);
    Run(400);
    EXPECT_TRUE(hud.IsInventoryOpen());
}

TEST_F(InventoryTest, ClosingWhileOpeningTurnsRound) {
    HudSurface& hud = OpenHud();
    hud.RequestInventory(true, false);
    // Stops the bar part of the way up. The bounds below make sure that it has moved and has not
    // yet reached the open pose.
    Run(180);
    const float p = BarSequencer()->GetProgress();
    ASSERT_GT(p, 0.1f);
    ASSERT_LT(p, 0.4f);
    hud.RequestInventory(false, false);
    // Turning round mirrors the progress: 0.3 on the way up becomes 0.7 on the way down, the same
    // height of the bar, so it does not jump.
    EXPECT_FLOAT_EQ(BarSequencer()->GetProgress(), 1 - p);
    // On down, past the key where a rise stops, and closed.
    Run(400);
    EXPECT_FALSE(hud.IsInventoryOpen());
    EXPECT_FALSE(BarSequencer()->IsRunning());
    // A closed bar can rest at 1 as well as at 0, so code must not test for 0 to learn whether it
    // is closed.
    EXPECT_FLOAT_EQ(BarSequencer()->GetProgress(), 1.0f);
}

TEST_F(InventoryTest, HoverRulesOpenAndCloseTheBar) {
    PuzzleLogicalSequence* flow = PuzzleLogicalSequence::Create();
    flow->SetActive(true);
    flow->SetCurrentScreen("sample_room");
    HudSurface& hud = OpenHud();
    // Clears the effects left from opening the HUD, so that the delays counted below come from
    // hovering.
    hud.GetEffectList()->Clear();
    // In mode 0 the pointer on the strip is ignored: no flag, no delay. The same call in mode 1
    // opens the bar.
    hud.SetHudMode(0);
    // The pointer on the bar's strip.
    bool handled = false;
    hud.OnMouseMove(CentreOf("hud_rg_advcontainer"), handled);
    hud.OnSetEntered(&Set("hud_rg_advcontainer"));
    EXPECT_EQ(hud.GetPointerOverBar(), 0);
    EXPECT_TRUE(Delays(hud).empty());
    hud.SetHudMode(1);
    hud.OnSetEntered(&Set("hud_rg_advcontainer"));
    EXPECT_EQ(hud.GetPointerOverBar(), 1);
    EXPECT_TRUE(BarSequencer()->IsRunning());
    ASSERT_EQ(Delays(hud).size(), 1u);
    // Hovering open also queues a forced close for 1.5 s later. It is forced so that the pointer
    // flag alone cannot block it; only the cursor really being on the strip or the bar does.
    EXPECT_EQ(std::string(Delays(hud)[0]->GetStatement().c_str()), "RequestInventory(false,true)");
    EXPECT_EQ(Delays(hud)[0]->GetSequencer()->GetDuration(), 1500u);
    Run(400);
    ASSERT_TRUE(hud.IsInventoryOpen());
    // The pointer over the bar keeps it open against a plain close, and on
    // the strip off the bar's background too.
    hud.RequestInventory(false, false);
    EXPECT_TRUE(hud.IsInventoryOpen());
    EXPECT_FALSE(BarSequencer()->IsRunning());
    // The bar's background reports that the pointer left it, but the pointer still is on the
    // strip, so this does not count as leaving the bar.
    hud.OnSetLeft(&Set("hud_pr_inventorybcg"));
    EXPECT_EQ(hud.GetPointerOverBar(), 1);
    EXPECT_FALSE(BarSequencer()->IsRunning());
    // Off both, it closes.
    handled = false;
    hud.OnMouseMove(TPoint(512, 300), handled);
    EXPECT_EQ(hud.GetPointerOverBar(), 0);
    EXPECT_TRUE(BarSequencer()->IsRunning());
    Run(400);
    EXPECT_FALSE(hud.IsInventoryOpen());
    // The window and its HUD go first, while the sequence they were using still exists.
    CloseGame();
    PuzzleLogicalSequence::Destroy();
}

// The region is disabled (never drawn); a pointer move over it still opens the
// bar, which rises under the pointer; leaving the bar closes it.
TEST_F(InventoryTest, ThePointerOverTheBarsRegionOpensItAndOffTheBarClosesIt) {
    PuzzleLogicalSequence* flow = PuzzleLogicalSequence::Create();
    flow->SetActive(true);
    flow->SetCurrentScreen("sample_room");
    HudSurface& hud = OpenHud();
    // Hovering needs mode 1, free buttons and a shown HUD. The second that follows lets the HUD
    // finish coming in, so that the region is where the player would see it.
    hud.SetHudMode(1);
    hud.SetButtonsBlocked(false);
    hud.ShowHud();
    Run(1000);
    ASSERT_FALSE(Set("hud_rg_advcontainer").IsEnabled());
    // The game window's pointer, where the shown HUD holds the region.
    const KS50::TRect region = Set("hud_rg_advcontainer").GetBoundingRect();
    // A point well inside the region, clear of its edges; the edges are covered by the pointer
    // paths in the next test.
    TPoint at(int(region.left) + 30, int(region.top) + 40);
    game->OnMouseMove(&at);
    EXPECT_EQ(hud.GetPointerOverBar(), 1);
    EXPECT_TRUE(BarSequencer()->IsRunning());
    Run(400);
    EXPECT_TRUE(hud.IsInventoryOpen());
    // The bar rose under the pointer at rest: one move off it closes it.
    TPoint off(512, 400);
    // A single move has to be enough, since a pointer that stays in the scene sends no more of
    // them.
    game->OnMouseMove(&off);
    EXPECT_EQ(hud.GetPointerOverBar(), 0);
    Run(400);
    EXPECT_FALSE(hud.IsInventoryOpen());
    CloseGame();
    PuzzleLogicalSequence::Destroy();
}

// Pointer paths through the game, with something carried: the bar is open
// while the pointer is over its strip or over the open bar, and once the
// pointer is over neither it closes within its closing half and a frame,
// counted in game time, whichever way the pointer went: off the window too,
// or during a pause, where the game sees it once the pause is over.
TEST_F(InventoryTest, TheBarClosesOnceThePointerIsOffItsStripAndOffTheOpenBarWhateverItsWay) {
    PuzzleLogicalSequence* flow = PuzzleLogicalSequence::Create();
    flow->SetActive(true);
    flow->SetCurrentScreen("sample_room");
    HudSurface& hud = OpenHud();
    Add("sample_gem");
    hud.SetHudMode(1);
    hud.SetButtonsBlocked(false);
    hud.ShowHud();
    Run(1000);
    Play play(*windowManager, *game);
    // The strip and the open bar, (168, 658)-(856, 768) both.
    const KS50::TRect strip = Set("hud_rg_advcontainer").GetBoundingRect();
    // The cases below are written in fixed coordinates, so the sample HUD's strip is pinned first.
    // If it moves, this fails in place of a puzzling row of cases.
    ASSERT_EQ(strip, KS50::TRect(168, 658, 856, 768));
    // Half of the sequence is the way down, and so the longest time a close may take.
    const uint32_t closing = BarSequencer()->GetDuration() / 2;
    // The right edge still belongs to the strip and the bottom one does not: 856 across is on it,
    // 857 is off, and 767 is its last row.
    const auto onStrip = [&](const TPoint& p) {
        return p.x >= strip.left && p.x <= strip.right && p.y >= strip.top && p.y < strip.bottom;
    };
    // The points from one place to another in steps of at most 2 pixels; the
    // other place alone for a jump.
    const auto path = [](TPoint from, TPoint to, bool small) {
        std::vector<TPoint> points;
        // The longer axis sets the number of steps. From (512, 660) to (512, 600) that is 60 / 2 =
        // 30, so 29 points on the way and then the end itself. A jump has n = 1, and the loop adds
        // nothing.
        const int n = small ? std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)) / 2 : 1;
        for (int i = 1; i < n; ++i)
            points.emplace_back(from.x + (to.x - from.x) * i / n, from.y + (to.y - from.y) * i / n);
        points.push_back(to);
        return points;
    };
    // kPause: paused there, the pointer moved to the other place meanwhile.
    enum Way { kJump, kSteps, kOutOfWindow, kPause };
    struct Case {
        const char* name;
        TPoint rest;
        TPoint to;
        Way way;
        // At rest past the forced close 1.5 s later, or while the bar rises.
        int restFrames = 100;
    } cases[] = {
        {"top band 658, one past the top", {512, 658}, {512, 657}, kJump},
        {"top band 658, into the scene", {512, 658}, {512, 400}, kJump},
        {"top band 660, into the scene", {512, 660}, {512, 400}, kJump},
        {"top band 660, up in steps", {512, 660}, {512, 600}, kSteps},
        {"top band 665, into the scene", {512, 665}, {512, 400}, kJump},
        {"top band 665, up in steps", {512, 665}, {512, 640}, kSteps},
        {"top band at the left edge, out left in steps", {172, 660}, {150, 660}, kSteps},
        {"top band at the right edge, out right in steps", {852, 663}, {876, 663}, kSteps},
        {"top band, one past the left edge", {300, 662}, {167, 662}, kJump},
        {"top band, one past the right edge", {700, 659}, {857, 659}, kJump},
        {"left edge, one past it", {168, 720}, {167, 720}, kJump},
        {"right edge, one past it", {856, 720}, {857, 720}, kJump},
        {"on the icon, into the scene", {302, 706}, {302, 500}, kJump},
        {"lower, into the scene", {512, 700}, {512, 400}, kJump},
        {"lower, up in steps", {512, 690}, {512, 640}, kSteps},
        {"bottom row, out of the window", {512, 767}, {512, 767}, kOutOfWindow},
        {"on the bar, out of the window over it", {600, 720}, {600, 720}, kOutOfWindow},
        {"top band 660, into the scene while the bar rises", {512, 660}, {512, 400}, kJump, 4},
        {"on the bar, paused, into the scene", {600, 720}, {512, 409}, kPause},
        {"top band 658, paused, one past the top", {512, 658}, {512, 657}, kPause},
        {"on the bar while it rises, paused, into the scene", {600, 720}, {512, 409}, kPause, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From the scene onto the rest point, which opens the bar.
        play.MoveTo(c.rest);
        play.Frames(c.restFrames);
        // A hundred frames are 2300 ms, past the forced close, and the bar must have stayed open.
        // Four frames are 92 ms, with the bar still rising, so nothing is asked of it yet.
        if (c.restFrames * Play::kFrame > 1500) {
            ASSERT_TRUE(hud.IsInventoryOpen());
        }
        // Off the strip and the bar, open on the way while over either.
        uint32_t offAt = 0;
        if (c.way == kOutOfWindow) {
            // There is no point off the bar to move to here; the leave event alone has to close
            // it.
            play.LeaveWindow();
            offAt = play.now;
        } else if (c.way == kPause) {
            play.Pause();
            play.Frames(10);
            // This move goes to the pause window. The game still believes that the pointer is on
            // the bar.
            play.MoveTo(c.to);
            play.Frames(10);
            play.Resume();
            // The time counts from the end of the pause, the earliest moment at which the game can
            // see where the pointer is.
            offAt = play.now;
            play.Frame();
        } else {
            for (const TPoint& p : path(c.rest, c.to, c.way == kSteps)) {
                play.MoveTo(p);
                if (onStrip(p)) {
                    EXPECT_TRUE(hud.IsInventoryOpen()) << p.x << "," << p.y;
                }
                // Keeps the moment of the first point off the strip; 0 means not yet, which is
                // unambiguous because the rest before it has moved the game time on.
                if (!onStrip(p) && offAt == 0) offAt = play.now;
                play.Frame();
            }
        }
        EXPECT_EQ(hud.GetPointerOverBar(), 0);
        // Closed, at rest, within its closing half and a frame.
        while (play.now - offAt < closing + Play::kFrame && (BarSequencer()->IsRunning() || hud.IsInventoryOpen()))
            play.Frame();
        // The loop above ends early once the bar is shut and at rest. Reaching this with the bar
        // still open means that the closing half and one frame were used up, and the message tells
        // how long it took.
        EXPECT_FALSE(hud.IsInventoryOpen()) << play.now - offAt << " ms off the bar";
        EXPECT_FALSE(BarSequencer()->IsRunning()) << play.now - offAt << " ms off the bar";
        // The map can be opened again.
        EXPECT_FALSE(hud.IsMapBlocked());
        // In the scene, at rest, before the next case.
        play.MoveTo(TPoint(512, 300));
        // Another 2300 ms let the case's delayed closes run out, so that none of them reaches into
        // the next case.
        play.Frames(100);
        ASSERT_FALSE(hud.IsInventoryOpen());
    }
    CloseGame();
    PuzzleLogicalSequence::Destroy();
}

// The bar comes open wherever the pointer is over its strip or over the open
// bar, also when it got there while the game did not see it (during a pause,
// off the window) or through an icon of the bar going down, and stays open
// there past its forced close; a press anywhere on the drawn bar is the bar's.
TEST_F(InventoryTest, TheBarOpensWhereverThePointerIsOnItsStripWhenTheGameSeesIt) {
    PuzzleLogicalSequence* flow = PuzzleLogicalSequence::Create();
    flow->SetActive(true);
    flow->SetCurrentScreen("sample_room");
    HudSurface& hud = OpenHud();
    const auto gem = Add("sample_gem");
    Add("sample_key");
    hud.SetHudMode(1);
    hud.SetButtonsBlocked(false);
    hud.ShowHud();
    Run(1000);
    Play play(*windowManager, *game);
    Clicks clicks;
    Subscribe(*FindHud().GetInventoryEntryClickedEvent(), new ClickHandler(&clicks, &Clicks::Clicked));
    // The way up is the first half of the sequence, and the longest time an opening may take.
    const uint32_t rising = BarSequencer()->GetDuration() / 2;
    // The open bar's pose: where its background stands at rest.
    const KS50::TRect openBar(168, 658, 856, 768);
    // Open within the bar's rise and a frame from "from" on, and on each
    // frame after it for 2 s (past the forced close), then at rest in its
    // open pose, the map blocked.
    const auto opensAndStays = [&](uint32_t from) {
        while (play.now - from < rising + Play::kFrame && !hud.IsInventoryOpen()) play.Frame();
        EXPECT_TRUE(hud.IsInventoryOpen()) << play.now - from << " ms";
        // Checks each frame and not just the end, so a bar that dips and comes back is caught. The
        // 2000 ms take in the forced close at 1500. The ASSERT leaves only this lambda; the test
        // itself goes on.
        for (uint32_t still = play.now; play.now - still < 2000;) {
            play.Frame();
            ASSERT_TRUE(hud.IsInventoryOpen()) << play.now - still << " ms after";
        }
        EXPECT_FALSE(BarSequencer()->IsRunning());
        // Open by progress is not enough: the background must stand in its full open pose, and not
        // a little short of it.
        EXPECT_EQ(Set("hud_pr_inventorybcg").GetBoundingRect(), openBar);
        EXPECT_TRUE(hud.IsMapBlocked());
    };
    const auto backToTheScene = [&] {
        play.MoveTo(TPoint(512, 300));
        play.Frames(100);
        ASSERT_FALSE(hud.IsInventoryOpen());
    };
    {
        SCOPED_TRACE("paused in the scene, onto the strip meanwhile");
        play.MoveTo(TPoint(512, 400));
        play.Frames(10);
        play.Pause();
        play.Frames(10);
        // The pause window gets this move. After the pause no further move is sent, so the game
        // has to find the pointer on the strip by itself.
        play.MoveTo(TPoint(500, 720));
        play.Frames(10);
        play.Resume();
        opensAndStays(play.now);
        backToTheScene();
    }
    {
        SCOPED_TRACE("paused on the open bar, the pointer still there");
        play.MoveTo(TPoint(600, 720));
        play.Frames(100);
        ASSERT_TRUE(hud.IsInventoryOpen());
        play.Pause();
        play.Frames(10);
        play.Resume();
        // The bar is open already, so the wait for the rise ends at once and the check is that the
        // pause did not close it.
        opensAndStays(play.now);
        backToTheScene();
    }
    {
        SCOPED_TRACE("off the window, back onto the strip");
        play.LeaveWindow();
        play.Frames(10);
        // 767 is the last row of the strip and of the window.
        play.MoveTo(TPoint(200, 767));
        opensAndStays(play.now);
        backToTheScene();
    }
    {
        SCOPED_TRACE("open, off, and at once onto the gem's icon as the bar goes down, and a press there");
        play.MoveTo(TPoint(500, 720));
        play.Frames(100);
        ASSERT_TRUE(hud.IsInventoryOpen());
        // One frame off the bar is enough to start it down, and not enough for it to get far.
        play.MoveTo(TPoint(500, 600));
        play.Frame();
        ASSERT_TRUE(BarSequencer()->IsRunning());
        // Read after that frame, because the icon is going down with the bar.
        const TVec2 icon = hud.GetInventoryBar()->GetEntryPosition(gem);
        play.MoveTo(TPoint(int(icon.x), int(icon.y)));
        // The press follows with no frame in between, so it lands while the bar is still falling.
        // It must count as a press on the gem, and the bar must turn round and come up again.
        play.Click(TPoint(int(icon.x), int(icon.y)));
        EXPECT_EQ(clicks.names, std::vector<std::string>{"sample_gem"});
        opensAndStays(play.now);
        backToTheScene();
    }
    {
        // The background's top rows lie under its rim; one past them is the
        // scene's.
        SCOPED_TRACE("presses on the open bar's top rows");
        play.MoveTo(TPoint(530, 720));
        play.Frames(100);
        ASSERT_TRUE(hud.IsInventoryOpen());
        // A press comes where a move just brought the pointer; the bar goes
        // only after it.
        for (int y : {660, 659, 658, 657}) {
            play.MoveTo(TPoint(530, y));
            // Rows 660 to 658 belong to the bar and take the press; at 657 the press is left to
            // the scene.
            EXPECT_EQ(Container().DispatchMouseDown(TPoint(530, y)), y >= 658) << y;
            // Each press gets its release, so that the next one starts afresh.
            Container().DispatchMouseUp(TPoint(530, y));
            play.Frame();
        }
    }
    Unsubscribe(*FindHud().GetInventoryEntryClickedEvent(), new ClickHandler(&clicks, nullptr));
    CloseGame();
    PuzzleLogicalSequence::Destroy();
}

TEST_F(InventoryTest, APickFliesToItsSlotAndQueuesItsReturn) {
    PuzzleLogicalSequence* flow = PuzzleLogicalSequence::Create();
    flow->SetActive(true);
    flow->SetCurrentScreen("sample_room");
    HudSurface& hud = OpenHud();
    Add("sample_lantern");
    const auto amulet = Add("sample_amulet", 1, 3);
    PickedItem picked(&Set("hud_pr_gem"));
    hud.GetEffectList()->Clear();
    // A stay other than the usual one, to see that it is used for the close and then set back.
    hud.SetStayDuration(3000);
    // The pending item supplies the picture that flies, so it has to be set before the pick.
    hud.SetPendingInventoryItem(&picked);
    hud.PickToInventory("sample_amulet", amulet);
    EXPECT_EQ(amulet->GetPresentationState(), InventoryEntry::kFlying);
    ASSERT_FALSE(hud.GetEffectList()->empty());
    ASSERT_EQ(hud.GetEffectList()->front()->GetKind(), LwEffect::kSimplePick);
    // The kind was asserted just above, which makes the cast hold.
    const SimplePick& pick = static_cast<const SimplePick&>(*hud.GetEffectList()->front());
    EXPECT_EQ(std::string(pick.GetTag().c_str()), "sample_room_key_1");
    const TVec2 slot = Set("hud_rg_caseslot02").GetItem(0)->GetCenter();
    // No frame has run yet, so the slot is still where the closed bar has it. The flight aims 170
    // pixels higher, because the bar is rising meanwhile.
    EXPECT_EQ(pick.GetTarget(), TPoint(int(slot.x), int(slot.y - 170)));
    EXPECT_TRUE(BarSequencer()->IsRunning());
    const std::vector<const DelayEffect*> delays = Delays(hud);
    ASSERT_EQ(delays.size(), 2u);
    // Statement and duration are copied out and sorted, so the test does not depend on the order
    // in which the two delays were queued.
    std::vector<std::pair<std::string, uint32_t>> queued;
    for (const DelayEffect* delay : delays)
        queued.emplace_back(delay->GetStatement().c_str(), delay->GetSequencer()->GetDuration());
    std::sort(queued.begin(), queued.end());
    // The bar goes down after the stay that was set, 3000 ms, by a plain close, which a pointer on
    // the bar can hold off.
    EXPECT_EQ(queued[0], std::make_pair(std::string("RequestInventory(false,false)"), 3000u));
    EXPECT_EQ(queued[1].first.rfind("ShowHudEntry(", 0), 0u);
    EXPECT_EQ(queued[1].second, 2000u);
    // The longer stay served this one pick; the next is back at 2000.
    EXPECT_EQ(hud.GetStayDuration(), 2000);

    // A quote in the name stays inside the one string.
    hud.GetEffectList()->Clear();
    // The name becomes part of a line of Lua, where a bare quote would end the string and a
    // backslash would change what follows it.
    hud.PickToInventory("it's \\ odd", amulet);
    std::string statement;
    for (const DelayEffect* delay : Delays(hud))
        if (std::string(delay->GetStatement().c_str()).rfind("ShowHudEntry", 0) == 0)
            statement = delay->GetStatement().c_str();
    KS50::TScript* script = windowManager->GetScript();
    script->DoLuaString("function ShowHudEntry(name) shown_name = name end");
    script->DoLuaString(statement.c_str());
    EXPECT_EQ(std::string(script->GetGlobalString("shown_name").c_str()), "it's \\ odd");
    CloseGame();
    PuzzleLogicalSequence::Destroy();
}

TEST_F(InventoryTest, APickWithoutASlotDoesNotFly) {
    HudSurface& hud = OpenHud();
    const char* names[] = {"sample_lantern", "sample_seeds", "sample_photo", "sample_amulet"};
    // These four and three of the extra entries below fill the seven slots.
    for (const char* name : names) Add(name);
    // Seven slots: four more entries of other names leave the eighth without.
    game_test::ServeFile("icons/icons.lua",
                         "local t = {} for i = 1, 8 do t[i] = { name = 'extra' .. i } end return t");
    // The store was made with the old table while adding the entries above; without this the extra
    // names would be unknown and fatal.
    IconVisual::Destroy();
    for (int i = 1; i <= 4; ++i) Picture("icons/images/icons_pr_extra" + std::to_string(i) + ".png", 48, 48);
    for (int i = 1; i <= 3; ++i) Add(("extra" + std::to_string(i)).c_str());
    const auto last = Add("extra4");
    ASSERT_EQ(hud.GetInventoryBar()->GetDrawers().size(), 8u);
    EXPECT_EQ(hud.GetInventoryBar()->GetEntryPosition(last), TVec2(-1, -1));
    // Drawing and hit tests pass the drawer without a slot by.
    Open2d();
    hud.GetInventoryBar()->Draw();
    Close2d();
    // The point is the very position given for an entry without a slot. A hit box laid around it
    // would reach 40 pixels each way and take this move.
    EXPECT_FALSE(hud.GetInventoryBar()->OnMouseMove(TPoint(-1, -1)));
    PickedItem picked(&Set("hud_pr_gem"));
    hud.GetEffectList()->Clear();
    hud.SetPendingInventoryItem(&picked);
    hud.PickToInventory("extra4", last);
    // With no slot to fly to, no effect is queued at all, neither the flight nor the delays. The
    // pending item is cleared all the same, so it cannot turn up in a later pick.
    EXPECT_TRUE(hud.GetEffectList()->empty());
    EXPECT_EQ(hud.GetPendingInventoryItem(), nullptr);
}
