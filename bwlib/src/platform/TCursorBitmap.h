#pragma once

struct SDL_Surface;

namespace KS50 {

class TTexture;

// The texture's pixels as a cursor image of its size: four bytes a pixel in
// the order A, R, G, B, rows of width x 4 bytes. Null when the texture cannot
// be locked for reading. The caller frees the surface.
SDL_Surface* MakeCursorBitmap(TTexture* texture);

}  // namespace KS50
