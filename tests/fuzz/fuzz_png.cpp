/*
 * Decodes the input as a PNG file opened by name.
 */
#include "FuzzInput.h"
#include "core/texture/ImageCodecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TFuzzFile file("fuzz.png", data, size);
    uint8_t* pixels = nullptr;
    int width = 0, height = 0, format = 0, hasAlpha = 0;
    // Whatever format and hasAlpha report, the check counts four bytes a pixel: a 5x2 image ends
    // at index 39.
    if (KS50::LoadPng("fuzz.png", &pixels, &width, &height, &format, &hasAlpha)) {
        // Touch the last byte, so a short buffer shows.
        volatile uint8_t last = pixels[static_cast<size_t>(width) * height * 4 - 1];
        (void)last;
        KS50::FreePngPixels(pixels);
    }
    return 0;
}
