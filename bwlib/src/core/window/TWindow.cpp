/*
 * Implements a tree of windows whose rectangles are relative to their parents, with layout, hit
 * testing, drawing, events, messages and timers. The front child stands first in the list: hit
 * tests run first to last and drawing runs last to first. An event is offered to one window, then
 * FallThrough passes it to what lies behind or to the parent, stopping at a modal window; a
 * message climbs the parents instead. The nearest modal window above holds the capture, covering
 * and focus state, so code that needs it must run while the parent pointer is still set.
 */
#include "core/window/TWindow.h"

#include "core/foundation/LogLine.h"
#include "core/foundation/SaturatedCast.h"
#include "core/foundation/TEvent.h"
#include "core/foundation/TMessage.h"
#include "core/lua/TLuaMessageWrapper.h"
#include "core/render/TRenderer.h"
#include "core/window/TModalWindow.h"
#include "core/window/TScreen.h"
#include "core/window/TWindowAnim.h"
#include "core/window/TWindowManager.h"
#include "core/window/TWindowStyle.h"

namespace KS50 {

namespace {

// Counts every window ever constructed.
int32_t gNextWindowId = 0;
// One flag shared by the windows: a hot key that was handled sets it, and the next character
// event, in whichever window, clears it and is swallowed.
bool gHotkeyLatch = false;

TWindow::TChildList::TIterator FindIn(TWindow::TChildList& list, TWindow* window) {
    TWindow::TChildList::TIterator end = list.end();
    for (TWindow::TChildList::TIterator it = list.begin(); it != end; ++it) {
        if (*it == window) return it;
    }
    return end;
}

// The focus window of a modal window gets the message a script posted, not
// its wrapper; a wrapper with nothing inside (a Lua table) is given as is.
// The wrapper keeps the Lua value, and with it the message, alive.
TMessage* Unwrapped(TMessage* message) {
    if (!message->IsKindOf(ClassIdOf<TLuaMessageWrapper>())) return message;
    TMessage* inner =
        TWindowManager::GetMessageFromLua(&static_cast<TLuaMessageWrapper*>(message)->GetLuaMessage());
    return inner ? inner : message;
}

bool IsMouseKind(uint32_t kind) {
    return kind == kEventMouseDown || kind == kEventMouseExtended || kind == kEventMouseUp ||
           kind == kEventMouseMove || kind == kEventPointer;
}

// Calls visit for each child, first to last or last to first, until it
// answers false. The next position is taken before the visit, so a visit may
// remove the child it was given.
template <class F>
void ForEachChild(TWindow::TChildList& children, bool lastToFirst, F visit) {
    using TIterator = TWindow::TChildList::TIterator;
    if (!lastToFirst) {
        for (TIterator it = children.begin(); it != children.end();) {
            TWindow* child = *it;
            ++it;
            if (!visit(child)) return;
        }
        return;
    }
    TIterator it = children.end();
    if (it == children.begin()) return;
    it.GetData()->Previous();
    for (;;) {
        // Asked before the visit, because the visit may remove this child and begin() would then
        // name another one.
        const bool first = it == children.begin();
        TWindow* child = *it;
        TIterator next = it;
        if (!first) next.GetData()->Previous();
        if (!visit(child) || first) return;
        it = next;
    }
}

// Whether an opaque window hides all of its modal window.
bool CoversModal(const TWindow& window, const TModalWindow& modal) {
    // The visible rectangle is already clipped by the parents: an opaque 800 by 600 window inside
    // a 400 wide panel does not cover an 800 by 600 modal window.
    return (window.GetFlags() & kWindowOpaque) && window.GetVisibleRect().Encloses(modal.GetScreenRect());
}

// Both bits must be set on the window and on its parents up to and including the nearest modal
// window. fromRoot is the answer for a chain that ends without meeting one.
bool ReachableChain(const TWindow* window, bool fromRoot) {
    for (const TWindow* w = window; w; w = w->GetParent()) {
        if ((w->GetFlags() & (kWindowEnabled | kWindowVisible)) != (kWindowEnabled | kWindowVisible))
            return false;
        if (w->GetFlags() & kWindowModal) return true;
    }
    return fromRoot;
}

}  // namespace

TWindow* TWindow::Create() { return new TWindow(); }

TWindow* TWindow::CreateFromClassId(TClassIdFn creator) {
    if (!creator) return nullptr;
    return reinterpret_cast<TWindow* (*)()>(creator)();
}

// The low byte of the id goes into the top byte of the flags: id 0x1234 adds 0x34000000. Windows
// whose ids are 256 apart share that byte, so it does not identify a window.
TWindow::TWindow() : mId(gNextWindowId++) { mFlags |= (static_cast<uint32_t>(mId) & 0xffu) << 24; }

bool TWindow::IsKindOf(TClassIdFn id) const { return id == ClassIdOf<TWindow>(); }

bool TWindow::IsKindOf(TClassIdInt id) const { return id == AsClassIdInt(ClassIdOf<TWindow>()); }

TWindow::~TWindow() {
    // The task was handed to the modal window's list and is not deleted here; clearing its pointer
    // tells it that the window is gone.
    if (mAnimTask) mAnimTask->mWindow = nullptr;
    mAnimTask = nullptr;
    InvalidateScreen();
    if (TModalWindow* modal = GetModalParent()) modal->SetCovering(this, false);
    // The children must not reach back into this window while it is half gone.
    while (!mChildren.empty()) {
        TWindow* child = mChildren.front();
        mChildren.pop_front();
        child->mParent = nullptr;
        delete child;
    }
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->ForgetWindow(this);
}

void TWindow::InvalidateScreen() {
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->Invalidate();
}

str TWindow::GetUniqueName() const { return str::getFormatted("%8x", mId); }

void TWindow::SetFlags(uint32_t flags) {
    const uint32_t old = mFlags;
    // Taken before the change, since the leave notices below go out on the step from reachable to
    // unreachable and not on repeated calls.
    const bool wasReachable = IsReachable();
    const uint32_t refused = (flags ^ old) & kFixedFlags;
    if (refused) {
        LogLine(str::getFormatted(
            "Warning: SetFlags[%p:%s] will ignore your attempt to change these unchangeable flags: %08x",
            this, mName, refused));
    }
    mFlags = (flags & kChangeableFlags) | (old & kFixedFlags);
    if (mFlags != old) OnFlagsChanged();
    if ((mFlags ^ old) & kWindowVisible) InvalidateScreen();

    TModalWindow* modal = GetModalParent();
    if (!modal) return;
    modal->SetCovering(this, CoversModal(*this, *modal));

    if (wasReachable && !IsReachable()) {
        TLeaveSpider leave(modal);
        ApplySpider(&leave, false);
        if (modal->IsCaptured(this)) OnMouseLeave();
    }
}

bool TWindow::IsReachable() const { return ReachableChain(this, false); }

bool TWindow::IsReachableFromRoot() const { return ReachableChain(this, true); }

void TWindow::Init(TWindowStyle* style) {
    mFlags &= ~kWindowInitPending;
    if (!style) return;
    mName = style->GetString("name", str());
    ApplyStyleLayout(style, false);
}

void TWindow::PostChildrenInit(TWindowStyle* style) {
    if (!(mFlags & kWindowPostInitPending))
        LogLine(str::getFormatted("TWindow[%p:%s:%s]::PostChildrenInit()", this, GetClassName(), mName));
    mFlags &= ~kWindowPostInitPending;
    if (!style) return;
    if (style->GetBool("fit", false)) FitToChildren();
    ApplyStyleLayout(style, true);
}

void TWindow::ResolveLayout(int32_t& position, int32_t& size, int32_t parentExtent, bool alignCentre,
                            bool alignFar) const {
    ResolveLayoutValues(position, size, parentExtent, alignCentre, alignFar, mParent != nullptr);
}

// Works on one axis. A position below 40000 is plain, one from 40000 to 119999 is an offset from
// the centre written around kCenter, and one from 120000 is an offset from the far edge written
// around kMax. With extent 800, size 200 and no alignment, kCenter + 10 resolves to (800 - 200) /
// 2 + 10 = 310 and kMax - 200 to 600, provided both stay within those ranges.
void TWindow::ResolveLayoutValues(int32_t& position, int32_t& size, int32_t extent, bool alignCentre,
                                  bool alignFar, bool againstExtent) {
    // Scripts may give any value: the sums run in 64 bits and are saturated.
    int64_t p = position;
    int64_t s = size;
    const int64_t e = extent;
    const auto store = [&]() {
        position = SaturatedInt32(p);
        size = SaturatedInt32(s);
    };
    // Alignment moves the position back by half the size or the whole of it: 400 with size 100
    // becomes 350 centred and 300 at the far side. Centre-relative positions are left out because
    // resolved() already allows for the size.
    if ((p < 40000 || p >= 120000) && (alignCentre || alignFar)) {
        if (s == 0) return;
        p -= alignCentre ? s / 2 : s;
    }
    if (!againstExtent) {
        store();
        return;
    }
    const auto resolved = [&](int64_t value, int64_t withSize) {
        if (value >= 120000) return e + (value - kMax);
        if (value >= 40000) return (e - withSize) / 2 + (value - kCenter);
        return value;
    };
    const bool centreRelative = p >= 40000 && p < 120000;
    const bool farRelative = p >= 120000;
    const int64_t magnitude = s < 0 ? -s : s;
    if (magnitude < 120000) {
        s = magnitude;
        p = resolved(p, s);
        // A negative size extends backwards from the position: position 300 with size -100 gives
        // position 200 and size 100.
        if (size < 0) p -= s;
    } else if (centreRelative || farRelative) {
        const int64_t c = magnitude - kMax;
        if (farRelative) {
            p = e + (p - kMax);
            s = e + c - p;
        } else {
            // Centred on e / 2 + d within the margin |c|.
            const int64_t d = p - kCenter;
            // With e 800, c -20 and d 30, p is 60 + 10 = 70 and s is 720, so the window ends at
            // 790 and its middle is 430, which is e / 2 + d. For a negative d the near edge is
            // held at -c / 2 and the far edge moves in.
            p = d >= 0 ? 2 * d - c / 2 : -c / 2;
            s = d >= 0 ? e + c - 2 * d : e + c + 2 * d;
        }
    } else if (s > 0) {
        s = e + (s - kMax) - p;
    } else {
        // A far-edge size given negative with an absolute position: the
        // size takes the position's value and the position the rest to kMax.
        s = p;
        p = kMax - p;
    }
    store();
}

// Works out x and w, then y and h. A position or size that is already not zero wins over the
// style, so the second, forced pass from PostChildrenInit fills in what Init left at zero. The
// align value is a bit set: 5 centres on both axes, 10 aligns both to the far side.
void TWindow::ApplyStyleLayout(const TWindowStyle* style, bool force) {
    if (!style) return;
    const int align = style->GetInt("align", -1);
    const bool aligned = align != -1;
    struct TAxis {
        const char* positionKey;
        const char* sizeKey;
        uint32_t centreBit;
        uint32_t farBit;
        bool horizontal;
    };
    static const TAxis kAxes[2] = {{"x", "w", 1, 2, true}, {"y", "h", 4, 8, false}};
    for (const TAxis& axis : kAxes) {
        const int32_t current = axis.horizontal ? mRect.left : mRect.top;
        const int32_t currentSize = axis.horizontal ? GetWidth() : GetHeight();
        int32_t position = style->GetInt(axis.positionKey, 0);
        int32_t size = style->GetInt(axis.sizeKey, currentSize);
        const bool centre = aligned && (align & axis.centreBit);
        const bool far = aligned && (align & axis.farBit);
        const int32_t extent = mParent ? (axis.horizontal ? mParent->GetWidth() : mParent->GetHeight()) : 0;
        // A parent that still has no extent cannot resolve a relative or aligned value, so the
        // axis is skipped even when forced.
        if (mParent && extent == 0 && (size < 0 || size > 119999 || position > 39999 || centre || far))
            continue;
        // Before the children are in place, centring by a zero size or using a centre or far
        // position would fix a position too early, and a nonzero result would then be kept.
        if (!force && ((size == 0 && (centre || far)) || position > 39999)) continue;
        ResolveLayout(position, size, extent, centre, far);
        if (current != 0) position = current;
        if (currentSize != 0) size = currentSize;
        if (axis.horizontal) {
            SetPosition(position, mRect.top);
            SetSize(size, GetHeight());
        } else {
            SetPosition(mRect.left, position);
            SetSize(GetWidth(), size);
        }
    }
}

bool TWindow::AddChild(TWindow* child, bool init) {
    if (!child) return false;
    if (FindIn(mChildren, child) == mChildren.end()) {
        mChildren.push_front(child);
        child->mParent = this;
    }
    // The size does not change; the call lets the modal window check covering again now that the
    // child has a parent.
    child->SetSize(child->GetWidth(), child->GetHeight());
    // A child that refuses is taken out and destroyed, so after a false return the caller must not
    // use the pointer.
    if (init && !child->OnAdded()) {
        child->mParent = nullptr;
        TChildList::TIterator at = FindIn(mChildren, child);
        if (at != mChildren.end()) mChildren.erase(at);
        if (TWindowManager* manager = TWindowManager::GetInstance()) {
            manager->SafeDestroyWindow(child);
        } else {
            delete child;
        }
        return false;
    }
    return true;
}

// Unlinks the child without deleting it; the caller decides what becomes of it. The modal window
// must be told before mParent is cleared, because it is found through that pointer.
void TWindow::RemoveChild(TWindow* child) {
    TChildList::TIterator at = FindIn(mChildren, child);
    if (at == mChildren.end()) return;
    InvalidateScreen();
    if (TModalWindow* modal = child->GetModalParent()) {
        modal->ReleaseCapture(child);
        modal->SetCovering(child, false);
    }
    child->mParent = nullptr;
    mChildren.erase(at);
}

void TWindow::SetCapture(bool on) {
    TModalWindow* modal = GetModalParent();
    if (!modal) return;
    if (on) {
        modal->SetCapture(this);
    } else {
        modal->ReleaseCapture(this);
    }
}

// Mode 0 puts the window at the back, 1 at the front, 2 one step forward, 3 one step back, and
// other modes directly in front of the sibling, or at the back when there is none to be found.
void TWindow::SetZOrder(int mode, TWindow* sibling) {
    if (!mParent) return;
    TChildList& list = mParent->mChildren;
    TChildList::TIterator at = FindIn(list, this);
    if (at == list.end()) return;
    switch (mode) {
        case 0:
            list.erase(at);
            list.push_back(this);
            break;
        case 1:
            list.erase(at);
            list.push_front(this);
            break;
        case 2: {
            if (at == list.begin()) break;
            TChildList::TIterator previous = at;
            previous.GetData()->Previous();
            list.erase(at);
            list.insert(previous, this);
            break;
        }
        case 3: {
            // Insertion goes before an iterator, so moving one place back needs the position two
            // further on: in A, B, C moving A finds C, and the list becomes B, A, C.
            TChildList::TIterator next = at;
            ++next;
            if (next == list.end()) break;
            ++next;
            list.erase(at);
            list.insert(next, this);
            break;
        }
        default:
            list.erase(at);
            if (sibling && sibling != this) {
                TChildList::TIterator before = FindIn(list, sibling);
                if (before != list.end()) {
                    list.insert(before, this);
                    break;
                }
            }
            list.push_back(this);
            break;
    }
    InvalidateScreen();
}

// Tests this window first and then goes depth first, front child first. Depth counts down to 0, so
// -1 searches the whole subtree. An empty name finds the first window without a name.
TWindow* TWindow::FindChildWindow(const str& name, int depth) {
    if (mName == name) return this;
    if (depth == 0) return nullptr;
    TWindow* found = nullptr;
    ForEachChild(mChildren, false, [&](TWindow* child) {
        found = child->FindChildWindow(name, depth - 1);
        return found == nullptr;
    });
    return found;
}

TWindow* TWindow::FindWindowAt(TPoint point, int depth) {
    if (mFlags & kWindowInitPending) {
        LogLine(
            str::getFormatted("ERROR: %s[%s][%p] being used before TWindow::Init() was called in the base "
                              "class. Are you forgetting to call the base class?",
                              GetClassName(), mName, this));
        mFlags &= ~kWindowInitPending;
    }
    if (mFlags & kWindowPostInitPending) {
        LogLine(
            str::getFormatted("ERROR: %s[%s][%p] being used before TWindow::PostChildrenInit() was called in "
                              "the base class. Are you forgetting to call the base class?",
                              GetClassName(), mName, this));
        mFlags &= ~kWindowPostInitPending;
    }
    if (depth == 0) return mRect.Contains(point) ? this : nullptr;
    TWindow* child = FindChildAt(point);
    if (child == this) return this;
    child->ParentToWindow(point);
    return child->FindWindowAt(point, depth - 1);
}

TWindow* TWindow::FindChildAt(TPoint point) { return FindChildAt(point, nullptr); }

// With after given, the search resumes behind that child, which lets FallThrough step through
// overlapping siblings. If after is not in the list, nothing is tested and this window is
// returned.
TWindow* TWindow::FindChildAt(TPoint point, TWindow* after) {
    TWindow* found = this;
    bool started = after == nullptr;
    ForEachChild(mChildren, false, [&](TWindow* child) {
        if (!started) {
            started = child == after;
            return true;
        }
        if (child->IsReachableFromRoot() && child->mRect.Contains(point)) {
            found = child;
            return false;
        }
        return true;
    });
    return found;
}

void TWindow::ApplySpider(TWindowSpider* spider, bool lastToFirst) {
    ForEachChild(mChildren, lastToFirst, [spider](TWindow* child) { return spider->Visit(child); });
}

void TWindow::DeleteChildren() {
    ChildrenDelete spider(this);
    ApplySpider(&spider, false);
}

void TWindow::FitToChildren() {
    // Starting from the present size means the window can grow but not shrink: 100 by 50 with a
    // child ending at 140, 30 becomes 140 by 50.
    GetLargest largest(GetWidth(), GetHeight());
    ApplySpider(&largest, false);
    SetSize(largest.GetMaxRight(), largest.GetMaxBottom());
}

TModalWindow* TWindow::GetModalParent() const {
    for (TWindow* w = mParent; w; w = w->mParent) {
        // Only TModalWindow's constructor sets the modal bit, and nothing clears it.
        if (w->mFlags & kWindowModal) return static_cast<TModalWindow*>(w);
    }
    return nullptr;
}

void TWindow::SetPosition(int32_t x, int32_t y) {
    mRect = TRect(x, y, x + mRect.Width(), y + mRect.Height());
    InvalidateScreen();
}

void TWindow::SetSize(int32_t width, int32_t height) {
    mRect.right = mRect.left + width;
    mRect.bottom = mRect.top + height;
    InvalidateScreen();
    if (TModalWindow* modal = GetModalParent()) modal->SetCovering(this, CoversModal(*this, *modal));
}

TRect TWindow::GetScreenRect() const {
    TRect r = mRect;
    for (const TWindow* w = mParent; w; w = w->mParent) {
        r.left += w->mRect.left;
        r.top += w->mRect.top;
        r.right += w->mRect.left;
        r.bottom += w->mRect.top;
    }
    return r;
}

TRect TWindow::GetVisibleRect() const {
    TRect r = GetScreenRect();
    if (IsKindOf(ClassIdOf<TScreen>())) return r;
    TWindowManager* manager = TWindowManager::GetInstance();
    TWindow* screen = manager ? manager->GetScreen() : nullptr;
    // A modal window is clipped by the screen and not by its parent, and so is a window without a
    // parent; the recursion ends at the screen.
    const TWindow* within = (mFlags & kWindowModal) ? screen : (mParent ? mParent : screen);
    if (within && within != this) r = TRect::Intersection(r, within->GetVisibleRect());
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    return r;
}

void TWindow::WindowToScreen(TPoint& point) const {
    const TRect r = GetScreenRect();
    point.x += r.left;
    point.y += r.top;
}

void TWindow::ScreenToWindow(TPoint& point) const {
    const TRect r = GetScreenRect();
    point.x -= r.left;
    point.y -= r.top;
}

void TWindow::WindowToParent(TPoint& point) const {
    point.x += mRect.left;
    point.y += mRect.top;
}

void TWindow::ParentToWindow(TPoint& point) const {
    point.x -= mRect.left;
    point.y -= mRect.top;
}

void TWindow::DrawTree() {
    if (!(mFlags & kWindowVisible)) return;
    TRenderer* renderer = TRenderer::GetInstance();
    const TRect screenRect = GetScreenRect();
    const TRect clip = TRect::Intersection(renderer->GetClipRect(), screenRect);
    if (clip.IsEmpty()) return;
    renderer->PushViewport(screenRect);
    renderer->PushClipRect(clip);
    Draw();
    // Last to first, so the front child is painted over its siblings. Modal children are left out,
    // together with what lies below them.
    ForEachChild(mChildren, true, [](TWindow* child) {
        if (!(child->mFlags & kWindowModal)) child->DrawTree();
        return true;
    });
    PostDraw();
    renderer->PopViewport();
    renderer->PopClipRect();
}

void TWindow::SetTimer(int32_t periodMs, int mode) {
    if (!mAnimTask) {
        // GetModalParent does not consider the window itself, hence the test. Without a modal
        // window no timer is set. An existing task is reused and simply rescheduled.
        TModalWindow* modal = (mFlags & kWindowModal) ? static_cast<TModalWindow*>(this) : GetModalParent();
        if (!modal) return;
        mAnimTask = new TWindowAnim(this, modal->GetClock());
        modal->AddTask(mAnimTask);
    }
    mAnimTask->Schedule(periodMs, mode);
}

void TWindow::StopTimer() {
    if (!mAnimTask) return;
    mAnimTask->mWindow = nullptr;
    mAnimTask = nullptr;
}

// Takes over the message: it is deleted once some window handles it. The climb ends at the nearest
// modal window, which then offers it to its focus window and last to the manager's script handler,
// without deleting it in that case.
void TWindow::DeliverMessage(TMessage* message) {
    if (!message) return;
    for (TWindow* w = this; w; w = w->mParent) {
        if (w->OnMessage(message)) {
            delete message;
            return;
        }
        if (!(w->mFlags & kWindowModal)) continue;
        TWindow* focus = static_cast<TModalWindow*>(w)->GetFocusWindow();
        if (focus && focus != w && focus->OnMessage(Unwrapped(message))) {
            delete message;
            return;
        }
        if (TWindowManager* manager = TWindowManager::GetInstance()) {
            manager->OnScriptMessage(message, nullptr);
        } else {
            delete message;
        }
        return;
    }
    delete message;
}

void TWindow::SetHotkeyLatch(bool on) { gHotkeyLatch = on; }

bool TWindow::HandleEvent(TEvent* event) {
    bool handled = false;
    TPoint* point = &event->point;
    switch (event->type) {
        case kEventMouseDown:
            handled = OnMouseDown(point);
            break;
        case kEventMouseExtended:
            handled = OnMouseExtended(point, static_cast<int32_t>(event->param));
            break;
        case kEventMouseUp:
            handled = OnMouseUp(point);
            break;
        case kEventMouseMove:
            handled = OnMouseMove(point);
            break;
        case kEventPointer:
            handled = OnPointerEvent(point);
            break;
        case kEventKeyDown:
            handled = OnKeyDown(static_cast<int32_t>(event->param), static_cast<int>(event->flags));
            break;
        case kEventKeyUp:
            handled = OnKeyUp(static_cast<int32_t>(event->param));
            break;
        case kEventCharacter:
            if (gHotkeyLatch) {
                gHotkeyLatch = false;
                handled = true;
            } else {
                handled = OnChar(str(static_cast<int32_t>(event->param)));
            }
            break;
        default:
            break;
    }

    // Runs whether or not the click was handled: the nearest focusable, reachable window from here
    // upwards gets the focus, and a successful change ends the event.
    if (event->type == kEventMouseDown) {
        TWindow* focusable = nullptr;
        for (TWindow* w = this; w; w = w->mParent) {
            if ((w->mFlags & kWindowFocusable) && w->IsReachable()) {
                focusable = w;
                break;
            }
        }
        TWindowManager* manager = TWindowManager::GetInstance();
        if (focusable && manager && focusable != manager->GetFocus() && manager->SetFocus(focusable))
            return true;
    }

    if (handled || (mFlags & kWindowModal)) return handled;
    return FallThrough(event);
}

bool TWindow::FallThrough(TEvent* event) {
    if (!mParent) return false;
    TEvent moved = *event;
    const bool mouse = IsMouseKind(event->type);
    if (mouse) WindowToParent(moved.point);
    TWindow* below = mParent->FindChildAt(moved.point, this);
    if (below == mParent) return mParent->HandleEvent(&moved);
    TPoint inBelow = moved.point;
    below->ParentToWindow(inBelow);
    TWindow* target = below->FindWindowAt(inBelow, -1);
    if (mouse) {
        // The target may lie several levels down, so the point goes through screen coordinates:
        // 30, 40 in a parent at 100, 100 is 130, 140 on screen and 10, 30 in a target at 120, 110.
        TPoint screen = moved.point;
        mParent->WindowToScreen(screen);
        target->ScreenToWindow(screen);
        moved.point = screen;
    }
    return target->HandleEvent(&moved);
}

bool TLeaveSpider::Visit(TWindow* child) {
    if (mModal->IsCaptured(child)) child->OnMouseLeave();
    child->ApplySpider(this, false);
    return true;
}

bool ChildrenDelete::Visit(TWindow* child) {
    // Unlinking first lets the modal window drop its capture and covering entries while the child
    // can still reach it.
    mParent->RemoveChild(child);
    if (TWindowManager* manager = TWindowManager::GetInstance()) {
        manager->SafeDestroyWindow(child);
    } else {
        delete child;
    }
    return true;
}

bool GetLargest::Visit(TWindow* child) {
    if (child->GetRect().right > mMaxRight) mMaxRight = child->GetRect().right;
    if (child->GetRect().bottom > mMaxBottom) mMaxBottom = child->GetRect().bottom;
    return true;
}

// The descendants are told before the child itself, so OnModalPopped runs from the leaves upwards.
bool TModalPoppedSpider::Visit(TWindow* child) {
    TModalPoppedSpider inner;
    child->ApplySpider(&inner, false);
    child->OnModalPopped();
    return true;
}

}  // namespace KS50
