/*
 * Binds C++ methods and functions to Lua globals and calls them from scripts to check argument
 * conversion, pushed results, the lifetime of table arguments and the passage of exceptions.
 * TTarget records what reached C++, and scripts hand results back through Eval or the log. Table
 * handles normally last until the script's next flush, but a state without a TScript is covered
 * too.
 */
#include <stdexcept>

#include "core/lua/LuaBind.h"
#include "core/lua/ScriptLibraries.h"
#include "core/lua/TLuaTable.h"
#include "tests/bwlib/core/lua/LuaTestKit.h"

using namespace KS50;

using LuaBindTest = LuaTest;

namespace {

struct TTarget {
    std::string seen;
    TLuaTable* table = nullptr;
    TScript* script = nullptr;

    // Turns the converted arguments into one line of text, so a single comparison covers all seven
    // types.
    void Take(int i, unsigned u, float f, double d, bool b, const str& s, TLuaTable* t) {
        seen = std::to_string(i) + "," + std::to_string(u) + "," + std::to_string(f) + "," +
               std::to_string(d) + "," + (b ? "true" : "false") + ",[" + s.c_str() + "]," +
               (t ? "table" : "null");
    }
    str Join(const str& a, const str& b) const { return a + str("+") + b; }
    double Half(int value) { return value / 2.0; }
    bool IsEmpty(const str& s) { return s.byteLength() == 0; }
    const char* Nothing() { return nullptr; }
    void Remember(TLuaTable* t) { table = t; }
    // Runs Lua again while holding its table argument.
    double Reenter(TLuaTable* t) {
        script->DoLuaString("collectgarbage()");
        return t->GetNumber("x", -1);
    }
    void Throw(const str& text) { throw std::runtime_error(text.c_str()); }
    // Raw functions push their own results and return how many there are.
    int Pairs(lua_State* L) {
        lua_pushnumber(L, 1);
        lua_pushnumber(L, 2);
        return 2;
    }
};

int Sum(int a, int b) { return a + b; }

int RawFail(lua_State* L) { return luaL_error(L, "raw failure %d", 7); }

int RawCount(lua_State* L) {
    lua_pushnumber(L, lua_gettop(L));
    return 1;
}

}  // namespace

// Missing or unsuitable arguments become zero, false, empty or null instead of raising an error.
// Numbers are cut toward zero (-2.7 gives -2); for unsigned, -1 wraps to 4294967295, 1e300 stops
// at that maximum and -1e300 at 0, and NaN gives 0 for int. As usual in Lua, the number 0 counts
// as true.
TEST_F(LuaBindTest, ArgumentsConvertAndMissingOnesAreEmpty) {
    TScript script;
    TTarget target;
    lua_State* L = script.GetState();
    BindFunction(L, "Take", &target, &TTarget::Take);
    struct {
        const char* call;
        const char* expected;
    } cases[] = {
        {"Take()", "0,0,0.000000,0.000000,false,[],null"},
        {"Take(-2.7, -1, 1.5, 2.25, 0, 12, {})", "-2,4294967295,1.500000,2.250000,true,[12],table"},
        {"Take('3', 1e300, 'x', nil, nil, 'text', 'not a table')",
         "3,4294967295,0.000000,0.000000,false,[text],null"},
        {"Take(0/0, -1e300, 0, 0, false, true, 5)", "0,0,0.000000,0.000000,false,[],null"},
    };
    for (const auto& c : cases) {
        script.DoLuaString(c.call);
        EXPECT_EQ(target.seen, c.expected) << c.call;
    }
}

TEST_F(LuaBindTest, ResultsArePushed) {
    TScript script;
    TTarget target;
    lua_State* L = script.GetState();
    // The const pointer checks that a const method can be bound to a const object.
    BindFunction(L, "Join", static_cast<const TTarget*>(&target), &TTarget::Join);
    BindFunction(L, "Half", &target, &TTarget::Half);
    BindFunction(L, "IsEmpty", &target, &TTarget::IsEmpty);
    BindFunction(L, "Nothing", &target, &TTarget::Nothing);
    BindFunction(L, "Sum", &Sum);
    BindRawFunction(L, "Pairs", &target, &TTarget::Pairs);
    BindRawFunction(L, "RawCount", &RawCount);
    // IsEmpty() gets no argument and sees an empty string, a null C string arrives as nil, and a +
    // b is 3 only if both results of Pairs came through.
    EXPECT_EQ(
        Eval(script,
             "local a, b = Pairs() result = table.concat({ Join('a', 'b'), Half(3), tostring(IsEmpty()), "
             "tostring(Nothing()), Sum(2, 3), a + b, RawCount(1, 2, 3) }, ' ')"),
        "a+b 1.5 true nil 5 3 3");
}

TEST_F(LuaBindTest, TableArgumentsLiveUntilTheNextFlush) {
    TScript script;
    TTarget target;
    target.script = &script;
    lua_State* L = script.GetState();
    BindFunction(L, "Remember", &target, &TTarget::Remember);
    BindFunction(L, "Reenter", &target, &TTarget::Reenter);
    // The weak table doesn't keep its entry alive, so after the call only the handle held in C++
    // does.
    script.DoLuaString("weak = setmetatable({}, { __mode = 'v' }) weak[1] = { x = 9 } Remember(weak[1])");
    ASSERT_NE(target.table, nullptr);
    EXPECT_EQ(target.table->GetNumber("x", 0), 9);
    // This new run releases the remembered handle and the collection removes the table, so
    // target.table must not be used from here on.
    EXPECT_EQ(Eval(script, "collectgarbage() result = tostring(weak[1] ~= nil)"), "false");

    // The nested script run collects garbage while the outer call still holds its table; x reads 4
    // only if that run doesn't release the handle.
    EXPECT_EQ(Eval(script, "result = Reenter({ x = 4 })"), "4");
}

TEST_F(LuaBindTest, CppExceptionsBecomeLuaErrors) {
    TScript script;
    TTarget target;
    BindFunction(script.GetState(), "Throw", &target, &TTarget::Throw);
    BindRawFunction(script.GetState(), "RawFail", &RawFail);
    // pcall returns false and then the message, which select picks out.
    EXPECT_EQ(Eval(script, "result = select(2, pcall(Throw, 'bad thing'))"), "bad thing");
    script.DoLuaString("Throw('unprotected')");
    EXPECT_EQ(LogCapture::Count("Lua error: unprotected"), 1);
    EXPECT_EQ(Eval(script, "result = select(2, pcall(RawFail))"), "raw failure 7");
    // The unwound calls are over: pending handles are released again.
    EXPECT_FALSE(LuaBinding::TCallGuard::IsActive());
}

TEST_F(LuaBindTest, StateWithoutScriptDeletesTableArgumentsAfterTheCall) {
    // No TScript owns this state, so nothing flushes handles later and the test has to close the
    // state itself.
    lua_State* L = NewLuaState();
    OpenScriptLibraries(L);
    TTarget target;
    BindFunction(L, "Take", &target, &TTarget::Take);
    ASSERT_EQ(luaL_dostring(L, "Take(1, 2, 3, 4, true, 'x', {})"), 0);
    EXPECT_EQ(target.seen, "1,2,3.000000,4.000000,true,[x],table");
    lua_close(L);
}
