/*
 * Runs a close-up in which a clicked set leaves the normal scene and is kept from then on as a
 * pointer, either in held or in one of a drawer's two slots, and drawn by hand. Initialize finds
 * the sets by name, registers them and hooks DrawItems to the render layer's first item. Mouse
 * events keep lastPointer current, and OnSetClicked relies on it to start a hold or to choose a
 * drawer place. Each exchange with a drawer place ends in CheckSolution, which on success latches
 * solved, hides the surface and asks for it to be closed.
 */
#include "implementation/surfaces/minigame/SimilaritySurface.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/foundation/LogLine.h"
#include "engine/core/Common.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/Cursor.h"
#include "implementation/ItemSetActivityRegistry.h"

namespace lantern_works {

using KS50::str;
using KS50::TVec2;

namespace {

const char kItemText[] = "_pr_item";
const char kDrawerText[] = "_rg_drawer";
const char kPlayArea[] = "e1similarity_minigame_rg_area";

// Only the name is lowered, so part has to be given in lower case; a part with a capital would
// never match.
bool NameContains(const str& name, const char* part) {
    std::string lower = name.c_str();
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find(part) != std::string::npos;
}

// An empty name gives false, which keeps length - 1 from wrapping round.
bool EndsWith(const str& name, char last) {
    const uint32_t length = name.byteLength();
    return length > 0 && name.c_str()[length - 1] == last;
}

}  // namespace

SimilaritySurface::SimilaritySurface(const str& surfaceRoot) : ZoominSurface(surfaceRoot) {}

bool SimilaritySurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kSimilaritySurface || ZoominSurface::IsKindOf(kind);
}

void SimilaritySurface::Initialize() {
    ZoominSurface::Initialize();
    VisualItemManager& manager = *visualItemManager;
    ItemSetActivityRegistry& registry = *GetActivityRegistry();
    VisualItemSetList sets;
    manager.CollectSetsContaining(sets, kItemText, nullptr);
    for (VisualItemSet* item : sets) {
        // Each pair is entered once, from its 'a' side, and the other set is reached through
        // PartnerName.
        if (!EndsWith(item->GetName(), 'a')) continue;
        const str partnerName = SimilarityRules::PartnerName(item->GetName());
        VisualItemSet* partner = manager.GetSet(partnerName, true);
        if (!partner)
            RaiseFatalError(str::sprintf(
                "Can not locate game item called '%s', this item is required due to existence of '%s'",
                partnerName.c_str(), item->GetName().c_str()));
        pairs[item] = partner;
        registry.AddItemSet(item, ActivityParams{0, ActivityParams::kClick, 1});
        registry.AddItemSet(partner, ActivityParams{0, ActivityParams::kClick, 1});
    }
    sets.clear();
    manager.CollectSetsContaining(sets, kDrawerText, nullptr);
    for (VisualItemSet* drawer : sets) {
        // The map is ordered by pointer value, which can differ between runs, so drawerOrder keeps
        // the order of collection for DrawItems.
        drawers[drawer] = Drawer();
        drawerOrder.push_back(drawer);
        drawer->SetEnabled(false);
        registry.AddItemSet(drawer, ActivityParams{2, ActivityParams::kClick, 1});
    }
    VisualItemSet* layer = manager.FindSetContaining("pr_renderlayer", false);
    if (VisualItem* item = layer->GetItem(0))
        Subscribe(item->drawEvent, new SimpleHandler<SimilaritySurface>(this, &SimilaritySurface::DrawItems));
    area = manager.GetSet(kPlayArea, true);
    if (!area) RaiseFatalError(str::sprintf("Set with name '%s' not found", kPlayArea));
    area->SetEnabled(false);
    registry.AddItemSet(area, ActivityParams{2, ActivityParams::kHover, 1});
}

void SimilaritySurface::SetCursor(const char* name) {
    cursorName = name;
    if (Cursor* cursor = Cursor::Peek()) cursor->SetCursor(name, false);
}

void SimilaritySurface::Activate() {
    ZoominSurface::Activate();
    SetCursor("tweezer");
}

void SimilaritySurface::Deactivate() {
    ZoominSurface::Deactivate();
    SetCursor("default");
}

void SimilaritySurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    ZoominSurface::OnMouseMove(point, handled);
    lastPointer = TVec2(float(point.x), float(point.y));
}

void SimilaritySurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    lastPointer = TVec2(float(point.x), float(point.y));
    ZoominSurface::OnMouseDown(point, handled);
}

void SimilaritySurface::OnSetEntered(VisualItemSet* set) {
    ZoominSurface::OnSetEntered(set);
    if (set == area) SetCursor(held ? "tweezer_drag" : "tweezer");
}

void SimilaritySurface::OnSetLeft(VisualItemSet* set) {
    ZoominSurface::OnSetLeft(set);
    if (set == area) SetCursor("default");
}

void SimilaritySurface::OnSetClicked(VisualItemSet* set) {
    ZoominSurface::OnSetClicked(set);
    if (!set || solved) return;
    // An item can be picked only with an empty hand; with one held, a click on another falls
    // through to the drawer test.
    if (!held && NameContains(set->GetName(), kItemText)) {
        SetCursor("tweezer_drag");
        Hold(set);
        const Image* image = set->GetCurrentImage();
        // The gap between picture and pointer is kept so that the item does not jump when picked:
        // a picture at (300, 200) clicked at (290, 195) gives (10, 5), and with the pointer at
        // (400, 300) it is drawn at (410, 305).
        grabOffset = (image ? image->GetPosition(false) : set->GetCenter()) - lastPointer;
        return;
    }
    if (NameContains(set->GetName(), kDrawerText)) ClickDrawer(set);
}

// The set stays disabled from here on, also while it lies in a drawer, since nothing in this class
// enables it again; DrawAt therefore draws with kDrawDisabled.
void SimilaritySurface::Hold(VisualItemSet* item) {
    held = item;
    item->SetEnabled(false);
}

void SimilaritySurface::ClickDrawer(VisualItemSet* drawerSet) {
    const auto found = drawers.find(drawerSet);
    if (found == drawers.end()) return;
    TVec2 centre;
    const SimilarityRules::Place place =
        SimilarityRules::PlaceAt(drawerSet->GetBoundingRect(), ToPoint(lastPointer), &centre);
    if (place == SimilarityRules::kNoPlace) {
        KS50::LogLine(
            str::sprintf("Drawer click outside '%s' ignored", drawerSet->GetName().c_str()).c_str());
        return;
    }
    // slot is a reference into the drawer's entry, so the assignments below swap hand and place.
    // One path covers all cases: an empty hand takes, an empty place receives, two items change
    // over, and with both empty nothing moves.
    VisualItemSet*& slot = place == SimilarityRules::kUpper ? found->second.upper : found->second.lower;
    VisualItemSet* taken = slot;
    slot = held;
    held = taken;
    if (held) {
        // An item taken out has no grab point and is held by its centre. Moving lastPointer to the
        // place's centre keeps it drawn there until the next mouse move.
        grabOffset = TVec2(0, 0);
        lastPointer = centre;
    }
    SetCursor(held ? "tweezer_drag" : "tweezer");
    CheckSolution();
}

bool SimilaritySurface::IsSolved() const {
    for (const auto& entry : drawers) {
        const Drawer& drawer = entry.second;
        if (!drawer.upper || !drawer.lower) return false;
        if (!SimilarityRules::ArePartners(drawer.upper->GetName(), drawer.lower->GetName())) return false;
    }
    return true;
}

void SimilaritySurface::CheckSolution() {
    if (solved || !IsSolved()) return;
    // Set before the surface is hidden and the close event fires, so a click arriving from then on
    // is ignored by OnSetClicked and the ending runs once.
    solved = true;
    Show(false);
    if (ScriptHelper* helper = ScriptHelper::Current()) helper->SetLOState("e1chapter2end", 5000);
    FireEvent<BasicSurface::Ptr>(GetCloseAskedEvent(), shared_from_this());
}

void SimilaritySurface::DrawAt(VisualItemSet& item, const TVec2& centre, float scale) {
    VisualItem* current = item.GetCurrentItem();
    if (!current) return;
    item.SetOffset(TVec2(0, 0));
    item.SetPosition(centre);
    item.SetScale(TVec2(scale, scale));
    current->Draw(1, true, VisualItem::kDrawDisabled);
}

void SimilaritySurface::DrawItems() {
    for (VisualItemSet* drawerSet : drawerOrder) {
        const Drawer& drawer = drawers[drawerSet];
        const KS50::TRect rect = drawerSet->GetBoundingRect();
        const TVec2 box = SimilarityRules::PlaceBox(rect);
        const std::pair<VisualItemSet*, SimilarityRules::Place> places[] = {
            {drawer.upper, SimilarityRules::kUpper}, {drawer.lower, SimilarityRules::kLower}};
        for (const auto& place : places) {
            if (!place.first) continue;
            const Image* image = place.first->GetCurrentImage();
            const KS50::TPoint size = image ? image->GetSize() : KS50::TPoint(0, 0);
            const float scale = SimilarityRules::FitScale(float(size.x), float(size.y), box.x, box.y);
            DrawAt(*place.first, SimilarityRules::DrawCentre(rect, place.second), scale);
        }
    }
    // The held item is drawn last, above those in the drawers, and at scale 1, which replaces any
    // scale it was given while in a drawer.
    if (held) DrawAt(*held, lastPointer + grabOffset, 1);
}

}  // namespace lantern_works
