#include <SDL.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "core/foundation/THostServices.h"
#include "core/foundation/TPlatform.h"
#include "platform/TPlatformData.h"

using namespace KS50;

// The alert blocks until dismissed, so it is never shown here: these are the
// cases in which the host declines to show it.
TEST(HostAlert, NotShownWithoutVideoOrWithNoWindow) {
    TPlatform::ClearConfig();
    // This program's GL checks keep SDL's video up to its end (HeadlessGL.h):
    // the case without video runs in a fresh start of the program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
                fprintf(stderr, "video is up\n");
                _exit(2);
            }
            _exit(HostShowAlert("!!CRASH!!", "no video") ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");

    const char* driver = getenv("SDL_VIDEODRIVER");
    const std::string previous = driver ? driver : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    TPlatform::SetConfig("nowindow", "1");
    EXPECT_FALSE(HostShowAlert("!!CRASH!!", "no window"));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    TPlatform::ClearConfig();
    if (driver) {
        setenv("SDL_VIDEODRIVER", previous.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
}

// The message box is as wide as its longest line: the host breaks the text so
// that no line is longer than the columns the screen has room for, an East
// Asian wide character or an emoji taking two.
TEST(HostAlert, TextIsWrappedToTheColumns) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"abcd efghi", "abcd efghi"},
        {"abcd efghij", "abcd\nefghij"},
        {"a b c d e f g h", "a b c d e\nf g h"},
        {"abcdefghij", "abcdefghij"},
        {"abcdefghijk", "abcdefghij\nk"},
        {"/usr/share/games/x", "/usr/\nshare/\ngames/x"},
        {"in /usr/share/games/x.", "in /usr/\nshare/\ngames/x."},
        {"a\n\nb c", "a\n\nb c"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\n\xC3\xA9"},
        // Wide characters.
        {"\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2",
         "\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2"},
        {"\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2",
         "\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\n\xE6\xBC\xA2"},
        {"\xE6\xBC\xA2\xE6\xBC\xA2 \xE6\xBC\xA2\xE6\xBC\xA2x",
         "\xE6\xBC\xA2\xE6\xBC\xA2 \xE6\xBC\xA2\xE6\xBC\xA2x"},
        {"\xE6\xBC\xA2\xE6\xBC\xA2 \xE6\xBC\xA2\xE6\xBC\xA2xy",
         "\xE6\xBC\xA2\xE6\xBC\xA2\n\xE6\xBC\xA2\xE6\xBC\xA2xy"},
        {"abcdefgh\xF0\x9F\x8E\x88", "abcdefgh\xF0\x9F\x8E\x88"},
        {"abcdefghi\xF0\x9F\x8E\x88", "abcdefghi\n\xF0\x9F\x8E\x88"},
        {"/x/\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2/y",
         "/x/\n\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2/y"},
        // The marks that close a word go with its last other character.
        {"abcdefghi.", "abcdefghi."},
        {"abcdefghij.", "abcdefghi\nj."},
        {"abcdefghi..", "abcdefgh\ni.."},
        {"abcdefghi/.", "abcdefghi\n/."},
        {"abcdefghi\xE3\x80\x82", "abcdefgh\ni\xE3\x80\x82"},
        // Emoji of the older blocks are wide too.
        {"\xE2\xAD\x90\xE2\xAD\x90\xE2\xAD\x90\xE2\xAD\x90\xE2\xAD\x90",
         "\xE2\xAD\x90\xE2\xAD\x90\xE2\xAD\x90\xE2\xAD\x90\xE2\xAD\x90"},
        {"\xE2\xAD\x90\xE2\xAD\x90\xE2\xAD\x90\xE2\xAD\x90\xE2\xAD\x90x",
         "\xE2\xAD\x90\xE2\xAD\x90\xE2\xAD\x90\xE2\xAD\x90\xE2\xAD\x90\nx"},
        // An accent, a joiner and what it joins go with the character before.
        {"abcdefghij\xCC\x81", "abcdefghi\nj\xCC\x81"},
        {"abcdefghi\xE2\x80\x8Dj", "abcdefgh\ni\xE2\x80\x8Dj"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WrapAlertText(c.text, 10), c.expected);
    }
    // A character wider than a line takes one of its own.
    EXPECT_EQ(WrapAlertText("\xE6\xBC\xA2\xE6\xBC\xA2 a", 1), "\xE6\xBC\xA2\n\xE6\xBC\xA2\na");
}

// The box grows with its lines and its button lies below them: past the rows
// the screen has room for, the longest word (a folder's path) loses its middle,
// and then words or lines in the middle of the text.
TEST(HostAlert, TooManyLinesCutTheTextInItsMiddle) {
    const std::string text = "in /aaaa/bbbb/cccc/dddd/eeee/ffff.";
    const std::string whole = "in /aaaa/\nbbbb/cccc/\ndddd/eeee/\nffff.";
    const struct {
        int rows;
        const char* expected;
    } cases[] = {
        {5, whole.c_str()},
        {4, whole.c_str()},
        // A line's worth shorter at a time, down to a line.
        {3, "in /aaaa/\nbbb...eee/\nffff."},
        {2, "in\n/aaa...ff."},
        // As short as it gets.
        {1, "in\n/aaa...ff."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(FitAlertText(text, 10, c.rows), c.expected);
    }
    // Short words: those in the middle go, as few as make the lines fit; so do
    // short lines.
    const std::string words = "one two three four five six seven eight nine ten";
    EXPECT_EQ(FitAlertText(words, 10, 6), "one two\nthree four\nfive six\nseven\neight nine\nten");
    EXPECT_EQ(FitAlertText(words, 10, 5), "one two\nthree four\n... seven\neight nine\nten");
    EXPECT_EQ(FitAlertText(words, 10, 3), "one two\nthree ...\nnine ten");
    EXPECT_EQ(FitAlertText("one\ntwo\nthree\nfour\nfive", 10, 5), "one\ntwo\nthree\nfour\nfive");
    EXPECT_EQ(FitAlertText("one\ntwo\nthree\nfour\nfive", 10, 4), "one\ntwo\n...\nfive");
    EXPECT_EQ(FitAlertText("one\ntwo\nthree\nfour\nfive", 10, 3), "one\n...\nfive");
    // The ends of a path in characters, not bytes.
    std::string accents = "/";
    for (int i = 0; i < 19; ++i) accents += "\xC3\xA9";
    accents += "x";
    EXPECT_EQ(FitAlertText(accents, 10, 1), "/\xC3\xA9\xC3\xA9\xC3\xA9...\xC3\xA9\xC3\xA9x");
}
