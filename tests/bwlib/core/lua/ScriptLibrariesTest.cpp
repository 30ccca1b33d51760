#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <lua.hpp>
#include <string>

#include "core/foundation/ConsoleOutput.h"
#include "core/lua/LuaState.h"
#include "core/lua/ScriptLibraries.h"
#include "support/ConsolePipe.h"

using namespace KS50;

namespace {

// Standard output on the pipe for as long as it lives.
class TOutputOn {
public:
    explicit TOutputOn(const TConsolePipe& pipe) {
        std::fflush(stdout);
        mSaved = dup(STDOUT_FILENO);
        dup2(pipe.WriteEnd(), STDOUT_FILENO);
    }
    ~TOutputOn() {
        dup2(mSaved, STDOUT_FILENO);
        close(mSaved);
    }
    TOutputOn(const TOutputOn&) = delete;
    TOutputOn& operator=(const TOutputOn&) = delete;

private:
    int mSaved = -1;
};

}  // namespace

// A script's print goes to standard output as the base library's does, a
// line at once; a pipe that is full and not read leaves the line out and
// counts it, and the script goes on.
TEST(ScriptLibraries, PrintWritesItsLineOrLeavesItOutWithoutWaiting) {
    lua_State* L = NewLuaState();
    OpenScriptLibraries(L);
    const char* kPrint =
        "print('a', 1, nil, true, setmetatable({}, {__tostring = function() return 'shown' end}))";
    {
        TConsolePipe pipe;
        {
            TOutputOn output(pipe);
            ASSERT_EQ(luaL_dostring(L, kPrint), 0) << lua_tostring(L, -1);
            ASSERT_EQ(luaL_dostring(L, "print()"), 0) << lua_tostring(L, -1);
        }
        EXPECT_EQ(pipe.Drain(), "a\t1\tnil\ttrue\tshown\n\n");
    }
    {
        TConsolePipe pipe;
        pipe.Fill();
        const uint64_t before = ConsoleLinesLeftOut();
        int status = -1;
        {
            TOutputOn output(pipe);
            EXPECT_TRUE(
                pipe.ReturnsWithoutWaiting([&] { status = luaL_dostring(L, "print('left out') done = 1"); }));
        }
        EXPECT_EQ(status, 0);
        EXPECT_EQ(ConsoleLinesLeftOut() - before, 1u);
        lua_getglobal(L, "done");
        EXPECT_EQ(lua_tonumber(L, -1), 1);
        lua_pop(L, 1);
    }
    ASSERT_NE(luaL_dostring(L, "tostring = function() return nil end print(1)"), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("'tostring' must return a string to 'print'"),
              std::string::npos);
    lua_close(L);
}
