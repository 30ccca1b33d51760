/*
 * Runs one text balloon from fade-in to fade-out and works out where its parts go. A single
 * sequencer drives both fades: the visibility flag decides whether its progress is read as the
 * opacity or as the part already lost, and the end event moves the flag on to shown or hidden.
 * Update has to keep running for this to advance. Drawing and hit testing both ask GetLayout
 * afresh, so they stay in step when the text or the anchor changes.
 */
#include "implementation/surfaces/Balloon.h"

#include "core/text/TTextGraphic.h"
#include "engine/core/Common.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/FontManager.h"

namespace lantern_works {

namespace {

const uint32_t kFadeMs = 500;
const int32_t kScreenMiddleX = 512;
const int32_t kScreenMiddleY = 384;
// The text keeps this much room on each side inside the body.
const int32_t kTextMargin = 32;
const int32_t kTextHeight = 683;

[[noreturn]] void UnknownVisibility() { RaiseFatalError("Unknown visibility flag"); }

KS50::TPoint SizeOf(const VisualItemSet& set) {
    const KS50::TRect bounds = set.GetBoundingRect();
    return KS50::TPoint(bounds.right - bounds.left, bounds.bottom - bounds.top);
}

// The halves are whole numbers, so an odd size loses a pixel: a width of 51 at x 100 runs from 75
// to 125.
KS50::TRect Centred(int32_t x, int32_t y, const KS50::TPoint& size) {
    return KS50::TRect(x - size.x / 2, y - size.y / 2, x + size.x / 2, y + size.y / 2);
}

KS50::TVec2 CentreOf(const KS50::TRect& rect) {
    return KS50::TVec2(float(rect.left + rect.right) * 0.5f, float(rect.top + rect.bottom) * 0.5f);
}

// The right and bottom edges lie outside, so two parts that touch do not both claim a point.
bool Inside(const KS50::TRect& rect, const KS50::TPoint& point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Null for a missing set, an empty set or an item without an image; Draw then leaves that part
// out.
Image* PictureOf(VisualItemSet* set) {
    VisualItem* item = set ? set->GetItem(0) : nullptr;
    return item ? item->image.get() : nullptr;
}

}  // namespace

Balloon::Balloon(VisualItemManager& manager) {
    topBorder = manager.GetSet("balloons_pr_topborder", false);
    bottomBorder = manager.GetSet("balloons_pr_bottomborder", false);
    middleContent = manager.GetSet("balloons_pr_middlecontent", false);
    arrow = manager.GetSet("balloons_pr_arrow", false);
    // The sizes are taken once, here, and the sets are dereferenced unchecked, so each must exist
    // by now.
    topSize = SizeOf(*topBorder);
    bottomSize = SizeOf(*bottomBorder);
    arrowSize = SizeOf(*arrow);
    FontManager* fonts = FontManager::Instance();
    // A middle picture 400 wide leaves 400 - 64 = 336 for the text; one narrower than 64 gives 0,
    // not a negative width.
    const int32_t width = SizeOf(*middleContent).x - 2 * kTextMargin;
    text.reset(new KS50::TTextGraphic(KS50::str(), width > 0 ? width : 0, kTextHeight, 0,
                                      fonts->GetFontFamily("balloon_font"),
                                      int(fonts->GetFontSize("balloon_font")), KS50::TVec4(0, 0, 0, 1)));
    sequencer = MakeBasicSequencer(kFadeMs, 0, true, false);
    Subscribe(sequencer->GetEndEvent(),
              new ParametricHandler<Balloon, boost::shared_ptr<Sequencer>>(this, &Balloon::OnFadeEnded));
    sequencer->Start();
}

Balloon::~Balloon() {
    // The subscribed handler holds a bare pointer to this balloon, while GetSequencer shares the
    // sequencer with others who may keep it longer. Without this the end event could call a
    // destroyed balloon.
    Unsubscribe(sequencer->GetEndEvent(),
                new ParametricHandler<Balloon, boost::shared_ptr<Sequencer>>(this, nullptr));
}

void Balloon::SetText(const KS50::str& value) {
    text->SetText(value);
    KS50::TRect bounds;
    text->GetTextBounds(bounds, 1.0f);
    // The measured height becomes the height of the body in GetLayout. The width does not shape
    // the balloon, whose body is as wide as the top border.
    textWidth = bounds.right - bounds.left;
    textHeight = bounds.bottom - bounds.top;
}

void Balloon::Hide() {
    const bool running = sequencer->IsRunning();
    visibility = SurfaceVisibility::kDisappearing;
    if (!running) {
        sequencer->Start();
        return;
    }
    // Still fading in: the fade-out starts from the opacity reached.
    sequencer->SetProgress(1.0f - sequencer->GetProgress());
}

void Balloon::Update() { sequencer->Update(); }

// Hidden is the state BalloonSurface::Update looks for to take the balloon off its list. A fade
// may only end while appearing or disappearing.
void Balloon::OnFadeEnded(boost::shared_ptr<Sequencer> /*finished*/) {
    switch (visibility) {
        case SurfaceVisibility::kAppearing:
            visibility = SurfaceVisibility::kShown;
            break;
        case SurfaceVisibility::kDisappearing:
            visibility = SurfaceVisibility::kHidden;
            break;
        default:
            UnknownVisibility();
    }
}

float Balloon::GetOpacity() const {
    switch (visibility) {
        case SurfaceVisibility::kHidden:
            return 0.0f;
        case SurfaceVisibility::kShown:
            return 1.0f;
        case SurfaceVisibility::kAppearing:
            return sequencer->GetProgress();
        case SurfaceVisibility::kDisappearing:
            return 1.0f - sequencer->GetProgress();
    }
    UnknownVisibility();
}

Balloon::Layout Balloon::GetLayout() const {
    const int32_t ax = anchor.x;
    const int32_t ay = anchor.y;
    // Side is -1 for an anchor in the left half or on the middle, which puts the body to its
    // right, and 1 for the mirror case.
    const int32_t side = ax <= kScreenMiddleX ? -1 : 1;
    const bool above = ay > kScreenMiddleY;
    const int32_t w = topSize.x;
    const int32_t h = textHeight;
    // The body's near edge stays 55 pixels from the anchor. Anchor (200, 600), top border 300
    // wide, text 100 high, arrow 60 high and bottom border 20 high give a centre of (405, 470) and
    // a body from (255, 420) to (555, 520).
    const int32_t cx = ax - 55 * side - side * (w / 2);
    const int32_t cy = above ? ay - arrowSize.y - bottomSize.y - h / 2 : ay + arrowSize.y + topSize.y + h / 2;
    Layout layout;
    layout.body = KS50::TRect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
    layout.top = Centred(layout.body.left + w / 2, layout.body.top - topSize.y / 2, topSize);
    layout.bottom =
        Centred(layout.body.right - bottomSize.x / 2, layout.body.bottom + bottomSize.y / 2, bottomSize);
    layout.arrow = Centred(ax - 50 * side, ay - 40 * (above ? 1 : -1), arrowSize);
    // Bit 0 is set when the body is right of the anchor, bit 1 when it is below. The anchor (200,
    // 600) gives 1, the anchor (800, 100) gives 2.
    layout.quadrant = (above ? 0u : 2u) + (side < 0 ? 1u : 0u);
    return layout;
}

bool Balloon::HitTest(const KS50::TPoint& point) const {
    const Layout layout = GetLayout();
    return Inside(layout.top, point) || Inside(layout.bottom, point) || Inside(layout.body, point) ||
           Inside(layout.arrow, point);
}

void Balloon::Draw() {
    const float alpha = GetOpacity();
    const Layout layout = GetLayout();
    if (Image* picture = PictureOf(topBorder)) picture->DrawAtScaled(CentreOf(layout.top), 1.0f, alpha, 0);
    if (Image* picture = PictureOf(bottomBorder))
        picture->DrawAtScaled(CentreOf(layout.bottom), 1.0f, alpha, 0);
    if (Image* picture = PictureOf(middleContent)) picture->DrawTiled(layout.body, alpha);
    // Clamped before the cast, since a negative height would turn into a huge unsigned one.
    const int32_t height = layout.body.bottom - layout.body.top;
    text->Draw(KS50::TVec2(float(layout.body.left + kTextMargin), float(layout.body.top)),
               unsigned(height > 0 ? height : 0), 1.0f, alpha, boost::shared_ptr<KS50::TTexture>());
    if (showArrow) {
        if (Image* picture = PictureOf(arrow))
            picture->DrawAt(CentreOf(layout.arrow), KS50::TVec2(1.0f, 1.0f), alpha, 0.0f, layout.quadrant);
    }
}

}  // namespace lantern_works
