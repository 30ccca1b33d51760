// A ".mvec" vector font image, then every glyph's metrics and outline walked.
#include <cstring>

#include "FuzzInput.h"
#include "core/text/TMvecFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    // The font reads its image in place: an exact-size copy lets the sanitizer see any overrun.
    uint8_t* image = new uint8_t[size ? size : 1];
    if (size) std::memcpy(image, data, size);
    KS50::TMvecFont font(image, size);
    for (int glyph = 0; glyph < font.GetGlyphCount(); ++glyph) {
        (void)(font.GetAdvance(glyph) + font.GetInkLeft(glyph) + font.GetInkRight(glyph) + font.GetInkTop(glyph) +
               font.GetInkBottom(glyph) + font.GetGlyphFit(glyph));
        const uint8_t* outline = font.GetOutline(glyph);
        if (!outline) fuzz::Fail("a glyph of a loaded font has no outline");
        if (outline < image || outline >= image + size) fuzz::Fail("an outline lies outside the image");
        if (!KS50::TMvecFont::IsStreamInside(image, size, size_t(outline - image)))
            fuzz::Fail("a loaded font keeps an outline that runs past the image");
    }
    (void)font.FindGlyph('W');
    (void)(font.GetAscent() + font.GetDescent() + font.GetMargin(true));
    return 0;
}
