/*
 * Turns a folder's configuration table into items held by one manager, then updates, draws, moves
 * and fades them through it. Initialize loads pictures first and texts second; a subclass calls it
 * before touching any item. The picture animations share one effect list, which is updated and
 * drawn along with the items. Subclasses reach single items through FirstItem.
 */
#include "implementation/dialogs/VisualItemContent.h"

#include "engine/core/Common.h"

namespace lantern_works {

namespace {

const char kConfigurationScript[] = "visual_item_content";
// Texts carry no pictures; the folder only satisfies the item reader.
const char kTextImagesFolder[] = "map_menu/map/images/";
// The items keep the visibility layers of their definitions.
const int kLayersOfDefinitions = -1;

}  // namespace

VisualItemContent::VisualItemContent(const KS50::str& rootFolder)
    : DialogueContent(rootFolder), effects(new EffectList()) {}

VisualItemContent::~VisualItemContent() = default;

// The root has to end in a slash: "dialog/specializations/upgrades/" gives
// "dialog/specializations/upgrades/images/".
KS50::str VisualItemContent::GetImagesPath() const {
    return KS50::str::getFormatted("%simages/", GetContentRoot());
}

KS50::TRect VisualItemContent::GetBounds() { return manager.GetBoundingRect(); }

void VisualItemContent::MoveTo(const KS50::TPoint& point) {
    // Items are shifted by the difference from the last origin, not placed anew: going from (10,
    // 10) to (30, 5) moves them by (20, -5). The same point twice moves nothing.
    const KS50::TVec2 delta(float(point.x - origin.x), float(point.y - origin.y));
    origin = point;
    if (delta != KS50::TVec2(0, 0)) manager.MoveAll(delta);
}

void VisualItemContent::Initialize() {
    // Lives until the method returns, so it covers the making of both the items and their
    // animations.
    ClockStackGuard musicClock(ClockStack::ctMusicClock);
    const std::unique_ptr<KS50::TLuaTable> table = ReadConfiguration(kConfigurationScript);
    // Without a configuration the manager gets no items from here.
    if (!table) return;
    manager.InitializeItems(*table, "content_items", GetImagesPath(), kLayersOfDefinitions, false);
    manager.InitializeItemAnimations(*table, "content_items", false, effects.get());
    manager.InitializeItems(*table, "content_texts", kTextImagesFolder, kLayersOfDefinitions, false);
    // Null in place of the effect list: text animations have no list to put effects in.
    manager.InitializeItemAnimations(*table, "content_texts", false, nullptr);
}

void VisualItemContent::Update() {
    manager.Update();
    effects->Update();
}

void VisualItemContent::Draw() {
    manager.Draw(1, 0);
    // Effects are drawn after the items and so appear on top of them.
    effects->PreDraw();
    effects->Draw();
}

void VisualItemContent::SetClock(ClockStack::ClockType type) { manager.SetAnimationsClock(type); }

void VisualItemContent::FadeIn(int updates) { manager.FadeAllSets(true, updates); }

void VisualItemContent::FadeOut(int updates) { manager.FadeAllSets(false, updates); }

VisualItem& VisualItemContent::FirstItem(const KS50::str& setName) const {
    const VisualItemSet* set = manager.GetSet(setName, false);
    // A slot may be null, so the search goes on to the first one filled. The result is a
    // reference, so a set without any item ends in the fatal error.
    for (uint32_t slot = 0; slot < set->GetSize(); ++slot) {
        if (VisualItem* item = set->GetItem(slot)) return *item;
    }
    RaiseFatalError(KS50::str::getFormatted("Set with name '%s' not found", setName));
}

}  // namespace lantern_works
