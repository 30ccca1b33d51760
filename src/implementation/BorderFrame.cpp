/*
 * Draws each corner picture at its corner point, then fits four tiled strips between the corners,
 * sizing each strip from half of the neighbouring corner pictures. It keeps no state, and null
 * pictures pass through: a null corner or edge is not drawn, and a null corner still feeds a
 * default size into its strips.
 */
#include "implementation/BorderFrame.h"

#include "core/foundation/SaturatedCast.h"
#include "engine/visualitem/Image.h"

namespace lantern_works {

namespace {

KS50::TPoint SizeOf(const Image* image) { return image ? image->GetSize() : KS50::TPoint(); }

// A frame at the end of the integer range: its pieces stop there.
int32_t Plus(int32_t value, int64_t by) { return KS50::SaturatedInt32(int64_t(value) + by); }

void Tile(Image* image, const KS50::TRect& over) {
    if (image) image->DrawTiled(over, 1.0f);
}

}  // namespace

void BorderFrame::Draw(Image* const (&images)[kPieceCount], const KS50::TRect& rect) {
    const int32_t L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const struct {
        Piece piece;
        KS50::TPoint at;
    } corners[] = {{kTopLeft, {L, T}}, {kTopRight, {R, T}}, {kBottomRight, {R, B}}, {kBottomLeft, {L, B}}};
    for (const auto& corner : corners) {
        if (Image* image = images[corner.piece]) image->DrawAtPoint(corner.at, 1.0f);
    }
    const KS50::TPoint tl = SizeOf(images[kTopLeft]);
    const KS50::TPoint tr = SizeOf(images[kTopRight]);
    const KS50::TPoint br = SizeOf(images[kBottomRight]);
    const KS50::TPoint bl = SizeOf(images[kBottomLeft]);
    // With L = 100, T = 50 and both top corners 40 by 30, the strip starts at x = 120, ends 20
    // before R and runs from y = 35 to 65.
    Tile(images[kTop],
         KS50::TRect(Plus(L, tl.x / 2), Plus(T, -tl.y / 2), Plus(R, -tr.x / 2), Plus(T, tr.y / 2)));
    Tile(images[kBottom],
         KS50::TRect(Plus(L, bl.x / 2), Plus(B, -bl.y / 2), Plus(R, -br.x / 2), Plus(B, br.y / 2)));
    Tile(images[kLeft],
         KS50::TRect(Plus(L, -tl.x / 2), Plus(T, tl.y / 2), Plus(L, bl.x / 2), Plus(B, -bl.y / 2)));
    Tile(images[kRight],
         KS50::TRect(Plus(R, -tr.x / 2), Plus(T, tr.y / 2), Plus(R, br.x / 2), Plus(B, -br.y / 2)));
}

}  // namespace lantern_works
