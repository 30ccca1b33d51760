#pragma once

#include <cstdint>

#include "core/foundation/TBwLinkList.h"
#include "core/foundation/TClassId.h"
#include "core/foundation/TRect.h"
#include "core/foundation/str.h"

namespace KS50 {

class TMessage;
class TModalWindow;
class TWindowAnim;
class TWindowSpider;
class TWindowStyle;
struct TEvent;

// Flag bits of TWindow. The low byte (but 0x8), 0x4 and the top byte are fixed
// at construction; SetFlags changes only kChangeableFlags.
enum : uint32_t {
    kWindowModal = 0x1,
    kWindowFocusable = 0x2,
    // Set by the screen window and, when their creator asks, by image and
    // text windows; the window core gives it no meaning.
    kWindowScreen = 0x4,
    kWindowEnabled = 0x100,
    kWindowVisible = 0x200,
    // On a plain window: opaque. On a modal window: an opaque descendant covers it.
    kWindowOpaque = 0x1000,
    kWindowInitPending = 0x2000,
    kWindowPostInitPending = 0x4000,
    kWindowDefaultButton = 0x40000,
    kWindowCancelButton = 0x80000,
    kFixedFlags = 0xff0000f7,
    kChangeableFlags = 0xffff08,
};

// A node of the window tree: a rectangle in its parent's coordinates, a name,
// a flag word, a serial number and the children it owns. The first child is
// the topmost: drawn last and hit-tested first. Windows are detached and
// handed to TWindowManager::SafeDestroyWindow rather than deleted while the
// tree may still use them. Main thread only.
//
// The class identifier of TWindow, TModalWindow and TScreen is the address of
// their creator, so CreateFromClassId can build them. A subclass gives itself
// an identity with KS50_CLASS_ID and overrides both IsKindOf slots as
//     return id == ClassIdOf<TMine>() || TBase::IsKindOf(id);
class TWindow {
public:
    using TChildList = TBwLinkList<TWindow*>;

    // A new TWindow.
    static TWindow* Create();
    static TClassIdFn ClassId() { return AsClassId(&Create); }
    // Calls a creator given as a class identifier; null gives null.
    static TWindow* CreateFromClassId(TClassIdFn creator);

    TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // The virtual operations keep this order; subclasses rely on it.
    virtual const char* GetClassName() const { return "TWindow"; }
    virtual bool IsKindOf(TClassIdFn id) const;
    virtual bool IsKindOf(TClassIdInt id) const;
    virtual ~TWindow();
    // False makes AddChild with init refuse the window.
    virtual bool OnAdded() { return true; }
    virtual void Init(TWindowStyle* style);
    virtual void PostChildrenInit(TWindowStyle* style);
    // The window's own content, in window coordinates.
    virtual void Draw() {}
    // Drawn after the children.
    virtual void PostDraw() {}
    virtual bool AddChild(TWindow* child, bool init);
    virtual void RemoveChild(TWindow* child);
    virtual void OnModalPopped() {}
    virtual void Rescale(float factor) { (void)factor; }
    virtual bool OnMessage(TMessage* message) {
        (void)message;
        return false;
    }
    virtual bool OnTimer() { return false; }
    virtual void SetCapture(bool on);
    virtual bool OnMouseDown(TPoint* point) {
        (void)point;
        return false;
    }
    virtual bool OnMouseExtended(TPoint* point, int code) {
        (void)point;
        (void)code;
        return false;
    }
    virtual bool OnMouseUp(TPoint* point) {
        (void)point;
        return false;
    }
    virtual bool OnMouseMove(TPoint* point) {
        (void)point;
        return false;
    }
    virtual bool OnMouseLeave() { return false; }
    // Keeps its place in the table; nothing calls it.
    virtual bool OnReserved() { return false; }
    virtual bool OnChar(const str& text) {
        (void)text;
        return false;
    }
    virtual bool OnKeyDown(int key, int modifiers) {
        (void)key;
        (void)modifiers;
        return false;
    }
    virtual bool OnKeyUp(int key) {
        (void)key;
        return false;
    }
    // No pointer hook is ever installed on this platform.
    virtual bool OnPointerEvent(TPoint* point) {
        (void)point;
        return false;
    }
    virtual void OnFocus(TWindow* previous) { (void)previous; }
    virtual void OnFocusLost() {}
    virtual void OnFlagsChanged() {}

    // The window as a T when it is one, else null.
    template <class T>
    T* GetCast() {
        return IsKindOf(ClassIdOf<T>()) ? static_cast<T*>(this) : nullptr;
    }
    template <class T>
    static T* GetCast(TWindow* window) {
        return window ? window->GetCast<T>() : nullptr;
    }

    int32_t GetId() const { return mId; }
    // The id as "%8x".
    str GetUniqueName() const;
    const str& GetName() const { return mName; }
    void SetName(const str& name) { mName = name; }

    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags);
    void AddFlags(uint32_t bits) { SetFlags(mFlags | bits); }
    void RemoveFlags(uint32_t bits) { SetFlags(mFlags & ~bits); }
    void ModifyFlags(uint32_t bits, bool set) { set ? AddFlags(bits) : RemoveFlags(bits); }
    // This window and every ancestor up to its nearest modal window are
    // enabled and visible; false without a modal window above.
    bool IsReachable() const;
    // The same, but a chain without a modal window is judged by its topmost window.
    bool IsReachableFromRoot() const;

    TWindow* GetParent() const { return mParent; }
    TChildList& GetChildren() { return mChildren; }
    const TChildList& GetChildren() const { return mChildren; }
    // 0 to the back, 1 to the front, 2 one place forward, 3 one place back;
    // another mode moves the window just before sibling (to the back when
    // sibling is not a sibling).
    void SetZOrder(int mode, TWindow* sibling = nullptr);
    // This window when it has the name, else the first match front to back
    // within depth levels (-1: the whole subtree).
    TWindow* FindChildWindow(const str& name, int depth);
    // With depth -1 the deepest reachable descendant under the point (in this
    // window's coordinates), or this window.
    TWindow* FindWindowAt(TPoint point, int depth);
    // The first reachable child front to back under the point (in this
    // window's coordinates), or this window.
    TWindow* FindChildAt(TPoint point);
    // The same, starting after the given child.
    TWindow* FindChildAt(TPoint point, TWindow* after);
    // Visits the direct children until a visit answers false; a visit may
    // remove the child it was given.
    void ApplySpider(TWindowSpider* spider, bool lastToFirst);
    void DeleteChildren();
    // Grows the window to enclose its children.
    void FitToChildren();
    // The nearest ancestor (not this window) that is modal.
    TModalWindow* GetModalParent() const;

    // Turns the layout values of a style (see TWindowStyle.h) into pixels
    // against the parent's width or height. With alignCentre (alignFar) the
    // position names the window's centre (far edge). Without a parent only
    // the alignment is applied.
    void ResolveLayout(int32_t& position, int32_t& size, int32_t parentExtent, bool alignCentre,
                       bool alignFar) const;
    // The same against any extent; without againstExtent only the alignment.
    static void ResolveLayoutValues(int32_t& position, int32_t& size, int32_t extent, bool alignCentre,
                                    bool alignFar, bool againstExtent = true);
    // "x", "w" and the alignment bits 1 and 2, then "y", "h" and 4 and 8.
    // Without force, positions relative to the centre or far edge, and
    // aligned windows of no size, wait for the forced pass. A window keeps a
    // left (top) and width (height) that are not 0.
    void ApplyStyleLayout(const TWindowStyle* style, bool force);

    const TRect& GetRect() const { return mRect; }
    void SetPosition(int32_t x, int32_t y);
    void SetSize(int32_t width, int32_t height);
    int32_t GetWidth() const { return mRect.Width(); }
    int32_t GetHeight() const { return mRect.Height(); }
    TRect GetLocalRect() const { return TRect(0, 0, mRect.Width(), mRect.Height()); }
    TRect GetScreenRect() const;
    // The screen rectangle cut to what the ancestors (or the screen window) show.
    TRect GetVisibleRect() const;
    void WindowToScreen(TPoint& point) const;
    void ScreenToWindow(TPoint& point) const;
    void WindowToParent(TPoint& point) const;
    void ParentToWindow(TPoint& point) const;

    // Called by the window manager; modal children are left to the modal stack.
    void DrawTree();
    // Schedules the window's OnTimer on its modal window's clock (see
    // TAnimTask::Schedule for the modes). A window outside every modal window
    // gets no timer.
    void SetTimer(int32_t periodMs, int mode);
    void StopTimer();
    TWindowAnim* GetAnimTask() const { return mAnimTask; }

    // Offers the message up the tree; takes ownership. The focus window of a
    // modal window that declines it gets a script's message unwrapped.
    void DeliverMessage(TMessage* message);
    // The event's point is in this window's coordinates.
    bool HandleEvent(TEvent* event);

    // Set when a hot key fired: the next character event is swallowed.
    static void SetHotkeyLatch(bool on);

protected:
    // For constructors: sets bits SetFlags would refuse (modal, focusable, screen).
    void AddConstructionFlags(uint32_t bits) { mFlags |= bits; }
    static void InvalidateScreen();

private:
    friend class TWindowAnim;

    bool FallThrough(TEvent* event);

    TWindow* mParent = nullptr;
    TChildList mChildren;
    TRect mRect;
    str mName;
    uint32_t mFlags = kWindowEnabled | kWindowVisible;
    int32_t mId = 0;
    TWindowAnim* mAnimTask = nullptr;
};

template <>
inline TClassIdFn ClassIdOf<TWindow>() {
    return TWindow::ClassId();
}

// A walk over a window's children (TWindow::ApplySpider); recursion is the
// visitor's own choice.
class TWindowSpider {
public:
    virtual ~TWindowSpider() = default;
    // False stops the walk.
    virtual bool Visit(TWindow* child) = 0;
};

// Children the modal window captures get OnMouseLeave, over the whole subtree.
class TLeaveSpider : public TWindowSpider {
public:
    explicit TLeaveSpider(TModalWindow* modal) : mModal(modal) {}
    bool Visit(TWindow* child) override;

private:
    TModalWindow* mModal;
};

// Detaches each child and queues it for destruction.
class ChildrenDelete : public TWindowSpider {
public:
    explicit ChildrenDelete(TWindow* parent) : mParent(parent) {}
    bool Visit(TWindow* child) override;

private:
    TWindow* mParent;
};

// The furthest right and bottom edge of the children, starting from a size.
class GetLargest : public TWindowSpider {
public:
    GetLargest(int32_t right, int32_t bottom) : mMaxRight(right), mMaxBottom(bottom) {}
    bool Visit(TWindow* child) override;
    int32_t GetMaxRight() const { return mMaxRight; }
    int32_t GetMaxBottom() const { return mMaxBottom; }

private:
    int32_t mMaxRight;
    int32_t mMaxBottom;
};

// Tells every descendant that its modal window left the stack, children first.
class TModalPoppedSpider : public TWindowSpider {
public:
    bool Visit(TWindow* child) override;
};

}  // namespace KS50
