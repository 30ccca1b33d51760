/*
 * Keeps the chapter map's markers in a map keyed by area name and turns pointer events into hover
 * effects and screen switches. Initialize hides the template sets and loads the label's parts;
 * each Activate then refreshes the markers, or rebuilds them when they no longer fit the current
 * block. Mouse moves choose hoveredMarker, which RenderContent reads to draw the label, and a
 * click passes the area's name to EnterLocation. Since hoveredMarker points into the marker map
 * without owning anything, it has to be cleared whenever the markers are.
 */
#include "implementation/surfaces/MapSurface.h"

#include <list>

#include "core/text/TTextGraphic.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalAccessControllerItem.h"
#include "engine/lo/LogicalAreaItem.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/SceneNames.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/surfaces/hud/HudLink.h"

namespace lantern_works {

namespace {

const char kPointPrefix[] = "map_rg_point";
const char kPathPrefix[] = "map_ef_pathchapter";
// The first eleven are the sets MapLocation clones for each marker. Initialize uses every lookup
// without a null test, so each name must exist among the surface's sets.
const char* const kPrototypes[] = {
    "map_ef_ico",     "map_ef_icozoom", "map_ef_icobp",   "map_ef_icojb",   "map_ef_icosp",
    "map_ef_icobpmo", "map_ef_icojbmo", "map_ef_icospmo", "map_pr_iconuse", "map_pr_iconjbshard",
    "txtMapHO",       "txtMapBP",       "txtMapJB",       "txtMapSP"};
const int kPathFade = 50;
const uint32_t kInfoDelayMs = 1000;
// Serves both as the toggle state that reveals the path and as the state EnterLocation gives the
// tutorial item.
const uint32_t kWholeMapOpen = 5000;

void Play(const char* name) { PlaySoundFromDatabase(name, false, 1.0f, 0, 0); }

std::unique_ptr<Image> LoadPicture(const char* file) {
    std::unique_ptr<Image> image(new Image());
    image->LoadFromFile(file, KS50::str());
    return image;
}

uint32_t CurrentChapter() { return GameState::Exists() ? GameState::Instance().GetChapter() : 0; }

// A door into the area still waits for the object that opens it: the area is
// reached through that door first, not from the map.
bool BehindALockedDoor(const PuzzleLogicalBlock& block, const LogicalAreaItem* area) {
    // One door that still needs its object is enough to answer true, even if another door into the
    // same area is open.
    for (LogicalItem* item : block.GetItems()) {
        if (!item->IsKindOf(LogicalItemStates::kAccessController) || item->GetTargetArea() != area) continue;
        const LogicalAccessControllerItem* door = dynamic_cast<const LogicalAccessControllerItem*>(item);
        if (door && door->HasRequiredInventoryItem()) return true;
    }
    return false;
}

}  // namespace

MapSurface::MapSurface(const KS50::str& surfaceRoot) : VisualItemSurface(surfaceRoot) {}

// The markers' sets live in the item manager: they go first.
MapSurface::~MapSurface() {
    hoveredMarker = nullptr;
    markers.clear();
}

bool MapSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kMapSurface || VisualItemSurface::IsKindOf(kind);
}

void MapSurface::Initialize() {
    VisualItemSurface::Initialize();
    VisualItemManager& manager = *GetVisualItemManager();
    VisualItemSetList points;
    manager.CollectSetsByPrefix(points, kPointPrefix, nullptr);
    // The regions serve only as positions: MapLocation reads their centres, and they need not be
    // visible for that.
    SetSetsEnabled(points, false);
    for (const char* prototype : kPrototypes) manager.GetSet(prototype, false)->SetEnabled(false);
    drawerLeft = LoadPicture("icons/map_drawer_left");
    drawerCenter = LoadPicture("icons/map_drawer_center");
    drawerRight = LoadPicture("icons/map_drawer_right");
    // The text is a placeholder; DrawLocationLabel sets the real one before each drawing.
    labelText.reset(new KS50::TTextGraphic("TMP", 300, 18, 0, GetFontFamily("map_location"),
                                           GetFontSize("map_location"), KS50::TVec4(0.1f, 0.1f, 0.2f, 1.0f)));
    UpdateChapterPath(true);
}

void MapSurface::Activate() {
    VisualItemSurface::Activate();
    HudLink& hud = FindHud();
    hud.ShowHud();
    if (GameState::Exists()) {
        // Each chapter's map counts as a location of its own, "map_2" in chapter 2, so the info
        // window is requested once per chapter. Update polls the request later.
        const KS50::str key = KS50::str::sprintf("map_%u", CurrentChapter());
        if (GameState::Instance().IsFirstVisit(GameState::Instance().GetLocationIndex(key)))
            infoWindow.Request(key, scene_names::kMap);
    }
    BuildLocations();
    UpdateChapterPath(false);
    hud.RequestInventory(false, true);
    hud.SetButtonsBlocked(false);
    hud.EnableMapButton();
    if (GameWindow* window = GetGameWindow()) window->GetContainer().PrepareSurfaces(std::list<KS50::str>());
}

void MapSurface::Update() {
    VisualItemSurface::Update();
    infoWindow.Poll(kInfoDelayMs);
}

void MapSurface::Deactivate() {
    VisualItemSurface::Deactivate();
    // A request still waiting must not open its window over the next surface.
    infoWindow.Cancel();
    // The markers are kept, only switched off, so that the next Activate can reuse them if the
    // areas still match.
    for (const auto& entry : markers) entry.second->SetEnabled(false);
}

void MapSurface::UpdateChapterPath(bool initial) {
    VisualItemSetList pieces;
    GetVisualItemManager()->CollectSetsByPrefix(pieces, kPathPrefix, nullptr);
    // Every piece is hidden first, so a call that returns early below leaves no path on the map.
    SetSetsEnabled(pieces, false);
    if (initial) return;
    ScriptHelper* helper = ScriptHelper::Current();
    if (!helper || helper->GetLOState(scene_names::kWholeMapToggle) != kWholeMapOpen) return;
    const uint32_t chapter = CurrentChapter();
    for (VisualItemSet* piece : pieces) {
        const KS50::str& name = piece->GetName();
        // Only the name's last character is read as the piece's number, which suits single digits.
        // In chapter 2 the pieces ending in 0 to 3 fade in and one ending in 4 stays hidden, as
        // does a name that ends in no digit.
        const int last = name.charAt(name.length() - 1);
        if (last < '0' || last > '9') continue;
        if (uint32_t(last - '0') <= chapter + 1) piece->FadeIn(kPathFade, true);
    }
}

void MapSurface::BuildLocations() {
    PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance();
    PuzzleLogicalBlock* block = sequence ? sequence->GetCurrentBlock() : nullptr;
    // Without a sequence or a block the list is empty; the markers are then cleared and none are
    // made, and the loop below never reaches the null block.
    const PuzzleLogicalBlock::AreaList areas =
        block ? block->GetAreaItems(true) : PuzzleLogicalBlock::AreaList();
    if (UpdateLocationMarkers(areas)) return;
    // Cleared before the markers, as it would otherwise point at a freed one.
    hoveredMarker = nullptr;
    markers.clear();
    VisualItemManager& manager = *GetVisualItemManager();
    for (LogicalAreaItem* area : areas) {
        const KS50::str& name = area->GetName();
        const KS50::str id = KS50::str(name).replace("_", "", KS50::str::kAll);
        // An area without a region on the map gets no marker. This test has to come before the
        // MapLocation constructor, which relies on the region.
        if (!manager.GetSet(KS50::str(kPointPrefix) + id, true) || BehindALockedDoor(*block, area)) continue;
        const bool bonusPuzzle = area->HasOpenAccessTo(2);
        const bool jewelBoard = area->HasOpenAccessTo(1);
        const bool scrollingPuzzle = area->HasOpenAccessTo(3);
        const unsigned left = area->CountRemainingItems();
        const bool usePending = area->HasSubItemInState5();
        const bool shard = area->HasJewelShard();
        const bool ancientCity = name == scene_names::kAncientCity;
        // An area with nothing left to do is skipped, except the ancient city, which keeps its
        // marker in any case and shows no count.
        if (!bonusPuzzle && !jewelBoard && !scrollingPuzzle && left == 0 && !usePending && !shard &&
            !ancientCity)
            continue;
        // The entry is created only after the tests above, so a skipped area leaves no empty
        // pointer in the map. With five areas and one skipped there are four markers, and the next
        // BuildLocations call rebuilds because the sizes differ.
        std::unique_ptr<MapLocation>& marker = markers[name];
        marker.reset(new MapLocation(name, manager));
        marker->SetHasBp(bonusPuzzle);
        marker->SetHasJb(jewelBoard);
        marker->SetHasSp(scrollingPuzzle);
        marker->SetShowUse(usePending);
        // The use icon takes precedence: when both are due, only that one is shown.
        marker->SetShowJbShard(shard && !usePending);
        marker->SetCountText(ancientCity ? KS50::str() : KS50::str::sprintf("%i", int(left)));
    }
    hoveredMarker = nullptr;
}

// Walks the areas and the markers side by side. The markers are sorted by name, so areas listed in
// another order also count as a mismatch. A false answer may come after some markers were already
// changed, which does no harm in BuildLocations, as it then remakes them all.
bool MapSurface::UpdateLocationMarkers(const PuzzleLogicalBlock::AreaList& areas) {
    if (areas.empty() || areas.size() != markers.size()) return false;
    MarkerMap::iterator marker = markers.begin();
    for (LogicalAreaItem* area : areas) {
        if (area->GetName() != marker->first) return false;
        const unsigned left = area->CountRemainingItems();
        // Whether such an area keeps its marker for another reason is decided by the full rebuild.
        if (left == 0) return false;
        MapLocation& location = *marker->second;
        const bool usePending = area->HasSubItemInState5();
        location.SetShowUse(usePending);
        location.SetShowJbShard(area->HasMisplacedJewelShard() && !usePending);
        // Deactivate switched the markers off, and Draw paints nothing until they are on again.
        location.SetEnabled(true);
        location.SetCountText(KS50::str::sprintf("<center>%i</center>", int(left)));
        ++marker;
    }
    return true;
}

void MapSurface::RenderContent() {
    // The surface's own content goes first, so that the markers lie over it and the label over the
    // markers.
    VisualItemSurface::RenderContent();
    for (const auto& entry : markers) entry.second->Draw();
    if (hoveredMarker) DrawLocationLabel();
}

// The label hangs from the lower edge of the enlarged picture. With its centre at (400, 300), a
// picture 80 high and a text 100 wide, the text starts at (350, 340) and the ends sit at (348,
// 350) and (452, 350). Without a picture the height is 0 and the label starts at the centre.
MapSurface::LabelPlace MapSurface::PlaceLabel(const MapLocation& marker, float textWidth) const {
    const KS50::TVec2 centre = marker.GetIcoZoom()->GetCenter();
    const VisualItem* first = marker.GetIcoZoom()->GetItem(0);
    const float height = first && first->image ? float(first->image->GetSize().y) : 0.0f;
    const float halfWidth = 0.5f * textWidth;
    const float below = centre.y + 0.5f * height;
    return LabelPlace{KS50::TVec2(centre.x - halfWidth, below),
                      KS50::TVec2(centre.x - halfWidth - 2, below + 10),
                      KS50::TVec2(centre.x + halfWidth + 2, below + 10)};
}

void MapSurface::DrawLocationLabel() {
    if (!hoveredMarker || !labelText) return;
    // The text is set before its bounds are measured, because its width decides how far apart the
    // label's ends are.
    labelText->SetText(Localize(KS50::str("map_node_") + hoveredMarker->GetName()));
    KS50::TRect bounds;
    labelText->GetTextBounds(bounds, 1.0f);
    const LabelPlace place = PlaceLabel(*hoveredMarker, float(bounds.Width()));
    // The middle strip reaches this far above and below the ends' line: a left piece 24 high at y
    // 350 gives a strip from 338 to 362.
    const int32_t half = drawerLeft->GetSize().y / 2;
    drawerCenter->DrawTiled(KS50::TRect(int32_t(place.left.x), int32_t(place.left.y) - half,
                                        int32_t(place.right.x), int32_t(place.left.y) + half),
                            1.0f);
    drawerLeft->DrawAtScaled(place.left, 1.0f, 1.0f, 0);
    drawerRight->DrawAtScaled(place.right, 1.0f, 1.0f, 0);
    labelText->Draw(KS50::TVec2(place.text.x, place.text.y + 2), unsigned(drawerCenter->GetSize().y), 1.0f,
                    1.0f, boost::shared_ptr<KS50::TTexture>());
}

void MapSurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseMove(point, handled);
    if (handled || GetVisibility() != SurfaceVisibility::kShown) return;
    hoveredMarker = nullptr;
    // No early exit after a hit: the marker the pointer has just left must also notice it and
    // shrink. Where markers overlap, the last one in name order gets the label.
    for (const auto& entry : markers) {
        MapLocation& marker = *entry.second;
        if (marker.UpdateHover(point)) hoveredMarker = &marker;
        // The change is recorded on entering and on leaving alike, so the sound plays for both.
        if (!marker.IsChanged()) continue;
        Play("map_location_mouse_over");
        marker.UpdateIcons(false);
        handled = true;
    }
    if (!hoveredMarker) {
        if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance())
            sequence->ChangeCursor(KS50::str(), KS50::str());
    }
}

void MapSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseDown(point, handled);
    if (handled || GetVisibility() != SurfaceVisibility::kShown) return;
    std::vector<KS50::str> entered;
    // Tested at the click's own point instead of trusting hoveredMarker. Markers that overlap
    // there are all entered, in name order.
    for (const auto& entry : markers)
        if (entry.second->UpdateHover(point)) entered.push_back(entry.first);
    // Entering may rebuild the markers: the names are taken first.
    for (const KS50::str& name : entered) {
        EnterLocation(name);
        hoveredMarker = nullptr;
    }
}

void MapSurface::EnterLocation(const KS50::str& name) {
    ScriptHelper* helper = ScriptHelper::Current();
    if (!helper) return;
    // The item is looked up first because not every state of the game need have it, and its state
    // is written only when it differs.
    if (helper->FindLogicalItem(scene_names::kMapTutorialEnter) &&
        helper->GetLOState(scene_names::kMapTutorialEnter) != kWholeMapOpen)
        helper->SetLOState(scene_names::kMapTutorialEnter, kWholeMapOpen);
    ShowGuideForItem(scene_names::kGuideMapTutorialFinish, scene_names::kMapTutorialEnter);
    LogicalItem* item = helper->FindLogicalItem(name);
    // The sound and the switch come after this test, so a name that leads to no item of this kind
    // does neither.
    if (!item || !item->IsKindOf(3500)) return;
    Play("map_location_enter");
    helper->GetSequence()->SwitchToScreen(name, nullptr, true, KS50::str());
}

}  // namespace lantern_works
