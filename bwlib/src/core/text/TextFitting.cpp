#include "core/text/TextFitting.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace KS50 {

namespace {

const std::string kEllipsis = "...";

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

using Fits = std::function<bool(const std::string&)>;

// The longest word cut a step at a time while fits does not take the text;
// `fitted` tells whether it did in the end.
std::string CutLongWords(const std::string& text, size_t step, size_t shortest, const Fits& fits,
                         bool& fitted) {
    std::string cut = text;
    fitted = fits(cut);
    if (fitted || shortest <= kEllipsis.size()) return cut;
    step = std::max<size_t>(step, 1);
    while (true) {
        const Span word = FindLongestWord(cut);
        const std::string longest = cut.substr(word.start, word.length);
        const size_t characters = CountUtf8Characters(longest);
        if (characters <= shortest) break;
        const size_t total = characters > shortest + step ? characters - step : shortest;
        cut = cut.substr(0, word.start) + CutInMiddle(longest, total) + cut.substr(word.start + word.length);
        fitted = fits(cut);
        if (fitted) break;
    }
    return cut;
}

// The parts of text[from, to) between separators, empty ones too.
std::vector<Span> Parts(const std::string& text, size_t from, size_t to, char separator) {
    std::vector<Span> parts;
    for (size_t at = from;;) {
        const size_t end = std::min(text.find(separator, at), to);
        parts.push_back(Span{at, end - at});
        if (end >= to) break;
        at = end + 1;
    }
    return parts;
}

// The text with its parts [first, last) as one "...", the separators around them kept.
std::string WithoutParts(const std::string& text, const std::vector<Span>& parts, size_t first, size_t last) {
    const Span& end = parts[last - 1];
    return text.substr(0, parts[first].start) + kEllipsis + text.substr(end.start + end.length);
}

// The fewest parts cut out around `middle` (a byte offset) that make the text
// fit; the first and the last part always stay, so the reader still sees how
// the text starts and ends. Whole parts go, so no word is broken. When even
// all the others together are not enough, the text without them.
std::string CutMiddle(const std::string& text, const std::vector<Span>& parts, size_t middle,
                      const Fits& fits, bool& fitted) {
    fitted = false;
    const size_t count = parts.size();
    if (count < 3) return text;
    // The cuts in the order they grow: from the part at the middle, a part at a
    // time on the side that reaches less far from it.
    size_t first = 1;
    while (first < count - 2 && parts[first].start + parts[first].length < middle) ++first;
    size_t last = first + 1;
    std::vector<std::pair<size_t, size_t>> cuts{{first, last}};
    const auto distance = [&](size_t from, size_t to) { return from > to ? from - to : to - from; };
    while (first > 1 || last < count - 1) {
        const size_t left = distance(middle, parts[first].start);
        const size_t right = distance(parts[last - 1].start + parts[last - 1].length, middle);
        if (first > 1 && (last == count - 1 || left <= right)) {
            --first;
        } else {
            ++last;
        }
        cuts.emplace_back(first, last);
    }
    const auto cutBy = [&](size_t n) {
        return WithoutParts(text, parts, cuts[n - 1].first, cuts[n - 1].second);
    };
    // Cutting more parts seldom makes the text taller: halving finds the
    // fewest in a few tries, and what it returns has been seen to fit.
    size_t tooFew = 0;
    size_t enough = cuts.size();
    std::string best = cutBy(enough);
    // Parts no longer than the "..." together are left as they are.
    if (CountUtf8Characters(best) >= CountUtf8Characters(text)) return text;
    if (!fits(best)) return best;
    fitted = true;
    while (enough - tooFew > 1) {
        const size_t n = tooFew + (enough - tooFew) / 2;
        std::string candidate = cutBy(n);
        if (fits(candidate)) {
            enough = n;
            best = std::move(candidate);
        } else {
            tooFew = n;
        }
    }
    return best;
}

// The indices of the paragraphs, the longest first (the first of equals first).
std::vector<size_t> LongestFirst(const std::string& text, const std::vector<Span>& paragraphs) {
    std::vector<size_t> characters;
    std::vector<size_t> order;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        characters.push_back(CountUtf8Characters(text.substr(paragraphs[i].start, paragraphs[i].length)));
        order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return characters[a] > characters[b]; });
    return order;
}

// CutMiddle over the paragraph's words; spaces side by side part no word.
std::string CutParagraph(const std::string& text, const Span& paragraph, const Fits& fits, bool& fitted) {
    std::vector<Span> words = Parts(text, paragraph.start, paragraph.start + paragraph.length, ' ');
    words.erase(std::remove_if(words.begin(), words.end(), [](const Span& word) { return word.length == 0; }),
                words.end());
    return CutMiddle(text, words, paragraph.start + paragraph.length / 2, fits, fitted);
}

}  // namespace

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

size_t CountUtf8Characters(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), StartsCharacter));
}

bool IsClosingMark(uint32_t c) {
    static constexpr uint32_t kMarks[] = {'.',    ',',    ';',    ':',    '!',    '?',    ')',    ']',
                                          '}',    '"',    '\'',   0x2019, 0x201D, 0x2026, 0x3001, 0x3002,
                                          0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0xFF01, 0xFF09, 0xFF0C,
                                          0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D};
    return std::find(std::begin(kMarks), std::end(kMarks), c) != std::end(kMarks);
}

bool IsAttachedMark(uint32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200C || c == 0x200D ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0100 && c <= 0xE01EF);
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

std::string FitByCutting(const std::string& text, size_t step, size_t shortest,
                         const std::function<bool(const std::string&)>& fits) {
    bool fitted = false;
    std::string cut = CutLongWords(text, step, shortest, fits, fitted);
    if (fitted) return cut;
    const std::vector<Span> paragraphs = Parts(cut, 0, cut.size(), '\n');
    // The middle of the one paragraph that says the most where that is
    // enough; else paragraphs go, rather than the middle of every short one.
    std::string shorter = CutParagraph(cut, paragraphs[LongestFirst(cut, paragraphs).front()], fits, fitted);
    if (fitted) return shorter;
    cut = CutMiddle(cut, paragraphs, cut.size() / 2, fits, fitted);
    if (fitted) return cut;
    // The paragraphs left are too long: their middles go too, the longest
    // first. Cutting one leaves the others at their places in the order.
    for (const size_t paragraph : LongestFirst(cut, Parts(cut, 0, cut.size(), '\n'))) {
        cut = CutParagraph(cut, Parts(cut, 0, cut.size(), '\n')[paragraph], fits, fitted);
        if (fitted) break;
    }
    return cut;
}

}  // namespace KS50
