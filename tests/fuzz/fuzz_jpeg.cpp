/*
 * Decodes the input as a JPEG file opened by name.
 */
#include "FuzzInput.h"
#include "core/texture/ImageCodecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TFuzzFile file("fuzz.jpg", data, size);
    uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    // The sizes are used only on success; at four bytes a pixel, a 2x3 image ends at index 23.
    if (KS50::ReadJpeg("fuzz.jpg", &pixels, &width, &height)) {
        // Touch the last byte, so a short buffer shows.
        volatile uint8_t last = pixels[static_cast<size_t>(width) * height * 4 - 1];
        (void)last;
        KS50::FreeJpegPixels(pixels);
    }
    return 0;
}
