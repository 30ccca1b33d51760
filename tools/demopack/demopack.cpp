// Writes the engine host's demo pack (data/assets/demo.bwp): a 64 x 64 PNG
// panel and a 64 x 64 JPEG lamp with the round mask beside it.
//   demopack OUT.bwp

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/files/TFile.h"
#include "core/texture/ImageCodecs.h"
#include "tools/packtool/PackWriter.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSide = 64;

// Blue, green, red, alpha words, top row first.
using Image = std::vector<uint32_t>;

// Rows 0 to 31 are opaque magenta (0xFFFF00FF) and rows 32 to 63 opaque cyan (0xFF00FFFF), so a
// flipped image or swapped colour channels show at once.
Image Panel() {
    Image image(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) image[y * kSide + x] = y < kSide / 2 ? 0xFFFF00FFu : 0xFF00FFFFu;
    return image;
}

Image Lamp() { return Image(kSide * kSide, 0xFFF0C828u); }

// Opaque inside a circle of radius 20 about the centre, clear outside.
Image LampMask() {
    Image image(kSide * kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Distances are doubled to stay in whole numbers, because the centre lies between
            // pixels 31 and 32. The radius of 20 becomes 40: at y = 32, x = 51 gives 39 * 39 + 1 =
            // 1522, inside 1600, while x = 52 gives 41 * 41 + 1 = 1682, outside.
            const int dx = 2 * x + 1 - kSide, dy = 2 * y + 1 - kSide;
            // Both words have full alpha; the mask is in the colour, white for opaque and black
            // for clear.
            image[y * kSide + x] = dx * dx + dy * dy <= 40 * 40 ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
    return image;
}

// The codecs write through engine files, so the scratch folder is the user root.
bool Encode(const fs::path& scratch, const char* name, const Image& image, std::string& bytes) {
    const std::string engineName = std::string("user:") + name;
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(image.data());
    // The extension alone picks the codec, so any name that does not end in .jpg is written as
    // PNG.
    const bool jpeg = fs::path(name).extension() == ".jpg";
    const bool written = jpeg ? KS50::WriteJpeg(engineName.c_str(), 1.0f, kSide, kSide, kSide * 4, pixels)
                              : KS50::WritePngFile(engineName.c_str(), pixels, kSide, kSide, kSide * 4);
    if (!written) return false;
    // Reads back the file just written as "user:" plus name, which works only after main has made
    // scratch the user root.
    std::ifstream in(scratch / name, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !bytes.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demopack OUT.bwp\n");
        return 2;
    }
    char pattern[] = "/tmp/demopack-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern has to be a writable array.
    if (!mkdtemp(pattern)) return 1;
    const fs::path scratch(pattern);
    KS50::SetRootDirectories(scratch.c_str(), scratch.c_str(), scratch.c_str());

    const struct {
        const char* scratchName;
        const char* packName;
        Image image;
    } images[] = {
        {"panel.png", "demo/panel.png", Panel()},
        {"lamp.jpg", "demo/lamp.jpg", Lamp()},
        {"lamp.mask.png", "demo/lamp.mask.png", LampMask()},
    };
    std::vector<packtool::TPackEntry> entries;
    bool ok = true;
    for (const auto& image : images) {
        std::string bytes;
        if (!Encode(scratch, image.scratchName, image.image, bytes)) {
            std::fprintf(stderr, "demopack: %s could not be encoded\n", image.scratchName);
            ok = false;
            break;
        }
        entries.push_back({image.packName, bytes});
    }
    // The folder goes before ok is looked at, so a failed encode leaves no scratch files either.
    // The error code keeps a failed removal from throwing.
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    if (!ok) return 1;

    const std::string pack = packtool::MakePack(entries);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(pack.data(), static_cast<std::streamsize>(pack.size()));
    if (!out) {
        std::fprintf(stderr, "demopack: %s could not be written\n", argv[1]);
        return 1;
    }
    return 0;
}
