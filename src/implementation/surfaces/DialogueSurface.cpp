/*
 * Hosts dialog contents as a stack whose front entry is the current one. ShowContent empties the
 * stack and starts anew, SetContent puts a content on top, and RemoveContent takes one out
 * wherever it stands. While listed, a content reaches the surface through its replace and close
 * events; frames, pointer input and drawing go the other way, to the front content only. The list
 * holds bare pointers, each with a weak pointer beside it that is checked before the content is
 * called.
 */
#include "implementation/surfaces/DialogueSurface.h"

#include <algorithm>

#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/BorderSurface.h"
#include "implementation/dialogs/DialogueContent.h"
#include "implementation/dialogs/DialogueShowing.h"

namespace lantern_works {

namespace {

// A replace event carries the next content straight into SetContent; a close event carries
// nothing.
typedef ParametricHandler<DialogueSurface, DialogueContent*> ReplaceHandler;
typedef SimpleHandler<DialogueSurface> CloseHandler;

// Contents are centred on the screen.
const KS50::TPoint kCentre(512, 384);

bool IsGone(const boost::weak_ptr<DialogueContent>& shared) {
    // An empty weak pointer never pointed anywhere: the content is not
    // shared, and its owner keeps it.
    const boost::weak_ptr<DialogueContent> empty;
    // Both a weak pointer never set and one whose object has died count as expired. Only the
    // second still has an owner record, so it sorts before or after an empty one.
    return shared.expired() && (shared.owner_before(empty) || empty.owner_before(shared));
}

}  // namespace

DialogueSurface::DialogueSurface(const KS50::str& surfaceRoot) : VisualItemSurface(surfaceRoot) {
    inputEverywhere = true;
}

DialogueSurface::~DialogueSurface() {
    // The contents can outlive the surface, and their events hold handlers with a bare pointer to
    // it.
    for (const Hosted& hosted : contents) Drop(hosted);
    contents.clear();
}

bool DialogueSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kDialogueSurface || VisualItemSurface::IsKindOf(kind);
}

// Null when there is no over surface or it is of another kind; callers have to test for that.
BorderSurface* DialogueSurface::GetBorder() const {
    if (!overSurface || !overSurface->IsKindOf(SurfaceKind::kBorderSurface)) return nullptr;
    return dynamic_cast<BorderSurface*>(overSurface.get());
}

// Only the front entry is looked at: when its content is gone the answer is null, even if a living
// one stands behind it.
DialogueContent* DialogueSurface::GetContent() const {
    if (contents.empty() || IsGone(contents.front().shared)) return nullptr;
    return contents.front().content;
}

// Compares addresses and never follows them, so it also works for a content that is gone.
bool DialogueSurface::Lists(const DialogueContent* content) const {
    for (const Hosted& hosted : contents) {
        if (hosted.content == content) return true;
    }
    return false;
}

void DialogueSurface::Drop(const Hosted& hosted) {
    // A content that is gone took its events with it, and following the pointer would touch freed
    // memory. The entry itself stays in the list; the caller erases it.
    if (IsGone(hosted.shared)) return;
    // The probes only name this surface as the target.
    Unsubscribe(hosted.content->GetReplaceEvent(), new CloseHandler(this, &DialogueSurface::OnContentClose));
    Unsubscribe(hosted.content->GetCloseEvent(), new CloseHandler(this, &DialogueSurface::OnContentClose));
}

void DialogueSurface::ClearEventSubscribers() {
    VisualItemSurface::ClearEventSubscribers();
    // Empties the stack too, without a sound, so that no content keeps a handler on this surface.
    ShowContent(nullptr);
}

void DialogueSurface::Initialize() {
    VisualItemSurface::Initialize();
    background = visualItemManager->FindSetContaining("pr_background", false);
    // Disabled because RenderContent tiles this picture over the rectangle itself. The set must
    // exist, as the pointer is used unchecked.
    background->SetEnabled(false);
    VisualItemSetList regions;
    visualItemManager->CollectSetsByPrefix(regions, "dialog_rg_", nullptr);
    SetSetsEnabled(regions, false);
}

void DialogueSurface::ShowContent(DialogueContent* content) {
    // The old contents lose their handlers before the new one is installed, so they can no longer
    // close or replace it.
    for (const Hosted& hosted : contents) Drop(hosted);
    contents.clear();
    if (content) {
        PlaySoundFromDatabase("dialog_in", false, 1.0f, 0, 100);
        SetContent(content);
        content->SetClock(clockType);
    }
    // Done with or without a content, so the border's animations run on this surface's clock in
    // both cases.
    if (BorderSurface* border = GetBorder()) border->GetVisualItemManager()->SetAnimationsClock(clockType);
}

// Also the handler of the replace event. The content being replaced stays listed and subscribed
// behind the new one, which is how RemoveContent can bring it back.
void DialogueSurface::SetContent(DialogueContent* content) {
    if (!content) return;
    contents.push_front(Hosted{content, content->weak_from_this()});
    content->Activate();
    if (BorderSurface* border = GetBorder()) border->SetTitle(content->GetTitle());
    SetCloseButtonVisible(content->ShowsCloseButton());
    // The fit has to come before the bounds are read, as it may change the height. A content of
    // 401 x 301 then gets left 512 - 200 = 312 and top 384 - 150 = 234, and the surface takes
    // exactly that rectangle.
    content->FitHeight(GetContentRoom());
    const KS50::TRect bounds = content->GetBounds();
    const int32_t width = bounds.Width();
    const int32_t height = bounds.Height();
    const int32_t left = kCentre.x - width / 2;
    const int32_t top = kCentre.y - height / 2;
    SetRectangle(KS50::TRect(left, top, left + width, top + height));
    content->MoveTo(KS50::TPoint(left, top));
    Subscribe(content->GetReplaceEvent(), new ReplaceHandler(this, &DialogueSurface::SetContent));
    Subscribe(content->GetCloseEvent(), new CloseHandler(this, &DialogueSurface::OnContentClose));
    ReportContentShown(*content);
}

int32_t DialogueSurface::GetContentRoom() const {
    int32_t above = 0;
    int32_t below = 0;
    if (BorderSurface* border = GetBorder()) {
        above = border->GetReachAbove();
        below = border->GetReachBelow();
    }
    // On a screen 768 high, a border reaching 60 above and 40 below leaves 324 and 344 rows, so 2
    // * 324 + 1 = 649 fits, with 324 rows above the centre and 325 below. With the reaches swapped
    // the limit is 2 * 324 = 648, because an odd row would need 325 below. A border larger than
    // the screen gives 0.
    const int32_t rowsAbove = kCentre.y - kScreenRect.top - above;
    const int32_t rowsBelow = kScreenRect.bottom - kCentre.y - below;
    // A content starts half its height, rounded down, above the centre: an
    // odd height has its extra row below.
    return std::max(0, rowsAbove < rowsBelow ? 2 * rowsAbove + 1 : 2 * rowsBelow);
}

// An unlisted content changes nothing. A content that is gone can still be taken off, since the
// search goes by address and Drop skips its events.
void DialogueSurface::RemoveContent(DialogueContent* content) {
    for (std::list<Hosted>::iterator it = contents.begin(); it != contents.end(); ++it) {
        if (it->content != content) continue;
        Drop(*it);
        contents.erase(it);
        // The erased iterator is no longer valid, so the loop must stop here.
        return;
    }
}

void DialogueSurface::SetCloseButtonVisible(bool visible) {
    if (BorderSurface* border = GetBorder()) border->SetCloseVisible(visible);
}

void DialogueSurface::OnContentClose() { RequestClose(); }

void DialogueSurface::Update() {
    VisualItemSurface::Update();
    // Fetched after the base update, so a content dropped during it is not called.
    if (DialogueContent* content = GetContent()) content->Update();
}

void DialogueSurface::Activate() {
    VisualItemSurface::Activate();
    if (DialogueContent* content = GetContent()) content->Activate();
}

void DialogueSurface::Deactivate() {
    VisualItemSurface::Deactivate();
    if (DialogueContent* content = GetContent()) content->Deactivate();
}

void DialogueSurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseMove(point, handled);
    // Unlike presses and releases, a move reaches the content even when the base has already
    // handled it.
    if (DialogueContent* content = GetContent()) {
        content->OnMouseMove(point);
        handled = true;
    }
}

void DialogueSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseDown(point, handled);
    DialogueContent* content = GetContent();
    // Without a content the event is left as the base set it, so an empty surface does not swallow
    // clicks.
    if (handled || !content) return;
    content->OnMouseDown(point);
    handled = true;
}

void DialogueSurface::OnMouseUp(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseUp(point, handled);
    DialogueContent* content = GetContent();
    if (handled || !content) return;
    content->OnMouseUp(point);
    handled = true;
}

void DialogueSurface::OnMouseLeave() {
    VisualItemSurface::OnMouseLeave();
    if (DialogueContent* content = GetContent()) content->OnMouseLeave();
}

// The border is the over surface, so a content that wants no background also goes without its
// frame and title.
bool DialogueSurface::ShouldRenderOverSurface() {
    DialogueContent* content = GetContent();
    return content && content->WantsBackground();
}

void DialogueSurface::RenderContent() {
    // With no living content nothing is drawn at all, not even the effects.
    DialogueContent* content = GetContent();
    if (!content) return;
    if (content->WantsBackground()) {
        // The items alone: the effects come last, over the content.
        visualItemManager->Draw(1, 0);
        VisualItem* dim = background ? background->GetItem(0) : nullptr;
        // Covers the surface's rectangle, which SetContent made the size of the content.
        if (dim && dim->image) dim->image->DrawTiled(rect, 1.0f);
    }
    content->Draw();
    // Runs for every content, with or without a background, so effects always end up on top.
    effects->PreDraw();
    effects->Draw();
}

}  // namespace lantern_works
