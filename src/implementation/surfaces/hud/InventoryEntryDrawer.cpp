/*
 * Draws one entry at the place of a slot item borrowed through SetSlot. Two sequencers time the
 * tooltip: hover runs while the pointer stays on the icon, and its end event starts tooltipFade,
 * whose progress GetTooltipAlpha turns into an alpha for Draw. SetHover creates and drops hover,
 * and Update passes the frame on to both sequencers. The entry's changedEvent keeps the counter
 * text current.
 */
#include "implementation/surfaces/hud/InventoryEntryDrawer.h"

#include "engine/core/Common.h"
#include "engine/core/Events.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/LwTextGraphic.h"
#include "implementation/surfaces/hud/InventoryEntry.h"
#include "implementation/surfaces/hud/InventoryRules.h"

using KS50::str;
using KS50::TVec2;
using KS50::TVec4;

namespace lantern_works {

namespace {

typedef ParametricHandler<InventoryEntryDrawer, boost::shared_ptr<Sequencer>> SequencerHandler;

const uint32_t kHoverMs = 600;
const uint32_t kFadeMs = 200;

// The picture stays owned by the item in the persistent manager and the drawer only borrows it.
// Null means the counter is drawn without a background.
Image* CounterBackground() {
    PersistentManagerMap& managers = GetPersistentManagers();
    const auto manager = managers.find("auxilary");
    if (manager == managers.end() || !manager->second) return nullptr;
    VisualItem* item = manager->second->GetSet("auxilary_pr_inventorycounter", false)->GetItem(0);
    return item ? item->image.get() : nullptr;
}

}  // namespace

InventoryEntryDrawer::InventoryEntryDrawer(const EntryPtr& entry)
    : entry(entry),
      tooltipFade(MakeBasicSequencer(kFadeMs, 0, true, true)),
      counterBackground(CounterBackground()) {
    const str text = Localize(str::sprintf("global@tlp@%s", entry->GetName().c_str()));
    tooltip.reset(new LwTextGraphic(text, 200, 20, 0, str(), 10, TVec4(0, 0, 0, 1)));
    tooltip->SetStyle(LwTextGraphic::kEngraved);
    tooltip->SetFont(GetFontFamily("inventory_tooltip"));
    tooltip->SetFontSize(GetFontSize("inventory_tooltip"));
    tooltip->SetFlags(KS50::TTextGraphic::kHAlignCenter | KS50::TTextGraphic::kNoWrap);
    // The tooltip is measured here, after its font and size are set, since these decide its width.
    // A text 150 wide gives a halfWidth of 75, which TooltipPosition uses to keep it within its
    // limits.
    KS50::TRect bounds;
    tooltip->GetTextBounds(bounds, 1);
    halfWidth = float(bounds.right - bounds.left) * 0.5f;
    UpdateCounter();
    Subscribe(entry->changedEvent,
              new SimpleHandler<InventoryEntryDrawer>(this, &InventoryEntryDrawer::UpdateCounter));
}

InventoryEntryDrawer::~InventoryEntryDrawer() {
    // The entry is shared and may outlive this drawer, so its event must not keep a handler that
    // points here. The same goes for the hover sequencer.
    Unsubscribe(entry->changedEvent, new SimpleHandler<InventoryEntryDrawer>(this, nullptr));
    if (hover) Unsubscribe(hover->GetEndEvent(), new SequencerHandler(this, nullptr));
}

void InventoryEntryDrawer::UpdateCounter() {
    // A total of 1 needs no counter. One made earlier is kept with its old text, and Draw hides it
    // by checking the total again.
    if (entry->GetTotal() <= 1) return;
    const str text = str::sprintf("%d/%d", entry->GetCount(), entry->GetTotal());
    if (counter) {
        counter->SetText(text);
        return;
    }
    counter.reset(new KS50::TTextGraphic(text, 30, 29, 0, str(), 10, TVec4(1, 1, 1, 1)));
    counter->SetFont(GetFontFamily("inventory_counter"));
    counter->SetFontSize(GetFontSize("inventory_counter"));
    counter->SetFlags(KS50::TTextGraphic::kHAlignCenter | KS50::TTextGraphic::kVAlignCenter);
}

void InventoryEntryDrawer::SetSlot(VisualItem* item) {
    slot = item;
    positionType = item ? kOnSlot : kNone;
}

VisualItem& InventoryEntryDrawer::Slot(const char* operation) const {
    // The getters reach the slot item through this check, so a missing slot ends in a message
    // naming the operation and the entry instead of a null dereference.
    if (!HasSlot())
        RaiseFatalError(
            str::sprintf("Can not perform %s on inventory item %s, because no known position type is set",
                         operation, entry->GetName().c_str()));
    return *slot;
}

TVec2 InventoryEntryDrawer::GetPivot() const { return Slot("GetPivot").GetCenter(); }

float InventoryEntryDrawer::GetRotation() const { return Slot("GetRotation").rotation; }

TVec2 InventoryEntryDrawer::GetScale() const { return Slot("GetScale").scale; }

bool InventoryEntryDrawer::HitTest(const KS50::TPoint& point) const {
    if (!HasSlot()) return false;
    const TVec2 pivot = GetPivot();
    // A pivot at x 300 with the box of 80 covers 260 up to, but not including, 340.
    const float left = pivot.x - kHitSize / 2, top = pivot.y - kHitSize / 2;
    return point.x >= left && point.x < left + kHitSize && point.y >= top && point.y < top + kHitSize;
}

float InventoryEntryDrawer::GetTooltipAlpha() const {
    return InventoryRules::TooltipAlpha(bool(hover), hover && hover->IsFinished(), tooltipFade->IsRunning(),
                                        tooltipFade->GetProgress());
}

void InventoryEntryDrawer::Draw() {
    // This stands before GetPivot, so a flying entry that has no slot is not fatal.
    if (entry->GetPresentationState() == InventoryEntry::kFlying) return;
    const TVec2 pivot = GetPivot();
    if (Image* image = entry->GetStandardImage()) {
        if (entry->GetPresentationState() == InventoryEntry::kHeld) image->SetColor(0.2f, 0.2f, 0.2f, 1);
        image->DrawAt(pivot, GetScale(), 1, GetRotation(), 0);
        // The image belongs to the entry and DrawHeld draws the same one, so the dimming must not
        // outlast this call.
        image->SetColor(1, 1, 1, 1);
    }
    if (entry->GetTotal() > 1 && counter) {
        KS50::TPoint size;
        if (counterBackground) {
            counterBackground->DrawAt(pivot, TVec2(1, 1), 1, 0, 0);
            size = counterBackground->GetSize();
        }
        // The text starts half the background's size up and left of the pivot, and 2 further left:
        // for a background of 30 by 28 that is 17 left and 14 above.
        counter->Draw(pivot - TVec2(size.x / 2.0f, size.y / 2.0f) - TVec2(2, 0), unsigned(size.y), 1, 1,
                      boost::shared_ptr<KS50::TTexture>());
    }
    const float alpha = GetTooltipAlpha();
    if (alpha < 0) return;
    tooltip->Draw(InventoryRules::TooltipPosition(pivot, halfWidth), 20, 1, alpha,
                  boost::shared_ptr<KS50::TTexture>());
}

void InventoryEntryDrawer::Update() {
    tooltipFade->Update();
    if (hover) hover->Update();
}

void InventoryEntryDrawer::SetHover(bool hovered) {
    // Only a change of state acts, because the bar calls this on each pointer move; a repeated
    // true must not restart the wait.
    if (hovered && !hover) {
        hover = MakeBasicSequencer(kHoverMs, 0, true, false);
        tooltipFade->Pause();
        Subscribe(hover->GetEndEvent(), new SequencerHandler(this, &InventoryEntryDrawer::OnHoverEnded));
    } else if (!hovered && hover) {
        // The handler goes before the sequencer is dropped, so its end can no longer start the
        // fade for an icon the pointer has left.
        Unsubscribe(hover->GetEndEvent(), new SequencerHandler(this, nullptr));
        hover.reset();
        tooltipFade->Start();
    }
}

void InventoryEntryDrawer::OnHoverEnded(boost::shared_ptr<Sequencer>) { tooltipFade->Start(); }

void InventoryEntryDrawer::DrawHeld(InventoryEntry* entry, const KS50::TPoint& position) {
    // A null entry, or one without a picture yet, draws nothing.
    Image* image = entry ? entry->GetStandardImage() : nullptr;
    if (image) image->DrawAt(TVec2(float(position.x), float(position.y)), TVec2(1, 1), 1, 0, 0);
}

}  // namespace lantern_works
