/*
 * Copies a locked texture into a new SDL surface, pixel by pixel, so that the bytes lie in a fixed
 * order. The texture is unlocked before returning, and the surface passes to the caller.
 */
#include "platform/TCursorBitmap.h"

#include <SDL.h>

#include "core/foundation/LogLine.h"
#include "core/texture/TTexture.h"

namespace KS50 {

SDL_Surface* MakeCursorBitmap(TTexture* texture) {
    if (!texture) return nullptr;
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!texture->Lock(&pixels, &pitch, 1)) return nullptr;
    const int width = texture->GetWidth();
    const int height = texture->GetHeight();
    SDL_Surface* image = nullptr;
    // The texture's pitch is compared with the width because it counts 32-bit pixels; the
    // surface's pitch below counts bytes.
    if (pixels && width > 0 && height > 0 && pitch >= width) {
        // ARGB32 is the byte order A, R, G, B whatever the machine's word order.
        image = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB32);
        if (!image) LogLine(str::getFormatted("No cursor image of %dx%d: %s", width, height, SDL_GetError()));
    }
    if (image) {
        for (int y = 0; y < height; ++y) {
            const uint32_t* source = pixels + static_cast<size_t>(y) * pitch;
            uint8_t* row = static_cast<uint8_t*>(image->pixels) + static_cast<size_t>(y) * image->pitch;
            for (int x = 0; x < width; ++x) {
                const uint32_t pixel = source[x];
                // Shifting makes the result independent of the machine's byte order: 0x80FF4000 is
                // stored as 80, FF, 40, 00.
                row[4 * x + 0] = static_cast<uint8_t>(pixel >> 24);
                row[4 * x + 1] = static_cast<uint8_t>(pixel >> 16);
                row[4 * x + 2] = static_cast<uint8_t>(pixel >> 8);
                row[4 * x + 3] = static_cast<uint8_t>(pixel);
            }
        }
    }
    // Reached with or without an image, so a successful Lock is always paired with an Unlock.
    texture->Unlock();
    return image;
}

}  // namespace KS50
