#include "implementation/dialogs/TextualContent.h"

#include "implementation/dialogs/DialogLayout.h"

namespace lantern_works {

namespace {

const int32_t kMeasuringHeight = 800;

}  // namespace

TextualContent::TextualContent() : TextWindowContent("textual") {}

void TextualContent::SetText(const KS50::str& text) {
    const KS50::TRect area = RegionRect("textarea");
    Text().SetTextRect(KS50::TRect(area.left, area.top, area.right, area.top + kMeasuringHeight));
    Text().SetText(text);
}

void TextualContent::LayoutText() {
    bounds = LayoutTextualWindow(RegionRect("textarea"), RegionRect("bg"), Text().GetTextExtents());
}

}  // namespace lantern_works
