#include <algorithm>

#include "bwlib/core/window/WindowTestEnv.h"
#include "core/foundation/KeyCodes.h"

namespace KS50 {
namespace test {
namespace {

using InputRouting = WindowTest;

// A window that can take the keyboard focus.
class Focusable : public ProbeWindow {
public:
    Focusable(const std::string& name, const TRect& rect, std::set<std::string> takes = {})
        : ProbeWindow(name, rect, std::move(takes)) {
        AddConstructionFlags(kWindowFocusable);
    }
};

TEST_F(InputRouting, AClickFocusesTheFocusablePanelAroundTheButtonAndCountsAsHandled) {
    ProbeModal* dialog = Push("dialog");
    Focusable* panel = new Focusable("panel", TRect(100, 100, 300, 300));
    dialog->AddChild(panel, true);
    ProbeWindow* button = Add(panel, "button", TRect(10, 10, 60, 40));
    Calls().clear();

    TEvent down = MakeTEvent(kEventMouseDown, 0, TPoint(5, 6), 0);
    EXPECT_TRUE(button->HandleEvent(&down));
    EXPECT_EQ(manager->GetFocus(), panel);
    EXPECT_EQ(CallsOf("down"), Strings({"button:down 5,6"}));
    EXPECT_EQ(CallsOf("focus"), Strings({"panel:focus dialog"}));

    // With the focus already there, a declined click falls through to the panel.
    Calls().clear();
    Click(TPoint(115, 115));
    EXPECT_EQ(CallsOf("down"), Strings({"button:down 5,5", "panel:down 15,15", "dialog:down 115,115"}));

    // A hidden panel cannot take the focus.
    manager->SetFocus(dialog);
    panel->RemoveFlags(kWindowVisible);
    EXPECT_FALSE(button->HandleEvent(&down));
    EXPECT_EQ(manager->GetFocus(), dialog);
}

TEST_F(InputRouting, ADeclinedEventFallsToTheSiblingBelowThenTheParentAndStopsAtTheModalWindow) {
    ProbeModal* dialog = Push("dialog", TRect(10, 10, 1010, 710));
    ProbeWindow* panel = Add(dialog, "panel", TRect(100, 100, 500, 500));
    ProbeWindow* under = Add(panel, "under", TRect(0, 0, 200, 200));
    Add(under, "deep", TRect(20, 20, 80, 80));
    Add(panel, "hidden", TRect(0, 0, 200, 200))->RemoveFlags(kWindowVisible);
    Add(panel, "top", TRect(50, 50, 150, 150));

    Click(TPoint(180, 180));  // (70, 70) in the panel: top, then under's child, not the hidden one
    EXPECT_EQ(CallsOf("down"), Strings({"top:down 20,20", "deep:down 50,50", "under:down 70,70",
                                        "panel:down 70,70", "dialog:down 170,170"}));

    // Under no child: the parent, in its own coordinates.
    Calls().clear();
    Click(TPoint(410, 410), kEventMouseMove);
    EXPECT_EQ(CallsOf("move"), Strings({"panel:move 300,300", "dialog:move 400,400"}));

    // A handled event stops where it is taken.
    Calls().clear();
    under->takes = {"down"};
    Click(TPoint(180, 180));
    EXPECT_EQ(CallsOf("down"), Strings({"top:down 20,20", "deep:down 50,50", "under:down 70,70"}));
}

TEST_F(InputRouting, MouseUpOverNothingPostsOneAnyKeyMessage) {
    Send(kEventMouseDown, 0, TPoint(10, 10));
    EXPECT_TRUE(CallsOf("message").empty());
    Send(kEventMouseUp, 0, TPoint(10, 10));
    EXPECT_EQ(CallsOf("message"), Strings({"_screen_:message 4 mouse:up"}));
    // A window that takes the mouse up: no message.
    ProbeModal* dialog = Push("dialog", TRect(0, 0, 1024, 768), {"up"});
    Calls().clear();
    Send(kEventMouseUp, 0, TPoint(10, 10));
    EXPECT_TRUE(CallsOf("message").empty());
    (void)dialog;
}

TEST_F(InputRouting, CapturedWindowsComeFirstAndLeaveWhenThePointerIsOutside) {
    ProbeModal* dialog = Push("dialog");
    ProbeWindow* slider = Add(dialog, "slider", TRect(100, 100, 200, 120));
    Add(dialog, "other", TRect(300, 300, 400, 400), {"move"});
    slider->SetCapture(true);
    Calls().clear();

    // Over another window: the captured slider is asked first and leaves;
    // declined, the move falls through to its parent, then goes its usual way.
    Send(kEventMouseMove, 0, TPoint(350, 350));
    EXPECT_EQ(Calls(),
              Strings({"slider:leave", "slider:move 250,250", "dialog:move 350,350", "other:move 50,50"}));

    // It takes the move: nobody else hears of it.
    Calls().clear();
    slider->takes = {"move"};
    Send(kEventMouseMove, 0, TPoint(150, 110));
    EXPECT_EQ(Calls(), Strings({"slider:move 50,10"}));

    // Releasing the capture on leaving: no move for it.
    Calls().clear();
    slider->hook = [slider](const std::string& what) {
        if (what == "leave") slider->SetCapture(false);
    };
    Send(kEventMouseMove, 0, TPoint(350, 350));
    EXPECT_EQ(Calls(), Strings({"slider:leave", "other:move 50,50"}));
    EXPECT_FALSE(dialog->IsCaptured(slider));
}

TEST_F(InputRouting, AWindowReleasedByAnEarlierCapturedWindowIsSkipped) {
    ProbeModal* dialog = Push("dialog");
    ProbeWindow* first = Add(dialog, "first", TRect(0, 0, 100, 100));
    ProbeWindow* second = Add(dialog, "second", TRect(0, 0, 100, 100));
    first->SetCapture(true);
    second->SetCapture(true);
    first->hook = [second](const std::string& what) {
        if (what.rfind("down", 0) == 0) second->SetCapture(false);
    };
    Send(kEventMouseDown, 0, TPoint(500, 500));
    // first leaves, gets the click, and drops second from the list.
    EXPECT_EQ(CallsOf("leave"), Strings({"first:leave"}));
    EXPECT_EQ(CallsOf("down").front(), "first:down 500,500");
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "second:down 500,500"), 0);

    // The mouse-leave kind tells every captured window.
    Calls().clear();
    second->SetCapture(true);
    Send(kEventMouseLeave, 0);
    EXPECT_EQ(Calls(), Strings({"first:leave", "second:leave"}));
}

TEST_F(InputRouting, RootWindowsComeBeforeTheTopModalWindowWhenShown) {
    ProbeModal* dialog = Push("dialog", TRect(0, 0, 1024, 768), {"down"});
    ProbeWindow* cursor = new ProbeWindow("cursor", TRect(0, 0, 32, 32));
    manager->AddRootWindow(cursor);
    ProbeWindow* tip = new ProbeWindow("tip", TRect(400, 400, 500, 450));
    Add(tip, "tiptext", TRect(10, 10, 50, 30));
    manager->AddRootWindow(tip);

    Click(TPoint(415, 415));
    EXPECT_EQ(CallsOf("down"),
              Strings({"tiptext:down 5,5", "tip:down 15,15", "cursor:down 415,415", "dialog:down 415,415"}));

    // A root that takes the event ends it.
    Calls().clear();
    cursor->takes = {"down"};
    Click(TPoint(415, 415));
    EXPECT_EQ(CallsOf("down"), Strings({"tiptext:down 5,5", "tip:down 15,15", "cursor:down 415,415"}));

    // Hidden or disabled roots get nothing.
    Calls().clear();
    cursor->RemoveFlags(kWindowVisible);
    tip->RemoveFlags(kWindowEnabled);
    Click(TPoint(415, 415));
    EXPECT_EQ(CallsOf("down"), Strings({"dialog:down 415,415"}));
    (void)dialog;
}

TEST_F(InputRouting, KeysGoToTheFocusAndUnhandledKeyDownsBecomeMessages) {
    ProbeModal* dialog = Push("dialog");
    ProbeWindow* entry = Add(dialog, "entry", TRect(0, 0, 100, 20));
    manager->SetFocus(entry);
    struct Case {
        uint32_t param;
        const char* message;
    };
    // As the SDL host sends them: letters upper-cased, function keys below zero.
    const Case cases[] = {
        {'A', "raw:A"},
        {static_cast<uint32_t>(kKeyF1 + 1), "key:F2"},
        {static_cast<uint32_t>(kKeyF1 + 11), "key:F12"},
        {static_cast<uint32_t>(kKeyEscape), "raw:\x1b"},
        {static_cast<uint32_t>(kKeyUp), "raw:\xef\x9c\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Calls().clear();
        Send(kEventKeyDown, c.param);
        const int32_t key = static_cast<int32_t>(c.param);
        EXPECT_EQ(Calls().front(), "entry:keydown " + std::to_string(key) + " 0");
        EXPECT_EQ(CallsOf("message"), Strings({(std::string("entry:message 4 ") + c.message).c_str(),
                                               (std::string("dialog:message 4 ") + c.message).c_str()}));
    }
    // Key up and characters post nothing.
    Calls().clear();
    Send(kEventKeyUp, 'A');
    Send(kEventCharacter, 'a');
    EXPECT_TRUE(CallsOf("message").empty());
    EXPECT_EQ(CallsOf("keyup"), Strings({"entry:keyup 65", "dialog:keyup 65"}));

    // A handled key down posts nothing.
    Calls().clear();
    entry->takes = {"keydown"};
    Send(kEventKeyDown, 'A');
    EXPECT_TRUE(CallsOf("message").empty());

    // Without a focus window the top modal window gets the key, and no message.
    Calls().clear();
    manager->SetFocus(nullptr);
    Send(kEventKeyDown, 'B');
    EXPECT_EQ(Calls(), Strings({"dialog:keydown 66 0"}));
}

TEST_F(InputRouting, EnterReachesTheModalWindowAsACharacter) {
    ProbeModal* dialog = Push("dialog", TRect(0, 0, 1024, 768), {"message"});
    // As the host sends Enter: the key down, then its character.
    Send(kEventKeyDown, kKeyEnter);
    Send(kEventCharacter, kKeyEnter);
    EXPECT_EQ(CallsOf("char"), Strings({"dialog:char 13"}));
    EXPECT_EQ(CallsOf("message"), Strings({"dialog:message 4 raw:\r", "dialog:message 2 "}));
    (void)dialog;
}

TEST_F(InputRouting, AFunctionKeyHotkeyLeavesTheNextCharacterAlone) {
    ProbeModal* dialog = Push("dialog");
    ProbeWindow* entry = Add(dialog, "entry", TRect(0, 0, 100, 20), {"char"});
    manager->SetFocus(entry);
    str key = "F1";
    dialog->RegisterHotkey(key, "help");
    Send(kEventKeyDown, static_cast<uint32_t>(kKeyF1));
    Send(kEventKeyUp, static_cast<uint32_t>(kKeyF1));
    EXPECT_TRUE(TPlatformTestEnv::Logged("ERROR: Hot key button not found. Button:'help'"));
    EXPECT_TRUE(CallsOf("message").empty());
    Send(kEventCharacter, 'x');
    EXPECT_EQ(CallsOf("char"), Strings({"entry:char 120"}));
}

TEST_F(InputRouting, OtherKindsReachTheTopModalWindowAndActivationNothing) {
    Push("dialog");
    Calls().clear();
    Send(kEventActivate, 1);
    Send(kEventFullScreen, 1);
    Send(kEventCloseRequest, 0);
    EXPECT_TRUE(Calls().empty());
    // Extended mouse events carry their code.
    Send(kEventMouseExtended, kWheelDown, TPoint(3, 4));
    EXPECT_EQ(Calls(), Strings({"dialog:ext 7 3,4"}));
}

TEST_F(InputRouting, QueuedWindowsAreDestroyedBeforeTheEventIsRouted) {
    ProbeModal* dialog = Push("dialog");
    TWindow* gone = Add(dialog, "gone", TRect(0, 0, 1024, 768));
    dialog->RemoveChild(gone);
    manager->SafeDestroyWindow(gone);
    manager->PostMessage(new TMessage(TMessage::kGeneric, "early", nullptr));
    Calls().clear();
    Click(TPoint(5, 5));
    EXPECT_EQ(Calls(), Strings({"dialog:message 0 early", "gone:deleted", "dialog:down 5,5"}));
}

}  // namespace
}  // namespace test
}  // namespace KS50
