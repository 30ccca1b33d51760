/*
 * Tracks the styles that inline tags switch and turns tag characters into strings and colours.
 * ReadTag cuts one tag out of the text and normalises it; IsTag and GetTagAttribute then search
 * that string, relying on its "<" at index 0 and its lower-case names, and ParseColor turns an
 * attribute's value into a colour.
 */
#include "core/text/TTextMarkupState.h"

#include <cstdlib>

namespace KS50 {

// The font entries are left alone, so entry 0 keeps what was last written there until the caller
// fills it.
void TTextMarkupState::Reset() {
    fontIndex = 0;
    bold = italic = underline = false;
    alignmentIndex = 0;
    alignments[0] = -1;
    linkId = str();
    linkColor = TVec4();
    linkColorBase = false;
    outlineSize = 0;
    outlineColor = TVec4();
    track = 0;
}

void TTextMarkupState::PushFont(const TTextFontState& entry) {
    // Counting on past the end keeps pops paired with pushes: after 33 pushes two pops lead back
    // to entry 31, as its own push left it.
    if (++fontIndex < kStackSize) fonts[fontIndex] = entry;
}

void TTextMarkupState::PopFont() {
    if (fontIndex > 0) --fontIndex;
}

void TTextMarkupState::PushAlignment(int alignment) {
    if (++alignmentIndex < kStackSize) alignments[alignmentIndex] = alignment;
}

void TTextMarkupState::PopAlignment() {
    if (alignmentIndex > 0) --alignmentIndex;
}

namespace TextMarkup {

namespace {

constexpr size_t kMaxTagLength = 128;

void AppendUtf8(std::string& out, uint32_t c) {
    char bytes[4];
    const int n = EncodeUtf8(static_cast<int>(c), bytes);
    out.append(bytes, static_cast<size_t>(n));
}

}  // namespace

bool ReadTag(const std::vector<uint32_t>& chars, size_t pos, std::string& tag, size_t& end) {
    if (pos >= chars.size() || chars[pos] != '<') return false;
    tag.clear();
    size_t collected = 0;
    bool quoted = false;
    bool lower = true;
    for (size_t i = pos; i < chars.size(); ++i) {
        uint32_t c = chars[i];
        if (c == ' ') {
            // A space turns lower-casing back on even inside quotes: Face="My Font" is read as
            // face="My font".
            lower = true;
            if (!quoted) continue;
        }
        if (c == '=') lower = false;
        if (lower && c < 128) c = static_cast<uint32_t>(AsciiToLower(static_cast<int>(c)));
        AppendUtf8(tag, c);
        ++collected;
        if (c == '"' || c == '\'') quoted = !quoted;
        if (c == '>' || collected == kMaxTagLength) {
            end = i + 1;
            return true;
        }
    }
    return false;
}

// Compares a prefix only, from after the "<": "b" also matches "<br>", so longer names have to be
// tested first.
bool IsTag(const std::string& tag, const char* name) { return tag.compare(1, std::string(name).size(), name) == 0; }

bool GetTagAttribute(const std::string& tag, const char* name, std::string& value) {
    const size_t at = tag.find(name);
    if (at == std::string::npos) return false;
    size_t open = tag.find('"', at);
    if (open == std::string::npos) open = tag.find('\'', at);
    if (open == std::string::npos) return false;
    size_t close = tag.find('"', open + 1);
    if (close == std::string::npos) close = tag.find('\'', open + 1);
    if (close == std::string::npos) return false;
    value = tag.substr(open + 1, close - open - 1);
    return true;
}

TVec4 ParseColor(const std::string& value, bool eightDigits) {
    const std::string digits = !value.empty() && value[0] == '#' ? value.substr(1) : value;
    const uint32_t v = static_cast<uint32_t>(std::strtoull(digits.c_str(), nullptr, 16));
    if (eightDigits && digits.size() == 8) {
        return TVec4::FromColorBytes(uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
    }
    // Without a valid hex digit at the start v is 0, which gives opaque black.
    return TVec4::FromColorBytes(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255);
}

}  // namespace TextMarkup

}  // namespace KS50
