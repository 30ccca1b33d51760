/*
 * Runs script files through RunScript, require, dofile and loadfile, which all read by way of the
 * engine's file layer, from loose files or packs. Files must come before the first run, as it
 * writes the contents and maps the data folder again. Further tests cover where bytecode may come
 * from, which libraries a script sees and how the package path is searched.
 */
#include "test_chunk_bc.h"
#include "tests/bwlib/core/lua/LuaTestKit.h"

using namespace KS50;

using ScriptFilesTest = LuaTest;

namespace {

// The length is passed explicitly because bytecode can contain zero bytes, where a string built
// from a plain pointer would end. The chunk returns "embedded" and counts its runs in
// embedded_runs.
const std::string kBytecode(reinterpret_cast<const char*>(luaJIT_BC_test_chunk), luaJIT_BC_test_chunk_SIZE);

}  // namespace

// Neither spelling matches the case of the packed name. The counter reaches 2, so the second call
// runs the file again instead of only finding it loaded.
TEST_F(ScriptFilesTest, RunScriptReadsPacksInAnyCase) {
    Files({{"assets/data.bwp", packtool::MakePack({{"Scripts/Run.lua", "runs = (runs or 0) + 1"}})}});
    TScript script;
    EXPECT_TRUE(script.RunScript("scripts/run.lua"));
    EXPECT_TRUE(script.RunScript("SCRIPTS/RUN.LUA"));
    EXPECT_EQ(script.GetGlobalNumber("runs"), 2);
    // A missing file is no error.
    EXPECT_FALSE(script.RunScript("scripts/none.lua"));
    EXPECT_FALSE(script.RunScript(""));
    EXPECT_TRUE(LogCapture::Get().empty());
}

TEST_F(ScriptFilesTest, RunScriptReportsCompileAndRunErrors) {
    Files({{"assets/scripts/bad.lua", "x = = 1"}, {"assets/scripts/fails.lua", "error('run failure')"}});
    TScript script;
    lua_State* L = script.GetState();
    const int top = lua_gettop(L);
    EXPECT_FALSE(script.RunScript("scripts/bad.lua"));
    // A compile error names the file directly, while a run error names the chunk as [string
    // "..."], so the two prefixes differ.
    EXPECT_EQ(LinesStarting("Lua error: scripts/bad.lua:1: ").size(), 1u);
    EXPECT_FALSE(script.RunScript("scripts/fails.lua"));
    EXPECT_EQ(LinesStarting("Lua error: [string \"scripts/fails.lua\"]").size(), 1u);
    // A run error logs a second line with the Lua status; 2 is LUA_ERRRUN.
    EXPECT_EQ(LogCapture::Count("Failed to run script scripts/fails.lua: 2"), 1);
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(ScriptFilesTest, RequireSearchesThePackagePathThroughTheEngineFiles) {
    Files({{"assets/data.bwp", packtool::MakePack({{"scripts/mod.lua", "return { name = 'packed mod' }"},
                                                   {"scripts/sub/inner.lua", "return 'inner'"}})},
           {"assets/scripts/broken.lua", "return = 1"}});
    TScript script;
    EXPECT_EQ(Eval(script, "result = require('mod').name"), "packed mod");
    // require turns the dot into a folder separator, so 'sub.inner' matches scripts/?.lua as
    // scripts/sub/inner.lua.
    EXPECT_EQ(Eval(script, "result = require('sub.inner')"), "inner");
    // A file that is found but does not compile ends the search with its own error instead of a
    // list of the places tried. pcall returns false first, so select(2, ...) picks out the
    // message.
    EXPECT_EQ(
        Eval(script, "result = select(2, pcall(require, 'broken'))"),
        "error loading module 'broken' from file 'scripts/broken.lua':\n\tscripts/broken.lua:1: unexpected "
        "symbol near '='");

    // Each of the four templates in the package path adds one line to the message, with the
    // question mark replaced by nomod.
    const std::string missing = Eval(script, "result = select(2, pcall(require, 'nomod'))");
    for (const char* candidate : {"nomod.lua", "scripts/nomod.lua", "../nomod.lua", "../../nomod.lua"}) {
        EXPECT_NE(missing.find(std::string("\n\tno file '") + candidate + "'"), std::string::npos) << missing;
    }
    // The names leaving the data folder are simply not there.
    EXPECT_TRUE(LogCapture::Get().empty());
}

TEST_F(ScriptFilesTest, DofileAndLoadfileReadPacks) {
    Files({{"assets/data.bwp", packtool::MakePack({{"dialog/a.lua", "local n = ... return 'dialog a'"}})}});
    TScript script;
    EXPECT_EQ(Eval(script, "result = dofile('dialog/a.lua')"), "dialog a");
    EXPECT_EQ(Eval(script, "result = loadfile('dialog/a.lua')()"), "dialog a");
    // loadfile returns nil and a message, whereas dofile raises the same message and so needs
    // pcall.
    EXPECT_EQ(Eval(script, "result = select(2, loadfile('dialog/none.lua'))"), "cannot open dialog/none.lua");
    EXPECT_EQ(Eval(script, "result = select(2, pcall(dofile, 'dialog/none.lua'))"),
              "cannot open dialog/none.lua");
}

// The yield sits in the file run by dofile, not in the coroutine's own function, so it has to pass
// through the dofile call. The first run stops at 'before', and one Step finishes both the file
// and the function around it.
TEST_F(ScriptFilesTest, FileRunByDofileInACoroutineWaitsAtItsTopLevel) {
    Files({{"assets/scripts/main.lua", "return function() dofile('dialog/step.lua') done = true end"},
           {"assets/data.bwp",
            packtool::MakePack(
                {{"dialog/step.lua", "progress = 'before'\ncoroutine.yield()\nprogress = 'after'"}})}});
    TScript script;
    EXPECT_TRUE(script.RunScript("scripts/main.lua"));
    EXPECT_TRUE(script.IsSuspended());
    EXPECT_STREQ(script.GetGlobalString("progress").c_str(), "before");
    script.Step();
    EXPECT_STREQ(script.GetGlobalString("progress").c_str(), "after");
    EXPECT_STREQ(script.GetGlobalString("done").c_str(), "");
    EXPECT_EQ(script.GetState(), script.GetRootState());
    EXPECT_TRUE(LogCapture::Get().empty());
}

TEST_F(ScriptFilesTest, BytecodeRunsFromTheDataOnly) {
    Files({{"assets/scripts/bc.lua", kBytecode},
           {"assets/data.bwp",
            packtool::MakePack({{"packed/bc.lua", kBytecode}, {"scripts/pbc.lua", kBytecode}})},
           {"user/bc.lua", kBytecode}});
    TScript script;
    EXPECT_TRUE(script.RunScript("scripts/bc.lua"));
    EXPECT_TRUE(script.RunScript("packed/bc.lua"));
    EXPECT_EQ(Eval(script, "result = require('bc') .. require('pbc')"), "embeddedembedded");
    EXPECT_EQ(Eval(script, "result = dofile('scripts/bc.lua') .. dofile('packed/bc.lua')"),
              "embeddedembedded");
    // Two calls to RunScript, two to require and two to dofile make six runs.
    EXPECT_EQ(script.GetGlobalNumber("embedded_runs"), 6);
    EXPECT_TRUE(LogCapture::Get().empty());

    const std::string wrongMode = "attempt to load chunk with wrong mode";
    const std::string raw = "::" + Work("user/bc.lua");
    // Both names lead to the same file outside the data, one by the user prefix and one by its
    // full path, and both are refused whichever function loads them.
    for (const std::string& name : {std::string("user:bc.lua"), raw}) {
        LogCapture::Clear();
        EXPECT_FALSE(script.RunScript(name.c_str())) << name;
        EXPECT_EQ(LogCapture::Count("Lua error: " + wrongMode), 1) << name;
        EXPECT_EQ(Eval(script, "result = select(2, pcall(dofile, '" + name + "'))"), wrongMode) << name;
    }
    lua_State* L = script.GetState();
    lua_pushlstring(L, kBytecode.data(), kBytecode.size());
    lua_setglobal(L, "bytes");
    EXPECT_EQ(Eval(script, "result = select(2, loadstring(bytes))"), wrongMode);
    EXPECT_EQ(Eval(script, "result = select(2, load(bytes))"), wrongMode);
    // load also accepts a function that supplies pieces. table.remove hands over the bytes once
    // and then nil, which ends the chunk, so the mode check must cover this form too.
    EXPECT_EQ(
        Eval(script,
             "local parts = { bytes } result = select(2, load(function() return table.remove(parts) end))"),
        wrongMode);
    // Source text still loads from a string; the refusal concerns bytecode.
    EXPECT_EQ(Eval(script, "result = loadstring('return 4 + 1', 'text')()"), "5");
    // The count is still six, so none of the refused loads ran the chunk.
    EXPECT_EQ(script.GetGlobalNumber("embedded_runs"), 6);
}

TEST_F(ScriptFilesTest, ScriptsGetNoNativeCode) {
    Files({{"assets/scripts/co.lua", "return function() coroutine.yield() end"}});
    // tostring is needed because table.concat rejects nil and booleans. The brackets around cpath
    // make an empty path visible in the joined text.
    const std::string check =
        "local loaded = pcall(require, 'ffi') "
        "result = table.concat({ tostring(io), tostring(os), tostring(debug), tostring(math), "
        "tostring(package.loadlib), '[' .. package.cpath .. ']', #package.loaders, "
        "tostring(package.loaders[3]), "
        "tostring(loaded) }, ',')";
    // In order: five missing names, math among them, then an empty cpath, two loaders, no third
    // loader, and a failed require of ffi.
    const std::string expected = "nil,nil,nil,nil,nil,[],2,nil,false";
    TScript script;
    EXPECT_EQ(Eval(script, check), expected);
    // The coroutine script opens the libraries again into the shared globals.
    ASSERT_TRUE(script.RunScript("scripts/co.lua"));
    ASSERT_TRUE(script.IsSuspended());
    EXPECT_EQ(Eval(script, check), expected);
    script.Step();
    EXPECT_EQ(Eval(script, check), expected);
    EXPECT_EQ(Eval(script, "result = package.path"), "?.lua;scripts/?.lua;../?.lua;../../?.lua");
}

TEST_F(ScriptFilesTest, PackagePathTakesAnyCharacter) {
    Files({{"assets/it's/quoted.lua", "return 'quoted'"}});
    TScript script;
    // A single quote would end a quoted Lua literal, so the path must reach package.path as a
    // value and not as part of a piece of code.
    script.SetPackagePath("it's/?.lua");
    EXPECT_STREQ(script.GetPackagePath().c_str(), "it's/?.lua");
    EXPECT_EQ(Eval(script, "result = require('quoted')"), "quoted");
}
