// Writes the animated spark texture of the sample particle data: four 32 x 32
// frames side by side in one PNG, a white glow that shrinks and dims from
// frame to frame, and the animation description that cuts it.
//   sparkframes OUTDIR     writes OUTDIR/sparkframes.png and OUTDIR/spark.xml

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/files/TFile.h"
#include "core/texture/ImageCodecs.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSide = 32;
constexpr int kFrames = 4;

// Blue, green, red, alpha words, top row first: white, with the glow in alpha.
std::vector<uint32_t> Frames() {
    const int width = kSide * kFrames;
    std::vector<uint32_t> image(size_t(width) * kSide);
    for (int frame = 0; frame < kFrames; ++frame) {
        const float radius = 15.0f - 3.0f * float(frame);
        const float peak = 1.0f - 0.2f * float(frame);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const float dx = float(x) + 0.5f - kSide / 2.0f;
                const float dy = float(y) + 0.5f - kSide / 2.0f;
                const float d = std::sqrt(dx * dx + dy * dy) / radius;
                // A bright core with a soft edge and a faint cross of rays.
                float glow = std::max(0.0f, 1.0f - d);
                glow = glow * glow * peak;
                const float rays = std::max(0.0f, 1.0f - std::min(std::fabs(dx), std::fabs(dy)) / 1.5f) *
                                   std::max(0.0f, 1.0f - d * 0.8f) * 0.5f * peak;
                const float alpha = std::min(1.0f, glow + rays);
                image[size_t(y) * width + size_t(frame * kSide + x)] =
                    uint32_t(alpha * 255.0f + 0.5f) << 24 | 0x00FFFFFFu;
            }
        }
    }
    return image;
}

std::string Description() {
    std::string xml = "<sequence name=\"spark\">\n  <img name=\"sparkframes.png\" w=\"" +
                      std::to_string(kSide * kFrames) + "\" h=\"" + std::to_string(kSide) +
                      "\"/>\n  <framelist>\n";
    for (int frame = 0; frame < kFrames; ++frame) {
        xml += "    <frame x=\"" + std::to_string(frame * kSide) + "\" y=\"0\" w=\"" + std::to_string(kSide) +
               "\" h=\"" + std::to_string(kSide) + "\"/>\n";
    }
    return xml + "  </framelist>\n</sequence>\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sparkframes OUTDIR\n");
        return 2;
    }
    const fs::path out(argv[1]);
    fs::create_directories(out);
    // The PNG writer writes through engine files: the folder becomes the user root.
    const fs::path folder = fs::absolute(out);
    KS50::SetRootDirectories(folder.c_str(), folder.c_str(), folder.c_str());
    const std::vector<uint32_t> image = Frames();
    if (!KS50::WritePngFile("user:sparkframes.png", reinterpret_cast<const uint8_t*>(image.data()),
                            kSide * kFrames, kSide, kSide * kFrames * 4)) {
        std::fprintf(stderr, "sparkframes: the image could not be written\n");
        return 1;
    }
    std::ofstream xml(out / "spark.xml", std::ios::binary | std::ios::trunc);
    xml << Description();
    if (!xml) {
        std::fprintf(stderr, "sparkframes: spark.xml could not be written\n");
        return 1;
    }
    return 0;
}
