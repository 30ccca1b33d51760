/*
 * Drives the Lua console with key, character and mouse events and checks when it opens, what it
 * keeps from the window manager and how it runs a typed line. Events go in through Offer; Type and
 * Enter build on it, so typed text takes the same route. Results are read from Lua globals, the
 * log and the console's own window, which Output finds as the front root window. CheatMode has to
 * be set before a test's first event.
 */
#include <string>

#include "core/foundation/KeyCodes.h"
#include "core/widgets/TText.h"
#include "core/widgets/TTextEdit.h"
#include "core/winscript/TLuaConsole.h"
#include "tests/bwlib/core/winscript/WinScriptTestEnv.h"

namespace KS50 {
namespace test {
namespace {

// Counts on consecutive codes for the function keys: F1 plus 3 is F4.
constexpr int kF4 = kKeyF1 + 3;

// Events go to the console first and to the window manager when it declines,
// as the game's event callback hands them on.
class LuaConsoleTest : public WinScriptTest {
protected:
    bool Offer(uint32_t kind, int32_t param, TPoint point = TPoint(), uint32_t flags = 0) {
        TEvent event = MakeTEvent(kind, static_cast<uint32_t>(param), point, flags);
        if (console.HandleEvent(event)) return true;
        manager->HandleEvent(&event);
        return false;
    }
    void Type(const std::string& text) {
        for (char c : text) {
            // A letter's key code is its capital: 'x' is 120 - 97 + 65 = 88, 'X'. Other
            // characters, such as '=' or the blank, go as they are.
            Offer(kEventKeyDown, (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
            Offer(kEventCharacter, static_cast<unsigned char>(c));
        }
    }
    void Enter() {
        Offer(kEventKeyDown, kEnterCharacter);
        Offer(kEventCharacter, kEnterCharacter);
    }
    TText* Output() {
        return manager->GetRootWindows().empty() ? nullptr
                                                 : TWindow::GetCast<TText>(manager->GetRootWindows().front());
    }
    static void CheatMode(bool on) { TPlatform::SetConfig("cheatmode", on ? "1" : "0"); }

    static constexpr int kEnterCharacter = 13;
    // Built with the fixture, before a test body calls CheatMode, so its constructor is too early
    // to read the setting.
    TLuaConsole console;
};

TEST_F(LuaConsoleTest, WithoutCheatModeEveryEventGoesOn) {
    CheatMode(false);
    EXPECT_FALSE(Offer(kEventKeyDown, kF4));
    EXPECT_FALSE(Offer(kEventCharacter, kEnterCharacter));
    EXPECT_FALSE(Offer(kEventMouseDown, 0, TPoint(10, 10)));
    // Read once: a later switch changes nothing.
    CheatMode(true);
    EXPECT_FALSE(Offer(kEventKeyDown, kF4));
    EXPECT_TRUE(manager->GetRootWindows().empty());
}

TEST_F(LuaConsoleTest, F4OpensAndClosesItAndTheEntryGoesWithTheOutput) {
    CheatMode(true);
    ProbeWindow* probe = Add(screen, "game", TRect(0, 0, 1024, 768), {"down"});
    manager->SetFocus(screen);
    EXPECT_FALSE(Offer(kEventKeyDown, kF4, TPoint(), kModifierAlt));
    EXPECT_TRUE(manager->GetRootWindows().empty());

    EXPECT_TRUE(Offer(kEventKeyDown, kF4));
    TText* output = Output();
    ASSERT_NE(output, nullptr);
    TWindow* input = output->FindChildWindow("luaconsoleinput", -1);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(manager->GetFocus(), input);
    EXPECT_TRUE(input->IsReachableFromRoot());
    // Open, it keeps the mouse from the game.
    Calls().clear();
    EXPECT_TRUE(Offer(kEventMouseDown, 0, TPoint(500, 600)));
    EXPECT_TRUE(Offer(kEventMouseUp, 0, TPoint(500, 600)));
    EXPECT_TRUE(CallsOf("down").empty());

    // Closing hides the output window and does not destroy it: the pointers taken above are still
    // used below.
    EXPECT_TRUE(Offer(kEventKeyDown, kF4));
    EXPECT_EQ(output->GetFlags() & kWindowVisible, 0u);
    EXPECT_FALSE(input->IsReachableFromRoot());
    EXPECT_EQ(manager->GetFocus(), screen);
    EXPECT_FALSE(Offer(kEventMouseDown, 0, TPoint(500, 600)));
    EXPECT_EQ(CallsOf("down").size(), 1u);
    (void)probe;

    // The window that had the focus went while the console was open.
    ProbeWindow* field = Add(screen, "field", TRect(0, 0, 10, 10));
    // Makes the field the window that would get the focus back; it is gone by the second F4, so
    // the screen gets it.
    manager->SetFocus(field);
    Offer(kEventKeyDown, kF4);
    screen->RemoveChild(field);
    manager->SafeDestroyWindow(field);
    manager->ProcessDestroyedWindows();
    Offer(kEventKeyDown, kF4);
    EXPECT_EQ(manager->GetFocus(), screen);
}

TEST_F(LuaConsoleTest, EnterRunsTheTypedLine) {
    CheatMode(true);
    Offer(kEventKeyDown, kF4);
    Type("x = 5");
    Enter();
    EXPECT_EQ(script->GetGlobalNumber("x"), 5);
    EXPECT_NE(std::string(Output()->GetText().c_str()).find("\nx = 5"), std::string::npos);
    EXPECT_EQ(TWindow::GetCast<TTextEdit>(Output()->FindChildWindow("luaconsoleinput", -1))->GetText(), "");

    // A line that starts with '=' hands the value of its expression to p, replaced here to keep
    // it: x is 5 from the line before, so 10 arrives.
    Lua("p = function(v) shown = v end");
    Type("=x * 2");
    Enter();
    EXPECT_EQ(script->GetGlobalNumber("shown"), 10);
}

TEST_F(LuaConsoleTest, ABadLineWhileTheMainLoopWaitsLeavesTheLoopWaiting) {
    CheatMode(true);
    MainLoop("while true do WaitForMessage() end");
    Offer(kEventKeyDown, kF4);
    // The doubled '=' does not compile; the error is to be logged once and must not end the parked
    // loop.
    Type("y = = 1");
    Enter();
    int reported = 0;
    for (const std::string& line : TPlatformTestEnv::Log())
        reported += line.find("Lua Error") != std::string::npos;
    EXPECT_EQ(reported, 1);
    EXPECT_TRUE(script->IsParked());
    Type("y = 2");
    Enter();
    EXPECT_EQ(script->GetGlobalNumber("y"), 2);
    EXPECT_TRUE(script->IsParked());
}

}  // namespace
}  // namespace test
}  // namespace KS50
