/*
 * Checks how strings are formatted from typed arguments, from finished texts down to the parsing
 * of a single conversion. A table pairs format calls with the text they must give, and a second
 * table feeds FindConversion directly and compares the fields it fills. The remaining tests cover
 * conversion parts that get dropped, an oversized width that is cut and logged through a hook, and
 * a string that formats itself in place.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "core/foundation/LogLine.h"
#include "core/foundation/bwStrFormat.h"
#include "core/foundation/str.h"
#include "support/StrPrinter.h"


using namespace KS50;
using bwStrFormat::FindConversion;
using bwStrFormat::TFormatInfo;

namespace {

struct TEngineObject {
    int mValue = 0;
};
struct TNeverDefined;  // engine classes may only be declared where they are formatted

// The values differ from the enumerators' positions, so printing 12 and -1 proves that the
// underlying value was used.
enum EMood { kCalm = 3, kAngry = 12 };
enum class ESide : int { kLeft = -1, kRight = 1 };

// Builds the text expected for a pointer: lower-case hex digits without 0x, in square brackets, so
// address 0x1f40 gives [1f40]. 32 bytes hold 16 digits, both brackets and the terminator.
std::string Hex(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "[%" PRIxPTR "]", reinterpret_cast<uintptr_t>(p));
    return buf;
}

// The hook function receives nothing but the line, so its sink has to be global. Lines are copied
// into std::string and stay valid after the caller's buffer is gone.
std::vector<std::string> gFormatLog;
void CaptureFormatLog(const char* line) { gFormatLog.push_back(line); }

}  // namespace

// Numbered arguments don't use up the sequential ones: "%2% %d %d" with 1, 2 gives 2 1 2. A
// conversion with no argument of its own falls back to the first, so three %d with 7, 8 give 7 8
// 7, and %7% out of six gives argument 1. Without any arguments "%d and %s" stays as written, yet
// %% still becomes one percent sign.
TEST(StrFormat, FormatsByArgumentType) {
    TEngineObject object;
    TEngineObject* nullObject = nullptr;
    // The same address seen through a type without a definition, so its text must equal that of
    // &object.
    const TNeverDefined* opaque = reinterpret_cast<const TNeverDefined*>(&object);
    char buffer[] = "buf";
    // The argument's type decides how it is read. A float given to %d is truncated and held to the
    // int range (3.9 gives 3, 1e20 gives 2147483647), while short lengths wrap: 300 as %hhx is 300
    // - 256 = 44, or 2c, and 70000 as %hd is 70000 - 65536 = 4464. %c with a value that is no code
    // point adds nothing.
    struct Case {
        str actual;
        const char* expected;
    } cases[] = {
        {str::getFormatted("Score: %d", 42), "Score: 42"},
        {str::getFormatted("%d%%", 5), "5%"},
        {str::getFormatted("100%%"), "100%"},
        {str::getFormatted("%d and %s"), "%d and %s"},
        {str::getFormatted("%2% of %1%", str("box"), 3), "3 of box"},
        {str::getFormatted("%d %d %d", 7, 8), "7 8 7"},
        {str::getFormatted("%2% %d %d", 1, 2), "2 1 2"},
        {str::getFormatted("%6%%5%%4%%3%%2%%1%", 1, 2, 3, 4, 5, 6), "654321"},
        {str::getFormatted("%7%-%0%", 1, 2, 3, 4, 5, 6), "1-1"},
        {str::getFormatted("%5.1f|%-4s|", 2.5f, "ab"), "  2.5|ab  |"},
        {str::getFormatted("%s", 2.25f), "2.250000"},
        {str::getFormatted("%.3f %e", 1.0 / 3, 1500.0), "0.333 1.500000e+03"},
        {str::getFormatted("%c", 0xE9), "\xC3\xA9"},
        {str::getFormatted("%c", str("xyz")), "x"},
        {str::getFormatted("%c", "\xE2\x82\xAC!"), "\xE2\x82\xAC"},
        {str::getFormatted("%c", &object), "#"},
        {str::getFormatted("%c|%c|%c", -5, 0x110000, -2.0f), "||"},
        {str::getFormatted("%c", static_cast<unsigned char>(0xE9)), "\xC3\xA9"},
        {str::getFormatted("%s", nullObject), "[null]"},
        {str::getFormatted("%s", nullptr), "[null]"},
        {str::getFormatted("%s", 5u), "5"},
        {str::getFormatted("%s %s", -5, 7ul), "-5 7"},
        {str::getFormatted("%5s|%-3s|", 42, 'A'), "   42|65 |"},
        {str::getFormatted("%Lf", "2.5"), "2.500000"},
        {str::getFormatted("%Lf", 3), "3.000000"},
        {str::getFormatted("%f %d", str("1.5"), str("12abc")), "1.500000 12"},
        {str::getFormatted("Total: %d %", 5), "Total: 5 %"},
        {str::getFormatted("%ws", str("x")), "x"},
        {str::getFormatted("%d %s", kAngry, ESide::kLeft), "12 -1"},
        {str::getFormatted("%d|%d", 3.9f, 1e20), "3|2147483647"},
        {str::getFormatted("%x %lx", -1, -1L), "ffffffff ffffffffffffffff"},
        {str::getFormatted("%hhx %hd", 300, 70000), "2c 4464"},
        {str::getFormatted("%ld %lld %zu", 5, 6, 7u), "5 6 7"},
        {str::getFormatted("%u", static_cast<unsigned char>(200)), "200"},
        {str::getFormatted("%s", buffer), "buf"},
        {str::getFormatted("%.2s", "abcdef"), "ab"},
        {str::getFormatted("%s and %s", str("x"), ""), "x and "},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.expected;

    // Addresses change from run to run, so these results are compared with Hex instead of fixed
    // text.
    EXPECT_EQ(str::getFormatted("%s", &object), Hex(&object).c_str());
    EXPECT_EQ(str::getFormatted("%s", opaque), Hex(&object).c_str());
    EXPECT_EQ(str::getFormatted("%s", static_cast<void*>(&object)), Hex(&object).c_str());
    EXPECT_EQ(bwStrFormat::ConvertParamToStr(&object), Hex(&object).c_str());
    EXPECT_EQ(bwStrFormat::ConvertParamToStr(static_cast<TEngineObject*>(nullptr)), "[null]");
    EXPECT_FLOAT_EQ(static_cast<float>(bwStrFormat::ConvertParamToLongDouble("2.5x")), 2.5f);
}

// Parts of a conversion that would make the C formatter read an argument of another
// type (or write through one) never reach it.
TEST(StrFormat, UnsafeConversionPartsAreDropped) {
    // The star takes no argument, so 7 is still there for %d.
    EXPECT_EQ(str::getFormatted("[%*d]", 7), "[7]");
    EXPECT_EQ(str::getFormatted("[%.*f]", 2.75), "[3]");  // precision 0 once the star is gone
    int count = 1234;
    EXPECT_EQ(str::getFormatted("ab%ncd", &count), "abcd");
    // The unchanged value proves that %n did not store a count through the pointer.
    EXPECT_EQ(count, 1234);
    EXPECT_EQ(str::getFormatted("%abd", 5), "5");  // 'a' would be a hex float
    EXPECT_EQ(str::getFormatted("%ls", str("wide")), "wide");
    // Here 12 acts as a width: eleven spaces and the digit.
    EXPECT_EQ(str::getFormatted("%12%d", 5), "           5");  // two digits: not a numbered argument
    EXPECT_EQ(str::getFormatted("a %12% b", 5), "a %12% b");
}

TEST(StrFormat, HugeWidthIsClampedAndLogged) {
    gFormatLog.clear();
    TLogHook old = SetLogHook(CaptureFormatLog);
    str wide = str::getFormatted("%999999999d", 1);
    // Restored before the checks, so a failing one can't leave the capture hook installed.
    SetLogHook(old);
    EXPECT_EQ(wide.byteLength(), 65536);
    ASSERT_EQ(gFormatLog.size(), 1u);
}

TEST(StrFormat, FindConversionReportsEachPart) {
    struct Case {
        const char* format;
        // Searching "%p %d" from 1 begins behind the first percent sign, so the conversion at 3 is
        // reported.
        int start;
        bool found;
        // Positions count characters, not bytes: in "é %Le" the percent sign is at 2 although é
        // takes two bytes. The end is the index of the conversion's last character.
        int cursor, end, argNumber, conversionClass;
        const char* conversion;
    } cases[] = {
        {"ab %-8.2f x", 0, true, 3, 8, -1, 3, "%-8.2f"}, {"%%d %3%", 0, true, 4, 6, 3, 0, "%s"},
        {"é %Le", 0, true, 2, 4, -1, 4, "%Le"},          {"%c", 0, true, 0, 1, -1, 1, "%c"},
        {"x %5s", 0, true, 2, 4, -1, 0, "%5s"},          {"%p %d", 1, true, 3, 4, -1, 2, "%d"},
        {"%% none", 0, false, 0, -1, -1, 0, ""},         {"50% off", 0, true, 2, 4, -1, 2, "% o"},
        {"trailing %", 0, false, 9, -1, -1, 0, ""},
    };
    for (const Case& c : cases) {
        TFormatInfo info;
        EXPECT_EQ(FindConversion(info, c.format, c.start), c.found) << c.format;
        // Rows without a conversion are checked by return value alone; their other columns are not
        // compared.
        if (!c.found) continue;
        EXPECT_EQ(info.mCursor, c.cursor) << c.format;
        EXPECT_EQ(info.mEnd, c.end) << c.format;
        EXPECT_EQ(info.mArgNumber, c.argNumber) << c.format;
        EXPECT_EQ(info.mClass, c.conversionClass) << c.format;
        EXPECT_EQ(info.mConversion, c.conversion) << c.format;
    }
}

TEST(StrFormat, FormatMemberReplacesTheString) {
    str s("old");
    s.format("%d-%s", 1, "two");
    EXPECT_EQ(s, "1-two");
    str pattern("[%d]");
    // The string is its own pattern, so the old text has to stay readable until the result is
    // built.
    pattern.format(pattern, 9);
    EXPECT_EQ(pattern, "[9]");
    s.format("50%%");
    EXPECT_EQ(s, "50%");
}
