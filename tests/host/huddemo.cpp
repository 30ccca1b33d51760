/*
 * Sets up a HUD and a dialogue surface in a hidden game window over a fixed game state, so that a
 * host can draw them and compare printed coordinates with the picture. Build does the setup and
 * must run first, since the file-level pointers it fills are what Update and Draw work on. The
 * name it receives chooses the mode and any extra content: inventory bar, collect list or info
 * window. Release drops the surfaces before the window, then the shared registries, and puts back
 * the hooks that the inventory case replaced.
 */
#include "huddemo.h"

#include <boost/make_shared.hpp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/render/TRenderer.h"
#include "engine/core/Common.h"
#include "engine/core/GameHooks.h"
#include "engine/core/GameState.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/EntryHooks.h"
#include "implementation/GameWindow.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/dialogs/InfoContent.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "implementation/surfaces/hud/HoContainer.h"
#include "implementation/surfaces/hud/HudSurface.h"
#include "implementation/surfaces/hud/IconVisual.h"
#include "implementation/surfaces/hud/InventoryContainer.h"
#include "implementation/surfaces/hud/InventoryContainerHudDrawer.h"
#include "implementation/surfaces/hud/InventoryEntry.h"
#include "implementation/surfaces/hud/InventoryRules.h"
#include "support/InventoryWiring.h"

using namespace KS50;
using namespace lantern_works;

namespace hud_demo {

namespace {

// One object serves as both the GameHooks and the EntryHooks. It has static lifetime, so it
// outlasts the span between Build and Release in which it is installed.
inventory_wiring::InventoryHooks gHooks;
GameHooks* gPreviousGameHooks = nullptr;
EntryHooks* gPreviousEntryHooks = nullptr;
PersistentManagersSource gPreviousSource = nullptr;
// True only between an inventory Build and its Release. The three saved pointers above mean
// something only while this is set, and Release tests it before restoring them.
bool gWired = false;

// Handed over as a function pointer to act as the source of persistent managers. The map is
// created on the first call and owns its raw pointers: Release deletes each one and then clears
// the map, so a later Build starts with an empty one.
PersistentManagerMap& DemoManagers() {
    static PersistentManagerMap managers;
    return managers;
}

// Owned here and deleted by Release, after both surface pointers below have been reset.
GameWindow* gWindow = nullptr;
boost::shared_ptr<HudSurface> gHud;
boost::shared_ptr<DialogueSurface> gDialogue;

// A screen would draw nothing until its pictures are in; the host waits instead.
void LoadPictures(VisualItemManager& manager) {
    // Pictures that are past kNotLoaded are skipped, so calling this on a manager that is already
    // partly loaded starts nothing twice.
    for (const boost::shared_ptr<DynamicTextureInfo>& info : manager.GetDynamicTextures())
        if (info->texture->GetLoadState() == TAsset::kNotLoaded) info->texture->Load();
}

// Needs gWindow to exist already. The name, type and rectangle are set before the surface joins
// the container, and its pictures are fetched only after LoadRecursive has run.
template <class S>
boost::shared_ptr<S> AddLayer(const char* root, const char* name, ContainerSurfaceType::Type type) {
    const boost::shared_ptr<S> surface = boost::make_shared<S>(root);
    surface->SetName(name);
    surface->SetContainerType(type);
    surface->SetRectangle(TRect(0, 0, 1024, 768));
    gWindow->GetContainer().AddSurface(surface);
    surface->LoadRecursive();
    LoadPictures(*surface->GetVisualItemManager());
    return surface;
}

// The sample "auxilary" manager of the persistent script, without the rest
// of the persistent assets.
void LoadAuxilary() {
    // A null result leaves the map without an "auxilary" entry, and Build carries on.
    VisualItemManager* manager = inventory_wiring::LoadSampleAuxilary();
    if (!manager) return;
    LoadPictures(*manager);
    DemoManagers()["auxilary"] = manager;
}

// The casts cut the fraction off towards zero, so 300.9 is printed as 300.
void PrintPoint(const char* what, const TVec2& at) {
    std::printf("hud sample %s %d %d\n", what, int(at.x), int(at.y));
}

// A file icon, a bag and an item gathered in parts in the open bar; the
// points where each shows its own colour.
void ShowInventory() {
    // Relies on SetKnownState having created the game state, and on gHud being loaded and shown.
    InventoryContainer& inventory = *GameState::Instance().GetInventory();
    const char* names[] = {"sample_lantern", "sample_amulet", "sample_seeds"};
    std::vector<boost::shared_ptr<InventoryEntry>> entries;
    for (const char* name : names) {
        entries.emplace_back(new InventoryEntry(name));
        inventory.AddEntry(entries.back());
    }
    // Only the amulet gets numbers, 2 out of 5; the lantern and the seeds keep what their
    // constructor gave them.
    entries[1]->SetTotal(5);
    entries[1]->SetCount(2);
    gHud->RequestInventory(true, true);
    // Seeking to the key and then pausing holds the bar in its open position, so the positions
    // read below still match the frames drawn later.
    AnimationRegistry::GetInstance().SeekAnimationToKey("AdvHud", "visible");
    AnimationRegistry::GetInstance().FindAnimation("AdvHud", false)->GetSequencer()->Pause();
    // These updates let the HUD take in the new entries and the open bar before any position is
    // asked for.
    for (int i = 0; i < 10; ++i) gHud->Update();
    const InventoryContainerHudDrawer& bar = *gHud->GetInventoryBar();
    const TVec2 lantern = bar.GetEntryPosition(entries[0]);
    const TVec2 amulet = bar.GetEntryPosition(entries[1]);
    const TVec2 seeds = bar.GetEntryPosition(entries[2]);
    PrintPoint("lantern", lantern);
    // The amulet's stone, and the badge at the icon's left end, above its words.
    PrintPoint("amulet", amulet + TVec2(0, 15));
    // The offsets are in pixels from the entry's position, with y growing downwards. For an amulet
    // at (300, 700) the badge point is (278, 692) and the stone point above is (300, 715).
    PrintPoint("badge", amulet + TVec2(-22, -8));
    // The bag around the item's picture, which sits where the holder is.
    PrintPoint("bag", seeds + TVec2(0, -28));
    PrintPoint("seeds", seeds + TVec2(4, 6));  // a seed on the pouch
}

// The collect list of the sample room in the scene mode; the cells of its
// entries.
void ShowCollectList() {
    const boost::shared_ptr<HoContainer> list = gHud->CreateHoContainer();
    for (const char* name : {"sample_room_chest", "sample_room_vase", "sample_room_key", "sample_room_clock"})
        list->AddEntry(name);
    // Index 2 follows the order of the names above, so it is sample_room_key that gets a count of
    // 3.
    list->GetEntries()[2]->SetCount(3);
    gHud->SetActiveControl(list);
    // Held at its key in the same way as the inventory bar, so the list stays open while the
    // frames are drawn.
    AnimationRegistry::GetInstance().SeekAnimationToKey("HoHud", "visible");
    AnimationRegistry::GetInstance().FindAnimation("HoHud", false)->GetSequencer()->Pause();
    for (int i = 0; i < 10; ++i) gHud->Update();
    const TRect region =
        gHud->GetVisualItemManager()->GetSet("hud_rg_hocontainer", false)->GetItem(0)->GetImageRect();
    for (unsigned i = 0; i < list->GetEntries().size(); ++i) {
        // The cell is worked out from the region and the index alone, so the printed lines follow
        // the order in which the entries were added.
        const InventoryRules::GridCell cell = InventoryRules::CollectCell(region, i);
        std::printf("hud cell %u %d %d %d %d\n", i, cell.origin.x, cell.origin.y, cell.width, cell.height);
    }
}

void SetKnownState() {
    // Create has to come before the first Instance call. Build runs this before it makes the
    // surfaces, so the counters are refreshed from these values.
    GameState::Create(0);
    GameState& state = GameState::Instance();
    state.AddScore(12345, 0);
    state.SetJewels(7);
    state.SetHints(2);
    state.SetCoins(2);
    state.SetShards(1);
    state.GetBonusCounts()[5] = 3;
    // Timer kind 1 is the one Build selects with SetTimerKind; 95000 milliseconds make the 95
    // seconds.
    state.SetTimer(1, 95000);
}

}  // namespace

void Build(const char* name) {
    const bool inventory = std::strcmp(name, "inventory") == 0;
    if (inventory) {
        // The hooks and the manager source go in before the state and the surfaces are created,
        // and each call returns the previous one for Release to put back.
        gPreviousGameHooks = InstallGameHooks(&gHooks);
        gPreviousEntryHooks = InstallEntryHooks(&gHooks);
        gPreviousSource = SetPersistentManagersSource(&DemoManagers);
        gWired = true;
        LoadAuxilary();
    }
    SetKnownState();
    // Not shown itself: it owns the container the HUD looks for.
    gWindow = new GameWindow();
    gHud = AddLayer<HudSurface>("surfaces/hud/", "hud", ContainerSurfaceType::kHud);
    gDialogue = AddLayer<DialogueSurface>("surfaces/dialogue/", "dialogue", ContainerSurfaceType::kDialogue);
    gWindow->GetContainer().PushActiveType(ContainerSurfaceType::kHud);

    // Only "board" selects the jewel board; any other name, including an unknown one, falls back
    // to the scene mode.
    const uint32_t mode = std::strcmp(name, "board") == 0 ? HudRules::kJewelBoardMode : HudRules::kSceneMode;
    gHud->RefreshCounters();
    gHud->SetHudMode(mode);
    gHud->ApplyHudMode();
    gHud->SetTimerKind(1);
    gHud->ResumeCounter();
    gHud->ShowHud();
    // The fades count updates; the HUD's animation runs on the clock.
    AnimationRegistry::GetInstance().SeekAnimation("HudVisibility", 1.0f);
    // Sixty updates carry the update-counted fades through before the optional content is added
    // and the first frame is drawn.
    for (int i = 0; i < 60; ++i) gHud->Update();
    if (inventory) ShowInventory();
    if (std::strcmp(name, "list") == 0) ShowCollectList();
    std::printf("hud %s %u\n", name, mode);
    if (std::strcmp(name, "info") == 0) {
        gHud->ShowInfoWindow("island_museum_0");
        // The info content has its own item manager, which the loading in AddLayer did not cover,
        // so its pictures are fetched once the window is open.
        LoadPictures(gHud->GetInfoContent()->GetItemManager());
        gDialogue->SetVisibility(SurfaceVisibility::kShown);
        const TRect& rect = gDialogue->GetRectangle();
        std::printf("hud window %d %d %d %d\n", rect.left, rect.top, rect.right, rect.bottom);
        std::printf("hud portrait %d %d\n", int(gHud->GetInfoContent()->GetPortraitPosition().x),
                    int(gHud->GetInfoContent()->GetPortraitPosition().y));
    }
    std::fflush(stdout);
}

void Update() {
    if (gHud) gHud->Update();
    if (gDialogue) gDialogue->Update();
}

void Draw() {
    TRenderer* renderer = TRenderer::GetInstance();
    // Testing gHud first means BeginDraw is not called when nothing is built, and EndDraw is
    // reached only after a BeginDraw that succeeded.
    if (!gHud || !renderer->BeginDraw()) return;
    renderer->SetViewport(TRect(0, 0, 1024, 768));
    {
        // The inner block destroys the scope before EndDraw is called.
        T2dScope scope;
        if (T2dScope::Begin(scope)) {
            renderer->FillRect(kScreenRect, TVec4(0.4f, 0.4f, 0.4f, 1.0f), boost::shared_ptr<TTexture>());
            gHud->Render(RenderType::kAll);
            // Drawn after the HUD so that it lies on top, and only when it has content, as in the
            // info case.
            if (gDialogue->GetContent()) gDialogue->Render(RenderType::kAll);
        }
    }
    renderer->EndDraw(true);
}

void Release() {
    gHud.reset();
    gDialogue.reset();
    delete gWindow;
    gWindow = nullptr;
    AnimationRegistry::Destroy();
    GameState::Destroy();
    IconVisual::Destroy();
    // Undoes the inventory wiring in the reverse order of Build. Other names never installed
    // anything, so the host's hooks are left alone.
    if (gWired) {
        for (auto& entry : DemoManagers()) delete entry.second;
        DemoManagers().clear();
        SetPersistentManagersSource(gPreviousSource);
        InstallEntryHooks(gPreviousEntryHooks);
        InstallGameHooks(gPreviousGameHooks);
        gWired = false;
    }
    ClockStack::Destroy();
}

}  // namespace hud_demo
