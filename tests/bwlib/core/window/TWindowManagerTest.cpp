/*
 * Drives the window manager through its modal stack, message queue, deferred destruction and
 * drawing, then checks its start-up and teardown under the platform facade. Tests push probe
 * windows, trigger an action and compare the recorded calls, often as an ordered list. A popped or
 * queued window stays alive until ProcessDestroyedWindows() or Update() deletes it, and a posted
 * message waits for DispatchMessages(), so the order of those calls decides what a test sees. The
 * lifecycle fixture at the end builds manager and platform itself and starts without a screen.
 */
#include <algorithm>

#include "bwlib/core/window/WindowTestEnv.h"
#include "platform/TDisplay.h"
#include "support/DisplayDouble.h"

namespace KS50 {
namespace test {
namespace {

using WindowManager = WindowTest;

// True when every expected call appears in calls, in this order.
::testing::AssertionResult InOrder(const std::vector<std::string>& calls,
                                   const std::vector<std::string>& expected) {
    // Holds the index of the next expected call; calls that do not match are skipped. With calls
    // A, X, B and expected A, B it goes 1, 1, 2 and succeeds. With expected B, A it stops at 1 and
    // the failure names A. An empty expected list succeeds.
    size_t at = 0;
    for (const std::string& call : calls) {
        if (at < expected.size() && call == expected[at]) ++at;
    }
    if (at == expected.size()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing or out of order: " << expected[at];
}

// Counts the messages alive, so tests see which were deleted.
class CountedMessage : public TMessage {
public:
    CountedMessage(int32_t type, const char* name, TWindow* target) : TMessage(type, name, target) {
        ++sAlive;
    }
    ~CountedMessage() override { --sAlive; }
    // Shared between tests and not reset by the fixture, so a test zeroes it before creating its
    // message.
    static int sAlive;
};
int CountedMessage::sAlive = 0;

TEST_F(WindowManager, PushModalStacksFocusesAndPausesTheWindowBelow) {
    ProbeModal* dialog = Push("dialog");
    EXPECT_EQ(manager->GetTopModalWindow(), dialog);
    EXPECT_EQ(dialog->GetParent(), screen);
    EXPECT_EQ(manager->GetFocus(), dialog);
    EXPECT_TRUE(screen->GetClock()->IsPaused());
    EXPECT_FALSE(dialog->GetClock()->IsPaused());
    EXPECT_EQ(CallsOf("focus"), Strings({"dialog:focus _screen_"}));

    // A modal window without a width takes its parent's size.
    TWindow* panel = Add(dialog, "panel", TRect(0, 0, 300, 200));
    // Left and right are both 5, so the width is zero. The origin is kept and the screen's size
    // added: 5 + 1024 = 1029 and 5 + 768 = 773.
    ProbeModal* sized = new ProbeModal("sized", TRect(5, 5, 5, 5));
    manager->PushModal(sized);
    EXPECT_EQ(sized->GetRect(), TRect(5, 5, 1029, 773));
    (void)panel;

    // The windows the previous top captured are told the mouse left them.
    TWindow* slider = Add(sized, "slider", TRect(0, 0, 10, 10));
    slider->SetCapture(true);
    Calls().clear();
    Push("over");
    EXPECT_EQ(CallsOf("leave"), Strings({"slider:leave"}));
    EXPECT_EQ(manager->GetModalStack().size(), 4u);
}

TEST_F(WindowManager, PopModalTellsTheDescendantsAndFocusesTheNewTop) {
    ProbeModal* dialog = Push("dialog");
    TWindow* panel = Add(dialog, "panel", TRect(0, 0, 100, 100));
    Add(panel, "button", TRect(0, 0, 10, 10));
    // Gives the dialog a task, so that the null check on GetAnimTask() below shows the pop cleared
    // it.
    dialog->SetTimer(10, 0);
    ASSERT_NE(panel->GetParent(), nullptr);
    Calls().clear();

    manager->PopModal();
    EXPECT_EQ(manager->GetTopModalWindow(), screen);
    EXPECT_EQ(manager->GetFocus(), screen);
    EXPECT_EQ(dialog->GetParent(), nullptr);
    // Descendants are told deepest first, and the popped window itself is not told.
    EXPECT_EQ(CallsOf("popped"), Strings({"button:popped", "panel:popped"}));
    EXPECT_EQ(dialog->GetAnimTask(), nullptr);  // its tasks were cleared
    EXPECT_EQ(CallsOf("deleted").size(), 0u);

    // Copied before Update(), which deletes the dialog.
    const std::string unique = dialog->GetUniqueName().c_str();
    manager->Update();
    EXPECT_EQ(CallsOf("deleted"), Strings({"dialog:deleted", "panel:deleted", "button:deleted"}));
    // The closed window's message is untargeted and reaches the screen (the focus).
    manager->DispatchMessages();
    EXPECT_EQ(CallsOf("message"), Strings({("_screen_:message 6 " + unique).c_str()}));
    EXPECT_EQ(ScriptMessages(), 1);
}

TEST_F(WindowManager, DoPopModalPopsDownToTheNamedWindowAndResumesTheTop) {
    ProbeModal* first = Push("first");
    ProbeModal* second = Push("second");
    Push("third");
    EXPECT_TRUE(first->GetClock()->IsPaused());

    // The named window goes too: third and second are popped, leaving the screen and first.
    manager->DoPopModal(second->GetUniqueName());
    EXPECT_EQ(manager->GetTopModalWindow(), first);
    EXPECT_EQ(manager->GetModalStack().size(), 2u);
    EXPECT_FALSE(first->GetClock()->IsPaused());

    // An unknown name pops nothing but still resumes the top's clock.
    first->GetClock()->Pause();
    manager->DoPopModal("nobody");
    EXPECT_EQ(manager->GetTopModalWindow(), first);
    EXPECT_FALSE(first->GetClock()->IsPaused());

    // By plain name.
    Push("fourth");
    manager->DoPopModal("first");
    EXPECT_EQ(manager->GetTopModalWindow(), screen);
}

TEST_F(WindowManager, MessagesPostedDuringDispatchGoOutInTheSameCall) {
    ProbeModal* dialog = Push("dialog");
    ProbeWindow* panel = Add(dialog, "panel", TRect(0, 0, 10, 10), {"message"});
    // The hook runs while the queue is being dispatched. It answers to the first message alone;
    // reacting to its own as well would keep the queue from ever emptying.
    panel->hook = [this, panel](const std::string& what) {
        if (what == "message 0 first")
            manager->PostMessage(new TMessage(TMessage::kGeneric, "second", panel));
    };
    manager->PostMessage(new TMessage(TMessage::kGeneric, "first", panel));
    manager->DispatchMessages();
    EXPECT_EQ(CallsOf("message"), Strings({"panel:message 0 first", "panel:message 0 second"}));
}

TEST_F(WindowManager, UnhandledMessagesClimbToTheModalWindowItsFocusWindowAndTheScript) {
    ProbeModal* dialog = Push("dialog");
    ProbeWindow* panel = Add(dialog, "panel", TRect(0, 0, 10, 10));
    ProbeWindow* button = Add(panel, "button", TRect(0, 0, 5, 5));
    ProbeWindow* entry = Add(dialog, "entry", TRect(20, 0, 30, 5));
    dialog->SetFocusWindow(entry);
    manager->PostMessage(new TMessage(TMessage::kGeneric, "ping", button));
    manager->DispatchMessages();
    // The climb ends at the modal window. After that refuses, its focus window gets a turn
    // although it is no ancestor of the target, and the script comes last.
    EXPECT_EQ(CallsOf("message"), Strings({"button:message 0 ping", "panel:message 0 ping",
                                           "dialog:message 0 ping", "entry:message 0 ping"}));
    EXPECT_EQ(ScriptMessages(), 1);

    // The focus window takes it: nothing reaches the script.
    entry->takes = {"message"};
    manager->PostMessage(new TMessage(TMessage::kGeneric, "pong", button));
    manager->DispatchMessages();
    EXPECT_EQ(ScriptMessages(), 1);

    // A walk that meets no modal window drops the message.
    ProbeWindow* loose = new ProbeWindow("loose");
    CountedMessage::sAlive = 0;
    // The call takes over the message, and loose has no parent to pass it to, so it must be
    // deleted here rather than leaked.
    loose->DeliverMessage(new CountedMessage(TMessage::kGeneric, "lost", nullptr));
    EXPECT_EQ(CountedMessage::sAlive, 0);
    EXPECT_EQ(ScriptMessages(), 1);
    delete loose;
}

TEST_F(WindowManager, AMessageForADestroyedWindowGoesToTheFocusInstead) {
    ProbeModal* dialog = Push("dialog", TRect(0, 0, 1024, 768), {"message"});
    ProbeWindow* button = Add(dialog, "button", TRect(0, 0, 10, 10));
    ProbeWindow* label = Add(button, "label", TRect(0, 0, 5, 5));
    manager->PostMessage(new TMessage(TMessage::kGeneric, "to button", button));
    manager->PostMessage(new TMessage(TMessage::kGeneric, "to label", label));
    dialog->RemoveChild(button);
    // Queueing button also covers its descendants, so the message already waiting for label is
    // redirected too.
    manager->SafeDestroyWindow(button);
    manager->DispatchMessages();
    EXPECT_EQ(CallsOf("message"), Strings({"dialog:message 0 to button", "dialog:message 0 to label"}));

    // Queued twice: refused with a warning, destroyed once. A message aimed at
    // it after it was queued loses its target when it is destroyed.
    manager->SafeDestroyWindow(button);
    EXPECT_TRUE(TPlatformTestEnv::Logged("Warning:: Calling SafeDestroyWindow twice on the same window"));
    // Queueing does not delete, so label is still alive and may be named as a target. Its
    // destruction has to clear that target, or the dispatch below would use a dangling pointer.
    manager->PostMessage(new TMessage(TMessage::kGeneric, "late", label));
    manager->ProcessDestroyedWindows();
    EXPECT_EQ(CallsOf("deleted"), Strings({"button:deleted", "label:deleted"}));
    manager->DispatchMessages();
    EXPECT_EQ(CallsOf("message").back(), "dialog:message 0 late");
}

TEST_F(WindowManager, QuitNowAsksThePlatformToQuitAndStrayMessagesAreDropped) {
    manager->PostMessage(new TMessage(TMessage::kQuitNow, "", nullptr));
    manager->DispatchMessages();
    EXPECT_TRUE(Record()->IsQuitRequested());

    // Neither focus nor modal window: deleted without a word.
    manager->DoPopModal("_screen_");
    manager->ProcessDestroyedWindows();
    // Drained here so that the counter and the log below concern the stray message alone.
    manager->DispatchMessages();  // the screen's own closing message
    TPlatformTestEnv::Log().clear();
    CountedMessage::sAlive = 0;
    manager->PostMessage(new CountedMessage(TMessage::kGeneric, "nobody", nullptr));
    manager->DispatchMessages();
    EXPECT_EQ(CountedMessage::sAlive, 0);
    EXPECT_TRUE(TPlatformTestEnv::Log().empty());
}

TEST_F(WindowManager, WindowsQueuedByDestructorsAreDestroyedInTheSamePass) {
    class Chained : public ProbeWindow {
    public:
        Chained(const char* name, TWindow* next) : ProbeWindow(name), mNext(next) {}
        ~Chained() override {
            // Runs in the middle of ProcessDestroyedWindows(), so the queue grows while it is
            // being worked through.
            if (mNext) TWindowManager::GetInstance()->SafeDestroyWindow(mNext);
        }

    private:
        TWindow* mNext;
    };
    TWindow* last = new ProbeWindow("last");
    TWindow* middle = new Chained("middle", last);
    // The test queues first alone. Its destructor queues middle, whose destructor queues last, so
    // the pass has to go on until the queue is empty. The recorded order also shows that
    // SafeDestroyWindow() defers: an immediate delete would have finished last before first.
    manager->SafeDestroyWindow(new Chained("first", middle));
    manager->ProcessDestroyedWindows();
    EXPECT_EQ(CallsOf("deleted"), Strings({"first:deleted", "middle:deleted", "last:deleted"}));
}

TEST_F(WindowManager, DestroyAllEmptiesEverything) {
    // The set-up holds a window in each of several ways: on the stack, as a child, as the screen,
    // as a root and in the destruction queue.
    ProbeModal* dialog = Push("dialog");
    Add(dialog, "panel", TRect());
    manager->AddRootWindow(new ProbeWindow("cursor"));
    TWindow* queued = new ProbeWindow("queued");
    manager->SafeDestroyWindow(queued);
    CountedMessage::sAlive = 0;
    manager->PostMessage(new CountedMessage(TMessage::kGeneric, "pending", nullptr));

    manager->DestroyAll();
    EXPECT_EQ(manager->GetTopModalWindow(), nullptr);
    EXPECT_EQ(manager->GetScreen(), nullptr);
    EXPECT_EQ(manager->GetFocus(), nullptr);
    EXPECT_TRUE(manager->GetRootWindows().empty());
    EXPECT_EQ(CountedMessage::sAlive, 0);
    const std::vector<std::string> deleted = CallsOf("deleted");
    for (const char* name : {"dialog", "panel", "_screen_", "cursor", "queued"}) {
        // Exactly one record per window rules out both a leak and a second delete; the order is
        // not checked.
        EXPECT_EQ(std::count(deleted.begin(), deleted.end(), std::string(name) + ":deleted"), 1) << name;
    }
    // Nothing is left to draw or to route.
    manager->Draw();
    Click(TPoint(10, 10));
    EXPECT_EQ(backend->Count("BeginFrame"), 0);
}

TEST_F(WindowManager, RootWindowsAreOwnedUntilRemoved) {
    ProbeWindow* first = new ProbeWindow("first");
    ProbeWindow* second = new ProbeWindow("second");
    EXPECT_TRUE(manager->AddRootWindow(first));
    EXPECT_TRUE(manager->AddRootWindow(second));
    EXPECT_EQ(manager->GetRootWindows().front(), second);
    EXPECT_TRUE(manager->RemoveRootWindow(first));
    EXPECT_FALSE(manager->RemoveRootWindow(first));
    // Removing a root hands ownership back, so the test deletes it.
    delete first;
    // A destroyed root leaves the list.
    delete second;
    EXPECT_TRUE(manager->GetRootWindows().empty());
}

TEST_F(WindowManager, EachWindowDrawsInItsOwnViewportAndClip) {
    ProbeModal* dialog = Push("dialog", TRect(100, 100, 500, 400));
    Add(dialog, "inside", TRect(10, 20, 110, 70));
    Add(dialog, "overhanging", TRect(350, 250, 450, 350));
    Add(dialog, "outside", TRect(600, 0, 700, 50));
    backend->Clear();
    manager->Draw();

    EXPECT_EQ(backend->Count("BeginFrame"), 1);
    EXPECT_EQ(backend->Count("ClearDepth"), 1);
    EXPECT_EQ(backend->Count("EndFrame"), 1);
    // Child rectangles are relative to the parent. The overhanging window starts at 350 + 100 =
    // 450 and 250 + 100 = 350; its viewport keeps the full size up to 550,450, while the scissor
    // is cut at the dialog's edge, 500,400. The outside window begins at x 600 in a dialog 400
    // wide, so it is skipped.
    EXPECT_TRUE(InOrder(backend->calls, {"BeginFrame()", "ClearDepth()", "SetViewport(0,0,1024,768)",
                                         "SetScissor(0,0,1024,768)", "SetViewport(100,100,500,400)",
                                         "SetScissor(100,100,500,400)", "SetViewport(110,120,210,170)",
                                         "SetScissor(110,120,210,170)", "SetViewport(450,350,550,450)",
                                         "SetScissor(450,350,500,400)", "EndFrame(true)"}));
    // The screen clears its whole viewport; the window outside its parent is not drawn.
    EXPECT_EQ(backend->Count("FillRect(0,0,1023,767,0,0,0,0"), 1);
    EXPECT_EQ(CallsOf("draw"), Strings({"_screen_:draw", "dialog:draw", "inside:draw", "overhanging:draw"}));
    // Every push was popped.
    EXPECT_EQ(renderer->GetClipDepth(), 1);
    EXPECT_EQ(renderer->GetViewportDepth(), 1);
    EXPECT_FALSE(manager->IsDirty());

    // Hidden: nothing of it or its children.
    Calls().clear();
    dialog->RemoveFlags(kWindowVisible);
    EXPECT_TRUE(manager->IsDirty());
    manager->Draw();
    EXPECT_EQ(CallsOf("draw"), Strings({"_screen_:draw"}));
}

TEST_F(WindowManager, DrawTreeLeavesModalChildrenToTheStack) {
    Push("dialog");
    Add(screen, "backdrop", TRect(0, 0, 10, 10));
    ASSERT_TRUE(renderer->BeginDraw());
    // The dialog is a child of the screen, yet DrawTree() passes over it. The manager draws modal
    // windows from its stack, so drawing them here as well would draw them twice.
    screen->DrawTree();
    renderer->EndDraw(true);
    EXPECT_EQ(CallsOf("draw"), Strings({"_screen_:draw", "backdrop:draw"}));
}

TEST_F(WindowManager, TheStackIsDrawnFromTheTopmostModalWindowThatCoversTheScreen) {
    ProbeModal* game = Push("game");
    ProbeModal* dialog = Push("dialog", TRect(300, 200, 700, 500));
    manager->AddRootWindow(new ProbeWindow("cursor", TRect(0, 0, 32, 32)));
    manager->Draw();
    EXPECT_EQ(CallsOf("draw"), Strings({"_screen_:draw", "game:draw", "dialog:draw", "cursor:draw"}));

    // An opaque window covering the game screen: nothing below it is drawn.
    Add(game, "backdrop", TRect(0, 0, 1024, 768))->AddFlags(kWindowOpaque);
    EXPECT_NE(game->GetFlags() & kWindowOpaque, 0u);
    Calls().clear();
    manager->Draw();
    EXPECT_EQ(CallsOf("draw"), Strings({"game:draw", "backdrop:draw", "dialog:draw", "cursor:draw"}));

    // A covered modal window smaller than the screen does not hide the stack.
    Add(dialog, "panel", TRect(0, 0, 400, 300))->AddFlags(kWindowOpaque);
    EXPECT_NE(dialog->GetFlags() & kWindowOpaque, 0u);
    Calls().clear();
    manager->Draw();
    EXPECT_EQ(CallsOf("draw").front(), "game:draw");

    // Only the top modal window (and the roots) when asked.
    manager->SetTopModalOnly(true);
    Calls().clear();
    manager->Draw();
    EXPECT_EQ(CallsOf("draw"), Strings({"dialog:draw", "panel:draw", "cursor:draw"}));
}

TEST_F(WindowManager, APopWhileDrawingStopsTheStackForThatFrame) {
    ProbeModal* game = Push("game");
    Push("dialog");
    manager->AddRootWindow(new ProbeWindow("cursor", TRect(0, 0, 32, 32)));
    // Pops dialog while game is being drawn, which shrinks the stack under the drawing loop. The
    // rest of the stack is abandoned for this frame, but the roots are still drawn and the frame
    // is closed.
    game->drawHook = [this] { manager->PopModal(); };
    manager->Draw();
    EXPECT_EQ(CallsOf("draw"), Strings({"_screen_:draw", "game:draw", "cursor:draw"}));
    EXPECT_EQ(backend->Count("EndFrame"), 1);

    // Without this the next Draw() would pop game itself, which is now the top.
    game->drawHook = nullptr;
    Calls().clear();
    manager->Draw();
    EXPECT_EQ(CallsOf("draw"), Strings({"_screen_:draw", "game:draw", "cursor:draw"}));
}

TEST_F(WindowManager, LaterRootWindowsAreDrawnUnderEarlierOnes) {
    manager->AddRootWindow(new ProbeWindow("earlier", TRect(0, 0, 10, 10)));
    manager->AddRootWindow(new ProbeWindow("later", TRect(0, 0, 10, 10)));
    manager->Draw();
    // New roots go in at the front of the list and drawing starts there, so the earliest root
    // comes last and lies on top.
    EXPECT_EQ(CallsOf("draw"), Strings({"_screen_:draw", "later:draw", "earlier:draw"}));
}

TEST_F(WindowManager, NothingIsDrawnWhenTheRendererCannotBeginAFrame) {
    Push("dialog");
    backend->beginFrameResult = false;
    manager->Draw();
    EXPECT_TRUE(CallsOf("draw").empty());
    EXPECT_EQ(backend->Count("EndFrame"), 0);
}

TEST_F(WindowManager, WithTheScreenPoppedModalWindowsAreNotCutAndTheWholeStackIsDrawn) {
    manager->DoPopModal("_screen_");
    // The screen is deleted here; the pop alone just queued it.
    manager->Update();
    EXPECT_EQ(manager->GetScreen(), nullptr);
    EXPECT_EQ(manager->GetTopModalWindow(), nullptr);

    ProbeModal* big = Push("big", TRect(100, 100, 2000, 1000));
    // With no screen to clip against, the part beyond 1024 by 768 stays visible.
    EXPECT_EQ(big->GetVisibleRect(), TRect(100, 100, 2000, 1000));
    ProbeModal* cover = Push("cover", TRect(0, 0, 1024, 768));
    // Reaches from -100,-100 to the far corner, so it covers its parent and makes it opaque.
    // Without a screen to measure against, that does not hide big.
    Add(cover, "backdrop", TRect(-100, -100, 1024, 768))->AddFlags(kWindowOpaque);
    EXPECT_NE(cover->GetFlags() & kWindowOpaque, 0u);
    manager->Draw();
    EXPECT_EQ(CallsOf("draw"), Strings({"big:draw", "cover:draw", "backdrop:draw"}));
}

TEST_F(WindowManager, UpdateRunsTheTopModalWindowsTasksAndTheDeferredDestruction) {
    ProbeModal* below = Push("below", TRect(0, 0, 1024, 768), {"timer"});
    below->SetTimer(0, 0);
    ProbeModal* top = Push("top", TRect(0, 0, 1024, 768), {"timer"});
    top->SetTimer(0, 0);
    manager->Update();
    // Both timers were set with 0, so this one Update() would have fired both if it ran more than
    // the top window's tasks.
    EXPECT_EQ(CallsOf("timer"), Strings({"top:timer"}));

    TWindow* gone = Add(top, "gone", TRect());
    top->RemoveChild(gone);
    manager->SafeDestroyWindow(gone);
    EXPECT_TRUE(manager->Update());
    EXPECT_EQ(CallsOf("deleted"), Strings({"gone:deleted"}));
}

}  // namespace
}  // namespace test
}  // namespace KS50

namespace KS50 {
namespace test {
namespace {

// The facade owns the manager: made by start-up, deleted first at teardown.
class WindowManagerLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        // Display and backend factory are replaced before manager and platform exist, so that
        // these start out with the doubles. The previous factory is kept for TearDown().
        SetDisplayForTesting(&mDisplay);
        mPreviousFactory = TRenderer::SetBackendFactory(&RecordingRendererImpl::Create);
        manager = new TWindowManager();
        platform = new TPlatform(new TPlatformData(manager, nullptr, nullptr));
    }
    void TearDown() override {
        // This deletes the manager as well, so there is no separate delete for it. When a test has
        // set platform to null, it does nothing.
        delete platform;
        TRenderer::SetBackendFactory(mPreviousFactory);
        SetDisplayForTesting(nullptr);
    }

    TPlatformTestEnv mEnv;
    DisplayDouble mDisplay;
    TRenderer::TBackendFactory mPreviousFactory = nullptr;
    TWindowManager* manager = nullptr;
    TPlatform* platform = nullptr;
};

TEST_F(WindowManagerLifecycle, TheFirstDisplayModeMakesAndSizesTheScreen) {
    EXPECT_EQ(manager->GetScreen(), nullptr);
    platform->SetDisplayMode(1024, 768, false, false, 0);
    TScreen* screen = manager->GetScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(manager->GetTopModalWindow(), screen);
    EXPECT_EQ(screen->GetRect(), TRect(0, 0, 1024, 768));
    EXPECT_EQ(screen->GetName(), "_screen_");
    EXPECT_FALSE(screen->GetClock()->IsPaused());

    // A later mode change reuses the screen instead of pushing a second one.
    platform->SetDisplayMode(800, 600, false, false, 0);
    EXPECT_EQ(manager->GetScreen(), screen);
    EXPECT_EQ(manager->GetModalStack().size(), 1u);
}

TEST_F(WindowManagerLifecycle, TheFacadeDeletesTheManagerBeforeItClearsTheTaskList) {
    // Notes, when deleted, whether a window manager was still reachable.
    struct Watch : TTask {
        explicit Watch(bool* managerGone) : mManagerGone(managerGone) {}
        ~Watch() override { *mManagerGone = TWindowManager::GetInstance() == nullptr; }
        bool Run() override { return true; }
        bool* mManagerGone;
    };
    // Notes, when deleted, whether the platform's tasks were still there.
    struct Root : TWindow {
        explicit Root(bool* tasksThere) : mTasksThere(tasksThere) {}
        ~Root() override { *mTasksThere = !TPlatform::GetInstance()->GetTaskList()->IsEmpty(); }
        bool* mTasksThere;
    };
    // Both start false, so the test passes only if each destructor ran and saw what it expects:
    // Root while the task list was still filled, Watch after the manager was gone.
    bool managerGone = false;
    bool tasksThere = false;
    platform->AddTask(new Watch(&managerGone));
    manager->AddRootWindow(new Root(&tasksThere));
    delete platform;
    // Keeps TearDown() from deleting the platform a second time.
    platform = nullptr;
    EXPECT_TRUE(tasksThere);
    EXPECT_TRUE(managerGone);
}

}  // namespace
}  // namespace test
}  // namespace KS50
