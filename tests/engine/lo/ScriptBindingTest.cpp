/*
 * Binds a small C++ object's methods, and one free function, as Lua globals and calls them from
 * Lua expressions to pin down how arguments and results convert. The fixture collects the bindings
 * as rows, installs each row together with its empty result, and evaluates text in the game
 * script's root state. One struct records what the calls read, so a test runs an expression first
 * and then looks at the fields. The last test drops the installed globals and calls copies that
 * Lua still holds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <lua.hpp>
#include <string>

#include "core/foundation/TPlatform.h"
#include "core/lua/TScript.h"
#include "core/window/TWindowManager.h"
#include "engine/core/GameScript.h"
#include "engine/lo/ScriptBinding.h"
#include "platform/TPlatformData.h"
#include "support/LuaEval.h"

using namespace lantern_works;
using KS50::str;

namespace {

// Records what each parameter type read.
struct Probe {
    void Take(const str& s, uint32_t u, int32_t i, float f, double d, bool b) {
        text = s.c_str();
        unsignedValue = u;
        intValue = i;
        floatValue = f;
        doubleValue = d;
        flag = b;
        ++calls;
    }
    uint32_t Twice(uint32_t u) { return u * 2; }
    str Echo(const str& s) { return s; }
    bool Not(bool b) { return !b; }
    int32_t Negate(int32_t i) { return -i; }

    std::string text;
    // The number fields start at 99, which no case expects, so a parameter that was never written
    // shows up as a mismatch.
    uint32_t unsignedValue = 99;
    int32_t intValue = 99;
    float floatValue = 99;
    double doubleValue = 99;
    bool flag = false;
    int calls = 0;
};

// Bound as a free function that gets the probe as its first parameter. Adding the call count
// proves it reached this very object: after one Take, Plus(1) gives 2.
int32_t Plus(Probe& probe, int32_t a) { return a + probe.calls; }

class ScriptBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform = new KS50::TPlatform(new KS50::TPlatformData(new KS50::TWindowManager(), nullptr, nullptr));
        L = GetGameScript()->GetRootState();
        ScriptBindingTable<Probe> table(probe);
        table.Add("Take", &Probe::Take);
        table.Add("Twice", &Probe::Twice);
        table.Add("Echo", &Probe::Echo);
        table.Add("Not", &Probe::Not);
        table.Add("Negate", &Probe::Negate);
        table.Add("Plus", &Plus);
        globals.reset(new OwnedScriptGlobals());
        for (const ScriptBinding& row : table.GetRows()) globals->Install(row.name, row.call, row.empty);
    }
    // The globals are removed while the platform they were installed under still exists.
    void TearDown() override {
        globals.reset();
        delete platform;
    }
    std::string Eval(const std::string& expression) { return game_test::EvalLua(L, expression); }

    KS50::TPlatform* platform = nullptr;
    lua_State* L = nullptr;
    Probe probe;
    std::unique_ptr<OwnedScriptGlobals> globals;
};

}  // namespace

// The unsigned parameter clamps, so -5 reads 0 and 1e12 reads 4294967295, while a signed value out
// of range reads INT32_MIN even when it is too large, as 3e9 is. Numeric strings are not
// converted: '3' reads 0. Truth follows Lua, so 0 and '' are true.
TEST_F(ScriptBindingTest, ArgumentsReadByTheSceneApisTable) {
    const struct {
        const char* arguments;
        const char* text;
        uint32_t u;
        int32_t i;
        float f;
        double d;
        bool b;
    } cases[] = {
        {"'a', -5, -5.7, 1.5, 2.25, true", "a", 0, -5, 1.5f, 2.25, true},
        {"'b', 1e12, 3e9, 1e40, 1e40, false", "b", 4294967295u, INT32_MIN, INFINITY, 1e40, false},
        {"3, 7.9, 2147483647, -2.5, -2.5, 0", "3", 7, 2147483647, -2.5f, -2.5, true},
        {"nil, nil, -3e9, nil, nil, ''", "", 0, INT32_MIN, 0, 0, true},
        {"{}, '3', '4', '5', '6', nil", "", 0, 0, 0, 0, false},
        // Missing ones read empty.
        {"'only'", "only", 0, 0, 0, 0, false},
        {"", "", 0, 0, 0, 0, false},
        // Extra ones are ignored.
        {"'x', 1, 2, 3, 4, 5, 6, 7, 'eight'", "x", 1, 2, 3, 4, true},
        {"-1.5, 0/0, 0/0, 0/0, 0, false", "-1.5", 0, INT32_MIN, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // One expression both makes the call and checks that Take hands no value back to Lua.
        ASSERT_EQ(Eval(std::string("select('#', Take(") + c.arguments + "))"), "0");
        EXPECT_EQ(probe.text, c.text);
        EXPECT_EQ(probe.unsignedValue, c.u);
        EXPECT_EQ(probe.intValue, c.i);
        // Only the row starting with -1.5 passes 0/0 as the float. NaN equals nothing, itself
        // included, so that row needs isnan instead of its table value.
        if (c.arguments[0] == '-') {
            EXPECT_TRUE(std::isnan(probe.floatValue));
        } else {
            EXPECT_EQ(probe.floatValue, c.f);
            EXPECT_EQ(probe.doubleValue, c.d);
        }
        EXPECT_EQ(probe.flag, c.b);
    }
}

TEST_F(ScriptBindingTest, ResultsAreOneLuaValueOfTheirType) {
    EXPECT_EQ(Eval("Twice(21)"), "42");
    EXPECT_EQ(Eval("type(Twice(21))"), "number");
    EXPECT_EQ(Eval("Echo(12)"), "12");
    EXPECT_EQ(Eval("type(Echo(12))"), "string");
    EXPECT_EQ(Eval("Not(0)"), "false");
    EXPECT_EQ(Eval("Negate(-7)"), "7");
    EXPECT_EQ(Eval("select('#', Take())"), "0");
    EXPECT_EQ(Eval("select('#', Twice())"), "1");
    // Take ran once.
    EXPECT_EQ(Eval("Plus(1)"), "2");
}

// Copies made before the reset outlive the globals, yet they must not reach the probe: t(4) gives
// 0 rather than 8, and the call count stays 0.
TEST_F(ScriptBindingTest, KeptCopiesAnswerTheEmptyResultOfTheirType) {
    ASSERT_EQ(luaL_dostring(L, "t, e, n, g, p = Twice, Echo, Not, Take, Plus"), 0);
    globals.reset();
    EXPECT_EQ(Eval("t(4)"), "0");
    EXPECT_EQ(Eval("e('x') == ''"), "true");
    EXPECT_EQ(Eval("n(false)"), "false");
    EXPECT_EQ(Eval("select('#', g('x'))"), "0");
    EXPECT_EQ(Eval("p(5)"), "0");
    EXPECT_EQ(probe.calls, 0);
}
