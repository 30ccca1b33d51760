#pragma once
// Making a text that is too long for its box shorter where it says the least:
// its longest word, which is a folder's path when the text names one, loses
// its middle to "...", so that its start and its end still name the folder;
// when that is not enough, whole words in the middle of its longest paragraph
// go, or whole paragraphs in its middle.
// Shared by the host's alert (lines of columns) and the game's text windows
// (lines of its own font). Counts are UTF-8 characters, never cut through.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace KS50 {

// Whether the byte starts a UTF-8 character (is no continuation byte).
bool StartsCharacter(char byte);
// Characters in the UTF-8 text; a byte that cannot start one is not counted.
size_t CountUtf8Characters(const std::string& text);
// Byte offset after the first `characters` characters of the UTF-8 text.
size_t Utf8OffsetOf(const std::string& text, size_t characters);

// A mark that closes a word (".", ")", the full stop of East Asian text...):
// a word broken for its line keeps it, so no line starts with such marks alone.
bool IsClosingMark(uint32_t c);
// A character drawn with the one before it (a combining accent, a joiner, a
// variation selector): a line never starts with it.
bool IsAttachedMark(uint32_t c);

// The text's longest word (the first of equals); words are parted by spaces
// and line breaks.
std::string LongestWord(const std::string& text);

// The text itself when fits takes it. Else its longest word is cut in its
// middle, `step` characters shorter at a time but never below `shortest`
// characters, until fits takes the text; a word at `shortest` is left and the
// next longest cut in its turn (a `shortest` of "..." or less cuts no word).
// While the text still does not fit, the fewest words in the middle of its
// longest paragraph (paragraphs are parted by line breaks) that make it fit
// give way to "...", the paragraph's first and last words kept. Where that
// paragraph is not enough, the fewest paragraphs in the middle of the text
// give way to a line "...", its first and last paragraphs kept; where that is
// not enough either, it is done all the same and the paragraphs left lose
// their middle words, the longest first. With nothing left to cut, the
// shortest text tried.
std::string FitByCutting(const std::string& text, size_t step, size_t shortest,
                         const std::function<bool(const std::string&)>& fits);

}  // namespace KS50
