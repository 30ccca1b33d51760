/*
 * Puts a text into the window and derives the window's bounds from the room that text takes.
 * SetText keeps the whole text but leaves the bounds alone, so LayoutText has to follow it.
 * FitHeight measures shorter versions in the same way until the window is low enough, always
 * starting from the whole text.
 */
#include "implementation/dialogs/TextualContent.h"

#include <algorithm>
#include <string>

#include "core/foundation/LogLine.h"
#include "core/text/TextFitting.h"
#include "implementation/LwTextGraphic.h"
#include "implementation/dialogs/DialogLayout.h"

namespace lantern_works {

namespace {

const int32_t kMeasuringHeight = 800;

}  // namespace

TextualContent::TextualContent() : TextWindowContent("textual") {}

void TextualContent::SetText(const KS50::str& text) {
    const KS50::TRect area = RegionRect("textarea");
    // Only the region's top and width count here; its own height would limit the box.
    Text().SetTextRect(KS50::TRect(area.left, area.top, area.right, area.top + kMeasuringHeight));
    Text().SetText(text);
    wholeText = text;
}

void TextualContent::LayoutText() {
    bounds = LayoutTextualWindow(RegionRect("textarea"), RegionRect("bg"), Text().GetTextExtents());
}

void TextualContent::FitHeight(int32_t height) {
    VisualItem& text = Text();
    // Without a text graphic there are no lines to count, and the bounds stay as they were.
    if (!text.text) return;
    const KS50::TRect area = RegionRect("textarea");
    const KS50::TRect background = RegionRect("bg");
    const std::string whole = wholeText.c_str();
    // Each trial writes its candidate into the real text item, so the item holds whatever was
    // tried last.
    const auto fits = [&](const std::string& candidate) {
        text.SetText(candidate.c_str());
        return LayoutTextualWindow(area, background, text.GetTextExtents()).Height() <= height;
    };
    // The successful trial has already left the whole text in the item; only the bounds remain to
    // be set.
    if (fits(whole)) {
        LayoutText();
        return;
    }
    // A line's worth of characters: as many as a line holds of the longest word alone.
    const std::string word = KS50::LongestWord(whole);
    text.SetText(word.c_str());
    const size_t lines = static_cast<size_t>(std::max(text.text->GetLineCount(), 1));
    // Division rounded up: a word of 50 characters on 3 lines gives (50 + 2) / 3 = 17. The two
    // lower limits of 1 prevent a division by zero and a cut of no characters.
    const size_t perLine = std::max<size_t>((KS50::CountUtf8Characters(word) + lines - 1) / lines, 1);
    const std::string fitted = KS50::FitByCutting(whole, perLine, perLine, fits);
    // Set again because the last candidate tried need not be the one chosen.
    text.SetText(fitted.c_str());
    KS50::LogLine(KS50::str::getFormatted(
                      "A text window shows its text shortened to fit the screen; in full: %1%", wholeText)
                      .c_str());
    LayoutText();
}

}  // namespace lantern_works
