// Decoding a 1024 x 1024 PNG and JPEG through the engine's readers (engine file
// on disk) against the bare library decoding the same bytes from memory, and
// the engine's writers.

#include <benchmark/benchmark.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <png.h>

#include "core/files/TFile.h"
#include "core/texture/ImageCodecs.h"

namespace {

// The reading runs decode a file on disk through the engine and the same bytes from memory through
// libpng or libjpeg, and the writing runs encode one generated picture again and again. They all
// share a lazily built fixture, which makes the pixels, points the engine's user folder at a
// temporary directory and writes both files before the first timed loop. Reading rates count
// compressed file bytes, so they compare only within one format, while writing rates count pixels.
constexpr int kSide = 1024;

// A photo-like picture: smooth gradients with a little texture.
std::vector<uint8_t> MakePixels() {
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
    uint32_t noise = 12345;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &pixels[(static_cast<size_t>(y) * kSide + x) * 4];
            // The top three bits add 0 to 7. The cast wraps past 255: at x = y = 1023 the gradient
            // gives 255, so a noise of 7 makes 262, stored as 6.
            p[0] = static_cast<uint8_t>((x + y) / 8 + (noise >> 29));
            p[1] = static_cast<uint8_t>(y / 4);
            p[2] = static_cast<uint8_t>(x / 4 + (noise >> 30));
            // Alpha falls from 255 in the top row to 128 in the bottom one (1023 / 8 = 127), so
            // the PNG can't be reduced to opaque pixels.
            p[3] = static_cast<uint8_t>(255 - y / 8);
        }
    }
    return pixels;
}

// A file that can't be opened gives an empty string, not an error.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A throw-away user folder holding bench.png and bench.jpg, written by the
// engine's own writers, and their bytes in memory.
class TImageFiles {
public:
    TImageFiles() {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/ks50-image-bench-XXXXXX";
        mRoot = mkdtemp(pattern);
        // Must come before the writers, whose "user:" names resolve to this folder.
        KS50::SetRootDirectories(mRoot.c_str(), mRoot.c_str(), mRoot.c_str());
        pixels = MakePixels();
        ok = KS50::WritePngFile("user:bench.png", pixels.data(), kSide, kSide, kSide * 4) &&
             KS50::WriteJpeg("user:bench.jpg", 0.9f, kSide, kSide, kSide * 4, pixels.data());
        png = Slurp(mRoot + "/bench.png");
        jpeg = Slurp(mRoot + "/bench.jpg");
    }
    ~TImageFiles() {
        // With an error code, a failed removal doesn't throw out of a destructor that runs at
        // program exit.
        std::error_code ignored;
        std::filesystem::remove_all(mRoot, ignored);
    }

    // Built on the first call and kept until exit, so the repeated calls the benchmark library
    // makes to one function don't write the files again.
    static TImageFiles& Get() {
        static TImageFiles files;
        return files;
    }

    // True only when both files were written; a failed PNG leaves the JPEG unattempted.
    bool ok = false;
    std::vector<uint8_t> pixels;
    std::string png;
    std::string jpeg;

private:
    std::string mRoot;
};

void BM_PngReadEngine(benchmark::State& state) {
    TImageFiles& files = TImageFiles::Get();
    // An error set before the loop makes it run no iterations.
    if (!files.ok) state.SkipWithError("could not write the images");
    for (auto _ : state) {
        uint8_t* pixels = nullptr;
        int width = 0, height = 0, hasAlpha = 0;
        if (!KS50::ReadPngFile("user:bench.png", &pixels, &width, &height, &hasAlpha)) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(pixels);
        // Each read hands out a buffer that must be released here, so that release is part of the
        // measured time.
        KS50::FreePngPixels(pixels);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(files.png.size()));
}
BENCHMARK(BM_PngReadEngine)->Unit(benchmark::kMillisecond);

void BM_PngReadLibraryFromMemory(benchmark::State& state) {
    TImageFiles& files = TImageFiles::Get();
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        // libpng's simplified interface wants the structure zeroed and its version set before the
        // first call.
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, files.png.data(), files.png.size())) {
            state.SkipWithError("decode failed");
            break;
        }
        image.format = PNG_FORMAT_BGRA;
        // A row stride of 0 means tightly packed rows, here 1024 * 4 = 4096 bytes, which fills the
        // buffer exactly.
        if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(files.png.size()));
}
BENCHMARK(BM_PngReadLibraryFromMemory)->Unit(benchmark::kMillisecond);

void BM_JpegReadEngine(benchmark::State& state) {
    TImageFiles& files = TImageFiles::Get();
    if (!files.ok) state.SkipWithError("could not write the images");
    for (auto _ : state) {
        uint8_t* pixels = nullptr;
        int width = 0, height = 0;
        if (!KS50::ReadJpeg("user:bench.jpg", &pixels, &width, &height)) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(pixels);
        KS50::FreeJpegPixels(pixels);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(files.jpeg.size()));
}
BENCHMARK(BM_JpegReadEngine)->Unit(benchmark::kMillisecond);

void BM_JpegReadLibraryFromMemory(benchmark::State& state) {
    TImageFiles& files = TImageFiles::Get();
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        // The error handler has to be in place before the decompressor is created, since creation
        // can already report errors.
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(files.jpeg.data()), files.jpeg.size());
        jpeg_read_header(&info, TRUE);
        // Reading the header sets a default output format, so the choice goes after it and before
        // decompression starts.
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            // The library advances output_scanline as it delivers rows, so the target follows it:
            // row 3 starts at byte 3 * 4096 = 12288.
            JSAMPROW row = out.data() + static_cast<size_t>(info.output_scanline) * kSide * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(files.jpeg.size()));
}
BENCHMARK(BM_JpegReadLibraryFromMemory)->Unit(benchmark::kMillisecond);

void BM_PngWriteEngine(benchmark::State& state) {
    // Needed for the user folder as well as for the pixels. Each iteration writes the same file
    // name, and the file goes when the folder is removed.
    TImageFiles& files = TImageFiles::Get();
    for (auto _ : state) {
        if (!KS50::WritePngFile("user:out.png", files.pixels.data(), kSide, kSide, kSide * 4)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_PngWriteEngine)->Unit(benchmark::kMillisecond);

void BM_JpegWriteEngine(benchmark::State& state) {
    TImageFiles& files = TImageFiles::Get();
    for (auto _ : state) {
        if (!KS50::WriteJpeg("user:out.jpg", 0.9f, kSide, kSide, kSide * 4, files.pixels.data())) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_JpegWriteEngine)->Unit(benchmark::kMillisecond);

}  // namespace
