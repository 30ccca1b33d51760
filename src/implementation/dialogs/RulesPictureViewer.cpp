/*
 * Shows one picture with its caption: the two item sets are looked up once at construction,
 * SetImage swaps the content and Draw paints it.
 */
#include "implementation/dialogs/RulesPictureViewer.h"

#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"

namespace lantern_works {

RulesPictureViewer::RulesPictureViewer(const KS50::str& name, VisualItemManager& manager)
    : region(manager.GetSet(KS50::str::getFormatted("rules_rg_%s", name.c_str()), false)),
      caption(manager.GetSet(KS50::str::getFormatted("txt%stext", name.c_str()), false)) {}

// Defined here because the header only declares Image, and deleting it needs the full type.
RulesPictureViewer::~RulesPictureViewer() = default;

void RulesPictureViewer::SetImage(Image* value, const KS50::str& text) {
    // Destroys the previous image, so a pointer taken from GetImage earlier is no longer valid.
    image.reset(value);
    caption->SetEnabled(image != nullptr);
    if (VisualItem* item = caption->GetItem(0)) item->SetText(text);
}

void RulesPictureViewer::Draw() {
    const VisualItem* item = region->GetItem(0);
    if (!image || !item || !item->image) return;
    image->DrawAtScaled(item->image->GetPosition(false), 1.0f, 1.0f, 0);
}

}  // namespace lantern_works
