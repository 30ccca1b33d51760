/*
 * Loads bytecode built into the program as an array and checks that it runs and reports errors
 * under the name it was given, and that plain source text is refused.
 */
#include "test_chunk_bc.h"
#include "tests/bwlib/core/lua/LuaTestKit.h"

using namespace KS50;

using EmbeddedChunkTest = LuaTest;

TEST_F(EmbeddedChunkTest, ChunkLoadsUnderTheGivenName) {
    TScript script;
    lua_State* L = script.GetState();
    ASSERT_EQ(LoadEmbeddedChunk(L, luaJIT_BC_test_chunk, luaJIT_BC_test_chunk_SIZE, "=TestChunk"), 0);
    lua_Debug info;
    // lua_getinfo with ">" pops the function, so a copy is spent and the chunk stays for
    // RunFunction.
    lua_pushvalue(L, -1);
    lua_getinfo(L, ">S", &info);
    EXPECT_STREQ(info.source, "=TestChunk");
    EXPECT_EQ(script.RunFunction(0, 1), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "embedded");
    lua_pop(L, 1);
    EXPECT_EQ(script.GetGlobalNumber("embedded_runs"), 1);

    script.DoLuaString("embedded_fail()");
    EXPECT_EQ(LinesStarting("Lua error: TestChunk").size(), 1u);

    // Text is not an embedded chunk.
    const unsigned char text[] = "return 1";
    EXPECT_NE(LoadEmbeddedChunk(L, text, sizeof(text) - 1, "=Text"), 0);
    lua_pop(L, 1);
}
