/*
 * Builds the marker out of eleven cloned sets, lines them up on the area's region and cross-fades
 * them as the pointer comes and goes. UpdateHover only records a change of the hover state;
 * UpdateIcons then uses up that record and starts the fades, so a caller runs them in this order.
 * The flag setters skip the record and force the fades. Draw paints the sets itself while the
 * marker is enabled.
 */
#include "implementation/surfaces/MapLocation.h"

#include "engine/core/Common.h"
#include "engine/core/GameState.h"
#include "engine/lo/SceneNames.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameWindow.h"
#include "implementation/LwTextGraphic.h"

namespace lantern_works {

namespace {

const int kIconFade = 25;
const uint32_t kGuideDelayMs = 1000;
// The text layout flags of a centred text.
const unsigned kCentred = 5;

// Chapter 1's two markers that show a guide once their map item is waiting.
struct MarkerGuide {
    const char* id;
    const char* item;
    const char* guide;
};
// Matched against the marker's id without regard to case, and the id has no underscores, so the
// ids here must have none either.
const MarkerGuide kMarkerGuides[] = {
    {scene_names::kOracleOfTephraId, scene_names::kMapOracleOfTephra, scene_names::kGuideMapOracleOfTephra},
    {scene_names::kMuseumStorageRoomId, scene_names::kMapMuseumStorageRoom,
     scene_names::kGuideMapMuseumStorageRoom},
};

// The clone drawn by the marker alone, so that it keeps the marker's order
// and is not drawn twice.
VisualItemSet* CloneMarkerSet(VisualItemManager& manager, const char* prototype, const KS50::str& id) {
    manager.GetSet(prototype, false);
    VisualItemSet* set = manager.CloneSet(prototype, id, false);
    set->SetSelectable(true);
    for (uint32_t i = 0; i < set->GetSize(); ++i) manager.RemoveItemFromDrawList(set->GetItem(i));
    return set;
}

void FadeIn(VisualItemSet* set) { set->FadeIn(kIconFade, true); }
void FadeOut(VisualItemSet* set) { set->FadeOut(kIconFade); }

void ShowGuideOfMarker(const KS50::str& id) {
    if (!GameState::Exists() || GameState::Instance().GetChapter() != 1) return;
    ScriptHelper* helper = ScriptHelper::Current();
    if (!helper) return;
    for (const MarkerGuide& guide : kMarkerGuides) {
        if (id.compare(guide.id, KS50::str::kIgnoreCase) != 0) continue;
        if (helper->GetLOState(guide.item) == 4001) DelayShowGuide(guide.guide, kGuideDelayMs);
    }
}

}  // namespace

MapLocation::MapLocation(const KS50::str& areaName, VisualItemManager& itemManager)
    : name(areaName), manager(&itemManager) {
    // The id is the area name without underscores: "old_pier" becomes "oldpier", which names the
    // clones and finds the region "map_rg_pointoldpier". The name keeps its underscores for text
    // and item lookups.
    id = KS50::str(areaName).replace("_", "", KS50::str::kAll);
    ico = CloneMarkerSet(itemManager, "map_ef_ico", id);
    icoZoom = CloneMarkerSet(itemManager, "map_ef_icozoom", id);
    icoBp = CloneMarkerSet(itemManager, "map_ef_icobp", id);
    icoJb = CloneMarkerSet(itemManager, "map_ef_icojb", id);
    icoSp = CloneMarkerSet(itemManager, "map_ef_icosp", id);
    icoBpMo = CloneMarkerSet(itemManager, "map_ef_icobpmo", id);
    icoJbMo = CloneMarkerSet(itemManager, "map_ef_icojbmo", id);
    icoSpMo = CloneMarkerSet(itemManager, "map_ef_icospmo", id);
    iconUse = CloneMarkerSet(itemManager, "map_pr_iconuse", id);
    iconJbShard = CloneMarkerSet(itemManager, "map_pr_iconjbshard", id);
    countText = CloneMarkerSet(itemManager, "txtMapHO", id);
    if (VisualItem* item = countText->GetItem(0)) {
        LwTextGraphic* graphic = new LwTextGraphic("12", 30, 30, kCentred, GetFontFamily("map_tag"),
                                                   GetFontSize("map_tag"), KS50::TVec4(1, 1, 1, 1));
        graphic->SetStyle(LwTextGraphic::kShadow);
        item->SetTextGraphic(graphic);
        item->SetTextBaseRect(KS50::TRect(0, 0, 30, 30));
        item->SetTextRect(KS50::TRect(0, 0, 30, 30));
    }

    // The region is used without a null test, so it must exist before a marker is made;
    // MapSurface::BuildLocations looks it up first.
    const KS50::TVec2 at = itemManager.GetSet(KS50::str("map_rg_point") + id, false)->GetCenter();
    const KS50::TVec2 icoCenter = ico->GetCenter();
    const KS50::TVec2 zoomCenter = icoZoom->GetCenter();
    // The distances between centres are read before the next loop moves the sets to one point and
    // so loses them. With ico centred at (100, 100) and icoBp at (120, 90), the offset is (-20,
    // 10).
    std::vector<std::pair<VisualItemSet*, KS50::TVec2>> offsets;
    for (VisualItemSet* set : {icoBp, icoJb, icoSp}) offsets.emplace_back(set, icoCenter - set->GetCenter());
    for (VisualItemSet* set : {icoBpMo, icoJbMo, icoSpMo, iconUse, iconJbShard})
        offsets.emplace_back(set, zoomCenter - set->GetCenter());
    // The count text is shifted by half of its 30 by 30 box: a point at (200, 150) places it at
    // (185, 135).
    for (VisualItemSet* set : AllSets()) set->SetPosition(set == countText ? at - KS50::TVec2(15, 15) : at);
    for (const auto& entry : offsets) entry.first->SetOffset(entry.second);
    // Forced, because nothing has set the changed flag yet and a plain call would return at once.
    UpdateIcons(true);
}

MapLocation::~MapLocation() {
    // The manager is still needed here, so it must outlive the marker.
    for (VisualItemSet* set : AllSets()) manager->DeleteSet(set);
}

// Positioning, disabling and deleting all go through this list. A new set belongs here and also in
// Draw, which keeps an order of its own.
std::array<VisualItemSet*, 11> MapLocation::AllSets() const {
    return {ico, icoZoom, icoBp, icoJb, icoSp, icoBpMo, icoJbMo, icoSpMo, iconUse, iconJbShard, countText};
}

void MapLocation::SetFlag(bool& flag, bool on) {
    flag = on;
    UpdateIcons(true);
}

void MapLocation::SetCountText(const KS50::str& text) {
    if (VisualItem* item = countText->GetItem(0)) item->SetText(text);
}

void MapLocation::UpdateIcons(bool force) {
    if (!changed && !force) return;
    changed = false;
    struct Pair {
        bool has;
        VisualItemSet* normal;
        VisualItemSet* zoomed;
    };
    const Pair icons[] = {{hasBp, icoBp, icoBpMo}, {hasJb, icoJb, icoJbMo}, {hasSp, icoSp, icoSpMo}};
    if (hovered) {
        ShowGuideOfMarker(id);
        FadeOut(ico);
        FadeIn(icoZoom);
        FadeIn(countText);
        for (const Pair& icon : icons) {
            // An icon whose flag is off is passed over: neither of its two faces is touched.
            if (!icon.has) continue;
            FadeOut(icon.normal);
            FadeIn(icon.zoomed);
        }
        if (showUse) FadeIn(iconUse);
        if (showJbShard) FadeIn(iconJbShard);
    } else {
        FadeOut(icoZoom);
        FadeIn(ico);
        // The count and the two extra icons belong to the enlarged face only, and they vanish at
        // once instead of fading.
        countText->SetEnabled(false);
        iconUse->SetEnabled(false);
        iconJbShard->SetEnabled(false);
        for (const Pair& icon : icons) {
            if (!icon.has) continue;
            FadeOut(icon.zoomed);
            FadeIn(icon.normal);
        }
    }
}

bool MapLocation::UpdateHover(const KS50::TPoint& point) {
    const auto hits = [&](std::initializer_list<VisualItemSet*> sets) {
        for (VisualItemSet* set : sets)
            if (set->HitTest(point, 0)) return true;
        return false;
    };
    // The pointer enters over the normal faces but leaves only when off the enlarged ones. At a
    // spot covered by icoZoom but not by ico, a hovered marker stays hovered and an unhovered one
    // stays as it is, so the marker does not flicker at its rim.
    if (hovered && !hits({icoZoom, icoBpMo, icoJbMo, icoSpMo})) {
        hovered = false;
        changed = true;
    } else if (!hovered && hits({ico, icoBp, icoJb, icoSp})) {
        hovered = true;
        changed = true;
    }
    return hovered;
}

// Switching on only lets Draw work again; it enables no set, which is left to UpdateIcons.
void MapLocation::SetEnabled(bool on) {
    enabled = on;
    if (on) return;
    for (VisualItemSet* set : AllSets())
        if (set->IsEnabled()) set->SetEnabled(false);
}

void MapLocation::Draw() {
    if (!enabled) return;
    // Painted in list order, with the count text last so that it lies over the pictures.
    for (VisualItemSet* set :
         {icoJb, icoBp, icoSp, ico, icoZoom, icoJbMo, icoBpMo, icoSpMo, iconUse, iconJbShard, countText})
        set->Draw(1);
}

}  // namespace lantern_works
