/*
 * Checks the window tree: flags and ids, class casts, child order, searching and hit testing,
 * coordinates, capture, opaque cover and removal. The fixture gives each test a new window manager
 * and screen, most tests push a modal window and build a small tree of probe windows under it, and
 * the probes write their handler calls to one shared list that the tests filter by kind. Children
 * are listed front to back, which decides what is hit first and drawn last. Destruction takes two
 * steps: a window is detached and queued, and it stays valid until ProcessDestroyedWindows deletes
 * it.
 */
#include <cstdio>

#include "bwlib/core/window/WindowTestEnv.h"

namespace KS50 {
namespace test {
namespace {

using TWindowBase = WindowTest;

// Names come out front to back, the order in which the list itself is kept, so the result can be
// compared directly with an expected stacking order.
std::vector<std::string> ChildNames(TWindow* parent) {
    std::vector<std::string> names;
    for (auto it = parent->GetChildren().begin(); it != parent->GetChildren().end(); ++it)
        names.push_back((*it)->GetName().c_str());
    return names;
}

// Pads with spaces, not zeros: id 26 gives six spaces and "1a". The cast keeps a negative id
// within eight digits.
std::string Hex8(int32_t id) {
    char text[16];
    std::snprintf(text, sizeof(text), "%8x", static_cast<unsigned>(id));
    return text;
}

// Some flag bits are fixed when the window is made: the low byte of the id in bits 24 to 31, and
// the modal and screen bits of the derived classes. The test asks for changes to both kinds and
// compares the flags and the logged refusals.
TEST_F(TWindowBase, FlagsStartEnabledAndVisibleWithTheIdInTheTopByteAndRefuseFixedBits) {
    struct Case {
        const char* what;
        TWindow* (*make)();
        uint32_t fixedLow;
    };
    const Case cases[] = {
        {"window", &TWindow::Create, 0},
        {"modal", &TModalWindow::Create, kWindowModal},
        {"screen", &TScreen::Create, kWindowModal | kWindowScreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TWindow* w = c.make();
        // Just the low byte of the id goes in, so the field repeats after 256 windows: id 300 is
        // 0x12c and gives 0x2c000000.
        const uint32_t top = (static_cast<uint32_t>(w->GetId()) & 0xff) << 24;
        // The opaque bit is masked out, so this check does not depend on its starting value.
        EXPECT_EQ(w->GetFlags() & ~kWindowOpaque, top | 0x300u | c.fixedLow);

        // Only changeable bits change: no warning.
        TPlatformTestEnv::Log().clear();
        // The fixed bits are passed as they already are, which makes them no change and so no
        // refusal. The enabled bit is left out and is cleared without a warning.
        w->SetFlags(top | c.fixedLow | kWindowVisible | 0x8 | 0x40000);
        EXPECT_EQ(w->GetFlags(), top | c.fixedLow | kWindowVisible | 0x8 | 0x40000);
        EXPECT_FALSE(TPlatformTestEnv::Logged("unchangeable"));

        // Asking for 0: the fixed bits stay, the refused ones are named.
        const uint32_t refused = top | c.fixedLow;
        // For a plain window whose id ends in a zero byte there is no fixed bit to refuse, so no
        // warning is due. That is why the log checks below compare with refused != 0 and do not
        // simply expect a line.
        w->SetFlags(0);
        EXPECT_EQ(w->GetFlags(), top | c.fixedLow);
        char expected[32];
        std::snprintf(expected, sizeof(expected), "unchangeable flags: %08x", refused);
        EXPECT_EQ(TPlatformTestEnv::Logged(expected), refused != 0);
        EXPECT_EQ(TPlatformTestEnv::Logged("unchangeable"), refused != 0);

        // Fixed bits cannot be added either.
        TPlatformTestEnv::Log().clear();
        // The warning names just the two requested bits, together 0x12. Fixed bits that are
        // already set, such as the modal one, are not part of it.
        w->AddFlags(kWindowFocusable | 0x10);
        EXPECT_EQ(w->GetFlags() & (kWindowFocusable | 0x10), 0u);
        EXPECT_TRUE(TPlatformTestEnv::Logged("unchangeable flags: 00000012"));
        // The window never got a parent and was not given to the manager, so the test deletes it
        // itself.
        delete w;
    }
}

TEST_F(TWindowBase, UniqueNameIsTheIdInEightHexColumns) {
    TWindow* first = new TWindow();
    TWindow* second = new TWindow();
    // Ids are handed out in sequence, so nothing may create a window between these two.
    EXPECT_EQ(second->GetId(), first->GetId() + 1);
    for (TWindow* w : {first, second}) {
        EXPECT_EQ(std::string(w->GetUniqueName().c_str()), Hex8(w->GetId()));
        EXPECT_EQ(w->GetUniqueName().length(), 8);
    }
    delete first;
    delete second;
}

TEST_F(TWindowBase, ClassIdentityAndCasts) {
    TWindow* plain = TWindow::CreateFromClassId(ClassIdOf<TWindow>());
    TWindow* modal = TWindow::CreateFromClassId(ClassIdOf<TModalWindow>());
    TWindow* screenWindow = TWindow::CreateFromClassId(ClassIdOf<TScreen>());
    EXPECT_STREQ(plain->GetClassName(), "TWindow");
    EXPECT_STREQ(modal->GetClassName(), "TModalWindow");
    EXPECT_STREQ(screenWindow->GetClassName(), "TScreen");

    // The casts go by the class the object was made as, although all three pointers are TWindow
    // pointers. A screen passes as a modal window and as a window, while a modal window is not a
    // screen.
    EXPECT_EQ(plain->GetCast<TModalWindow>(), nullptr);
    EXPECT_EQ(plain->GetCast<TWindow>(), plain);
    EXPECT_EQ(modal->GetCast<TModalWindow>(), modal);
    EXPECT_EQ(modal->GetCast<TScreen>(), nullptr);
    EXPECT_EQ(screenWindow->GetCast<TModalWindow>(), screenWindow);
    EXPECT_EQ(screenWindow->GetCast<TScreen>(), screenWindow);
    EXPECT_TRUE(screenWindow->IsKindOf(AsClassIdInt(ClassIdOf<TWindow>())));
    EXPECT_FALSE(plain->IsKindOf(AsClassIdInt(ClassIdOf<TScreen>())));
    // A null window casts to null and a null class id creates nothing, so neither needs a check
    // beforehand.
    EXPECT_EQ(TWindow::GetCast<TModalWindow>(nullptr), nullptr);
    EXPECT_EQ(TWindow::CreateFromClassId(nullptr), nullptr);
    delete plain;
    delete modal;
    delete screenWindow;
}

TEST_F(TWindowBase, NewChildrenGoFirstAreDrawnLastAndHitFirst) {
    ProbeModal* modal = Push("dialog");
    Add(modal, "first", TRect(0, 0, 100, 100));
    Add(modal, "second", TRect(50, 50, 150, 150));
    EXPECT_EQ(ChildNames(modal), Strings({"second", "first"}));
    // (60, 60) lies in both rectangles and goes to the front window; (10, 10) lies only in the one
    // behind.
    EXPECT_EQ(modal->FindChildAt(TPoint(60, 60))->GetName(), "second");
    EXPECT_EQ(modal->FindChildAt(TPoint(10, 10))->GetName(), "first");

    // A parent draws before its children and the children go back to front, so the window that is
    // hit first is also painted on top.
    manager->Draw();
    EXPECT_EQ(CallsOf("draw"), Strings({"_screen_:draw", "dialog:draw", "first:draw", "second:draw"}));
}

TEST_F(TWindowBase, SetZOrderModes) {
    struct Case {
        const char* mover;
        int mode;
        const char* sibling;
        std::vector<std::string> order;
    };
    // Each case starts from a, b, c, d, front to back. Mode 0 sends the window to the back and 1
    // to the front; 2 and 3 move it one place forward or back and do nothing at the end of the
    // list. Mode 7 puts it directly in front of the sibling: d before b gives a, d, b, c. If the
    // sibling is null or belongs elsewhere, mode 7 acts like mode 0.
    const std::vector<Case> cases = {
        {"b", 0, nullptr, {"a", "c", "d", "b"}},    {"c", 1, nullptr, {"c", "a", "b", "d"}},
        {"c", 2, nullptr, {"a", "c", "b", "d"}},    {"b", 3, nullptr, {"a", "c", "b", "d"}},
        {"a", 2, nullptr, {"a", "b", "c", "d"}},  // already first
        {"d", 3, nullptr, {"a", "b", "c", "d"}},  // already last
        {"d", 7, "b", {"a", "d", "b", "c"}},        {"a", 7, "d", {"b", "c", "a", "d"}},
        {"b", 7, "stranger", {"a", "c", "d", "b"}}, {"b", 7, nullptr, {"a", "c", "d", "b"}},
    };
    ProbeModal* modal = Push("dialog");
    TWindow* stranger = new ProbeWindow("stranger");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mover) + " mode " + std::to_string(c.mode));
        TWindow* parent = Add(modal, "parent", TRect(0, 0, 10, 10));
        // Added in reverse, because a new child goes to the front; the list then reads a, b, c, d.
        for (const char* name : {"d", "c", "b", "a"}) Add(parent, name, TRect());
        TWindow* sibling =
            c.sibling
                ? (std::string(c.sibling) == "stranger" ? stranger : parent->FindChildWindow(c.sibling, 1))
                : nullptr;
        parent->FindChildWindow(c.mover, 1)->SetZOrder(c.mode, sibling);
        EXPECT_EQ(ChildNames(parent), c.order);
        // Detached before it is queued, then deleted at once, so the next case starts with a modal
        // window that has no children.
        modal->RemoveChild(parent);
        manager->SafeDestroyWindow(parent);
        manager->ProcessDestroyedWindows();
    }
    // It was never added to a parent, so no tree deletes it.
    delete stranger;
    // A window without a parent stays as it is.
    TWindow orphan;
    orphan.SetZOrder(1);
    EXPECT_EQ(orphan.GetParent(), nullptr);
}

TEST_F(TWindowBase, FindChildWindowAndFindWindowAt) {
    ProbeModal* modal = Push("dialog");
    TWindow* panel = Add(modal, "panel", TRect(100, 100, 300, 300));
    TWindow* button = Add(panel, "button", TRect(10, 10, 60, 40));

    // The second argument is the depth: 0 looks at the window itself, 1 also at its direct
    // children, and -1 goes all the way down.
    EXPECT_EQ(panel->FindChildWindow("panel", 0), panel);
    EXPECT_EQ(modal->FindChildWindow("panel", 0), nullptr);
    EXPECT_EQ(modal->FindChildWindow("panel", 1), panel);
    EXPECT_EQ(modal->FindChildWindow("button", 1), nullptr);
    EXPECT_EQ(modal->FindChildWindow("button", -1), button);
    EXPECT_EQ(modal->FindChildWindow("nobody", -1), nullptr);
    // Children are searched front to back: of two of one name, the front one.
    TWindow* twin1 = Add(modal, "twin", TRect(0, 0, 5, 5));
    TWindow* twin2 = Add(modal, "twin", TRect(0, 0, 5, 5));
    TWindow* front = nullptr;
    // The front twin is read from the list, so the check holds whatever order the two were added
    // in.
    for (TWindow* child : modal->GetChildren()) {
        if (!front && (child == twin1 || child == twin2)) front = child;
    }
    EXPECT_EQ(modal->FindChildWindow("twin", 1), front);
    EXPECT_EQ(modal->FindChildWindow("twin", -1), front);
    (front == twin1 ? twin2 : twin1)->SetZOrder(1);
    // The search follows the current stacking order: with the rear twin brought forward, the same
    // name finds the other window.
    EXPECT_NE(modal->FindChildWindow("twin", 1), front);

    // The point is converted on the way down: (115, 115) is (15, 15) in the panel, inside the
    // button. (200, 200) becomes (100, 100), which only the panel contains.
    EXPECT_EQ(modal->FindWindowAt(TPoint(115, 115), -1), button);
    EXPECT_EQ(modal->FindWindowAt(TPoint(200, 200), -1), panel);
    // Outside every child, even outside the window itself: the window.
    EXPECT_EQ(panel->FindWindowAt(TPoint(5000, -20), -1), panel);
    // Depth 0 tests the window's own rectangle, in its parent's coordinates.
    EXPECT_EQ(panel->FindWindowAt(TPoint(150, 150), 0), panel);
    // (50, 50) would lie inside the panel's own 200 x 200 area, but in the parent's coordinates
    // the panel starts at 100.
    EXPECT_EQ(panel->FindWindowAt(TPoint(50, 50), 0), nullptr);

    // Hidden or disabled children are not hit.
    button->RemoveFlags(kWindowVisible);
    // With the button hidden, the point falls through to the panel behind it.
    EXPECT_EQ(modal->FindWindowAt(TPoint(115, 115), -1), panel);
    button->AddFlags(kWindowVisible);
    panel->RemoveFlags(kWindowEnabled);
    // Disabling the panel takes its whole subtree out of the search: the button is visible and
    // enabled again, yet the modal window is the answer.
    EXPECT_EQ(modal->FindWindowAt(TPoint(115, 115), -1), modal);
}

TEST_F(TWindowBase, PendingInitialisationIsReportedOnceWhenHitTested) {
    ProbeModal* modal = Push("dialog");
    TWindow* lazy = Add(modal, "lazy", TRect(0, 0, 10, 10));
    // Set by hand to imitate a window that was added but never initialised.
    lazy->AddFlags(kWindowInitPending | kWindowPostInitPending);
    modal->FindWindowAt(TPoint(5, 5), -1);
    EXPECT_TRUE(TPlatformTestEnv::Logged("being used before TWindow::Init() was called"));
    EXPECT_TRUE(TPlatformTestEnv::Logged("being used before TWindow::PostChildrenInit() was called"));
    // The hit test clears both flags as it reports them, so the same omission is not logged on
    // each mouse event.
    EXPECT_EQ(lazy->GetFlags() & (kWindowInitPending | kWindowPostInitPending), 0u);

    // A second PostChildrenInit is reported; Init clears its flag silently.
    TPlatformTestEnv::Log().clear();
    // Only the Init flag is set again. The PostChildrenInit flag is already clear, so the call
    // below counts as a repeated one.
    lazy->AddFlags(kWindowInitPending);
    lazy->Init(nullptr);
    lazy->PostChildrenInit(nullptr);
    EXPECT_EQ(lazy->GetFlags() & kWindowInitPending, 0u);
    EXPECT_TRUE(TPlatformTestEnv::Logged(":TWindow:lazy]::PostChildrenInit()"));
}

TEST_F(TWindowBase, FitToChildrenOnlyGrows) {
    ProbeModal* modal = Push("dialog");
    TWindow* box = Add(modal, "box", TRect(0, 0, 50, 50));
    Add(box, "child", TRect(10, 10, 80, 20));
    // The width grows to the child's right edge, 80, not to its width of 70. The child ends at 20
    // vertically, and the height stays 50 instead of shrinking.
    box->FitToChildren();
    EXPECT_EQ(box->GetWidth(), 80);
    EXPECT_EQ(box->GetHeight(), 50);
}

TEST_F(TWindowBase, VisibleRectangles) {
    ProbeModal* dialog = Push("dialog", TRect(-100, 700, 300, 900));
    TWindow* panel = Add(dialog, "panel", TRect(50, 20, 250, 120));
    TWindow* inner = Add(panel, "inner", TRect(150, -40, 400, 60));
    ProbeWindow* root = new ProbeWindow("root", TRect(1000, 10, 1100, 50));
    // A root window stands beside the modal stack, so the screen alone cuts it: its right edge
    // goes from 1100 to 1024.
    manager->AddRootWindow(root);

    struct Case {
        const char* what;
        TWindow* window;
        TRect screenRect;
        TRect visible;
    };
    // The screen rectangle adds up the parents' origins and is not cut: inner starts at -100 + 50
    // + 150 = 100 and 700 + 20 - 40 = 680. The visible one is also cut by each ancestor, so inner
    // keeps only 100 to 150 across, where the panel ends, and 720 to 768 down, from the panel's
    // top to the screen's bottom.
    const Case cases[] = {
        {"screen", screen, TRect(0, 0, 1024, 768), TRect(0, 0, 1024, 768)},
        // Cut to the screen, then left clamped to 0.
        {"modal", dialog, TRect(-100, 700, 300, 900), TRect(0, 700, 300, 768)},
        {"child", panel, TRect(-50, 720, 150, 820), TRect(0, 720, 150, 768)},
        {"grandchild", inner, TRect(100, 680, 350, 780), TRect(100, 720, 150, 768)},
        {"root", root, TRect(1000, 10, 1100, 50), TRect(1000, 10, 1024, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.window->GetScreenRect(), c.screenRect);
        EXPECT_EQ(c.window->GetVisibleRect(), c.visible);
    }
}

TEST_F(TWindowBase, CoordinateConversions) {
    ProbeModal* dialog = Push("dialog", TRect(100, 50, 600, 450));
    TWindow* panel = Add(dialog, "panel", TRect(20, 30, 220, 230));
    TPoint p(5, 6);
    // The point is converted in place, and each call below starts from the result of the one
    // before. Here 5 + 20 + 100 = 125 and 6 + 30 + 50 = 86.
    panel->WindowToScreen(p);
    EXPECT_EQ(p, TPoint(125, 86));
    panel->ScreenToWindow(p);
    EXPECT_EQ(p, TPoint(5, 6));
    panel->WindowToParent(p);
    EXPECT_EQ(p, TPoint(25, 36));
    panel->ParentToWindow(p);
    EXPECT_EQ(p, TPoint(5, 6));
    EXPECT_EQ(panel->GetLocalRect(), TRect(0, 0, 200, 200));
    // Moving keeps the size: the rectangle is still 200 x 200 at its new place.
    panel->SetPosition(40, 40);
    EXPECT_EQ(panel->GetRect(), TRect(40, 40, 240, 240));
}

// Removes (and queues) the child it visits, and records the visits.
class RemovingSpider : public TWindowSpider {
public:
    // The parent is only borrowed and has to outlive the walk.
    explicit RemovingSpider(TWindow* parent) : mParent(parent) {}
    bool Visit(TWindow* child) override {
        // The name is copied before the child is removed, so the record does not depend on the
        // window's lifetime.
        visited.push_back(child->GetName().c_str());
        if (visited.back() != "keep") {
            mParent->RemoveChild(child);
            // Queued, not deleted, so the child is still a valid object when control returns to
            // the walk.
            TWindowManager::GetInstance()->SafeDestroyWindow(child);
        }
        // Returning false ends the walk. The child named stop has been removed by then, since it
        // goes through the same branch as the others.
        return visited.back() != "stop";
    }
    std::vector<std::string> visited;

private:
    TWindow* mParent;
};

TEST_F(TWindowBase, AVisitorMayRemoveTheChildItVisits) {
    struct Case {
        bool lastToFirst;
        std::vector<std::string> visited;
        std::vector<std::string> left;
    };
    // Children front to back: a, keep, stop, d.
    const Case cases[] = {
        {false, {"a", "keep", "stop"}, {"keep", "d"}},
        {true, {"d", "stop"}, {"a", "keep"}},
    };
    ProbeModal* modal = Push("dialog");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastToFirst ? "last to first" : "first to last");
        TWindow* parent = Add(modal, "parent", TRect());
        for (const char* name : {"d", "stop", "keep", "a"}) Add(parent, name, TRect());
        RemovingSpider spider(parent);
        // The walk must find its next child although the current one has just left the list.
        parent->ApplySpider(&spider, c.lastToFirst);
        EXPECT_EQ(spider.visited, c.visited);
        EXPECT_EQ(ChildNames(parent), c.left);
        modal->DeleteChildren();
        manager->ProcessDestroyedWindows();
        EXPECT_TRUE(modal->GetChildren().empty());
    }
}

TEST_F(TWindowBase, HidingAWindowMakesItsCapturedDescendantsLeave) {
    ProbeModal* modal = Push("dialog");
    TWindow* panel = Add(modal, "panel", TRect(0, 0, 200, 200));
    TWindow* slider = Add(panel, "slider", TRect(10, 10, 100, 30));
    Add(panel, "label", TRect(10, 40, 100, 60));
    slider->SetCapture(true);
    // The capture is held by the enclosing modal window, not by the direct parent: the slider is a
    // grandchild of the window asked here.
    EXPECT_TRUE(modal->IsCaptured(slider));

    panel->RemoveFlags(kWindowVisible);
    // The panel was hidden, yet the slider is told, because it can no longer be reached. The label
    // hears nothing, as it was not captured.
    EXPECT_EQ(CallsOf("leave"), Strings({"slider:leave"}));
    // Still unreachable: nothing more.
    panel->RemoveFlags(kWindowEnabled);
    EXPECT_EQ(CallsOf("leave").size(), 1u);

    // A captured window that is itself disabled leaves too.
    panel->AddFlags(kWindowVisible | kWindowEnabled);
    // The panel was made reachable again first, so this is a new change from reachable to
    // unreachable and brings a second leave call.
    slider->RemoveFlags(kWindowEnabled);
    EXPECT_EQ(CallsOf("leave").size(), 2u);

    slider->SetCapture(false);
    EXPECT_FALSE(modal->IsCaptured(slider));
}

TEST_F(TWindowBase, ARefusedChildIsDetachedAndQueued) {
    class Refuser : public ProbeWindow {
    public:
        using Probe<TWindow>::Probe;
        // Returning false from here is how a window declines to be added.
        bool OnAdded() override { return false; }
    };
    ProbeModal* modal = Push("dialog");
    Add(modal, "kept", TRect());
    Refuser* refused = new Refuser("refused");
    // AddChild returns false and undoes the insertion. The window is queued, so reading its parent
    // afterwards is still valid until the queue is processed.
    EXPECT_FALSE(modal->AddChild(refused, true));
    EXPECT_EQ(refused->GetParent(), nullptr);
    EXPECT_EQ(ChildNames(modal), Strings({"kept"}));
    // Without init the refusal is not asked for.
    Refuser* unasked = new Refuser("unasked");
    EXPECT_TRUE(modal->AddChild(unasked, false));
    EXPECT_EQ(ChildNames(modal), Strings({"unasked", "kept"}));
    // Only the refused window is in the queue; the unasked one is still a child and survives.
    manager->ProcessDestroyedWindows();
    EXPECT_EQ(CallsOf("deleted"), Strings({"refused:deleted"}));
}

TEST_F(TWindowBase, OpaqueChildrenCoverTheirModalWindow) {
    // The window measures 400 x 300, and a child at (0, 0) of just that size covers it completely.
    ProbeModal* modal = Push("dialog", TRect(100, 100, 500, 400));
    EXPECT_EQ(modal->GetFlags() & kWindowOpaque, 0u);
    TWindow* backdrop = Add(modal, "backdrop", TRect(0, 0, 400, 300));
    backdrop->AddFlags(kWindowOpaque);
    EXPECT_TRUE(modal->IsCovering(backdrop));
    // The modal window's own opaque flag follows its children: it is set while an opaque one fills
    // it.
    EXPECT_NE(modal->GetFlags() & kWindowOpaque, 0u);
    // One column short is enough to end the cover, and restoring the width below brings it back
    // without touching the child's flag.
    backdrop->SetSize(399, 300);
    EXPECT_FALSE(modal->IsCovering(backdrop));
    EXPECT_EQ(modal->GetFlags() & kWindowOpaque, 0u);
    backdrop->SetSize(400, 300);
    EXPECT_NE(modal->GetFlags() & kWindowOpaque, 0u);
    // Removing the child ends the cover at once, before the window is destroyed.
    modal->RemoveChild(backdrop);
    EXPECT_EQ(modal->GetFlags() & kWindowOpaque, 0u);
    manager->SafeDestroyWindow(backdrop);

    // An opaque grandchild detached with its parent stops covering when it is destroyed.
    TWindow* frame = Add(modal, "frame", TRect(0, 0, 400, 300));
    // The frame itself is not opaque; its child fills the modal window and counts from one level
    // further down.
    Add(frame, "fill", TRect(0, 0, 400, 300))->AddFlags(kWindowOpaque);
    EXPECT_NE(modal->GetFlags() & kWindowOpaque, 0u);
    modal->RemoveChild(frame);
    manager->SafeDestroyWindow(frame);
    // The check follows the actual deletion, since fill remains the frame's child and goes away
    // together with it.
    manager->ProcessDestroyedWindows();
    EXPECT_EQ(modal->GetFlags() & kWindowOpaque, 0u);
}

}  // namespace
}  // namespace test
}  // namespace KS50
