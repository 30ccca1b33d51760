/*
 * Ties a caption and a body text to measuring regions whose set names are built from the window's
 * prefix. Initialize loads the items, hides the regions and fits both texts to them. The
 * subclass's LayoutText then computes the bounds, and each MoveTo runs it again. Activate arms the
 * voice with the name the opener assigned, and Deactivate fades it out.
 */
#include "implementation/dialogs/TextWindowContent.h"

#include "core/foundation/TPlatform.h"
#include "core/window/TWindowManager.h"

namespace lantern_works {

namespace {

const char* const kRegions[] = {"bg", "textarea", "caption"};

}  // namespace

// The prefix is kept as a bare pointer, not copied, so the string must outlive the window; a
// literal does.
TextWindowContent::TextWindowContent(const char* prefix)
    : VisualItemContent(KS50::str::getFormatted("dialog/specializations/%s/", prefix)), prefix(prefix) {}

KS50::str TextWindowContent::RegionName(const char* region) const {
    return KS50::str::getFormatted("%s_rg_%s", prefix, region);
}

KS50::TRect TextWindowContent::RegionRect(const char* region) const {
    return FirstItem(RegionName(region)).GetImageRect();
}

VisualItem& TextWindowContent::Text() const { return FirstItem("txtContent"); }

void TextWindowContent::SetCaption(const KS50::str& text) { FirstItem("txtCaption").SetText(text); }

void TextWindowContent::MoveTo(const KS50::TPoint& point) {
    VisualItemContent::MoveTo(point);
    // Follows the base move, so that the regions are measured at their new place.
    LayoutText();
    KS50::TPlatform* platform = KS50::TPlatform::GetInstance();
    // Without a platform or a window manager the move still counts; only the redraw request is
    // skipped.
    if (KS50::TWindowManager* windows = platform ? platform->GetWindowManager() : nullptr)
        windows->Invalidate();
}

void TextWindowContent::Initialize() {
    VisualItemContent::Initialize();
    // A disabled region can still be looked up and measured, as the lines below do.
    for (const char* region : kRegions) GetItemManager().GetSet(RegionName(region), false)->SetEnabled(false);
    FirstItem("txtCaption")
        .SetTextRect(GetItemManager().GetSet(RegionName("caption"), false)->GetBoundingRect());
    Text().SetTextRect(GetItemManager().GetSet(RegionName("textarea"), false)->GetBoundingRect());
}

void TextWindowContent::Activate() { voicePlayer.Arm(voice); }

void TextWindowContent::Deactivate() { voicePlayer.FadeOut(); }

}  // namespace lantern_works
