/*
 * Checks TScriptCode::Compile, which turns a script file into bytecode and shares the result as an
 * asset. The tests write files, compile them by name and run the bytes in a separate script to see
 * their effect. The fixture's asset manager is the cache behind Compile, so the same object can be
 * reached from either side while something holds it.
 */
#include <boost/shared_ptr.hpp>

#include "core/assets/TAsset.h"
#include "core/lua/TScriptCode.h"
#include "test_chunk_bc.h"
#include "tests/bwlib/core/lua/LuaTestKit.h"

using namespace KS50;

using TScriptCodeTest = LuaTest;

namespace {

// Runs compiled bytes in a fresh script; the global "result" afterwards.
std::string RunCompiled(const TScriptCode& code) {
    // The script is new for each call, so "result" can only come from these bytes; it reads as ""
    // if they do not set it.
    TScript script;
    lua_State* L = script.GetState();
    EXPECT_EQ(luaL_loadbuffer(L, code.GetBytes(), code.GetSize(), "compiled"), 0);
    EXPECT_EQ(script.RunFunction(0, 0), 0);
    return script.GetGlobalString("result").c_str();
}

}  // namespace

TEST_F(TScriptCodeTest, OptionsAreCutAndTheAssetIsSharedWhileHeld) {
    Files({{"assets/scripts/a.lua", "result = 'a'"}});
    // The part from the question mark on is cut before the lookup, so names with and without it
    // share one asset. The error argument may be null.
    boost::shared_ptr<TScriptCode> first = TScriptCode::Compile("scripts/a.lua?x", "", nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(mAssets.FindAsset("scripts/a.lua"), first);
    EXPECT_EQ(TScriptCode::Compile("scripts/a.lua", "", nullptr), first);
    EXPECT_EQ(TScriptCode::Compile("scripts/a.lua?x", "", nullptr), first);
    EXPECT_EQ(RunCompiled(*first), "a");
    EXPECT_STREQ(first->GetClassName(), "TScriptCode");
    EXPECT_TRUE(first->IsKindOf(ClassIdOf<TAsset>()));
    EXPECT_EQ(first->GetLoadState(), TAsset::kLoaded);

    // The cache holds it weakly: once let go, it is compiled again.
    first.reset();
    EXPECT_FALSE(mAssets.FindAsset("scripts/a.lua"));
    EXPECT_TRUE(TScriptCode::Compile("scripts/a.lua", "", nullptr));
}

TEST_F(TScriptCodeTest, HashLineIsSkippedAndLineNumbersStay) {
    Files({{"assets/scripts/hash.lua", "#!/usr/bin/lua\nresult = 'hash'"},
           {"assets/scripts/late.lua", "#!/usr/bin/lua\n\nlocal x = = 1"}});
    boost::shared_ptr<TScriptCode> code = TScriptCode::Compile("scripts/hash.lua", "", nullptr);
    ASSERT_TRUE(code);
    EXPECT_EQ(RunCompiled(*code), "hash");

    str error;
    EXPECT_FALSE(TScriptCode::Compile("scripts/late.lua", "", &error));
    // rfind with position 0 can match only at the start, which makes this a test for a prefix.
    EXPECT_EQ(std::string(error.c_str()).rfind("scripts/late.lua:3:", 0), 0u) << error.c_str();
}

TEST_F(TScriptCodeTest, SyntaxErrorGivesTheMessageAndIsTriedAgain) {
    Files({{"assets/scripts/a.lua", "result = = 1"}});
    str error;
    EXPECT_FALSE(TScriptCode::Compile("scripts/a.lua", "", &error));
    EXPECT_EQ(std::string(error.c_str()).rfind("scripts/a.lua:1: ", 0), 0u) << error.c_str();
    // Compile hands the message to its caller and logs nothing itself.
    EXPECT_TRUE(LogCapture::Get().empty());

    // The same name now has valid source. It compiles, so the earlier failure was not remembered.
    Files({{"assets/scripts/a.lua", "result = 'fixed'"}});
    boost::shared_ptr<TScriptCode> code = TScriptCode::Compile("scripts/a.lua", "", &error);
    ASSERT_TRUE(code);
    EXPECT_EQ(RunCompiled(*code), "fixed");

    EXPECT_FALSE(TScriptCode::Compile("", "", &error));
    EXPECT_FALSE(TScriptCode::Compile("scripts/missing.lua", "", &error));
    EXPECT_STREQ(error.c_str(), "cannot open scripts/missing.lua");
}

TEST_F(TScriptCodeTest, BytecodeIsAcceptedOnlyFromTheData) {
    const std::string bytecode(reinterpret_cast<const char*>(luaJIT_BC_test_chunk),
                               luaJIT_BC_test_chunk_SIZE);
    Files({{"assets/scripts/bc.lua", bytecode}, {"user/bc.lua", bytecode}});
    boost::shared_ptr<TScriptCode> code = TScriptCode::Compile("scripts/bc.lua", "", nullptr);
    ASSERT_TRUE(code);
    // ESC, L and J are the signature that opens LuaJIT bytecode.
    EXPECT_EQ(std::string(code->GetBytes(), 3), "\x1bLJ");

    // The bytes are the same as those accepted above; what differs is that these names lead
    // outside the data folder.
    for (const std::string& name : {std::string("user:bc.lua"), "::" + Work("user/bc.lua")}) {
        str error;
        EXPECT_FALSE(TScriptCode::Compile(name.c_str(), "", &error)) << name;
        EXPECT_NE(std::string(error.c_str()).find("attempt to load chunk with wrong mode"), std::string::npos)
            << error.c_str();
    }
}

TEST_F(TScriptCodeTest, AssetManagerLoadsLuaNamesThroughCompile) {
    Files({{"assets/scripts/b.lua", "result = 'b'"}, {"assets/scripts/bad.lua", "x = = 1"}});
    boost::shared_ptr<TAsset> asset = mAssets.LoadAsset("scripts/b.lua", true, true);
    boost::shared_ptr<TScriptCode> code = TAsset::GetCast<TScriptCode>(asset);
    ASSERT_TRUE(code);
    // Compile finds the object that the asset manager loaded, as asset and code still hold it.
    EXPECT_EQ(TScriptCode::Compile("scripts/b.lua", "", nullptr), code);
    // A name without its extension leads to the same asset as scripts/b.lua.
    EXPECT_EQ(mAssets.LoadAsset("scripts/b", true, true), asset);
    // A script that does not compile gives a null asset.
    EXPECT_FALSE(mAssets.LoadAsset("scripts/bad.lua", true, true));
}
