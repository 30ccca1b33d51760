/*
 * Runs window styles, Lua tables evaluated from text, through the layout and lookup code and
 * checks the resulting rectangles and values. The layout arithmetic is checked first on bare
 * numbers, then through real windows that go through Init, an optional child and PostChildrenInit,
 * with the rectangle noted in between. That order matters: an axis that depends on a size not yet
 * known is left alone by Init and settled by PostChildrenInit. The remaining tests read keys
 * straight from a style and check the fallback to the global default style, the type conversions
 * and that the Lua stack is empty again afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <lua.hpp>
#include <memory>

#include "bwlib/core/window/StyleKit.h"
#include "bwlib/core/window/WindowTestEnv.h"
#include "core/lua/TLuaTable.h"
#include "core/window/TWindowStyle.h"

using namespace KS50;
using namespace KS50::test;

namespace {

// Adds a Lua style source to the window fixture. Build leaves its intermediate result in
// afterInit, so a test has to compare that field before it builds the next window.
class WindowStyleTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The style strings below use these two names as Lua globals; they are evaluated as
        // script, so the C++ constants of the same names do not reach them.
        kit.Run("kCenter = 80000 kMax = 160000");
    }

    // A window on the screen initialised from the style as the script's
    // creation path does it: Init, the children, then PostChildrenInit.
    TWindow* Build(const std::string& style, const TRect& childRect = TRect()) {
        TWindow* window = new TWindow();
        window->AddFlags(kWindowInitPending | kWindowPostInitPending);
        // The window needs its parent before Init, because centre and far values are measured
        // against the parent's size. Passing false adds it without initialising it, which leaves
        // Init to the explicit call below.
        screen->AddChild(window, false);
        TWindowStyle& s = kit.Style(style);
        window->Init(&s);
        // Taken before any child exists, so it shows what Init settled by itself.
        afterInit = window->GetRect();
        // The default rectangle has no width and means no child. A child has to be in place before
        // PostChildrenInit, or a style with fit would have nothing to measure.
        if (childRect.Width() > 0) {
            TWindow* child = new TWindow();
            child->SetPosition(childRect.left, childRect.top);
            child->SetSize(childRect.Width(), childRect.Height());
            window->AddChild(child, true);
        }
        window->PostChildrenInit(&s);
        return window;
    }

    StyleKit kit;
    TRect afterInit;
};

}  // namespace

// Positions and sizes are plain numbers with reserved ranges: 39999 is still absolute, while 40000
// already counts as an offset of -40000 from the centre.
TEST(ResolveLayoutValues, AgainstAnExtent) {
    struct Case {
        const char* label;
        int32_t position, size;
        bool centre, far;
        int32_t wantPosition, wantSize;
    };
    // With an extent of 1024, kCenter and size 100 give 512 - 50 = 462, and kMax - 100 gives 924,
    // which far alignment moves back by the size to 824. A negative size makes the position the
    // far end: 500 with -100 becomes 400 with 100. A far size is what remains up to its edge, 1024
    // - 20 - 10 = 994 from position 10. Around the centre it shrinks by twice the offset: 1004 - 2
    // * 50 = 904, placed at 562 - 452 = 110.
    const Case cases[] = {
        {"absolute", 30, 100, false, false, 30, 100},
        {"absolute, centred", 500, 100, true, false, 450, 100},
        {"absolute, far aligned", 500, 100, false, true, 400, 100},
        {"aligned without a size", 500, 0, true, false, 500, 0},
        {"centre", kCenter, 100, false, false, 462, 100},
        {"centre, offset", kCenter - 12, 100, false, false, 450, 100},
        {"centre ignores alignment", kCenter, 100, true, false, 462, 100},
        {"lowest centre value", 40000, 100, true, false, 462 - 40000, 100},
        {"highest absolute value", 39999, 100, true, false, 39949, 100},
        {"far edge", kMax - 100, 100, false, false, 924, 100},
        {"far edge, right aligned", kMax - 100, 100, false, true, 824, 100},
        {"far edge, centred", kMax, 100, true, false, 974, 100},
        {"negative size", 500, -100, false, false, 400, 100},
        {"negative size from the centre", kCenter, -100, false, false, 362, 100},
        {"far size, absolute", 10, kMax - 20, false, false, 10, 994},
        {"far size, far edge", kMax - 300, kMax - 20, false, false, 724, 280},
        {"far size, centre", kCenter, kMax - 20, false, false, 10, 1004},
        {"far size, centre right of it", kCenter + 50, kMax - 20, false, false, 110, 904},
        {"far size, centre left of it", kCenter - 50, kMax - 20, false, false, 10, 904},
        {"negative far size, centre", kCenter, -(kMax - 20), false, false, 10, 1004},
        {"negative far size, absolute", 10, -150000, false, false, kMax - 10, 10},
        {"saturated", INT32_MIN, INT32_MAX, false, true, INT32_MIN, INT32_MAX},
    };
    for (const Case& c : cases) {
        // Both values are changed in place, so each case works on copies and the table stays
        // intact.
        int32_t position = c.position;
        int32_t size = c.size;
        TWindow::ResolveLayoutValues(position, size, 1024, c.centre, c.far);
        EXPECT_EQ(position, c.wantPosition) << c.label;
        EXPECT_EQ(size, c.wantSize) << c.label;
    }
    // Without a parent only the alignment applies.
    int32_t position = kCenter - 12, size = 100;
    // This window has no parent, so the centre value passes through unresolved even though an
    // extent is given, while centring 500 still subtracts half of 100.
    TWindow window;
    window.ResolveLayout(position, size, 1024, false, false);
    EXPECT_EQ(position, kCenter - 12);
    position = 500;
    window.ResolveLayout(position, size, 1024, true, false);
    EXPECT_EQ(position, 450);
}

TEST_F(WindowStyleTest, LayoutKeysPlaceTheWindow) {
    struct Case {
        const char* style;
        TRect afterInit;
        TRect last;
    };
    // The two axes are settled separately. In the first case Init applies the height of 10 but
    // leaves both x and w at 0, and PostChildrenInit then places the window at 462 with width 100.
    // An absolute x with a far width needs no waiting: 10 to 1004 stands after Init. The align
    // values add up, 1 centring horizontally and 4 vertically, so y = 384 with height 50 starts at
    // 359.
    const Case cases[] = {
        {"{x = kCenter, w = 100, h = 10}", TRect(0, 0, 0, 10), TRect(462, 0, 562, 10)},
        {"{x = kMax - 100, align = 2, w = 100, h = 10}", TRect(0, 0, 0, 10), TRect(824, 0, 924, 10)},
        {"{x = 10, w = kMax - 20, h = 10}", TRect(10, 0, 1004, 10), TRect(10, 0, 1004, 10)},
        {"{x = 512, y = 384, align = 1 + 4, w = 100, h = 50}", TRect(462, 359, 562, 409),
         TRect(462, 359, 562, 409)},
        {"{x = kCenter, w = kMax - 20, h = 10}", TRect(0, 0, 0, 10), TRect(10, 0, 1014, 10)},
        {"{x = 500, w = -100, h = 10}", TRect(400, 0, 500, 10), TRect(400, 0, 500, 10)},
        {"{y = kMax - 50, w = 10, h = 50}", TRect(0, 0, 10, 0), TRect(0, 718, 10, 768)},
        // An aligned window of no size waits; its position is then taken as it is.
        {"{x = 300, align = 1, h = 10}", TRect(0, 0, 0, 10), TRect(300, 0, 300, 10)},
    };
    for (const Case& c : cases) {
        TWindow* window = Build(c.style);
        EXPECT_EQ(afterInit, c.afterInit) << c.style;
        EXPECT_EQ(window->GetRect(), c.last) << c.style;
    }
}

TEST_F(WindowStyleTest, FitThenCentreAndKeptPlaces) {
    // The style gives no width, so centring has to wait for the fit. The child makes the window
    // 200 wide, and only then does x become 512 - 100 = 412.
    TWindow* fitted = Build("{name = 'panel', x = kCenter, h = 20, fit = true}", TRect(0, 0, 200, 20));
    EXPECT_EQ(afterInit, TRect(0, 0, 0, 20));
    EXPECT_EQ(fitted->GetRect(), TRect(412, 0, 612, 20));
    EXPECT_EQ(fitted->GetName(), "panel");

    // Placed and sized by code before Init: the style changes neither.
    TWindow* placed = new TWindow();
    placed->SetPosition(5, 7);
    placed->SetSize(40, 30);
    screen->AddChild(placed, false);
    TWindowStyle& style = kit.Style("{x = 300, y = kCenter, w = 10, h = 10}");
    placed->Init(&style);
    placed->PostChildrenInit(&style);
    EXPECT_EQ(placed->GetRect(), TRect(5, 7, 45, 37));

    // A parent of no width leaves relative values alone even when forced.
    TWindow* empty = new TWindow();
    screen->AddChild(empty, false);
    TWindow* inner = new TWindow();
    empty->AddChild(inner, false);
    TWindowStyle& relative = kit.Style("{x = kCenter, w = 10, h = 10}");
    inner->PostChildrenInit(&relative);
    EXPECT_EQ(inner->GetRect(), TRect(0, 0, 0, 10));
}

TEST_F(WindowStyleTest, LookupFollowsTheDefaultChainOnly) {
    // A key is looked up in the style itself, then in gCurrentDefaultStyle, then along that
    // table's parent links. Here depth is found only at the third default table.
    kit.Run("gCurrentDefaultStyle = {font = 'default', parent = {colour = 'grand', parent = {depth = 3}}}");
    TWindowStyle& style = kit.Style("{name = 'own', parent = {mine = 'not followed'}}");
    EXPECT_EQ(style.GetString("name", "none"), "own");
    EXPECT_EQ(style.GetString("font", "none"), "default");
    EXPECT_EQ(style.GetString("colour", "none"), "grand");
    EXPECT_EQ(style.GetInt("depth", 0), 3);
    EXPECT_EQ(style.GetString("mine", "none"), "none");

    // Metatables take part; a style that is not a table reads the globals.
    EXPECT_EQ(kit.Style("setmetatable({}, {__index = {meta = 7}})").GetInt("meta", 0), 7);
    kit.Run("loose = 'global'");
    EXPECT_EQ(kit.Style("nil").GetString("loose", "none"), "global");
    EXPECT_EQ(kit.Style("nil").GetString("font", "none"), "default");

    // A failing __index and a looping chain give the default.
    TWindowStyle& failing = kit.Style("setmetatable({}, {__index = function() error('broken style') end})");
    EXPECT_EQ(failing.GetInt("x", 9), 9);
    EXPECT_TRUE(TPlatformTestEnv::Logged("broken style"));
    // Closes the three default tables into a ring. A key that none of them holds would be searched
    // for endlessly unless the walk gives up.
    kit.Run("gCurrentDefaultStyle.parent.parent.parent = gCurrentDefaultStyle");
    EXPECT_EQ(style.GetInt("missing", 4), 4);
    // Readers that leave a value behind, on the error path too, would show up here as a stack
    // depth above 0.
    EXPECT_EQ(lua_gettop(kit.script->GetRootState()), 0);
}

TEST_F(WindowStyleTest, TypedReaders) {
    TWindowStyle& style = kit.Style(
        "{fit = 1, off = 0, yes = true, word = 'yes', tab = {1, 2}, fn = function() end,"
        " real = 2.7, negative = -2.7, huge = 1e12, text = '12', n = 5}");
    EXPECT_TRUE(style.GetBool("fit", false));
    EXPECT_FALSE(style.GetBool("off", true));
    EXPECT_TRUE(style.GetBool("yes", false));
    EXPECT_TRUE(style.GetBool("absent", true));
    // The default counts only for an absent key. A string or a table is present but no boolean, so
    // it reads as false, with a log line, although the default is true.
    EXPECT_FALSE(style.GetBool("word", true));
    EXPECT_TRUE(TPlatformTestEnv::Logged("PopBool used on lua string yes"));
    EXPECT_FALSE(style.GetBool("tab", true));
    EXPECT_TRUE(
        TPlatformTestEnv::Logged("PopBool used on a type that isn't a number, a boolean, or nil. (type: 5)"));

    // Numbers lose their fraction towards zero, 2.7 to 2 and -2.7 to -2, and 1e12 is held at
    // INT_MAX instead of wrapping.
    EXPECT_EQ(style.GetInt("real", 0), 2);
    EXPECT_EQ(style.GetInt("negative", 0), -2);
    EXPECT_EQ(style.GetInt("huge", 0), INT_MAX);
    EXPECT_EQ(style.GetInt("text", 0), 12);
    EXPECT_EQ(style.GetString("n", ""), "5");
    EXPECT_EQ(style.GetString("tab", "x"), "");
    // Numeric strings count as numbers, in line with GetInt reading '12' as 12.
    EXPECT_TRUE(style.IsNumber("text"));
    EXPECT_FALSE(style.IsNumber("yes"));

    // The caller owns the returned wrapper, hence the unique_ptr; a value of another type gives
    // null.
    std::unique_ptr<TLuaTable> table(style.GetTable("tab"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetNumber(2.0, 0), 2);
    EXPECT_EQ(style.GetTable("fn"), nullptr);
    std::unique_ptr<TLuaFunction> function(style.GetFunction("fn"));
    EXPECT_TRUE(function);
    EXPECT_EQ(style.GetFunction("tab"), nullptr);
    // The table and function wrappers are still alive here, so they must not keep their values on
    // the stack.
    EXPECT_EQ(lua_gettop(kit.script->GetRootState()), 0);
}

TEST_F(WindowStyleTest, PopBoolOnTheScriptState) {
    lua_State* L = kit.script->GetState();
    // Even the text "true" is false: no string is interpreted, it is only reported.
    lua_pushstring(L, "true");
    EXPECT_FALSE(kit.script->PopBool());
    EXPECT_TRUE(TPlatformTestEnv::Logged("PopBool used on lua string true"));
    // Any number other than zero is true. -0.5 would become false if it were cut to an integer
    // first.
    lua_pushnumber(L, -0.5);
    EXPECT_TRUE(kit.script->PopBool());
    lua_pushnil(L);
    EXPECT_FALSE(kit.script->PopBool());
    // Each PopBool takes its value off the stack, including one it complained about.
    EXPECT_EQ(lua_gettop(L), 0);
}
