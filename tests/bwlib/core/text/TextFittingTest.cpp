#include <gtest/gtest.h>

#include <string>

#include "core/text/TextFitting.h"

using namespace KS50;

namespace {

// A box of `room` characters: the text fits when it is no longer than that.
std::string FitInto(const std::string& text, size_t room, size_t step, size_t shortest) {
    return FitByCuttingLongWords(text, step, shortest, [room](const std::string& candidate) {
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
    // Nothing longer than the shortest: the text as it is, though it does not fit.
    EXPECT_EQ(FitInto("a b c d e f", 3, 2, 4), "a b c d e f");
    // Too short a word to hold more than the "...": no cut.
    EXPECT_EQ(FitInto(kPath, 10, 8, 3), kPath);
    // A step of nothing still moves on.
    EXPECT_EQ(FitInto(kPath, 33, 0, 10), "in /aaaa/bbbb/ccc...dd/eeee/ffff.");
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
