/*
 * Checks table handles: typed reads with fallbacks, a walk over the entries, and how long a handle
 * keeps its Lua value alive. A handle is built from the value on top of a Lua stack and takes it
 * off, so the tests compare stack tops to show that nothing is left behind. Handles that the tests
 * receive as raw pointers are theirs to delete.
 */
#include <memory>

#include "core/lua/LuaBind.h"
#include "core/lua/TLuaTable.h"
#include "tests/bwlib/core/lua/LuaTestKit.h"

using namespace KS50;

using LuaHandlesTest = LuaTest;

namespace {

// The table a chunk returns, as a handle.
std::unique_ptr<TLuaTable> TableOf(TScript& script, const char* code) {
    // The last argument asks for one result, which stays on the stack for the type check and then
    // for the handle.
    script.DoLuaString(code, -1, 1);
    lua_State* L = script.GetState();
    EXPECT_TRUE(lua_istable(L, -1));
    return std::unique_ptr<TLuaTable>(new TLuaTable(L));
}

}  // namespace

// A fallback answers for a nil field. A field that is there but has another type gives a converted
// or empty value instead, so the fallbacks are chosen to differ from those values.
TEST_F(LuaHandlesTest, ReadersConvertAndFallBackOnlyForNil) {
    TScript script;
    lua_State* L = script.GetState();
    // The three entries without names take indexes 1, 2 and 3 wherever they stand among the named
    // ones. The reads by number and the length of 3 rely on that.
    std::unique_ptr<TLuaTable> t =
        TableOf(script,
                "return { five = 5, sub = {}, twelve = '12', abc = 'abc', zero = 0, no = false, text = 'x', "
                "color = { 1, 0.5 }, full = { 0.1, 0.2, 0.3, 0.4 }, notcolor = 3, 'first', 2.5, {} }");
    const int top = lua_gettop(L);

    struct {
        const char* name;
        const char* expected;
    } strings[] = {{"five", "5"}, {"sub", ""}, {"no", ""}, {"text", "x"}, {"missing", "default"}};
    for (const auto& c : strings) EXPECT_STREQ(t->GetString(c.name, "default").c_str(), c.expected) << c.name;
    EXPECT_STREQ(t->GetString(1, "default").c_str(), "first");
    EXPECT_STREQ(t->GetString(9, "default").c_str(), "default");

    // The text '12' reads as 12, while 'abc' gives 0 and not the fallback of -1, because the field
    // exists.
    struct {
        const char* name;
        double expected;
    } numbers[] = {{"twelve", 12}, {"abc", 0}, {"text", 0}, {"missing", -1}, {"five", 5}};
    for (const auto& c : numbers) EXPECT_EQ(t->GetNumber(c.name, -1), c.expected) << c.name;
    EXPECT_EQ(t->GetNumber(2, -1), 2.5);

    // Lua's truth rules apply: 0 and any text count as true. For the fields that exist the
    // fallback is the opposite of the expected value, so answering it by mistake would show.
    struct {
        const char* name;
        bool fallback;
        bool expected;
    } bools[] = {{"zero", false, true}, {"no", true, false}, {"missing", true, true}, {"text", false, true}};
    for (const auto& c : bools) EXPECT_EQ(t->GetBool(c.name, c.fallback), c.expected) << c.name;

    const TVec4 fallback(0.7f, 0.8f, 0.9f, 1.0f);
    // Components are filled one by one: { 1, 0.5 } gives x and y, and the fallback supplies 0.9
    // and 1.0 for the rest.
    struct {
        const char* name;
        TVec4 expected;
    } colors[] = {{"color", TVec4(1, 0.5f, 0.9f, 1)},
                  {"full", TVec4(0.1f, 0.2f, 0.3f, 0.4f)},
                  {"notcolor", fallback},
                  {"missing", fallback}};
    for (const auto& c : colors) {
        const TVec4 color = t->GetColor(c.name, fallback);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(color[i], c.expected[i]) << c.name << " " << i;
    }
    EXPECT_FLOAT_EQ(t->GetColor(3, fallback)[0], 0.7f);

    EXPECT_EQ(t->GetTable("text"), nullptr);
    EXPECT_EQ(t->GetTable("missing"), nullptr);
    std::unique_ptr<TLuaTable> sub(t->GetTable("sub"));
    std::unique_ptr<TLuaTable> third(t->GetTable(3));
    EXPECT_TRUE(sub && third);
    EXPECT_EQ(t->GetLength(), 3u);
    // The handles sub and third are still alive here, so a live handle occupies no stack slot.
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(LuaHandlesTest, NextWalksTheArrayPartFirst) {
    TScript script;
    lua_State* L = script.GetState();
    std::unique_ptr<TLuaTable> t = TableOf(script, "return { 10, 20, x = 1 }");
    std::vector<std::string> seen;
    TLuaObjectWrapper* key = nullptr;
    // Starting from a null key, each call to Next moves key on and returns a value that the caller
    // deletes. At the end Next returns null and key is null again, so the loop leaves key alone.
    while (TLuaObjectWrapper* value = t->Next(key)) {
        key->Push(L);
        value->Push(L);
        // lua_tostring turns a number into text inside its stack slot. It works on pushed copies
        // here, so the key used for the next step keeps its type.
        seen.push_back(std::string(lua_tostring(L, -2)) + "=" + lua_tostring(L, -1));
        lua_pop(L, 2);
        delete value;
    }
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"1=10", "2=20", "x=1"}));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaHandlesTest, HandlesPinValuesAndCopiesAreIndependent) {
    TScript script;
    lua_State* L = script.GetState();
    // A table with weak values does not keep its entry alive, so weak[1] shows whether a handle
    // still holds the inner table.
    script.DoLuaString("weak = setmetatable({}, { __mode = 'v' }) weak[1] = { x = 1 }");
    lua_getglobal(L, "weak");
    lua_rawgeti(L, -1, 1);
    auto* handle = new TLuaTable(L);
    lua_pop(L, 1);
    auto* copy = new TLuaTable(*handle);

    const char kCount[] = "collectgarbage() result = tostring(weak[1] ~= nil)";
    // The original goes first, so the copy must hold a reference of its own for the entry to
    // survive the full collection.
    delete handle;
    EXPECT_EQ(Eval(script, kCount), "true");
    EXPECT_EQ(copy->GetNumber("x", 0), 1);
    delete copy;
    EXPECT_EQ(Eval(script, kCount), "false");
}

namespace {

// Keeps a table that a coroutine passes, made on the coroutine's own stack.
struct TKeeper {
    TLuaTable* kept = nullptr;
    // The argument is duplicated first because the handle's constructor takes the top value; the
    // original stays in its slot.
    int Keep(lua_State* L) {
        lua_pushvalue(L, 1);
        kept = new TLuaTable(L);
        return 0;
    }
};

}  // namespace

TEST_F(LuaHandlesTest, HandleMadeInACoroutineOutlivesIt) {
    Files({{"assets/scripts/co.lua",
            "return function() Keep({ x = 3 }) local v = coroutine.yield() pushed = v.x end"}});
    TScript script;
    TKeeper keeper;
    BindRawFunction(script.GetState(), "Keep", &keeper, &TKeeper::Keep);
    ASSERT_TRUE(script.RunScript("scripts/co.lua"));
    ASSERT_NE(keeper.kept, nullptr);
    // The handle was made on the coroutine's state but keeps the root state, which is still there
    // once the coroutine has ended and been collected.
    EXPECT_EQ(keeper.kept->GetState(), script.GetRootState());

    // Pushed onto the suspended coroutine's stack, it is what the yield answers.
    keeper.kept->Push(script.GetState());
    // Passes one value to the waiting yield, so v is the kept table and v.x gives 3.
    script.Resume(1);
    EXPECT_EQ(script.GetGlobalNumber("pushed"), 3);
    EXPECT_EQ(script.GetState(), script.GetRootState());

    script.DoLuaString("collectgarbage() collectgarbage()");
    EXPECT_EQ(keeper.kept->GetNumber("x", 0), 3);
    delete keeper.kept;
}
