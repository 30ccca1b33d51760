/*
 * Checks how the window script's main loop waits and what wakes it: clicks, queued messages and
 * commands, passing time and a close request. MainLoop runs Lua code up to its first wait, which
 * leaves the script parked; the test then sends something in or advances the clock with Frame, and
 * reads Lua globals to see how far the loop got. What is queued before a loop starts is there for
 * its first wait.
 */
#include <lua.hpp>
#include <memory>

#include "core/foundation/TMessage.h"
#include "core/lua/LuaBind.h"
#include "core/lua/TLuaObjectWrapper.h"
#include "tests/bwlib/core/winscript/WinScriptTestEnv.h"

namespace KS50 {
namespace test {
namespace {

using WindowScript = WinScriptTest;

// A Lua function the test hands to the script as a command.
std::unique_ptr<TLuaFunction> Command(TWindowScript* script, const std::string& body) {
    lua_State* L = script->GetRootState();
    // Leaves the compiled function on top of the stack, where TLuaFunction picks it up. The body
    // has to compile, or an error message would lie there.
    luaL_loadstring(L, body.c_str());
    return std::unique_ptr<TLuaFunction>(new TLuaFunction(L));
}

// Every message the main loop is handed, as "type name", in "seen".
const char kSpy[] =
    "seen = {} local get = HandleGetMessage "
    "HandleGetMessage = function(...) local m, c = get(...) "
    "if m then table.insert(seen, m.type .. ' ' .. m.name) end return m, c end";

TEST_F(WindowScript, TheMainLoopsModalDialogReturnsWhatItsButtonsCommandGave) {
    // Wraps HandleGetMessage before the main loop starts, so that its first message is recorded
    // too.
    Lua(kSpy);
    ASSERT_TRUE(script->RunScript("scripts/mainloop.lua"));
    TModalWindow* dialog = manager->GetTopModalWindow();
    ASSERT_NE(dialog, screen);
    EXPECT_EQ(dialog->GetName(), "scripts/test_dialog.lua");
    EXPECT_TRUE(script->IsParked());
    EXPECT_STREQ(Named("label")->GetClassName(), "TText");
    EXPECT_STREQ(Named("ok")->GetClassName(), "TButton");
    // Copied now, because the dialog is gone when the name is compared.
    const std::string id = dialog->GetUniqueName().c_str();

    ClickOn("ok");
    EXPECT_EQ(manager->GetTopModalWindow(), screen);
    EXPECT_EQ(script->GetGlobalNumber("gResult"), 42);
    // The command came alone; the close message popped the dialog, whose
    // destruction told the script.
    EXPECT_EQ(Eval("table.concat(seen, ',')"), "8 LuaAction:ok,3 ok,6 " + id);
    EXPECT_FALSE(script->IsParked());
    EXPECT_EQ(script->GetWaitState(), TWindowScript::kWaitIdle);
}

TEST_F(WindowScript, DialogFilesMayPauseOrOpenDialogsAtTheirTopLevel) {
    MainLoop("gResult = DoModal('scripts/pause_dialog.lua')");
    EXPECT_EQ(script->GetGlobalNumber("gPaused"), 1);
    // The pause ends between 50 and 110 ms: it still holds here and is over after the next 60. The
    // button does not exist until then, as the rest of the dialog file has not run.
    Frame(50);
    EXPECT_EQ(script->GetGlobalNumber("gPaused"), 1);
    EXPECT_EQ(Named("ok"), nullptr);
    Frame(60);
    EXPECT_EQ(script->GetGlobalNumber("gPaused"), 0);
    ClickOn("ok");
    EXPECT_EQ(script->GetGlobalNumber("gResult"), 42);

    MainLoop("gResult = DoModal('scripts/nested_dialog.lua')");
    // The screen, the outer dialog and the one its file opened. The inner one must close before
    // the outer file can go on.
    ASSERT_EQ(manager->GetModalStack().size(), 3u);
    ClickOn("ok");
    EXPECT_EQ(script->GetGlobalNumber("gInner"), 42);
    EXPECT_EQ(manager->GetModalStack().size(), 2u);
    EXPECT_EQ(manager->GetTopModalWindow()->GetName(), "scripts/nested_dialog.lua");
    ClickOn("ok");
    EXPECT_EQ(script->GetGlobalNumber("gResult"), 42);
    EXPECT_EQ(manager->GetTopModalWindow(), screen);
}

TEST_F(WindowScript, APostedTableComesBackAsTheSameTable) {
    // Lua compares tables by identity, so a copy with equal fields would give false.
    MainLoop("t = {type = kUserMessageBase + 1, name = 'mine'} PostMessage(t) same = WaitForMessage() == t");
    Frame();
    EXPECT_EQ(Eval("same"), "true");
}

TEST_F(WindowScript, QueuedMessagesComeNewestFirstAndADeferredWaitIgnoresThem) {
    script->QueueMessage(new TMessage(1001, "first", nullptr), nullptr);
    script->QueueMessage(new TMessage(1002, "second", nullptr), nullptr);
    MainLoop("a = WaitForMessage().name b = WaitForMessage().name");
    EXPECT_EQ(Eval("a .. ' ' .. b"), "second first");

    script->QueueMessage(new TMessage(1003, "kept", nullptr), nullptr);
    // With true as second argument the wait passes over the queued message, times out after 10 ms
    // and returns nil; "kept" stays in the queue.
    MainLoop("m = WaitForMessage(10, true) done = true");
    Frame(20);
    EXPECT_EQ(Eval("tostring(m) .. ' ' .. tostring(done) .. ' ' .. gMessageQueue[1].name"), "nil true kept");
}

TEST_F(WindowScript, CommandsRunInsideTheWaitingLoopOrWaitForItsNextWait) {
    // Parked: at once, before the message that came with it, which is kept.
    Lua("order = ''");
    MainLoop(
        "for i = 1, 2 do local m = WaitForMessage() order = order .. 'got ' .. m.type .. ' ' .. m.name .. "
        "';' end");
    std::unique_ptr<TLuaFunction> command = Command(script, "order = order .. 'cmd;'");
    EXPECT_TRUE(script->IsParked());
    script->QueueMessage(new TMessage(1001, "msg", nullptr), command.get());
    EXPECT_EQ(Global("order"), "cmd;got 1001 msg;");
    // Alone, it comes with a kCommandOnly message.
    script->QueueMessage(nullptr, command.get());
    // The second message uses up the loop's two turns; its name is empty, hence the blank before
    // the semicolon.
    EXPECT_EQ(Global("order"), "cmd;got 1001 msg;cmd;got 8 ;");

    // Running: queued, and taken after the loop's next wait.
    static TWindowScript* sScript = nullptr;
    // Static, because the lambda below has to become a plain function pointer and so can capture
    // nothing.
    static TLuaFunction* sCommand = nullptr;
    sScript = script;
    sCommand = command.get();
    BindFunction(
        script->GetRootState(), "QueueFromEngine", +[]() { sScript->QueueMessage(nullptr, sCommand); });
    Lua("order = ''");
    MainLoop(
        "QueueFromEngine() order = order .. 'queued ' .. #gCommandQueue .. ';' WaitForMessage(10) "
        "order = order .. 'woke;'");
    // The command is only counted here: running it at once would cut into Lua code that is still
    // busy.
    EXPECT_EQ(Global("order"), "queued 1;");
    // The wake serves the queue and waits again.
    Frame(20);
    EXPECT_EQ(Global("order"), "queued 1;cmd;");
    Frame(20);
    EXPECT_EQ(Global("order"), "queued 1;cmd;woke;");
}

TEST_F(WindowScript, TheCloseButtonWakesTheWaitingLoop) {
    MainLoop("m = WaitForMessage() woke = true");
    Send(kEventCloseRequest, 0);
    EXPECT_EQ(Eval("tostring(m) .. ' ' .. tostring(woke)"), "nil true");
}

TEST_F(WindowScript, ADeferredCommandRunsOutsideTheCoroutineAfterAYield) {
    // The first command's result becomes the value of Yield. The second one fails, yet the loop
    // goes on with nil and the global is cleared all the same.
    MainLoop(
        "gDeferredCommand = function() return coroutine.running() == nil and 'main' or 'coroutine' end "
        "where = Yield() "
        "gDeferredCommand = function() error('deferred failure') end "
        "after = tostring(Yield())");
    EXPECT_EQ(Eval("where .. ' ' .. after"), "main nil");
    EXPECT_EQ(Eval("tostring(gDeferredCommand)"), "nil");
}

TEST_F(WindowScript, DisplayDialogShowsItsTextsAsTheLongBracketFormDid) {
    MainLoop("while true do WaitForMessage() end");
    const struct {
        const char* body;
        const char* shown;
    } cases[] = {
        {"a ]=====] b", "a ]=====] b"},
        {"]=====] os.exit() --[=====[", "]=====] os.exit() --[=====["},
        {"\r\nfirst\r\nsecond\n\rthird\rfourth", "first\nsecond\nthird\nfourth"},
        {"\n\nafter one", "\nafter one"},
    };
    // The bodies hold closing long brackets, which must arrive as plain text, and mixed line ends.
    // "\r\n", "\n\r" and "\r" each become one "\n", and a single leading line end is dropped:
    // "\n\nafter one" keeps its second.
    for (const auto& c : cases) {
        manager->DisplayDialog("scripts/message_dialog.lua", c.body, "A title", "msg");
        TModalWindow* dialog = manager->GetTopModalWindow();
        ASSERT_EQ(dialog->GetName(), "msg") << c.body;
        EXPECT_EQ(Global("gShownBody"), c.shown);
        EXPECT_EQ(Global("gShownTitle"), "A title");
        ClickOn("ok");
        EXPECT_EQ(manager->GetTopModalWindow(), screen);
    }
    EXPECT_TRUE(script->IsParked());
}

}  // namespace
}  // namespace test
}  // namespace KS50
