/*
 * Keeps the text and colour of a collect-list line in step with its item name, count and state.
 * The constructor sets the engraved style, font and box, then builds the text for count 0 and
 * colours it as still to find. Later a new count rebuilds the text, while a new state changes just
 * the colour.
 */
#include "implementation/surfaces/hud/CollectEntry.h"

#include "engine/core/Common.h"
#include "implementation/surfaces/hud/HudLink.h"
#include "implementation/surfaces/hud/InventoryRules.h"

using KS50::str;
using KS50::TVec2;
using KS50::TVec4;

namespace lantern_works {

namespace {

// Indexed by the Visualization value, so the order must follow that enum.
const TVec4 kColors[] = {TVec4(0.1f, 0.05f, 0.05f, 1), TVec4(0.3f, 0.3f, 0.3f, 0.1f),
                         TVec4(0.43f, 0.05f, 0.05f, 1)};
const char* const kStyle = "collect_entry";

}  // namespace

CollectEntry::CollectEntry(const str& itemName)
    : LwTextGraphic(str(), 0, 0, 0, str(), 10, TVec4(0, 0, 0, 1)), itemName(itemName) {
    SetStyle(kEngraved);
    SetFont(GetFontFamily(kStyle));
    SetFontSize(lantern_works::GetFontSize(kStyle));
    SetFlags(kHAlignCenter | kVAlignCenter);
    SetSize(118, 33);
    RebuildText();
    SetVisualizationType(kToFind);
}

void CollectEntry::SetVisualizationType(uint32_t type) {
    // Must come before the lookup below, since kColors has entries for 0 to 2 alone.
    if (type > kBlocked) RaiseFatalError("Unknown visualization type");
    visualization = type;
    SetColor(kColors[type]);
}

void CollectEntry::SetCount(uint32_t value) {
    count = value;
    RebuildText();
}

void CollectEntry::RebuildText() {
    const str name = Localize(itemName);
    displayText = InventoryRules::CollectDisplayText(name, count);
    SetText(InventoryRules::CollectEntryText(name, count));
}

void CollectEntry::Draw(const TVec2& position, unsigned height) {
    LwTextGraphic::Draw(position, height, 1, 1, boost::shared_ptr<KS50::TTexture>());
}

void CollectEntry::OnClicked() {
    if (visualization == kBlocked) FindHud().PublishStatusText(Localize("item_blocked"));
}

}  // namespace lantern_works
