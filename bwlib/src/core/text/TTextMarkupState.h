#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/foundation/TVector.h"
#include "core/foundation/str.h"

namespace KS50 {

// One entry of the mark-up's font stack.
struct TTextFontState {
    str face;
    int size = 16;
    TVec4 color;
    // The colour is the graphic's own (no tag set it).
    bool baseColor = true;
};

// The mark-up interpreter's state: the font and alignment stacks and the
// styles the tags switch. One per text graphic, reset for every layout.
// Pushes past the 32 entries count on without writing; reads take the entry
// at min(index, 31), so a deep nesting never reaches outside the stacks.
struct TTextMarkupState {
    static constexpr int kStackSize = 32;

    TTextFontState fonts[kStackSize];
    int fontIndex = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int alignments[kStackSize] = {};
    int alignmentIndex = 0;
    str linkId;
    TVec4 linkColor;
    bool linkColorBase = false;
    float outlineSize = 0;
    TVec4 outlineColor;
    int track = 0;

    // Index 0 of both stacks, styles off; alignment entry 0 is -1 (the text
    // graphic's own alignment).
    void Reset();

    TTextFontState& TopFont() { return fonts[fontIndex < kStackSize ? fontIndex : kStackSize - 1]; }
    int TopAlignment() const { return alignments[alignmentIndex < kStackSize ? alignmentIndex : kStackSize - 1]; }
    // entry on top; counts on without writing once the stack is full.
    void PushFont(const TTextFontState& entry);
    void PopFont();
    void PushAlignment(int alignment);
    void PopAlignment();
};

// Mark-up tags as the text holds them: "<name attribute='value' ...>".
namespace TextMarkup {

// Reads the tag that starts at chars[pos]: spaces outside quotes dropped,
// lower case except in a value up to its first space, at most 128
// characters. False when chars[pos] is not "<" or the text ends before ">";
// otherwise end is the index after the tag.
bool ReadTag(const std::vector<uint32_t>& chars, size_t pos, std::string& tag, size_t& end);
// Whether the tag's name starts with name.
bool IsTag(const std::string& tag, const char* name);
// The quoted value after the first occurrence of name; false when there is none.
bool GetTagAttribute(const std::string& tag, const char* name, std::string& value);
// "#RRGGBB" (opaque) or, with eightDigits allowed, "#RRGGBBAA"; the "#" is optional.
TVec4 ParseColor(const std::string& value, bool eightDigits);

}  // namespace TextMarkup

}  // namespace KS50
