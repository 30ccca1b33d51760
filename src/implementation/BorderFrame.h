#pragma once
// Draws a frame of eight pictures around a rectangle: the corners centred on
// the rectangle's corners, the edges tiled between the corners' inner
// halves, centred on the rectangle's sides.

#include "core/foundation/TRect.h"

namespace lantern_works {

class Image;

struct BorderFrame {
    enum Piece { kTopLeft, kTop, kTopRight, kRight, kBottomRight, kBottom, kBottomLeft, kLeft, kPieceCount };

    // A missing picture is left out.
    static void Draw(Image* const (&images)[kPieceCount], const KS50::TRect& rect);
};

}  // namespace lantern_works
