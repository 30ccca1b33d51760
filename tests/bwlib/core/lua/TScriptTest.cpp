/*
 * Exercises TScript and TLuaThread: running chunks and functions, coroutines, error reports and
 * access to globals. When a chunk run by a script returns a function, that function starts as a
 * coroutine, and GetState answers the coroutine's state until it ends, while GetRootState keeps
 * answering the main one. Run, Step and Resume carry it from one yield to the next. Many tests
 * compare stack tops, because a call must leave the stack as its caller expects, even after an
 * error.
 */
#include "core/lua/LuaBind.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TLuaThread.h"
#include "tests/bwlib/core/lua/LuaTestKit.h"

using namespace KS50;

using TScriptTest = LuaTest;

namespace {

// A main-loop style coroutine: counts its steps in "steps".
const char kStepper[] =
    "return function() steps = 1 coroutine.yield() steps = 2 coroutine.yield() steps = 3 end";

// Leaves the compiled chunk on top of the stack, ready for arguments and RunFunction. The helper
// returns void because ASSERT_EQ leaves the function it stands in with a plain return; a failure
// here does not end the calling test.
void PushCode(lua_State* L, const char* code) {
    ASSERT_EQ(luaL_loadstring(L, code), 0) << lua_tostring(L, -1);
}

}  // namespace

TEST_F(TScriptTest, ChunkReturningAFunctionRunsAsACoroutineOneStepPerPass) {
    Files({{"assets/scripts/main.lua", kStepper}});
    TScript script;
    EXPECT_FALSE(script.IsScheduled());
    // RunScript already runs the coroutine up to its first yield, so steps is 1 before any pass of
    // the loop.
    EXPECT_TRUE(script.RunScript("scripts/main.lua"));
    EXPECT_EQ(script.GetGlobalNumber("steps"), 1);
    EXPECT_TRUE(script.IsSuspended());
    EXPECT_NE(script.GetState(), script.GetRootState());
    // Neither the returned function nor the coroutine stays behind on the root stack.
    EXPECT_EQ(lua_gettop(script.GetRootState()), 0);
    EXPECT_TRUE(script.IsScheduled());

    // One pass is a Ready check followed by Run. The first pass sets steps to 2; the second sets
    // it to 3 and reaches the end, after which the script is no longer scheduled and GetState is
    // the root again.
    for (int expected : {2, 3}) {
        ASSERT_TRUE(script.Ready(0));
        EXPECT_TRUE(script.Run());
        EXPECT_EQ(script.GetGlobalNumber("steps"), expected);
    }
    EXPECT_FALSE(script.IsScheduled());
    EXPECT_FALSE(script.IsSuspended());
    EXPECT_EQ(script.GetState(), script.GetRootState());
    EXPECT_TRUE(LogCapture::Get().empty());
}

// A TLuaThread is itself a coroutine. A function returned by its chunk stays on the stack as an
// ordinary result, where a root script would start it.
TEST_F(TScriptTest, CoroutineScriptStartsNoNestedCoroutine) {
    TScript script;
    TLuaThread thread(script.GetState(), TScript::kCoroutineCStackBytes);
    lua_State* T = thread.GetState();
    PushCode(T, "return function() inner = true end");
    EXPECT_EQ(thread.RunFunction(0, 1), 0);
    EXPECT_EQ(thread.GetState(), T);
    ASSERT_EQ(lua_gettop(T), 1);
    EXPECT_TRUE(lua_isfunction(T, -1));
    EXPECT_STREQ(script.GetGlobalString("inner").c_str(), "");
    lua_settop(T, 0);
}

namespace {

// Runs, from inside the running coroutine, a function that returns a function.
struct TReentry {
    TScript* script;
    // Stays -1 if the binding never calls Run, which sets it apart from a call that left no
    // results.
    int results = -1;
    void Run() {
        // Called from inside the coroutine, this is the coroutine's own state, so the count is
        // taken on the stack that the script is using.
        lua_State* L = script->GetState();
        const int top = lua_gettop(L);
        luaL_loadstring(L, "return function() end");
        script->RunFunction(0, 1);
        // RunFunction consumes the chunk, so what remains above the old top is its results: one,
        // the returned function.
        results = lua_gettop(L) - top;
        lua_settop(L, top);
    }
};

}  // namespace

// Reenter runs a chunk that returns a function while the coroutine is active. Starting that
// function as a new coroutine would replace the one in progress; the later Step shows that the
// first is still there and goes on after its yield.
TEST_F(TScriptTest, FunctionResultInsideTheRunningCoroutineKeepsThatCoroutine) {
    Files({{"assets/scripts/main.lua", "return function() Reenter() coroutine.yield() after = 'yes' end"}});
    TScript script;
    TReentry reentry{&script};
    BindFunction(script.GetState(), "Reenter", &reentry, &TReentry::Run);
    EXPECT_TRUE(script.RunScript("scripts/main.lua"));
    EXPECT_EQ(reentry.results, 1);
    EXPECT_TRUE(script.IsSuspended());
    script.Step();
    EXPECT_STREQ(script.GetGlobalString("after").c_str(), "yes");
}

TEST_F(TScriptTest, SuspendedCoroutineSurvivesFailuresAndTwoResultCalls) {
    Files({{"assets/scripts/main.lua", kStepper}});
    // Each action works on the stack of a suspended coroutine and must put it back as it was,
    // since the loop below compares the tops.
    struct Case {
        const char* what;
        void (*act)(TScript&);
    };
    const Case cases[] = {
        {"syntax error", [](TScript& s) { s.DoLuaString("x = = 1"); }},
        {"run error", [](TScript& s) { s.DoLuaString("error('in a string')"); }},
        {"failing function",
         [](TScript& s) {
             PushCode(s.GetState(), "error('in a function')");
             // A failed call leaves its error value on the stack, even when two results were asked
             // for, and the caller pops it.
             EXPECT_NE(s.RunFunction(0, 0), 0);
             lua_pop(s.GetState(), 1);
         }},
        {"failing two-result call",
         [](TScript& s) {
             PushCode(s.GetState(), "error('two results')");
             EXPECT_NE(s.RunFunction(0, 2), 0);
             lua_pop(s.GetState(), 1);
         }},
        {"two results",
         [](TScript& s) {
             lua_State* L = s.GetState();
             const int top = lua_gettop(L);
             PushCode(L, "return 1, 2");
             EXPECT_EQ(s.RunFunction(0, 2), 0);
             ASSERT_EQ(lua_gettop(L), top + 2);
             EXPECT_EQ(lua_tonumber(L, -2), 1);
             EXPECT_EQ(lua_tonumber(L, -1), 2);
             lua_settop(L, top);
         }},
        {"one-result call, run when not deferred",
         [](TScript& s) {
             lua_State* L = s.GetState();
             // The arguments are 1, nil and 3. The result "1nil3" shows that a nil in the middle
             // keeps its place and does not cut the list short.
             PushCode(L, "local a, b, c = ... called = tostring(a) .. tostring(b) .. tostring(c)");
             lua_pushnumber(L, 1);
             lua_pushnil(L);
             lua_pushnumber(L, 3);
             EXPECT_EQ(s.RunFunction(3, 0), 0);
             EXPECT_STREQ(s.GetGlobalString("called").c_str(), "1nil3");
         }},
    };
    for (const Case& c : cases) {
        // A new script for each case keeps one action from affecting the next.
        TScript script;
        ASSERT_TRUE(script.RunScript("scripts/main.lua"));
        ASSERT_TRUE(script.IsSuspended());
        lua_State* coroutine = script.GetState();
        const int top = lua_gettop(coroutine);
        c.act(script);
        EXPECT_EQ(lua_gettop(coroutine), top) << c.what;
        EXPECT_EQ(lua_gettop(script.GetRootState()), 0) << c.what;
        // The coroutine must still be waiting at its first yield, so a single step brings steps to
        // 2 and leaves it suspended at the second.
        script.Step();
        EXPECT_EQ(script.GetGlobalNumber("steps"), 2) << c.what;
        EXPECT_TRUE(script.IsSuspended()) << c.what;
    }
}

// The first run stops at the yield, so the error comes up in Step. The failed coroutine is
// dropped: the script is no longer scheduled and GetState is the root again.
TEST_F(TScriptTest, ErrorInACoroutineIsLoggedWithItsTraceback) {
    Files({{"assets/scripts/main.lua",
            "return function() coroutine.yield() local t = nil; return t.field end"}});
    TScript script;
    ASSERT_TRUE(script.RunScript("scripts/main.lua"));
    script.Step();
    EXPECT_FALSE(script.IsScheduled());
    EXPECT_EQ(script.GetState(), script.GetRootState());
    const std::vector<std::string> lines = LinesStarting("Lua error in coroutine of scripts/main.lua: ");
    ASSERT_EQ(lines.size(), 1u);
    // Compiled scripts carry no line numbers or local names.
    EXPECT_NE(lines[0].find("[string \"scripts/main.lua\"]:0: attempt to index a nil value"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("stack traceback:"), std::string::npos) << lines[0];

    // A coroutine started from a string is named by its chunk.
    LogCapture::Clear();
    // Asking for one result lets the returned function start as a coroutine at once, and it fails
    // within this call. Its error value is a table, so the log names the type instead of a text.
    script.DoLuaString("return function() error({}) end", -1, 1);
    const std::vector<std::string> named =
        LinesStarting("Lua error in coroutine of [string \"return function()");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_NE(named[0].find("(error object is a table value)"), std::string::npos) << named[0];
}

// With no coroutine to resume, Resume answers 0 and leaves the value on the stack untouched.
TEST_F(TScriptTest, ResumeOfARootScriptWithoutChildChangesNothing) {
    TScript script;
    lua_State* L = script.GetState();
    lua_pushnumber(L, 7);
    EXPECT_EQ(script.Resume(0), 0);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(lua_tonumber(L, 1), 7);
    lua_settop(L, 0);

    // A coroutine script has no child either and resumes its own state.
    TLuaThread thread(L, TScript::kCoroutineCStackBytes);
    // The first Resume starts the pushed chunk, which sets resumed to 1 and yields. The second
    // lets it add 1 and finish with status 0.
    PushCode(thread.GetState(), "resumed = (resumed or 0) + 1 coroutine.yield() resumed = resumed + 1");
    EXPECT_EQ(thread.Resume(0), LUA_YIELD);
    EXPECT_EQ(thread.Resume(0), 0);
    EXPECT_EQ(script.GetGlobalNumber("resumed"), 2);
}

TEST_F(TScriptTest, GlobalsReadWithDefaults) {
    TScript script;
    lua_State* L = script.GetState();
    script.SetGlobalString("name", "value");
    script.DoLuaString("number = 12.5 numeric_text = '7' flag = true t = {}");
    EXPECT_STREQ(script.GetGlobalString("name").c_str(), "value");
    EXPECT_STREQ(script.GetGlobalString("number").c_str(), "12.5");
    EXPECT_STREQ(script.GetGlobalString("missing").c_str(), "");
    // A boolean has no text form here and reads as "", just like a missing name, whereas a number
    // is converted.
    EXPECT_STREQ(script.GetGlobalString("flag").c_str(), "");
    EXPECT_EQ(script.GetGlobalNumber("number"), 12.5);
    EXPECT_EQ(script.GetGlobalNumber("numeric_text"), 7);
    EXPECT_EQ(script.GetGlobalNumber("missing"), 0);
    EXPECT_EQ(script.GetGlobalTable("number"), nullptr);
    // The handle belongs to the caller and has to be deleted; a global that is not a table gives
    // null.
    TLuaTable* table = script.GetGlobalTable("t");
    EXPECT_NE(table, nullptr);
    delete table;
    EXPECT_EQ(lua_gettop(L), 0);

    script.DoLuaString("return 'text', 42", -1, 2);
    // The last result is on top, so the values are popped in reverse: 42 first, then the text.
    EXPECT_EQ(script.PopNumber(), 42);
    EXPECT_STREQ(script.PopString().c_str(), "text");
    EXPECT_EQ(lua_gettop(L), 0);
}

// A parse error goes to the script's own LuaErrorMessage function, if it has defined one, and to
// the log. An error while running goes to the log alone.
TEST_F(TScriptTest, DoLuaStringReportsParseErrorsToTheScript) {
    TScript script;
    lua_State* L = script.GetState();
    script.DoLuaString("function LuaErrorMessage(m) reported = m end");
    script.DoLuaString("x = = 1");
    // The hook gets exactly this text; the log puts "DoLuaString " before it and the failing code
    // after it.
    const std::string expected =
        "Lua Error: [string \"x = = 1\"]:1: unexpected symbol near '='\n\twhen parsing";
    EXPECT_STREQ(script.GetGlobalString("reported").c_str(), expected.c_str());
    EXPECT_EQ(LogCapture::Count("DoLuaString " + expected + " x = = 1"), 1);

    // A run error is reported by _ALERT alone.
    LogCapture::Clear();
    // The chunk clears reported before it fails, so an empty value afterwards shows that the hook
    // was not called.
    script.DoLuaString("reported = nil error('late')");
    EXPECT_EQ(LogCapture::Get(),
              std::vector<std::string>{"Lua error: [string \"reported = nil error('late')\"]:1: late"});
    EXPECT_STREQ(script.GetGlobalString("reported").c_str(), "");

    // A failing hook is reported, not fatal.
    LogCapture::Clear();
    script.DoLuaString("function LuaErrorMessage(m) error('hook') end");
    script.DoLuaString("x = = 2");
    // The hook's own error is logged under the chunk that defined the hook, and the stack is still
    // empty afterwards.
    EXPECT_EQ(LinesStarting("Lua error: [string \"function LuaErrorMessage").size(), 1u);
    EXPECT_EQ(lua_gettop(L), 0);
}

// A table or nil is described by its type. The number 12 counts as text for Lua, so error puts the
// position in front of it as it does for a string.
TEST_F(TScriptTest, AlertNamesErrorValuesThatAreNotText) {
    TScript script;
    script.DoLuaString("error({})");
    script.DoLuaString("error()");
    script.DoLuaString("error(12)");
    EXPECT_EQ(LogCapture::Get(), (std::vector<std::string>{"Lua error: (error object is a table value)",
                                                           "Lua error: (error object is a nil value)",
                                                           "Lua error: [string \"error(12)\"]:1: 12"}));
}

TEST_F(TScriptTest, UtilityGlobals) {
    TScript script;
    // The second argument is the depth. At 11 the table is not opened: eleven spaces and "..."
    // take the place of its contents.
    EXPECT_EQ(Eval(script, "result = _Internal_DumpTable({ a = 1 }, 11)"), std::string(11, ' ') + "...\n");
    EXPECT_EQ(Eval(script, "result = _Internal_DumpTable({ a = { b = true } })"),
              "a -> {\n  b -> true\n\n}\n");
    // The result shows only that the calls ran without an error; the check at the end of the test
    // shows that they logged nothing.
    EXPECT_EQ(Eval(script, "Dumptable({ 1, 2 }) DumpTable({}) DebugOut('x') result = 'quiet'"), "quiet");
    // toparams spreads a table into separate values: select counts 3 from the first call, and
    // concat joins "ab" from the second.
    EXPECT_EQ(Eval(script,
                   "result = select('#', toparams({ 1, 2, 3 })) .. table.concat({ toparams({ 'a', 'b' }) })"),
              "3ab");
    // The closure passes on its stored arguments with their count, so the nil in the middle
    // survives: 3 values, then 1, nil and 3, make "31nil3".
    EXPECT_EQ(Eval(script,
                   "local f = GetClosure(function(...) return select('#', ...), ... end, 1, nil, 3) "
                   "local n, a, b, c = f() result = n .. tostring(a) .. tostring(b) .. tostring(c)"),
              "31nil3");
    EXPECT_EQ(Eval(script, "result = tostring(_SCRIPT ~= nil)"), "true");
    EXPECT_TRUE(LogCapture::Get().empty());
}

// Deletes the script while its coroutine is suspended between two yields. There is nothing to
// compare afterwards; the test passes if the deletion completes.
TEST_F(TScriptTest, DestructionClosesTheStateAndDeletesTheCoroutine) {
    Files({{"assets/scripts/main.lua", kStepper}});
    auto* script = new TScript();
    ASSERT_TRUE(script->RunScript("scripts/main.lua"));
    ASSERT_TRUE(script->IsSuspended());
    delete script;
}
