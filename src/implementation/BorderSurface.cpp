/*
 * Keeps a decorated frame around another surface's rectangle and turns clicks on its two buttons
 * into events. Initialize takes the pictures, disables the "border" sets, builds the buttons and
 * runs Layout, which places the parts from frameRect; later rectangle changes run Layout again
 * once laidOut is set. Pointer events pass through the base class first and then reach the buttons
 * through the list helpers. The setters switch the sets and flags that the reach calculations
 * read.
 */
#include "implementation/BorderSurface.h"

#include <algorithm>

#include "core/foundation/SaturatedCast.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItemManager.h"

namespace lantern_works {

namespace {

typedef ParametricHandler<BorderSurface, const ItemButton::Ptr&> ButtonHandler;

const char* const kFrameSets[BorderFrame::kPieceCount] = {
    "border_pr_bordertopleft",    "border_pr_bordertop",         "border_pr_bordertopright",
    "border_pr_borderright",      "border_pr_borderbottomright", "border_pr_borderbottom",
    "border_pr_borderbottomleft", "border_pr_borderleft"};

const char kCloseSet[] = "border_pr_buttonclose";
const char kClosePressedSet[] = "border_pr_buttonclosecl";
const char kCloseOverSet[] = "border_pr_buttonclosehover";
const char kCloseText[] = "txtClose";
const char kSkipText[] = "txtSkip";
const char kSkipOverText[] = "txtSkipMo";
const char kSkipPanel[] = "border_pr_skippanel";
const char kStatusPanel[] = "border_pr_statuspanel";
const char kHeader[] = "border_pr_header";
const char kTitle[] = "txtTitle";
// The frame's distance from the owner's rectangle.
constexpr int32_t kFrameMargin = 6;

// An owner at the end of the integer range: its frame stops there, as moves do.
int32_t Plus(int32_t value, int64_t by) { return KS50::SaturatedInt32(int64_t(value) + by); }

KS50::TRect Grown(const KS50::TRect& rect, int32_t by) {
    return KS50::TRect(Plus(rect.left, -by), Plus(rect.top, -by), Plus(rect.right, by),
                       Plus(rect.bottom, by));
}

// Item 0 of the set; a set without one is broken data.
VisualItem* FirstItem(VisualItemSet* set) {
    VisualItem* item = set->GetItem(0);
    if (!item) RaiseFatalError(KS50::str::getFormatted("Set with name '%s' has no item 0", set->GetName()));
    return item;
}

float ImageHeight(VisualItemSet* set) {
    Image* image = set->GetCurrentImage();
    return image ? float(image->GetSize().y) : 0.0f;
}

}  // namespace

BorderSurface::BorderSurface(const KS50::str& surfaceRoot) : VisualItemSurface(surfaceRoot) {}

// The button handlers were built with this surface, so the buttons go while it is still whole.
BorderSurface::~BorderSurface() {
    buttons.clear();
    skipClicked.clear();
}

bool BorderSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kBorderSurface || VisualItemSurface::IsKindOf(kind);
}

VisualItemSet* BorderSurface::Set(const char* setName) const {
    return visualItemManager->GetSet(setName, false);
}

void BorderSurface::EnableSet(const char* setName, bool enabled) const { Set(setName)->SetEnabled(enabled); }

// frameRect stays as it is here; it follows the owner through OnOwnerRectangleChanged, so Layout
// puts the items back around the same frame.
void BorderSurface::SetRectangle(const KS50::TRect& value) {
    VisualItemSurface::SetRectangle(value);
    if (laidOut) Layout();
}

void BorderSurface::Initialize() {
    VisualItemSurface::Initialize();
    frameRect = Grown(rect, kFrameMargin);
    inputEverywhere = true;
    for (int i = 0; i < BorderFrame::kPieceCount; ++i) {
        // Raw pointers into the items: the sets must keep these images for as long as the surface
        // draws. A null image is allowed and left out by BorderFrame.
        frameImages[i] = FirstItem(Set(kFrameSets[i]))->image.get();
    }
    // The frame pictures are drawn from frameImages, so their sets stay disabled; the header and
    // the panels wait for SetTitle and SetSkipVisible.
    VisualItemSetList parts;
    visualItemManager->CollectSetsByPrefix(parts, "border", nullptr);
    SetSetsEnabled(parts, false);
    buttons.push_back(ItemButton::Create("Close", true, *visualItemManager, kCloseSet, kClosePressedSet,
                                         kCloseOverSet, KS50::str(), KS50::str(), KS50::str(),
                                         new ButtonHandler(this, &BorderSurface::OnCloseClicked)));
    buttons.push_back(ItemButton::Create("Skip", true, *visualItemManager, kSkipText, kSkipOverText,
                                         kSkipOverText, KS50::str(), KS50::str(), KS50::str(),
                                         new ButtonHandler(this, &BorderSurface::OnSkipClicked)));
    // Runs after the buttons are added, since it ends by hiding Skip and looks it up by name.
    Layout();
    laidOut = true;
}

void BorderSurface::Layout() {
    // Taking the width in 64 bits keeps extreme rectangles from overflowing, and stepping back
    // from the right edge rounds an odd middle to the right: 94 to 507 is 413 wide, half is 206,
    // so x is 301.
    const KS50::TVec2 bottom(float(frameRect.right - (int64_t(frameRect.right) - frameRect.left) / 2),
                             float(frameRect.bottom));
    for (const char* setName : {kCloseSet, kCloseOverSet, kClosePressedSet})
        Set(setName)->SetPosition(bottom);
    VisualItemSet* closeText = Set(kCloseText);
    closeText->SetEnabled(closeVisible);
    closeText->SetPosition(KS50::TVec2(bottom.x - 50, bottom.y - 10));

    const KS50::TPoint top = GetRectAnchor(frameRect, 6);
    VisualItem* header = FirstItem(Set(kHeader));
    header->SetPosition(KS50::TVec2(float(top.x), float(top.y) + 17));
    const KS50::TRect plate = header->GetImageRect();
    const KS50::TPoint from = GetRectAnchor(plate, 5);
    const KS50::TPoint to = GetRectAnchor(plate, 3);
    FirstItem(Set(kTitle))->SetTextRect(KS50::TRect(from.x, Plus(from.y, -15), to.x, Plus(to.y, -15)));

    for (const char* setName : {kSkipPanel, kStatusPanel}) {
        VisualItemSet* panel = Set(setName);
        // A frame bottom of 506 and an image 40 high put the panel at 520; without a current image
        // the height counts as 0 and it lands at 500.
        panel->SetPosition(KS50::TVec2(bottom.x, bottom.y + 0.5f * ImageHeight(panel) - 6));
    }
    const KS50::TRect skipArea = FirstItem(Set(kSkipPanel))->GetImageRect();
    FirstItem(Set(kSkipText))->SetTextRect(skipArea);
    FirstItem(Set(kSkipOverText))->SetTextRect(skipArea);
    // Each layout ends with Skip hidden, also when a rectangle change ran it; showing it again
    // takes SetSkipVisible(true).
    SetSkipVisible(false);
}

// Measured from the owner's top, which is the frame's top plus the margin: a frame at 94 has its
// owner at 100, so the reach is 6, or 30 with a header starting at 70. The outer halves of the
// frame pictures are left to GetDrawnRect.
int32_t BorderSurface::GetReachAbove() const {
    int32_t top = frameRect.top;
    if (Set(kHeader)->IsEnabled()) top = std::min(top, FirstItem(Set(kHeader))->GetImageRect().top);
    return Plus(frameRect.top, kFrameMargin) - top;
}

int32_t BorderSurface::GetReachBelow() const {
    int32_t bottom = frameRect.bottom;
    if (closeVisible) bottom = std::max(bottom, FirstItem(Set(kCloseSet))->GetImageRect().bottom);
    return bottom - Plus(frameRect.bottom, -kFrameMargin);
}

KS50::TRect BorderSurface::GetDrawnRect() const {
    // The corners are centred on the frame's corners.
    int32_t halfWidth = 0;
    for (const Image* image : frameImages) {
        if (image) halfWidth = std::max(halfWidth, (image->GetSize().x + 1) / 2);
    }
    // The reaches count from the owner, so the margin comes off to count from the frame: a reach
    // of 30 leaves 24, which wins over a half width of 20 but not over 32.
    const int32_t above = std::max(GetReachAbove() - kFrameMargin, halfWidth);
    const int32_t below = std::max(GetReachBelow() - kFrameMargin, halfWidth);
    return KS50::TRect(Plus(frameRect.left, -halfWidth), Plus(frameRect.top, -above),
                       Plus(frameRect.right, halfWidth), Plus(frameRect.bottom, below));
}

void BorderSurface::RenderContent() {
    // The frame reaches outside the surface's own rectangle.
    ScreenClip clip(kScreenRect.left, kScreenRect.top, kScreenRect.right, kScreenRect.bottom);
    // Drawn before the base class's content, so the header, texts and buttons land on top of the
    // frame.
    BorderFrame::Draw(frameImages, frameRect);
    VisualItemSurface::RenderContent();
}

void BorderSurface::OnOwnerRectangleChanged(const KS50::TRect& ownerRect) {
    frameRect = Grown(ownerRect, kFrameMargin);
    // Before Initialize there is nothing to lay out; Initialize does it.
    if (laidOut) Layout();
}

void BorderSurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    // Saved first because the base class may set handled itself; the buttons lose their hover just
    // when the move arrived already taken.
    const bool taken = handled;
    VisualItemSurface::OnMouseMove(point, handled);
    TrackButtonsHover(buttons, point, taken);
}

void BorderSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseDown(point, handled);
    if (!handled && PressButtonAt(buttons, point)) handled = true;
}

void BorderSurface::OnMouseUp(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseUp(point, handled);
    if (!handled) ReleaseButtons(buttons, point);
}

void BorderSurface::OnMouseLeave() {
    VisualItemSurface::OnMouseLeave();
    LeaveButtons(buttons);
}

void BorderSurface::OnCloseClicked(const ItemButton::Ptr& /*button*/) {
    PlaySoundFromDatabase("dialog_out", false, 1.0f, 0, 0);
    PlaySoundFromDatabase("button_click3", false, 1.0f, 0, 0);
    // The pointer passed along keeps the surface alive while subscribers run, even if one of them
    // drops it.
    FireEvent<BasicSurface::Ptr>(closeAsked, shared_from_this());
}

void BorderSurface::OnSkipClicked(const ItemButton::Ptr& /*button*/) { FireSimpleEvent(skipClicked); }

void BorderSurface::SetTitle(const KS50::str& text) {
    const bool shown = text.byteLength() > 0;
    EnableSet(kHeader, shown);
    VisualItemSet* title = Set(kTitle);
    title->SetEnabled(shown);
    FirstItem(title)->SetText(text);
}

void BorderSurface::SetCloseVisible(bool visible) {
    closeVisible = visible;
    if (const ItemButton::Ptr close = FindButton(buttons, "Close", false)) close->SetVisible(visible);
    EnableSet(kCloseText, visible);
}

void BorderSurface::SetSkipVisible(bool visible) {
    skipVisible = visible;
    if (const ItemButton::Ptr skip = FindButton(buttons, "Skip", false)) skip->SetVisible(visible);
    EnableSet(kSkipPanel, visible);
    EnableSet(kStatusPanel, visible);
}

}  // namespace lantern_works
