/*
 * Checks how a modal window treats hot keys, characters, close and URL messages, focus, sizing and
 * filling. The tests put probe windows on the manager's modal stack, then send platform events,
 * post messages or call the window's handlers directly. The probes record what reaches them, and
 * CallsOf() reads the records back in order. Posted messages wait for DispatchMessages() and
 * popped windows for a later destruction pass, so tests that depend on either one run it by hand.
 */
#include <memory>

#include "bwlib/core/window/WindowTestEnv.h"
#include "core/foundation/KeyCodes.h"
#include "support/UrlOpenerStandIn.h"

namespace KS50 {
namespace test {
namespace {

using ModalWindow = WindowTest;

// The canonical form puts modifiers in lower case in the order shift, ctrl, alt, and writes single
// characters in upper case but named keys in lower case. So alt-ctrl-shift-Z becomes
// shift-ctrl-alt-Z. In ctrl-- the second dash is the key itself, not a separator.
TEST_F(ModalWindow, HotkeysAreStoredInCanonicalForm) {
    struct Case {
        const char* given;
        const char* stored;
    };
    const Case cases[] = {
        {"Alt-Shift-Q", "shift-alt-Q"},
        {"control-x", "ctrl-X"},
        {"Ctrl-Escape", "ctrl-escape"},
        {"shift-F1", "shift-f1"},
        {"alt-ctrl-shift-Z", "shift-ctrl-alt-Z"},
        {"q", "Q"},
        {"Enter", "enter"},
        {"@a", "@A"},
        {"@Escape", "@escape"},
        {"@", "@"},
        {"ctrl--", "ctrl--"},
    };
    ProbeModal* dialog = Push("dialog");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(TModalWindow::NormalizeHotkey(c.given), c.stored);
        str key = c.given;
        dialog->RegisterHotkey(key, "button");
        EXPECT_EQ(key, c.stored);  // the caller's text becomes the canonical form
        EXPECT_EQ(dialog->GetHotkey(c.stored), "button");
    }
    // CONTROL-X normalises to the ctrl-X entry registered by the loop, so the empty button name
    // replaces "button" there.
    str key = "CONTROL-X";
    dialog->RegisterHotkey(key, "");
    EXPECT_EQ(dialog->GetHotkey("ctrl-X"), "");
}

TEST_F(ModalWindow, AHotKeyFiresOnItsKeyAndModifiersAndSwallowsTheNextCharacter) {
    ProbeModal* dialog = Push("dialog");
    ProbeWindow* entry = Add(dialog, "entry", TRect(0, 0, 100, 20));
    manager->SetFocus(entry);
    str key = "Alt-Shift-Q";
    dialog->RegisterHotkey(key, "quit");

    // Without the modifiers nothing fires, and the character gets through.
    Send(kEventKeyDown, 'Q', TPoint(), kModifierShift);
    Send(kEventCharacter, 'Q');
    EXPECT_FALSE(TPlatformTestEnv::Logged("Hot key button not found"));
    EXPECT_EQ(CallsOf("char"), Strings({"entry:char 81", "dialog:char 81"}));

    // Q with shift and alt: the button is pressed, or reported missing when there is none.
    Calls().clear();
    // The hot key sets a latch that eats one character. A key-down is followed by its character,
    // so without the latch the Q that fired the button would also be typed into entry.
    Send(kEventKeyDown, 'Q', TPoint(), kModifierShift | kModifierAlt);
    EXPECT_TRUE(TPlatformTestEnv::Logged("ERROR: Hot key button not found. Button:'quit'"));
    Send(kEventCharacter, 'Q');
    EXPECT_TRUE(CallsOf("char").empty());
    // The next one arrives again.
    Send(kEventCharacter, 'q');
    EXPECT_EQ(CallsOf("char"), Strings({"entry:char 113", "dialog:char 113"}));
    // A hot key is handled: no "raw:" message.
    EXPECT_TRUE(CallsOf("message 4").empty());
}

TEST_F(ModalWindow, AtHotkeysMatchTheKeyWithoutRegardToModifiers) {
    struct Case {
        const char* registered;
        int key;
        uint32_t modifiers;
    };
    const Case cases[] = {
        {"@a", 'A', 0},
        {"@a", 'A', kModifierControl},
        {"@Escape", kKeyEscape, 0},
        {"@escape", kKeyEscape, kModifierShift},
        {"@Up", kKeyUp, 0},
        {"@F5", kKeyF1 + 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registered);
        ProbeModal* dialog = Push("dialog");
        str key = c.registered;
        dialog->RegisterHotkey(key, "button");
        // Cleared so that a line logged for the previous row cannot satisfy the check below.
        TPlatformTestEnv::Log().clear();
        EXPECT_TRUE(dialog->OnKeyDown(c.key, static_cast<int>(c.modifiers)));
        EXPECT_TRUE(TPlatformTestEnv::Logged("Button:'button'"));
        EXPECT_FALSE(dialog->OnKeyDown('B', 0));
        manager->PopModal();
        // The latch is static, and no character event follows here to use it up. Left set, it
        // would swallow a character in a later test.
        TWindow::SetHotkeyLatch(false);
    }
}

TEST_F(ModalWindow, EnterAndEscapeWithoutButtonsDeliverTheDefaultAction) {
    ProbeModal* dialog = Push("dialog", TRect(0, 0, 1024, 768), {"message"});
    for (int c : {kKeyEnter, kKeyEscape}) {
        SCOPED_TRACE(c);
        Calls().clear();
        EXPECT_TRUE(dialog->OnChar(str(c)));
        EXPECT_EQ(CallsOf("message"), Strings({"dialog:message 2 "}));
    }
    // From the focus window, up the tree.
    ProbeWindow* panel = Add(dialog, "panel", TRect(0, 0, 10, 10));
    ProbeWindow* entry = Add(panel, "entry", TRect(0, 0, 10, 10));
    dialog->SetFocusWindow(entry);
    Calls().clear();
    // Delivery starts at the focus window. Neither entry nor panel takes the message, so it climbs
    // on to the dialog.
    EXPECT_TRUE(dialog->OnChar(str(kKeyEnter)));
    EXPECT_EQ(CallsOf("message"), Strings({"entry:message 2 ", "panel:message 2 ", "dialog:message 2 "}));

    // Other characters are not the modal window's.
    EXPECT_FALSE(dialog->OnChar(str('x')));
    EXPECT_FALSE(dialog->OnChar(str(kKeyTab)));
    EXPECT_FALSE(dialog->OnChar(str()));
}

TEST_F(ModalWindow, CloseWindowMessagesPopDownToTheNamedWindow) {
    ProbeModal* game = Push("game");
    ProbeModal* dialog = Push("dialog");
    ProbeWindow* button = Add(dialog, "button", TRect());
    // The button is just the target: the message climbs from it to the dialog, which acts on close
    // messages that carry a name.
    manager->PostMessage(new TMessage(TMessage::kCloseWindow, "", button));
    manager->DispatchMessages();
    EXPECT_EQ(manager->GetTopModalWindow(), dialog);
    EXPECT_EQ(ScriptMessages(), 1);  // an empty name is not the modal window's

    // The pop includes the named window, so the dialog goes too and game is the top again with its
    // clock running.
    manager->PostMessage(new TMessage(TMessage::kCloseWindow, dialog->GetUniqueName(), button));
    manager->DispatchMessages();
    EXPECT_EQ(manager->GetTopModalWindow(), game);
    EXPECT_FALSE(game->GetClock()->IsPaused());
    EXPECT_EQ(ScriptMessages(), 1);
}

class ModalUrl : public ModalWindow {
protected:
    std::unique_ptr<UrlOpenerStandIn> mOpener;
    void SetUp() override {
        ModalWindow::SetUp();
        mOpener.reset(new UrlOpenerStandIn(mEnv.Path("")));
    }
    void TearDown() override {
        // Released here because the member would otherwise live until the fixture's destructor,
        // after the base class has torn down.
        mOpener.reset();
        ModalWindow::TearDown();
    }
};

TEST_F(ModalUrl, HttpNamesOpenTheRestThroughThePlatform) {
    ProbeModal* dialog = Push("dialog");
    // Nothing after the prefix: handled, nothing opened.
    manager->PostMessage(new TMessage(TMessage::kButtonPress, "http=", dialog));
    manager->DispatchMessages();
    EXPECT_EQ(ScriptMessages(), 0);
    // Any kind but kCloseWindow.
    manager->PostMessage(new TMessage(TMessage::kButtonPress, "http=https://example.org/help?a=1", dialog));
    manager->DispatchMessages();
    EXPECT_EQ(ScriptMessages(), 0);
    // The five characters of http= are cut off, and the rest reaches the opener unchanged, query
    // included.
    EXPECT_EQ(mOpener->WaitForOutput(), "1\nhttps://example.org/help?a=1");
    // The prefix must start the name.
    manager->PostMessage(new TMessage(TMessage::kButtonPress, "see http=x", dialog));
    manager->DispatchMessages();
    EXPECT_EQ(ScriptMessages(), 1);
}

TEST_F(ModalWindow, ClosingAModalWindowPostsItsUniqueName) {
    ProbeModal* dialog = Push("dialog");
    // Copied now, because the dialog is deleted before the comparison below.
    const std::string unique = dialog->GetUniqueName().c_str();
    manager->DoPopModal("dialog");
    manager->ProcessDestroyedWindows();
    manager->DispatchMessages();
    EXPECT_EQ(CallsOf("message"), Strings({("_screen_:message 6 " + unique).c_str()}));
}

TEST_F(ModalWindow, FocusGoesOnToTheFocusWindow) {
    ProbeModal* dialog = Push("dialog");
    ProbeWindow* entry = Add(dialog, "entry", TRect(0, 0, 10, 10));
    ProbeWindow* other = Add(dialog, "other", TRect(20, 0, 30, 10));
    // Push() left the focus on the dialog, so naming a focus window passes it straight on to
    // entry.
    dialog->SetFocusWindow(entry);
    EXPECT_EQ(manager->GetFocus(), entry);
    // Once the modal window no longer holds the focus, setting a focus window does not move it.
    dialog->SetFocusWindow(other);
    EXPECT_EQ(manager->GetFocus(), entry);
    // A click on the modal window itself brings the focus back to its focus window.
    manager->SetFocus(dialog);
    EXPECT_EQ(manager->GetFocus(), other);
    manager->SetFocus(entry);
    TPoint p(500, 500);
    // True means the click moved the focus. The second click returns false because other already
    // holds it.
    EXPECT_TRUE(dialog->OnMouseDown(&p));
    EXPECT_EQ(manager->GetFocus(), other);
    EXPECT_FALSE(dialog->OnMouseDown(&p));
    // A destroyed focus window is forgotten everywhere.
    dialog->RemoveChild(other);
    manager->SafeDestroyWindow(other);
    manager->ProcessDestroyedWindows();
    EXPECT_EQ(dialog->GetFocusWindow(), nullptr);
    EXPECT_EQ(manager->GetFocus(), nullptr);
    // No focus window while the modal window holds the focus: the focus goes.
    manager->SetFocus(dialog);
    dialog->SetFocusWindow(nullptr);
    EXPECT_EQ(manager->GetFocus(), nullptr);
}

TEST_F(ModalWindow, PostChildrenInitGrowsToTheChildren) {
    ProbeModal* dialog = new ProbeModal("dialog", TRect(0, 0, 50, 50));
    ProbeWindow* child = new ProbeWindow("child", TRect(10, 10, 200, 120));
    dialog->AddChild(child, true);
    dialog->AddFlags(kWindowPostInitPending);
    // The result is the union of both rectangles: right grows from 50 to 200 and bottom from 50 to
    // 120, while the origin stays at 0,0.
    dialog->PostChildrenInit(nullptr);
    EXPECT_EQ(dialog->GetRect(), TRect(0, 0, 200, 120));
    EXPECT_FALSE(TPlatformTestEnv::Logged("::PostChildrenInit()"));
    // The dialog was never pushed, so the test has to delete it, and the child goes with its
    // parent.
    delete dialog;
}

TEST_F(ModalWindow, TheScreenFillsWithItsColour) {
    backend->Clear();
    // DrawTree() is called without the manager's Draw(), so the test opens and closes the frame
    // itself.
    ASSERT_TRUE(renderer->BeginDraw());
    screen->SetColor(TVec4(1.0f, 0.5f, 0.25f, 1.0f));
    screen->DrawTree();
    // Corners are inclusive, so a 1024 by 768 screen fills up to 1023,767. The backend is not
    // cleared again, so the later counts are running totals.
    EXPECT_EQ(backend->Count("FillRect(0,0,1023,767,1,0.5,0.25,1,none)"), 1);
    // Filling only while on top: covered by a dialog, it does not fill.
    Push("dialog");
    screen->SetFillAlways(false);
    screen->DrawTree();
    EXPECT_EQ(backend->Count("FillRect"), 1);
    manager->PopModal();
    screen->DrawTree();
    EXPECT_EQ(backend->Count("FillRect"), 2);
    screen->SetNoFill(true);
    screen->DrawTree();
    EXPECT_EQ(backend->Count("FillRect"), 2);
    renderer->EndDraw(true);
}

}  // namespace
}  // namespace test
}  // namespace KS50
