/*
 * Exercises the owner object that puts C++ functions into Lua as globals, and the quoting of
 * arbitrary bytes as Lua string literals. An owner installs a live function and, optionally, an
 * empty answer for copies that outlive it. The tests follow a name through replacement, removal
 * and release, looking at it from Lua through the shared state L. One test swaps the platform for
 * one with no script at all.
 */
#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <string>

#include "core/foundation/TPlatform.h"
#include "core/lua/TScript.h"
#include "core/window/TWindowManager.h"
#include "engine/core/GameScript.h"
#include "platform/TPlatformData.h"
#include "support/LuaEval.h"

using namespace lantern_works;
using KS50::str;

namespace {

class GameScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The platform data takes the window manager, so it is made first. L is fetched last, once
        // the platform exists.
        windowManager = new KS50::TWindowManager();
        platform = new KS50::TPlatform(new KS50::TPlatformData(windowManager, nullptr, nullptr));
        L = GetGameScript()->GetRootState();
    }
    void TearDown() override { delete platform; }

    std::string Eval(const std::string& expression) { return game_test::EvalLua(L, expression); }
    void Run(const std::string& chunk) {
        ASSERT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
    }

    // Answers 7 while live; its empty answer is 0.
    static void InstallSeven(OwnedScriptGlobals& globals, const char* name, int* calls) {
        // The live function counts its calls through a captured pointer, so the counter has to
        // outlive every live call. The second function touches nothing of the owner's.
        globals.Install(
            name,
            [calls](lua_State* state) {
                ++*calls;
                lua_pushnumber(state, 7);
                return 1;
            },
            [](lua_State* state) {
                lua_pushnumber(state, 0);
                return 1;
            });
    }

    KS50::TWindowManager* windowManager = nullptr;
    KS50::TPlatform* platform = nullptr;
    lua_State* L = nullptr;
};

}  // namespace

TEST_F(GameScriptTest, AnOwnedGlobalCallsItsOwnerUntilReleasedThenAKeptCopyAnswersEmpty) {
    int calls = 0;
    std::unique_ptr<OwnedScriptGlobals> globals(new OwnedScriptGlobals());
    InstallSeven(*globals, "Seven", &calls);
    InstallSeven(*globals, "Replaced", &calls);
    EXPECT_TRUE(globals->Holds("Seven"));
    EXPECT_EQ(Eval("Seven(1, 'x', nil)"), "7");
    // One chunk sets up both leftovers: kept holds a second reference to the closure, and Replaced
    // no longer holds the owner's closure at all, so Holds turns false.
    Run("kept = Seven; Replaced = 'mine'");
    EXPECT_FALSE(globals->Holds("Replaced"));

    globals.reset();
    EXPECT_EQ(Eval("Seven"), "nil");
    // A value a script stored over the name stays.
    EXPECT_EQ(Eval("Replaced"), "mine");
    EXPECT_EQ(Eval("kept()"), "0");
    // The count stays at 1 although Lua called the function twice, because the kept copy gave the
    // empty answer instead of running the live function.
    EXPECT_EQ(calls, 1);
    // Collecting once with the copy still reachable and once after it is dropped makes Lua
    // finalize the closure when its owner is long gone.
    lua_gc(L, LUA_GCCOLLECT, 0);
    Run("kept = nil");
    lua_gc(L, LUA_GCCOLLECT, 0);
}

TEST_F(GameScriptTest, RemovingANameLeavesTheOtherOwnersClosure) {
    int calls = 0;
    OwnedScriptGlobals first;
    OwnedScriptGlobals second;
    InstallSeven(first, "Shared", &calls);
    InstallSeven(second, "Shared", &calls);
    // The second install took over the name, so the first owner must recognise that the global is
    // no longer its own and leave it.
    first.RemoveAll();
    EXPECT_EQ(Eval("Shared()"), "7");
    EXPECT_TRUE(second.Holds("Shared"));
    second.Remove("Shared");
    EXPECT_EQ(Eval("Shared"), "nil");
}

TEST_F(GameScriptTest, AnExceptionBecomesALuaErrorWithItsText) {
    OwnedScriptGlobals globals;
    globals.Install("Throws", [](lua_State*) -> int { throw std::runtime_error("broken data"); });
    EXPECT_NE(Eval("Throws()").find("broken data"), std::string::npos);
}

TEST_F(GameScriptTest, OwnedGlobalsWithoutAScriptDoNothing) {
    // Without a window manager there is no script to install into. L came from the deleted
    // platform, so nothing below may use it.
    delete platform;
    platform = new KS50::TPlatform(new KS50::TPlatformData(nullptr, nullptr, nullptr));
    OwnedScriptGlobals globals;
    globals.Install("Nowhere", [](lua_State*) { return 0; });
    EXPECT_FALSE(globals.Holds("Nowhere"));
    globals.Release();
}

TEST_F(GameScriptTest, EveryByteValueSurvivesQuotingAndLua) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    // A digit after an escaped byte stays a digit of its own.
    all += std::string(
        "\x01"
        "23\n9'\"\\",
        8);
    // The length is passed because the text starts with a zero byte. Its tail puts the digits 23
    // after byte 1, where a short escape would be read by Lua as \123, one character instead of
    // three.
    const str quoted = QuoteLuaString(str(all.data(), static_cast<int>(all.size())));
    ASSERT_EQ(luaL_dostring(L, (std::string("return ") + quoted.c_str()).c_str()), 0) << lua_tostring(L, -1);
    size_t length = 0;
    const char* back = lua_tolstring(L, -1, &length);
    EXPECT_EQ(std::string(back, length), all);
    lua_pop(L, 1);

    const struct {
        const char* text;
        const char* quoted;
    } cases[] = {{"", "\"\""},
                 {"it's", "\"it's\""},
                 {"a\"b", "\"a\\\"b\""},
                 {"a\\", "\"a\\\\\""},
                 {"\n", "\"\\010\""}};
    // The newline case pins the three-digit form \010, which keeps a following digit out of the
    // escape.
    for (const auto& c : cases) EXPECT_STREQ(QuoteLuaString(c.text).c_str(), c.quoted) << c.text;
}
