/*
 * Adapts a text graphic to the interface the frame statistics overlay draws with: the wrapper
 * holds one graphic by value and forwards text changes and draws to it.
 */
#include "core/text/TOverlayText.h"

#include "core/text/TTextGraphic.h"

namespace KS50 {

namespace {

class TOverlayText final : public TOverlayTextGraphic {
public:
    TOverlayText(const str& text, int width, int height, int flags, const str& fontName, int fontSize,
                 const TVec4& color)
        : mGraphic(text, width, height, static_cast<unsigned>(flags), fontName, fontSize, color) {}

    void SetText(const str& text) override { mGraphic.SetText(text); }
    void Draw(const TVec2& position, unsigned width, float scale, float second,
              const boost::shared_ptr<TTexture>& target) override {
        // `width` arrives as the graphic's maximum height and `second` as its alpha, so neither
        // affects wrapping.
        mGraphic.Draw(position, width, scale, second, target);
    }

private:
    TTextGraphic mGraphic;
};

}  // namespace

TOverlayTextGraphic* CreateOverlayText(const str& text, int layoutWidth, int layoutHeight, int flags,
                                       const str& fontName, int fontSize, const TVec4& color) {
    return new TOverlayText(text, layoutWidth, layoutHeight, flags, fontName, fontSize, color);
}

}  // namespace KS50
