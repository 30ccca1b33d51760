#include "core/text/TextFitting.h"

#include <algorithm>

namespace KS50 {

namespace {

const std::string kEllipsis = "...";

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

struct Span {
    size_t start = 0;
    size_t length = 0;
};

Span FindLongestWord(const std::string& text) {
    Span longest;
    size_t longestCharacters = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find_first_of(" \n", at), text.size());
        const size_t characters = CountUtf8Characters(text.substr(at, end - at));
        if (characters > longestCharacters) {
            longest = Span{at, end - at};
            longestCharacters = characters;
        }
        at = end + 1;
    }
    return longest;
}

// The word's first and last characters around "...", `total` characters in all.
// Cutting a word cut before gives what cutting the whole word would: the
// earlier "..." lies inside the part that goes.
std::string CutInMiddle(const std::string& word, size_t total) {
    const size_t characters = CountUtf8Characters(word);
    const size_t keep = total - kEllipsis.size();
    const size_t tail = keep / 2;
    const size_t head = keep - tail;
    return word.substr(0, Utf8OffsetOf(word, head)) + kEllipsis +
           word.substr(Utf8OffsetOf(word, characters - tail));
}

}  // namespace

size_t CountUtf8Characters(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), StartsCharacter));
}

size_t Utf8OffsetOf(const std::string& text, size_t characters) {
    size_t at = 0;
    for (size_t seen = 0; at < text.size(); ++at) {
        if (StartsCharacter(text[at]) && seen++ == characters) break;
    }
    return at;
}

std::string LongestWord(const std::string& text) {
    const Span word = FindLongestWord(text);
    return text.substr(word.start, word.length);
}

std::string FitByCuttingLongWords(const std::string& text, size_t step, size_t shortest,
                                  const std::function<bool(const std::string&)>& fits) {
    std::string fitted = text;
    if (fits(fitted) || shortest <= kEllipsis.size()) return fitted;
    step = std::max<size_t>(step, 1);
    while (true) {
        const Span word = FindLongestWord(fitted);
        const std::string longest = fitted.substr(word.start, word.length);
        const size_t characters = CountUtf8Characters(longest);
        if (characters <= shortest) break;
        const size_t total = characters > shortest + step ? characters - step : shortest;
        fitted = fitted.substr(0, word.start) + CutInMiddle(longest, total) +
                 fitted.substr(word.start + word.length);
        if (fits(fitted)) break;
    }
    return fitted;
}

}  // namespace KS50
