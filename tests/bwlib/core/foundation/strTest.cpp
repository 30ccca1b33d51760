/*
 * Exercises a UTF-8 string that counts in code points, shares one record among its copies and
 * remembers the last position it decoded. Tables drive the tests of searching, slicing and
 * editing, and expected lengths are often taken from a fresh str of the expected text, so a stale
 * count shows up as a mismatch. RecordOf looks behind the public interface where capacity, sharing
 * or the cached position matters, while TLogCapture collects the lines logged for bad byte ranges.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/foundation/LogLine.h"
#include "core/foundation/TBwTLS.h"
#include "core/foundation/str.h"
#include "support/StrPrinter.h"


using namespace KS50;

namespace {

// A str is exactly one pointer to its record; tests look at the record through it.
const TStrData* RecordOf(const str& s) { return reinterpret_cast<const TStrData* const&>(s); }

// Code points of a text decoded in one forward pass, the reference for indexed reads.
std::vector<int> ForwardCodePoints(const char* text) {
    std::vector<int> out;
    str s(text);
    // A fresh str for each index has no position left over from an earlier read, so no result can
    // depend on the cache under test. The cost grows with the square of the length, which these
    // short texts allow.
    for (int i = 0, n = s.length(); i < n; ++i) out.push_back(str(text).charAt(i));
    return out;
}

std::vector<std::string> gStrLog;
void CaptureStrLog(const char* line) { gStrLog.push_back(line); }

// Holds the capturing hook for one scope and puts the previous one back in the destructor, which
// also covers an early return from a failed ASSERT. The line list is shared and cleared on
// construction, so a nested capture would lose the outer one's lines.
struct TLogCapture {
    TLogCapture() {
        gStrLog.clear();
        mOld = SetLogHook(CaptureStrLog);
    }
    ~TLogCapture() { SetLogHook(mOld); }
    TLogHook mOld;
};

}  // namespace

TEST(Str, EmptyFormsAreAlike) {
    const char* nullText = nullptr;
    // Default, empty literal, null pointer and zero-length range must be indistinguishable. The
    // inner loop compares each form with each other and with itself, and c_str() has to give an
    // empty text even for the null pointer.
    str forms[] = {str(), str(""), str(nullText), str("", 0)};
    for (const str& a : forms) {
        EXPECT_EQ(a.length(), 0);
        EXPECT_EQ(a.byteLength(), 0);
        EXPECT_STREQ(a.c_str(), "");
        EXPECT_TRUE(a.isAscii());
        EXPECT_EQ(a.charAt(0), 0);
        for (const str& b : forms) {
            EXPECT_TRUE(a == b);
            EXPECT_EQ(a.compare(b), 0);
            EXPECT_FALSE(a < b);
        }
        EXPECT_TRUE(a == "");
        EXPECT_TRUE(a < "a");
    }
}

// Negative indexes count from the end: in the five characters of héllo, -4 means 5 - 4 = 1, the é.
// Too far back stops at the first character, so -1000 gives h, whereas an index past the end gives
// 0, as does any read of an empty text.
TEST(Str, CharAtResolvesIndexes) {
    struct Case {
        const char* text;
        int index;
        int expected;
    } cases[] = {
        {"héllo", 1, 0xE9},    {"héllo", 5, 0},     {"héllo", 1000, 0}, {"héllo", -1, 'o'},
        {"héllo", -1000, 'h'}, {"héllo", -4, 0xE9}, {"", 0, 0},         {"", -1, 0},
        {"a😀b", 1, 0x1F600},   {"a😀b", 2, 'b'},     {"€", 0, 0x20AC},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(c.text).charAt(c.index), c.expected) << c.text << " @ " << c.index;
    }
}

// Walks in every direction and order give what one forward decode gives, on valid
// text and on malformed bytes where a careless backward step lands elsewhere.
TEST(Str, IndexedReadsAgreeWithForwardDecodeInAnyOrder) {
    const char* texts[] = {
        "plain ascii",
        "h\xC3\xA9llo w\xC3\xB6rld \xE2\x82\xAC \xF0\x9F\x98\x80 end",
        "abc\x80\x80z",             // stray continuation bytes
        "abc\xE0\xC3\xA9xy",        // a 3-byte lead swallowing a 2-byte character
        "abc\xC3\x61\x62\xC3\xA9",  // a 2-byte lead swallowing ASCII
        "abcd\xE0",                 // cut short by the terminator
        "\x80start",
    };
    for (const char* text : texts) {
        std::vector<int> expected = ForwardCodePoints(text);
        int n = static_cast<int>(expected.size());
        // One str serves all the walks below, so each read starts from the position the previous
        // one left behind.
        str s(text);
        ASSERT_EQ(s.length(), n) << text;
        for (int i = n - 1; i >= 0; --i) EXPECT_EQ(s.charAt(i), expected[i]) << text << " back " << i;
        for (int i = 0; i < n; ++i) EXPECT_EQ(s.charAt(i), expected[i]) << text << " fwd " << i;
        // Jumps between the ends and the middle, so the nearest known position keeps changing
        // sides. The range check drops entries that a very short text doesn't have.
        for (int i : {n - 1, 1, n / 2, 0, n - 2, n / 2 + 1}) {
            if (i >= 0 && i < n) {
                EXPECT_EQ(s.charAt(i), expected[i]) << text << " jump " << i;
            }
        }
        // A read past the end gives 0 and must not spoil the remembered position, which the read
        // of the last character right after it would reveal.
        EXPECT_EQ(s.charAt(n), 0);
        EXPECT_EQ(s.charAt(n - 1), n ? expected[n - 1] : 0);
    }
}

// The rows sit on the edges of the encoded sizes; 0 bytes marks a refused value that leaves the
// string empty. Refused are 0, negative values, 0xFEFF, 0xFFFE, 0xFFFF and values above 0x10FFFF,
// while the surrogate 0xD800 is encoded in three bytes.
TEST(Str, CodePointsEncodeWithinLimits) {
    struct Case {
        int codePoint;
        int bytes;
    } cases[] = {
        {0x41, 1},   {0x7F, 1},   {0x80, 2},     {0x7FF, 2},    {0x800, 3},
        {0xD800, 3}, {0xFFFD, 3}, {0x10000, 4},  {0x10FFFF, 4}, {0xFFFE, 0},
        {0xFEFF, 0}, {0xFFFF, 0}, {0x110000, 0}, {-1, 0},       {0, 0},
    };
    for (const Case& c : cases) {
        str s(c.codePoint);
        EXPECT_EQ(s.byteLength(), c.bytes) << std::hex << c.codePoint;
        EXPECT_EQ(s.length(), c.bytes ? 1 : 0) << std::hex << c.codePoint;
        if (c.bytes) {
            EXPECT_EQ(DecodeUtf8(s.c_str()), c.codePoint);
        }
        // Exactly the longest sequence, so EncodeUtf8 must not write a terminator.
        char out[4];
        // Zero is checked through the str constructor only, not by a direct call.
        if (c.codePoint != 0) {
            EXPECT_EQ(EncodeUtf8(c.codePoint, out), c.bytes);
        }
    }

    str s("ab");
    // A refused code point must leave the text and both counts alone; raising the length without
    // adding bytes would show here.
    for (int refused : {0x110000, 0xFFFE, 0}) {
        s += refused;
        EXPECT_EQ(s, "ab");
        EXPECT_EQ(s.length(), 2);
        EXPECT_EQ(s.byteLength(), 2);
        EXPECT_EQ(s + refused, "ab");
    }
    // The highest code point adds one character but four bytes: 2 + 4 = 6.
    s += 0x10FFFF;
    EXPECT_EQ(s.length(), 3);
    EXPECT_EQ(s.byteLength(), 6);
}

// A stray continuation byte, or a lead byte whose continuation is wrong or cut off by the
// terminator, decodes to 0. Overlong forms are still decoded: C1 81 gives (1 << 6) | 1 = 0x41.
TEST(Str, DecodeUtf8RejectsBrokenSequences) {
    struct Case {
        const char* bytes;
        int expected;
    } cases[] = {
        {"\x80", 0},
        {"\xC3(", 0},
        {"\xC3", 0},
        {"\xE2\x82", 0},
        {"\xC1\x81", 0x41},
        {"\xE2\x82\xAC", 0x20AC},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << c.bytes;
    EXPECT_EQ(DecodeUtf8(nullptr), 0);
    EXPECT_EQ(AsciiToLower('Q'), 'q');
    // A value outside ASCII gives 0 and is not passed through, so callers have to handle that case
    // themselves.
    EXPECT_EQ(AsciiToLower(0xC9), 0);
    EXPECT_TRUE(IsDigit('7'));
    EXPECT_FALSE(IsDigit('a'));
}

// A count of -1 runs to the end, but -5 gives an empty text, so other negative counts are not
// treated alike. Start -3 in five characters means 2, from which two characters are ll; -99 stops
// at 0, and a count of 99 is cut at the end.
TEST(Str, Substr) {
    struct Case {
        int start, count;
        const char* expected;
    } cases[] = {
        {2, -1, "llo"},  {-3, 2, "ll"},  {5, -1, ""}, {1, 0, ""},  {0, -1, "héllo"},
        {1, 99, "éllo"}, {-99, 2, "hé"}, {1, -5, ""}, {4, 1, "o"},
    };
    str s("héllo");
    for (const Case& c : cases) {
        str sub = s.substr(c.start, c.count);
        EXPECT_EQ(sub, c.expected) << c.start << "," << c.count;
        EXPECT_EQ(sub.length(), str(c.expected).length());
    }
    EXPECT_EQ(str().substr(0), "");
}

// The rows show what each flag does to a search for l in hello: 4 picks the last match, at 3; 8
// reports the first match at 2 as 3, one past it; 16 accepts a match only at the start position,
// so it fails by default and succeeds from 3. Flag 1 ignores case for ASCII alone, so É does not
// match é. A backward search from 99 begins at the end instead of failing.
TEST(Str, FindCodePoint) {
    struct Case {
        const char* text;
        int codePoint, flags, start, expected;
    } cases[] = {
        {"hello", 'l', 0, str::kDefaultSearchStart, 2},
        {"hello", 'l', 4, str::kDefaultSearchStart, 3},
        {"hello", 'l', 8, str::kDefaultSearchStart, 3},
        {"hello", 'l', 16, str::kDefaultSearchStart, -1},
        {"hello", 'l', 16, 3, 3},
        {"hello", 'l', 4 | 16, 1, -1},
        {"hello", 'L', 1, str::kDefaultSearchStart, 2},
        {"hello", 'L', 0, str::kDefaultSearchStart, -1},
        {"hello", 'o', 0, -1, 4},
        {"hello", 'h', 0, 1, -1},
        {"hello", 'h', 4, 99, 0},
        {"hello", 'l', 0, 5, -1},
        {"héllo", 0xE9, 0, str::kDefaultSearchStart, 1},
        {"HÉLLO", 0xE9, 1, str::kDefaultSearchStart, -1},
        {"", 'a', 0, str::kDefaultSearchStart, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(c.text).find(c.codePoint, c.flags, c.start), c.expected)
            << c.text << " " << c.codePoint << " flags " << c.flags << " start " << c.start;
    }
}

// Starts and results count characters: from 2, the éll at 1 is passed over and the next is found
// at 7. With 8 the result lies behind the whole needle, so lo at 3 gives 3 + 2 = 5. An empty
// needle matches at 0, or at the last character when searching backward, but never in an empty
// text.
TEST(Str, FindString) {
    struct Case {
        const char* text;
        const char* needle;
        int flags, start, expected;
    } cases[] = {
        {"hello", "LO", 1, str::kDefaultSearchStart, 3},
        {"hello", "lo", 8, str::kDefaultSearchStart, 5},
        {"hello", "", 0, str::kDefaultSearchStart, 0},
        {"hello", "", 4, str::kDefaultSearchStart, 4},
        {"", "a", 0, str::kDefaultSearchStart, -1},
        {"", "", 0, str::kDefaultSearchStart, -1},
        {"hello", "l", 4, str::kDefaultSearchStart, 3},
        {"hello", "ll", 16, 2, 2},
        {"hello", "llo", 16, 1, -1},
        {"hello", "hello!", 0, str::kDefaultSearchStart, -1},
        {"hello", "lo", 4, str::kDefaultSearchStart, 3},
        {"hello", "he", 4, 3, 0},
        {"héllo héllo", "éll", 0, 2, 7},
        {"héllo héllo", "ÉLL", 1, str::kDefaultSearchStart, -1},
        {"HÉLLO", "éllo", 1, str::kDefaultSearchStart, -1},
        {"ABCabc", "bc", 1 | 4, str::kDefaultSearchStart, 4},
        {"abcabc", "c", 0, -2, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(c.text).find(str(c.needle), c.flags, c.start), c.expected)
            << c.text << " / " << c.needle << " flags " << c.flags << " start " << c.start;
    }

    str needle("LO");
    EXPECT_EQ(str("hello").find(needle, str::kIgnoreCase), 3);
    // Ignoring case must not lower the caller's needle in place.
    EXPECT_EQ(needle, "LO");
}

// The earliest position in the text wins, not the order of the set: " ,ö" gives the comma at 5
// although the space is listed first. Members are compared as whole characters, and -5 in twelve
// characters starts at 7.
TEST(Str, FindFirstOf) {
    struct Case {
        const char* text;
        const char* set;
        int start, expected;
    } cases[] = {
        {"hello, wörld", " ,ö", str::kDefaultSearchStart, 5},
        {"hello, wörld", "öw", 0, 7},
        {"hello, wörld", "ö", -5, 8},
        {"hello", "xyz", 0, -1},
        {"hello", "", 0, -1},
        {"", "a", 0, -1},
        {"hello", "h", 5, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(c.text).findFirstOf(c.set, c.start), c.expected) << c.text << " / " << c.set;
    }
}

// Without flag 2 one match is replaced, the first or, with 4, the last; with 2 they all are,
// whatever 4 says. Inserted text is not searched again, otherwise replacing a by aa would never
// finish. An empty search text changes nothing.
TEST(Str, Replace) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        int flags;
        const char* expected;
    } cases[] = {
        {"a%%b%%", "%%", "%", 2, "a%b%"},
        {"a%%b%%", "%%", "%", 0, "a%b%%"},
        {"a.b.c", ".", "::", 2, "a::b::c"},
        {"a.b.c", ".", "::", 4, "a.b::c"},
        {"a.b.c", ".", "", 2 | 4, "abc"},
        {"aXbx", "x", "y", 1 | 2, "ayby"},
        {"éaé", "é", "e", 2, "eae"},
        {"aaa", "a", "aa", 2, "aaaaaa"},
        {"abc", "", "x", 2, "abc"},
        {"abc", "z", "x", 2, "abc"},
        {"", "a", "x", 2, ""},
        {"hello", "l", "L", 2 | 8, "heLLo"},
    };
    for (const Case& c : cases) {
        str s(c.text);
        s.replace(c.from, c.to, c.flags);
        EXPECT_EQ(s, c.expected) << c.text << " " << c.from << "->" << c.to << " flags " << c.flags;
        EXPECT_EQ(s.length(), str(c.expected).length()) << c.expected;
    }

    str self("abc");
    // The replacement is the string being changed, so its text from before the call must be used:
    // a + abc + c.
    self.replace("b", self);
    EXPECT_EQ(self, "aabcc");
}

TEST(Str, EraseAndInsert) {
    // A count of -1 erases to the end, so -2 removes the last two characters. A start past the end
    // removes nothing, and one too far before the beginning counts as 0.
    struct EraseCase {
        int start, count;
        const char* expected;
    } erases[] = {
        {1, 2, "hlo"},   {-2, -1, "hél"}, {9, 1, "héllo"},  {0, 100, ""},
        {2, 0, "héllo"}, {4, 1, "héll"},  {-99, 1, "éllo"},
    };
    for (const EraseCase& c : erases) {
        str s("héllo");
        s.charAt(4);  // a cache beyond the erased range must not survive the move
        s.erase(c.start, c.count);
        EXPECT_EQ(s, c.expected) << c.start << "," << c.count;
        EXPECT_EQ(s.length(), str(c.expected).length());
        EXPECT_EQ(s.charAt(-1), str(c.expected).charAt(-1));
    }

    // An index past the end appends, and -1 means before the last character: 2 - 1 = 1 in "ab".
    struct InsertCase {
        const char* text;
        int index;
        const char* piece;
        const char* expected;
    } inserts[] = {
        {"ab", 0, "x", "xab"}, {"ab", 99, "x", "abx"}, {"ab", 1, "é", "aéb"},         {"ab", -1, "x", "axb"},
        {"ab", 1, "", "ab"},   {"", 3, "x", "x"},      {"wörld", 2, "ß€", "wöß€rld"},
    };
    for (const InsertCase& c : inserts) {
        str s(c.text);
        // Puts the remembered position on the last character, which an insertion before it moves
        // to another byte offset.
        s.charAt(-1);
        s.insert(c.index, c.piece);
        EXPECT_EQ(s, c.expected) << c.text << " @ " << c.index;
        EXPECT_EQ(s.length(), str(c.expected).length());
        EXPECT_EQ(s.charAt(-1), str(c.expected).charAt(-1));
    }

    str self("ab");
    // The inserted piece is the old text of the same string: a + ab + b.
    self.insert(1, self);
    EXPECT_EQ(self, "aabb");
}

TEST(Str, ConcatenationAndAppendKeepCounts) {
    str a("é");
    str b("ab");
    // Only a is asked for its length before the join, so the total of 3 can't rely on both
    // operands having been counted.
    EXPECT_EQ(a.length(), 1);
    str joined = a + b;
    EXPECT_EQ(joined, "éab");
    EXPECT_EQ(joined.length(), 3);
    EXPECT_EQ("x" + b, "xab");
    EXPECT_EQ(b + 0xE9, "abé");

    str grown;
    // Fifty one-byte and fifty two-byte characters make 100 characters in 150 bytes, and the
    // string has to grow repeatedly on the way.
    for (int i = 0; i < 100; ++i) grown += (i % 2) ? str("é") : str("a");
    EXPECT_EQ(grown.length(), 100);
    EXPECT_EQ(grown.byteLength(), 150);
    EXPECT_EQ(grown.charAt(99), 0xE9);

    str doubled("xé");
    // Source and target are the same string, so growing it must not lose the text still to be
    // copied.
    doubled += doubled;
    EXPECT_EQ(doubled, "xéxé");
    EXPECT_EQ(doubled.length(), 4);

    str bytes("ab");
    bytes.append("cdef", 2);
    EXPECT_EQ(bytes, "abcd");
    // The source lies inside the string's own buffer: bytes 1 and 2 of abcd are bc, and they must
    // arrive intact even if the append moves the text.
    bytes.append(bytes.c_str() + 1, 2);
    EXPECT_EQ(bytes, "abcdbc");
}

// Every changing operation must leave other holders of the record alone.
TEST(Str, CopiesShareUntilOneChanges) {
    const std::pair<const char*, std::function<void(str&)>> changes[] = {
        {"+= str", [](str& s) { s += "!"; }},
        {"+= code point", [](str& s) { s += 0xE9; }},
        {"append", [](str& s) { s.append("xy", 2); }},
        {"insert", [](str& s) { s.insert(1, "-"); }},
        {"erase", [](str& s) { s.erase(1, 1); }},
        {"replace", [](str& s) { s.replace("l", "L", str::kAll); }},
        {"toLower", [](str& s) { s.toLower(); }},
        {"reserve", [](str& s) { s.reserve(100); }},
        {"assign", [](str& s) { s.assign("zz", 2); }},
        {"assign C string", [](str& s) { s = "other"; }},
    };
    for (const auto& change : changes) {
        // The mixed case gives toLower a capital and the replacement a small l to work on, so each
        // change in the table has an effect.
        str original("HeLlo");
        original.length();
        str copy(original);
        // Equal pointers prove that the record is shared before the change; without that the
        // checks below would show nothing.
        EXPECT_EQ(copy.c_str(), original.c_str()) << change.first;
        change.second(copy);
        EXPECT_EQ(original, "HeLlo") << change.first;
        EXPECT_EQ(original.length(), 5) << change.first;
        // Reserving affects room, not text, so the copy stays equal.
        if (change.first != std::string("reserve")) {
            EXPECT_NE(copy, original) << change.first;
        }
    }

    str a("text");
    str b = a;
    b = b;
    EXPECT_EQ(b, "text");
    // The assigned text belongs to the string itself and must not be released before it has been
    // taken over.
    b = b.c_str();
    EXPECT_EQ(b, "text");
    EXPECT_EQ(a.substr(0), a);
    EXPECT_EQ(a.charAt(2), 'x');
    EXPECT_EQ(a.c_str(), str(a).c_str());  // reads on the owning thread never copy
}

// A request below 16 is raised to that floor, while 200 is taken as it is. Building from a byte
// range starts at 16 as well, but a C string gets just its bytes and the terminator: 3 + 1 = 4.
TEST(Str, ReserveKeepsTextAndFloor) {
    str s("héllo");
    s.length();
    s.reserve(4);
    EXPECT_EQ(s, "héllo");
    EXPECT_EQ(s.length(), 5);
    EXPECT_GE(RecordOf(s)->mCapacity, 16);
    s.reserve(200);
    EXPECT_EQ(RecordOf(s)->mCapacity, 200);
    str range("abc", 3);
    EXPECT_EQ(RecordOf(range)->mCapacity, 16);
    EXPECT_EQ(RecordOf(str("abc"))->mCapacity, 4);
}

// The first argument is the character where parsing starts, with negative values counted from the
// end. In "é 7" character 1 is the space, which is skipped, although byte 1 lies inside é. A start
// past the end gives 0, and a number too large for int stops at INT_MAX.
TEST(Str, NumberConversions) {
    EXPECT_EQ(str("ab 42").toInt(3), 42);
    EXPECT_EQ(str("ab 42").toInt(9), 0);
    EXPECT_EQ(str("ab 42").toInt(-2), 42);
    EXPECT_EQ(str("-17x").toInt(), -17);
    EXPECT_EQ(str("99999999999").toInt(), INT_MAX);
    EXPECT_EQ(str("é 7").toInt(1), 7);
    EXPECT_EQ(str().toInt(), 0);
    EXPECT_EQ(str("ff").toUInt(0, 16), 255u);
    EXPECT_EQ(str("777").toUInt(0, 8), 511u);
    EXPECT_FLOAT_EQ(str("2.5").toFloat(0), 2.5f);
    EXPECT_FLOAT_EQ(str("x=0.25").toFloat(2), 0.25f);
    EXPECT_FLOAT_EQ(str("abc").toFloat(5), 0.0f);
}

TEST(Str, OrderingIsByteOrder) {
    EXPECT_LT(str("A"), str("B"));
    EXPECT_LT(str("B"), str("a"));
    // é begins with byte 0xC3, which must compare as greater than z, 0x7A; signed bytes would turn
    // the order round.
    EXPECT_GT(str("é"), str("z"));
    EXPECT_TRUE(str("é") > "z");
    EXPECT_TRUE("z" < str("é"));
    EXPECT_EQ(str("ABC").compare("abc", str::kIgnoreCase), 0);
    EXPECT_NE(str("ABC").compare("abc"), 0);
    EXPECT_LT(str("ab").compare("abc"), 0);
    EXPECT_TRUE(str("ab") != "abc");
    EXPECT_TRUE(str("ab") == "ab");

    std::map<str, int> ordered{{"b", 2}, {"a", 1}, {"é", 3}, {"B", 0}};
    std::string keys;
    for (const auto& kv : ordered) keys += kv.first.c_str();
    EXPECT_EQ(keys, "Babé");

    std::unordered_map<str, int> hashed;
    hashed[str("key")] = 1;
    // Equal texts in separate records must hash alike: the joined key raises the existing entry
    // from 1 to 2. The default and the empty string likewise share one entry, hence two entries in
    // total.
    hashed[str("k") + str("ey")] += 1;
    hashed[str()] = 5;
    EXPECT_EQ(hashed.size(), 2u);
    EXPECT_EQ(hashed[str("key")], 2);
    EXPECT_EQ(hashed[str("")], 5);
}

TEST(Str, IsAscii) {
    EXPECT_TRUE(str("plain").isAscii());
    EXPECT_TRUE(str().isAscii());
    EXPECT_FALSE(str("é").isAscii());
    // The literal is split because a and b are hex digits and would otherwise be read as part of
    // the escape.
    EXPECT_FALSE(str("\xC3"
                     "ab")
                     .isAscii());
}

TEST(Str, ToLowerTouchesOnlyAscii) {
    str s("ÀBC déF");
    s.toLower();
    EXPECT_EQ(s, "Àbc déf");
}

TEST(Str, SprintfBeyondTheLocalBuffer) {
    // The lengths surround 4096: 4095 characters and a terminator fill that many bytes exactly,
    // and one more character no longer fits.
    for (int n : {10, 4095, 4096, 5000}) {
        std::string text(static_cast<size_t>(n), 'x');
        str s = str::sprintf("%s", text.c_str());
        EXPECT_EQ(s.byteLength(), n);
        EXPECT_EQ(s.length(), n);
        EXPECT_EQ(s.charAt(n - 1), 'x');
        EXPECT_EQ(std::string(s.c_str()), text);
    }
    EXPECT_EQ(str::sprintf("%d-%s", 7, "x"), "7-x");
    EXPECT_EQ(str::sprintf("%05000d", 3).length(), 5000);
}

// Each of the two bad calls logs one line. A negative length gives an empty string, and appending
// from null leaves the existing text as it was.
TEST(Str, BadByteRangesAreLoggedAndEmpty) {
    TLogCapture capture;
    str s("abc", -1);
    EXPECT_EQ(s, "");
    str t("ab");
    t.append(nullptr, 4);
    EXPECT_EQ(t, "ab");
    EXPECT_EQ(gStrLog.size(), 2u);
}

// A copy read on another engine thread takes its own record; the creator's position
// cache is never driven from there. Run under ThreadSanitizer as well.
TEST(Str, ReadOnAnotherThreadLeavesTheCreatorsCacheAlone) {
    const int mainIndex = GetCurrentThreadIndex();
    str original("h\xC3\xA9llo w\xC3\xB6rld, \xC3\xA9t\xC3\xA9 \xE2\x82\xAC and more text after it");
    // Leaves the remembered position on the w, index 6, where the creator's later reads find it
    // again.
    original.charAt(6);
    const TStrData* record = RecordOf(original);
    const int cachedIndex = record->mCachedCharIndex;
    const int cachedOffset = record->mCachedByteOffset;
    ASSERT_EQ(cachedIndex, 6);

    // Both copies are made before the thread starts, so it receives strings that still share the
    // creator's record.
    str copy(original);
    str copyForFind(original);
    int seen[3] = {};
    // The starting values are the opposite of what is expected, so a thread that did nothing would
    // fail the test.
    bool sharedBefore = false, sharedAfter = true;
    std::thread reader([&] {
        // Repeated until the index differs from the creator's; with the same one the reader would
        // pass for the owning thread and keep the shared record.
        do {
            AssignThreadIndex();
        } while (GetCurrentThreadIndex() == mainIndex);
        sharedBefore = RecordOf(copy) == record;
        seen[0] = copy.charAt(17);
        seen[1] = copy.charAt(1);
        seen[2] = copyForFind.find("more");
        sharedAfter = RecordOf(copy) == record;
    });
    // The creator keeps driving its own cache meanwhile, always back to index 6.
    int sum = 0;
    for (int i = 0; i < 2000; ++i) sum += original.charAt(6);
    // The results are plain variables written by the thread, so they may be read only after the
    // join.
    reader.join();

    EXPECT_EQ(sum, 2000 * 'w');
    EXPECT_TRUE(sharedBefore);
    EXPECT_FALSE(sharedAfter);
    EXPECT_EQ(seen[0], 0x20AC);
    EXPECT_EQ(seen[1], 0xE9);
    EXPECT_EQ(seen[2], 23);
    EXPECT_EQ(RecordOf(original), record);
    EXPECT_EQ(record->mCachedCharIndex, cachedIndex);
    EXPECT_EQ(record->mCachedByteOffset, cachedOffset);
    EXPECT_EQ(copy, original);
}
