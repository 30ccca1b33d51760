#pragma once

#include "core/text/TTextGraphic.h"

namespace lantern_works {

// The engine's laid-out text drawn in one of the game's styles: plain, with a
// drop shadow, or engraved. The extra copies draw the one layout in their
// own colour.
class LwTextGraphic : public KS50::TTextGraphic {
public:
    enum Style { kPlain = 0, kShadow = 1, kEngraved = 2 };

    LwTextGraphic(const KS50::str& text, int width, int height, unsigned flags, const KS50::str& fontName,
                  int fontSize, const KS50::TVec4& color);

    // A style other than the three is fatal when the text is drawn.
    void SetStyle(int style) { mStyle = style; }
    int GetStyle() const { return mStyle; }

    void Draw(const KS50::TVec2& position, unsigned maxHeight, float scale, float alpha,
              const boost::shared_ptr<KS50::TTexture>& target) override;

private:
    int mStyle = kPlain;
};

}  // namespace lantern_works
