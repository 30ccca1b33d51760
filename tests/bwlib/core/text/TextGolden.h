/*
 * Checks a drawn image against a reference PNG, or rewrites that PNG when an environment variable
 * asks for it. A test copies its pixels into the image struct and passes it on with a folder and a
 * file name. The PNG's bytes then go through a memory file to the codec's reader, and the two
 * images are compared pixel by pixel. Both modes change state of the file layer that is shared by
 * the whole program: its root directories or its memory files.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/files/TFile.h"
#include "core/texture/ImageCodecs.h"

// Reviewed reference images of the text tests, in the text tests' fixtures.
namespace text_golden {

// Words 0xAARRGGBB, rows top first.
struct TImage {
    TImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int width, height;
    std::vector<uint32_t> pixels;
};

// Compares red, green and blue; alpha is the background's own. With
// KS50_WRITE_GOLDEN set, writes the image as the new reference instead.
inline void ExpectMatchesGolden(const TImage& image, const std::string& folder, const std::string& name,
                                int tolerance, double allowedShare = 0.0) {
    const std::string path = folder + "/" + name;
    // Only the variable's presence is tested, so an empty value also switches to writing.
    if (std::getenv("KS50_WRITE_GOLDEN")) {
        // The file layer writes below its roots only.
        KS50::SetRootDirectories(folder.c_str(), folder.c_str(), folder.c_str());
        // On a little-endian machine a word 0xAARRGGBB lies in memory as blue, green, red, alpha,
        // the byte order the comparison below reads.
        EXPECT_TRUE(KS50::WritePngFile(("user:" + name).c_str(), reinterpret_cast<const uint8_t*>(image.pixels.data()),
                                       image.width, image.height, image.width * 4));
        KS50::SetRootDirectories("", "", "");
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    // Static, so the bytes stay in place even when an assertion returns before the memory file is
    // replaced.
    static std::string bytes;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::string memoryName = "golden-" + name;
    KS50::AddMemoryFile(memoryName.c_str(), bytes.data(), bytes.size());
    uint8_t* golden = nullptr;
    int width = 0, height = 0, alpha = 0;
    ASSERT_TRUE(KS50::ReadPngFile(memoryName.c_str(), &golden, &width, &height, &alpha));
    KS50::AddMemoryFile(memoryName.c_str(), nullptr, 0);
    ASSERT_EQ(width, image.width);
    ASSERT_EQ(height, image.height);
    long differing = 0;
    int reported = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* g = golden + (static_cast<size_t>(y) * width + x) * 4;
            const uint32_t p = image.At(x, y);
            const int got[3] = {int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF)};
            bool off = false;
            // With a tolerance of 2, 100 against 102 passes and 100 against 103 makes the pixel
            // count as differing, once however many channels are off.
            for (int c = 0; c < 3; ++c) off = off || std::abs(got[c] - g[c]) > tolerance;
            if (!off) continue;
            ++differing;
            // Single pixels are reported only when none may differ, and at most five of them, so a
            // wholly wrong image does not flood the output.
            if (allowedShare == 0.0 && ++reported <= 5)
                ADD_FAILURE() << name << " differs at " << x << "," << y << ": got bgr " << got[0] << " " << got[1]
                              << " " << got[2] << ", want " << int(g[0]) << " " << int(g[1]) << " " << int(g[2]);
        }
    }
    KS50::FreePngPixels(golden);
    // The limit is cut to a whole number: a share of 0.001 of a 440 x 500 image allows 220 pixels.
    EXPECT_LE(differing, static_cast<long>(allowedShare * width * height)) << name;
}

}  // namespace text_golden
