/*
 * Checks that the nojit setting and DisableJit act on a whole LuaJIT state, coroutines included.
 * The setting is remembered once it has been asked for, so a test has to choose it before that.
 */
#include "tests/bwlib/core/lua/LuaTestKit.h"

using namespace KS50;

using JitModeTest = LuaTest;

namespace {

// The yield puts the check of jit into a later Step, when the coroutine is resumed.
const char kCoroutine[] = "return function() coroutine.yield() in_coroutine = type(jit) end";

int gHookCalls = 0;
void CountHook(lua_State*, lua_Debug*) { ++gHookCalls; }

// Runs a hot loop with a count hook set from C; answers how often it fired.
int HookCallsInAHotLoop(TScript& script) {
    lua_State* L = script.GetState();
    gHookCalls = 0;
    // Called after each 1000 VM instructions. LuaJIT's compiled traces don't run such hooks, so a
    // high count shows that the loop was interpreted.
    lua_sethook(L, &CountHook, LUA_MASKCOUNT, 1000);
    script.DoLuaString("local n = 0 for i = 1, 200000 do n = n + i end");
    lua_sethook(L, nullptr, 0, 0);
    return gHookCalls;
}

}  // namespace

TEST_F(JitModeTest, NoJitLeavesNoJitLibraryAndHooksFire) {
    SetNoJit();
    EXPECT_TRUE(IsJitDisabled());
    Files({{"assets/scripts/co.lua", kCoroutine}});
    TScript script;
    EXPECT_EQ(Eval(script, "result = type(jit)"), "nil");
    ASSERT_TRUE(script.RunScript("scripts/co.lua"));
    script.Step();
    EXPECT_STREQ(script.GetGlobalString("in_coroutine").c_str(), "nil");
    EXPECT_EQ(Eval(script, "result = tostring(pcall(require, 'jit'))"), "false");
    EXPECT_GT(HookCallsInAHotLoop(script), 100);
}

TEST_F(JitModeTest, WithTheJitItStaysOnAfterACoroutineStarted) {
    EXPECT_FALSE(IsJitDisabled());
    Files({{"assets/scripts/co.lua", kCoroutine}});
    TScript script;
    EXPECT_EQ(Eval(script, "result = tostring(jit.status())"), "true");
    ASSERT_TRUE(script.RunScript("scripts/co.lua"));
    EXPECT_EQ(Eval(script, "result = tostring(jit.status())"), "true");
    script.Step();
    EXPECT_STREQ(script.GetGlobalString("in_coroutine").c_str(), "table");
    EXPECT_EQ(Eval(script, "result = tostring(jit.status())"), "true");
}

TEST_F(JitModeTest, TheSettingIsReadOnce) {
    EXPECT_FALSE(IsJitDisabled());
    TPlatform::SetConfig("nojit", "1");
    // The new value is ignored because the first question already fixed the answer; only the reset
    // makes it count.
    EXPECT_FALSE(IsJitDisabled());
    ResetJitSettingForTests();
    EXPECT_TRUE(IsJitDisabled());
}

TEST_F(JitModeTest, DisableJitSwitchesTheWholeVm) {
    TScript script;
    lua_State* L = script.GetState();
    // A null state must be tolerated.
    DisableJit(nullptr);
    DisableJit(L);
    EXPECT_EQ(Eval(script, "result = tostring(jit.status())"), "false");
    // Switching must leave nothing on the Lua stack.
    EXPECT_EQ(lua_gettop(L), 0);
}
