// Writes the sample zoom-in overlay: a dusky picture and its mask, whose red
// byte becomes the picture's alpha, darker towards the edges. The game draws
// it enlarged 8.1 times over the play area.
//   overlaysample OUTDIR   (data/assets/surfaces/sample_zoom_overlay)

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/files/TFile.h"
#include "core/texture/ImageCodecs.h"

namespace fs = std::filesystem;

namespace {

// 128 x 86 times 8.1 covers the 1024 x 683 play area.
constexpr int kWidth = 128;
constexpr int kHeight = 86;

// Blue, green, red, alpha bytes.
uint32_t Pixel(int blue, int green, int red) {
    return uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16 | 0xFF000000u;
}

std::vector<uint32_t> Picture() {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) pixels[size_t(y) * kWidth + x] = Pixel(40 + y / 4, 20, 15);
    }
    return pixels;
}

std::vector<uint32_t> Mask() {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double dx = (x + 0.5 - kWidth / 2.0) / (kWidth / 2.0);
            const double dy = (y + 0.5 - kHeight / 2.0) / (kHeight / 2.0);
            const double edge = std::min(1.0, std::sqrt(dx * dx + dy * dy));
            const int alpha = int(150 + 80 * edge);
            pixels[size_t(y) * kWidth + x] = Pixel(alpha, alpha, alpha);
        }
    }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: overlaysample OUTDIR\n");
        return 2;
    }
    const fs::path folder = fs::absolute(argv[1]);
    fs::create_directories(folder);
    // The writers write through engine files: the folder becomes the user root.
    KS50::SetRootDirectories(folder.c_str(), folder.c_str(), folder.c_str());
    const std::vector<uint32_t> picture = Picture();
    const std::vector<uint32_t> mask = Mask();
    if (!KS50::WriteJpeg("user:overlays_pr_zoominoverlay.jpg", 0.9f, kWidth, kHeight, kWidth * 4,
                         reinterpret_cast<const uint8_t*>(picture.data())) ||
        !KS50::WritePngFile("user:overlays_pr_zoominoverlay_alpha.png",
                            reinterpret_cast<const uint8_t*>(mask.data()), kWidth, kHeight, kWidth * 4)) {
        std::fprintf(stderr, "overlaysample: the overlay could not be written\n");
        return 1;
    }
    return 0;
}
