#include <gtest/gtest.h>

#include <string>

#include "core/text/TextFitting.h"

using namespace KS50;

namespace {

// A box of `room` characters: the text fits when it is no longer than that.
std::string FitInto(const std::string& text, size_t room, size_t step, size_t shortest) {
    return FitByCutting(text, step, shortest, [room](const std::string& candidate) {
        return CountUtf8Characters(candidate) <= room;
    });
}

const char kPath[] = "in /aaaa/bbbb/cccc/dddd/eeee/ffff.";  // 34 characters, the path 31

TEST(TextFitting, TheLongestWordLosesItsMiddleAStepAtATimeUntilTheTextFits) {
    const struct {
        size_t room;
        const char* expected;
    } cases[] = {
        {34, kPath},
        {33, "in /aaaa/bbbb...eeee/ffff."},
        {26, "in /aaaa/bbbb...eeee/ffff."},
        {25, "in /aaaa/.../ffff."},
        {18, "in /aaaa/.../ffff."},
        // No shorter than the shortest.
        {17, "in /aaa...ff."},
        {13, "in /aaa...ff."},
        // Still too long at the shortest: the last try.
        {12, "in /aaa...ff."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        EXPECT_EQ(FitInto(kPath, c.room, 8, 10), c.expected);
    }
}

TEST(TextFitting, EachLongWordIsCutInItsTurnAndShortWordsStay) {
    // One path at the shortest is enough: the other stays whole.
    EXPECT_EQ(FitInto("/abcdefghijkl and /mnopqrstuvwx", 25, 100, 7), "/a...kl and /mnopqrstuvwx");
    // One character past that: the other path is cut too.
    EXPECT_EQ(FitInto("/abcdefghijkl and /mnopqrstuvwx", 24, 100, 7), "/a...kl and /m...wx");
    // Too short a word to hold more than the "...": no cut.
    EXPECT_EQ(FitInto(kPath, 10, 8, 3), kPath);
    // A step of nothing still moves on.
    EXPECT_EQ(FitInto(kPath, 33, 0, 10), "in /aaaa/bbbb/ccc...dd/eeee/ffff.");
}

// Past what cutting long words gives, whole words go from the middle of the
// longest paragraph, or whole paragraphs from the middle of the text; the
// first and last of them stay.
TEST(TextFitting, WordsThenParagraphsInTheMiddleGiveWayToAnEllipsis) {
    const struct {
        const char* text;
        size_t room;
        const char* expected;
    } cases[] = {
        // 33 characters of short words.
        {"one two three four five six seven", 33, "one two three four five six seven"},
        {"one two three four five six seven", 32, "one two three ... five six seven"},
        {"one two three four five six seven", 31, "one two ... five six seven"},
        {"one two three four five six seven", 26, "one two ... five six seven"},
        {"one two three four five six seven", 25, "one two ... six seven"},
        {"one two three four five six seven", 13, "one ... seven"},
        // Still too long: the last try.
        {"one two three four five six seven", 12, "one ... seven"},
        // The long word is cut first, down to the shortest, then the words.
        {"one two /aaaa/bbbb/cccc/dddd three four", 29, "one two /aaa...ddd three four"},
        {"one two /aaaa/bbbb/cccc/dddd three four", 28, "one two ... three four"},
        // Short paragraphs lose none of their words: paragraphs go instead.
        {"first\nsecond\nthird\nfourth\nfifth", 31, "first\nsecond\nthird\nfourth\nfifth"},
        {"first\nsecond\nthird\nfourth\nfifth", 30, "first\nsecond\n...\nfourth\nfifth"},
        {"first\nsecond\nthird\nfourth\nfifth", 29, "first\nsecond\n...\nfourth\nfifth"},
        {"first\nsecond\nthird\nfourth\nfifth", 28, "first\n...\nfourth\nfifth"},
        {"first\nsecond\nthird\nfourth\nfifth", 14, "first\n...\nfifth"},
        // The longest paragraph where it is enough, else the paragraphs, else
        // the paragraphs and then the words of those left, the longest first.
        {"aa bb cc dd ee\nff gg hh\nii jj\nkk ll mm nn oo", 39, "aa ... ee\nff gg hh\nii jj\nkk ll mm nn oo"},
        {"aa bb cc dd ee\nff gg hh\nii jj\nkk ll mm nn oo", 38, "aa bb cc dd ee\n...\nkk ll mm nn oo"},
        {"aa bb cc dd ee\nff gg hh\nii jj\nkk ll mm nn oo", 33, "aa bb cc dd ee\n...\nkk ll mm nn oo"},
        {"aa bb cc dd ee\nff gg hh\nii jj\nkk ll mm nn oo", 32, "aa ... dd ee\n...\nkk ll mm nn oo"},
        {"aa bb cc dd ee\nff gg hh\nii jj\nkk ll mm nn oo", 26, "aa ... ee\n...\nkk ... nn oo"},
        {"aa bb cc dd ee\nff gg hh\nii jj\nkk ll mm nn oo", 25, "aa ... ee\n...\nkk ... oo"},
        // A cut no shorter than what it takes out is not made.
        {"ab c de\nfg", 5, "ab c de\nfg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.room));
        EXPECT_EQ(FitInto(c.text, c.room, 100, 10), c.expected);
    }
}

TEST(TextFitting, CharactersAreCountedAndKeptWhole) {
    std::string accents = "/";
    for (int i = 0; i < 19; ++i) accents += "\xC3\xA9";
    accents += "x";
    EXPECT_EQ(CountUtf8Characters(accents), 21u);
    EXPECT_EQ(LongestWord("a " + accents + "\nb"), accents);
    EXPECT_EQ(FitInto(accents, 10, 10, 10), "/\xC3\xA9\xC3\xA9\xC3\xA9...\xC3\xA9\xC3\xA9x");
    // The first of two equally long words.
    EXPECT_EQ(LongestWord("abc de\nfgh"), "abc");
    EXPECT_EQ(LongestWord(""), "");
}

}  // namespace
