/*
 * Draws the base class's text after zero, one or two copies shifted by one unit, chosen by the
 * style. The order matters, since each later draw lands over the earlier ones.
 */
#include "implementation/LwTextGraphic.h"

#include "engine/core/Common.h"

using KS50::TVec2;
using KS50::TVec4;

namespace lantern_works {

LwTextGraphic::LwTextGraphic(const KS50::str& text, int width, int height, unsigned flags,
                             const KS50::str& fontName, int fontSize, const TVec4& color)
    : TTextGraphic(text, width, height, flags, fontName, fontSize, color) {}

void LwTextGraphic::Draw(const TVec2& position, unsigned maxHeight, float scale, float alpha,
                         const boost::shared_ptr<KS50::TTexture>& target) {
    const TVec2 offset(1, 1);
    switch (mStyle) {
        case kPlain:
            break;
        // The black copy takes the text colour's w, so text at 0.5 casts a shadow at 0.5.
        case kShadow:
            // The copies take their colour for the draw only: no new layout.
            DrawInColor(position + offset, maxHeight + 1, scale, alpha, target, TVec4(0, 0, 0, GetColor().w));
            break;
        case kEngraved:
            // A faint light copy on one side and a darker one on the opposite side make the edges
            // look cut in.
            DrawInColor(position + offset, maxHeight, scale, alpha, target, TVec4(1.0f, 1.0f, 1.0f, 0.19f));
            DrawInColor(position - offset, maxHeight, scale, alpha, target, TVec4(0.1f, 0.1f, 0.1f, 0.42f));
            break;
        default:
            RaiseFatalError("Unknown style");
    }
    TTextGraphic::Draw(position, maxHeight, scale, alpha, target);
}

}  // namespace lantern_works
