/*
 * Checks the helpers that turn Lua tables into C++ values: bounded numbers, strings, subtables,
 * rectangles, string lists and text graphics. Every test starts from a fresh script that has run
 * definitions.lua, and reads its two global tables, so the expected values here must change
 * together with that fixture. Cases that must end in a fatal error are kept as closures and run
 * through FatalMessageOf, whose result is compared with the full message.
 */
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "engine/core/LuaReaders.h"
#include "implementation/FontManager.h"
#include "implementation/LwTextGraphic.h"
#include "support/GameTestKit.h"
#include "support/LogCapture.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using KS50::str;
using KS50::TLuaTable;
using KS50::TRect;

namespace {

// Writes the four edges, not position and size: TRect(1, 2, 11, 22) gives "1,2,11,22". A failed
// comparison then shows the whole rectangle.
std::string Text(const TRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Takes the parts of a definition, one subtable at a time.
struct Collector {
    // A table without a name is still recorded, as "?", so the list also counts the visits.
    void Read(TLuaTable& table) { names.push_back(table.GetString("name", "?").c_str()); }
    std::vector<std::string> names;
};

class LuaReaders : public ::testing::Test {
protected:
    void SetUp() override {
        script.DoLuaString(game_test::ReadFixture(KS50_TEST_DIR "/fixtures/definitions.lua").c_str());
        item.reset(script.GetGlobalTable("item"));
        strange.reset(script.GetGlobalTable("strange"));
        // A fatal failure in SetUp keeps the test body from running, so the tests dereference both
        // tables without checking them.
        ASSERT_TRUE(item && strange);
    }
    // Drops the shared font manager, so fonts loaded by one test do not reach the next.
    void TearDown() override { FontManager::Destroy(); }

    game_test::FatalErrorTrap trap;
    LogCapture log;
    // Members are destroyed in reverse order of declaration: the tables must stay below the script
    // they came from, so that they go first.
    KS50::TScript script;
    std::unique_ptr<TLuaTable> item;
    std::unique_ptr<TLuaTable> strange;
};

}  // namespace

TEST_F(LuaReaders, BoundedNumbers) {
    EXPECT_EQ(GetNumber<unsigned>(*item, "missing", 3u, 1u, 10u), 3u);
    EXPECT_EQ(GetNumber<unsigned>(*item, "count", 3u, 1u, 10u), 4u);
    EXPECT_EQ(GetNumber<float>(*item, "weight", 0.0f, 0.0f, 3.0f), 2.5f);
    EXPECT_EQ(GetBoundedUnsigned(*item, "count", 0), 4u);
    EXPECT_EQ(GetBoundedUnsigned(*item, "missing", 9), 9u);
    EXPECT_EQ(ReadNumber(*item, "weight", 0), 2.5);

    // Messages print the bounds with six decimals even for unsigned readers, so 1u appears as
    // 1.000000. The bound 2.75 against a weight of 2.5 catches a comparison in whole numbers,
    // where both would be 2 and the value would pass. The NaN cases expect the lower bound's
    // message, which a plain "value < minimum" test would not give, as it is false for NaN.
    const struct {
        std::function<void()> read;
        const char* message;
    } fatal[] = {
        {[&] { GetNumber<unsigned>(*strange, "zero", 3u, 1u, 10u); },
         "Table element 'zero' can not be smaller than 1.000000."},
        {[&] { GetNumber<unsigned>(*item, "count", 3u, 1u, 3u); },
         "Table element 'count' can not be bigger than 3.000000."},
        {[&] { GetNumber<float>(*item, "weight", 0.0f, 2.75f, 3.0f); },
         "Table element 'weight' can not be smaller than 2.750000."},
        {[&] { GetNumber<float>(*item, "weight", 0.0f, 0.0f, 0.5f); },
         "Table element 'weight' can not be bigger than 0.500000."},
        {[&] { GetBoundedUnsigned(*strange, "minus", 0); },
         "Table element 'minus' can not be negative number."},
        {[&] { GetBoundedUnsigned(*strange, "huge", 0); }, "Table element 'huge' contains too big  value."},
        // NaN is never in range.
        {[&] { GetNumber<unsigned>(*strange, "nan", 3u, 0u, 10u); },
         "Table element 'nan' can not be smaller than 0.000000."},
        {[&] { GetNumber<float>(*strange, "nan", 0.0f, -1.0f, 1.0f); },
         "Table element 'nan' can not be smaller than -1.000000."},
        {[&] { GetBoundedUnsigned(*strange, "nan", 0); }, "Table element 'nan' can not be negative number."},
    };
    for (const auto& c : fatal) EXPECT_EQ(FatalMessageOf(c.read), c.message);
}

TEST_F(LuaReaders, RequiredStrings) {
    EXPECT_EQ(GetRequiredString(*item, "name", ""), "lantern");
    EXPECT_EQ(ReadString(*item, "missing", "fallback"), "fallback");
    // A string that is present but empty fails exactly like an absent one.
    EXPECT_EQ(FatalMessageOf([&] { GetRequiredString(*strange, "empty", ""); }),
              "Required string 'empty' is empty or was not specified");
    EXPECT_EQ(FatalMessageOf([&] { GetRequiredString(*item, "missing", ""); }),
              "Required string 'missing' is empty or was not specified");
    // The third argument replaces the standard message rather than giving a default. It goes
    // through printf-style formatting: the doubled percent sign comes out as one.
    EXPECT_EQ(FatalMessageOf([&] { GetRequiredString(*item, "missing", "100%% needed"); }), "100% needed");
}

TEST_F(LuaReaders, SubtablesOneByOne) {
    Collector collector;
    // The last argument says whether the subtable may be absent: with false its absence is fatal,
    // with true it is passed over quietly.
    ForEachSubtable(*item, "parts", collector, &Collector::Read, false);
    EXPECT_EQ(collector.names, (std::vector<std::string>{"glass", "wick", "handle"}));

    // The caller owns the table GetSubtable returns, hence the unique_ptr.
    std::unique_ptr<TLuaTable> parts(GetSubtable(*item, "parts"));
    collector.names.clear();
    ForEachSubtable(*parts, collector, &Collector::Read);
    EXPECT_EQ(collector.names.size(), 3u);

    collector.names.clear();
    EXPECT_TRUE(InitializeUsingSubtable(*item, "label", collector, &Collector::Read, false));
    EXPECT_FALSE(InitializeUsingSubtable(*item, "missing", collector, &Collector::Read, true));
    ForEachSubtable(*item, "missing", collector, &Collector::Read, true);
    // Only the label was read, and it has no name. The two optional reads of a missing key added
    // nothing.
    EXPECT_EQ(collector.names, std::vector<std::string>{"?"});
    // The key exists but holds a string, which gives null just as a missing key would.
    EXPECT_EQ(GetSubtable(*item, "name"), nullptr);

    std::unique_ptr<TLuaTable> holes(GetSubtable(*item, "holes"));
    const struct {
        std::function<void()> read;
        const char* message;
    } fatal[] = {
        {[&] { ForEachSubtable(*holes, collector, &Collector::Read); }, "Empty entry within table found"},
        {[&] { ForEachSubtable(*item, "holes", collector, &Collector::Read, false); },
         "Empty entry within subtable 'holes' found"},
        {[&] { ForEachSubtable(*item, "missing", collector, &Collector::Read, false); },
         "Required subtable 'missing' not found"},
        {[&] { InitializeUsingSubtable(*item, "missing", collector, &Collector::Read, false); },
         "Required subtable 'missing' not found"},
    };
    for (const auto& c : fatal) {
        collector.names.clear();
        EXPECT_EQ(FatalMessageOf(c.read), c.message);
        // A hole stops the walk where it is.
        EXPECT_LE(collector.names.size(), 1u);
    }
}

TEST_F(LuaReaders, Rectangles) {
    std::unique_ptr<TLuaTable> size(GetSubtable(*item, "size"));
    EXPECT_EQ(Text(ReadRect(*size, TRect())), "10,20,15,25");
    // Absent keys come from the default's position and size.
    EXPECT_EQ(Text(ReadRect(*strange, TRect(1, 2, 11, 22))), "1,2,11,22");

    // The sevens are a marker: they show that a failed GetRect leaves the output as it was and
    // does not store the default.
    TRect out(7, 7, 7, 7);
    EXPECT_FALSE(GetRect(out, *item, "missing", TRect()));
    EXPECT_EQ(Text(out), "7,7,7,7");
    EXPECT_TRUE(GetRect(out, *item, "size", TRect()));
    EXPECT_EQ(Text(out), "10,20,15,25");

    // Out-of-range edges saturate, NaN reads as 0.
    script.DoLuaString("far = { x = 0/0, y = -1e12, width = 1e12, height = 5 }");
    std::unique_ptr<TLuaTable> far(script.GetGlobalTable("far"));
    // Each far edge is summed before it is converted. NaN + 1e12 is still NaN, so right is 0;
    // converting x first would give 0 + 1e12 and saturate at 2147483647. Likewise -1e12 + 5
    // saturates to the same value as top, not to one 5 higher.
    EXPECT_EQ(Text(ReadRect(*far, TRect())), "0,-2147483648,0,-2147483648");
}

TEST_F(LuaReaders, StringLists) {
    std::list<str> strings;
    std::unique_ptr<TLuaTable> tags(GetSubtable(*item, "tags"));
    AppendStrings(strings, *tags);
    // AppendStrings leaves out the entries that GetStringArray keeps as empty slots below: three
    // strings here, five slots there.
    EXPECT_EQ(std::vector<str>(strings.begin(), strings.end()), (std::vector<str>{"old", "brass", "7"}));

    // The one-slot array has to be replaced by one of five. The test frees neither the array nor
    // the table it passes, leaving both to GetStringArray, so the array must come from new[].
    str* array = new str[1];
    unsigned count = 1;
    GetStringArray(GetSubtable(*item, "tags"), array, count);
    // Must stop the test on a mismatch, since the next line reads count elements from the array.
    ASSERT_EQ(count, 5u);
    EXPECT_EQ(std::vector<str>(array, array + count), (std::vector<str>{"old", "", "brass", "7", ""}));

    script.DoLuaString("nothing = {}");
    GetStringArray(script.GetGlobalTable("nothing"), array, count);
    EXPECT_EQ(count, 0u);
    // An empty table gives a null pointer, not an array of length zero.
    EXPECT_EQ(array, nullptr);

    // The pointer is null after the previous call, so a new array is needed to show that a null
    // table clears it too.
    array = new str[2];
    GetStringArray(nullptr, array, count);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(array, nullptr);
}

TEST_F(LuaReaders, TextGraphics) {
    // The strings and the font script have to be in place before the first text graphic is read.
    game_test::FacadeWithStrings facade(KS50_TEST_DIR "/fixtures/strings.xml");
    game_test::ServeFile("fonts/scripts/font.lua",
                         game_test::ReadFixture(KS50_TEST_DIR "/fixtures/font.lua"));

    TRect rect;
    std::unique_ptr<LwTextGraphic> text(GetTextGraphic(rect, *item, "blank_label"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetText(), "");
    EXPECT_EQ(text->GetFont(), "fonts/reader.mvec");
    EXPECT_EQ(text->GetFontSize(), 21);
    EXPECT_EQ(text->GetFlags(), 5u);
    EXPECT_EQ(text->GetColor(), KS50::TVec4(1, 1, 1, 1));
    EXPECT_EQ(text->GetStyle(), LwTextGraphic::kShadow);
    EXPECT_EQ(Text(rect), "0,0,800,600");

    text.reset(GetTextGraphic(rect, *item, "label"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetText(), "Hello");
    EXPECT_EQ(text->GetFont(), "fonts/reader.mvec");
    EXPECT_EQ(text->GetFontSize(), 30);
    EXPECT_EQ(text->GetFlags(), 1u);
    EXPECT_EQ(text->GetColor(), KS50::TVec4(1, 0.5f, 0, 1));
    // Position 5,6 with the size 800 by 600 gives the edges 5 + 800 = 805 and 6 + 600 = 606.
    EXPECT_EQ(Text(rect), "5,6,805,606");

    // A missing key gives null here, not a fatal error.
    EXPECT_EQ(GetTextGraphic(rect, *item, "missing"), nullptr);
}
