/*
 * Tests the readers and writers for PNG, JPEG and JPEG-2000 images through the file layer. The
 * input is a fixture, a damaged copy of one, or a picture made in the test, and mostly reaches the
 * reader as a memory file under a chosen name. Decode picks the reader for the format, copies the
 * result into a struct of blue, green, red, alpha bytes and gives the codec's buffer back, so the
 * tests own nothing that needs freeing. Expected colours are computed from pixel positions, and
 * error cases also look into the log that the platform test environment collects.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "core/files/TFile.h"
#include "core/texture/ImageCodecs.h"
#include "tests/bwlib/core/files/FileTestFixture.h"
#include "tools/packtool/PackWriter.h"

using namespace KS50;

namespace {

// The patterns make_fixtures.py draws into the 8 x 6 fixtures.
int Red(int x, int y) { return (x * 37 + y * 11) & 255; }
int Green(int x, int y) { return (200 - x * 13 + y * 7) & 255; }
int Blue(int x, int y) { return (x * 5 + y * 53) & 255; }
// The patterns wrap at 256: Alpha(7, 5) is 203 + 85 + 3 = 291, kept as 35. A change here must be
// matched in the script that draws the fixtures.
int Alpha(int x, int y) { return (x * 29 + y * 17 + 3) & 255; }
int Grey(int x, int y) { return (x * 31 + y * 17) & 255; }
int Grey16(int x, int y) { return (x * 7919 + y * 4099) & 0xFFFF; }

// Ints and not bytes, so that failure messages print numbers instead of characters. The order is
// that of the bytes in memory, which lets At fill it straight from the buffer.
struct TBgra {
    int b, g, r, a;
};
using TPattern = std::function<TBgra(int x, int y)>;

enum TKind { kPng, kJpeg, kJpeg2000 };

struct TImage {
    bool ok = false;
    int width = 0;
    int height = 0;
    // Stays at -1 for a JPEG, whose reader has no alpha report, so it can be told from a reported
    // 0.
    int hasAlpha = -1;
    std::vector<uint8_t> pixels;

    TBgra At(int x, int y) const {
        // There is no bounds check; callers compare the size with the one they expect before they
        // ask for pixels.
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// Besides decoding, this checks the contract of the readers: a success must hand over a buffer,
// and a failure must leave the pointer null. Every test that decodes through here therefore checks
// both without saying so.
TImage Decode(TKind kind, const char* name) {
    TImage image;
    uint8_t* pixels = nullptr;
    int format = 0;
    switch (kind) {
        case kPng:
            image.ok = LoadPng(name, &pixels, &image.width, &image.height, &format, &image.hasAlpha);
            break;
        case kJpeg:
            image.ok = ReadJpeg(name, &pixels, &image.width, &image.height);
            break;
        case kJpeg2000:
            image.ok = ReadJpeg2000(name, &pixels, &image.width, &image.height, &image.hasAlpha);
            break;
    }
    if (image.ok) {
        EXPECT_NE(pixels, nullptr) << name;
        if (!pixels) return image;
        // The readers give four bytes a pixel and no padding between rows. The cast comes first so
        // that the product is computed in size_t and not in int.
        image.pixels.assign(pixels, pixels + static_cast<size_t>(image.width) * image.height * 4);
    } else {
        EXPECT_EQ(pixels, nullptr) << name;
    }
    // Each buffer goes back to the free function of the codec that made it. This is also reached
    // after a failed read, with the pointer expected to be null.
    if (kind == kPng) FreePngPixels(pixels);
    if (kind == kJpeg) FreeJpegPixels(pixels);
    if (kind == kJpeg2000) FreeJpeg2000Pixels(pixels);
    return image;
}

// A fatal assertion cannot be used in a function that returns a value, so a fixture that does not
// open records a failure and gives an empty string.
std::string Fixture(const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(KS50_TEST_DIR) / "fixtures" / name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The assertions on success and size come before the loop, since At would read outside the buffer
// of a smaller image. They return only from this function; the calling test goes on.
void ExpectPattern(const TImage& image, int width, int height, const TPattern& expected,
                   const std::string& what) {
    ASSERT_TRUE(image.ok) << what;
    ASSERT_EQ(image.width, width) << what;
    ASSERT_EQ(image.height, height) << what;
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const TBgra got = image.At(x, y);
            const TBgra want = expected(x, y);
            if (got.b != want.b || got.g != want.g || got.r != want.r || got.a != want.a) {
                // Only the first three wrong pixels are described; the total is reported after the
                // loop.
                if (++wrong <= 3) {
                    ADD_FAILURE() << what << " at " << x << "," << y << ": got " << got.b << " " << got.g
                                  << " " << got.r << " " << got.a << ", want " << want.b << " " << want.g
                                  << " " << want.r << " " << want.a;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << what;
}

// A JPEG made in memory by the bare library.
std::string EncodeJpegInMemory(int width, int height, bool progressive, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The library's standard error handler ends the process on a fatal error, so this helper is
    // only fit for settings the library accepts.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the colour space set above and overwrite the quality tables and
    // sampling factors, so the calls that change those have to follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Full-resolution colour needs the most coefficient memory.
    info.comp_info[0].h_samp_factor = 1;
    // The defaults give the two colour components factors of 1 and brightness factors of 2. With 1
    // here as well, all three are stored at full size.
    info.comp_info[0].v_samp_factor = 1;
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    // The library advances next_scanline with each row written, so the loop needs no counter of
    // its own.
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            // Each 8 x 8 block has a single colour, which survives compression nearly unchanged.
            // At a side of 2048 the largest value is 2047 / 8 = 255, which still fits the byte.
            row[x * 3] = static_cast<unsigned char>(x / 8);
            row[x * 3 + 1] = static_cast<unsigned char>(y / 8);
            row[x * 3 + 2] = 128;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer and its size are final only after jpeg_finish_compress. The library allocated it
    // with malloc and does not free it in jpeg_destroy_compress, hence the copy and the free
    // below.
    std::string bytes(reinterpret_cast<char*>(out), outSize);
    std::free(out);
    return bytes;
}

// The first two quantisation tables of a JPEG file.
std::vector<int> QuantTablesOf(const std::string& jpeg) {
    // Reading the header is enough, as it loads the tables that stand before the first scan; no
    // pixel is decoded. The standard error handler ends the process on a broken file, so the input
    // must be a valid JPEG with both tables.
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    jpeg_read_header(&info, TRUE);
    std::vector<int> values;
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < DCTSIZE2; ++i) values.push_back(info.quant_tbl_ptrs[t]->quantval[i]);
    }
    jpeg_destroy_decompress(&info);
    return values;
}

// The tables libjpeg itself makes for a quality.
std::vector<int> QuantTablesFor(int quality) {
    // Nothing is compressed here: jpeg_set_quality already fills the tables in the struct. They
    // are listed in the same order as in QuantTablesOf, 2 x 64 values, so the two vectors can be
    // compared directly.
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    info.in_color_space = JCS_RGB;
    info.input_components = 3;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    std::vector<int> values;
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < DCTSIZE2; ++i) values.push_back(info.quant_tbl_ptrs[t]->quantval[i]);
    }
    jpeg_destroy_compress(&info);
    return values;
}

std::vector<uint8_t> PatternPixels(int width, int height, int rowBytes) {
    // The bytes between the end of a row's pixels and the next row stay 0xEE. A writer that
    // ignored rowBytes would take them for pixels, and the image read back would not match the
    // pattern.
    std::vector<uint8_t> pixels(static_cast<size_t>(rowBytes) * height, 0xEE);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[static_cast<size_t>(y) * rowBytes + x * 4];
            p[0] = static_cast<uint8_t>(Blue(x, y));
            p[1] = static_cast<uint8_t>(Green(x, y));
            p[2] = static_cast<uint8_t>(Red(x, y));
            p[3] = static_cast<uint8_t>(Alpha(x, y));
        }
    }
    return pixels;
}

// A copy of bytes with a big-endian field replaced.
std::string WithBigEndian(std::string bytes, size_t at, uint32_t value, int size) {
    // The highest byte goes first: 16385 is 0x4001, written as 40 01 with size 2 and as 00 00 40
    // 01 with size 4. The length of the data does not change, and the field must lie inside it.
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * (size - 1 - i))) & 0xFF);
    return bytes;
}

}  // namespace

using ImageCodecsTest = FileLayerTest;

TEST_F(ImageCodecsTest, PngFixturesDecodeToBgraRowsWithTheirAlphaReport) {
    // Written as blue, green, red, alpha, so the first entry is a fully transparent red and the
    // third an opaque blue.
    const TBgra palette[] = {{0, 0, 255, 0}, {0, 255, 0, 128}, {255, 0, 0, 255}, {30, 20, 10, 255}};
    struct {
        const char* file;
        int hasAlpha;
        TPattern expected;
    } cases[] = {
        {"rgba.png", 1,
         [](int x, int y) {
             // All four channels have different patterns, so swapped channels or rows would not go
             // unnoticed.
             return TBgra{Blue(x, y), Green(x, y), Red(x, y), Alpha(x, y)};
         }},
        {"mask.png", 0,
         [](int x, int y) {
             return TBgra{x * y, 255 - Alpha(x, y), Alpha(x, y), 255};
         }},
        {"grey.png", 0,
         [](int x, int y) {
             return TBgra{Grey(x, y), Grey(x, y), Grey(x, y), 255};
         }},
        // 16-bit samples keep their high byte.
        {"rgb16.png", 0,
         [](int x, int y) {
             return TBgra{Blue(x, y), Green(x, y), Red(x, y), 255};
         }},
        // The transparency chunk reaches the alpha bytes but does not count as alpha.
        {"palette_trns.png", 0, [&](int x, int y) { return palette[(x + y) % 4]; }},
    };
    for (const auto& c : cases) {
        const std::string bytes = Fixture(c.file);
        AddMemoryFile(c.file, bytes.data(), bytes.size());
        const TImage image = Decode(kPng, c.file);
        ExpectPattern(image, 8, 6, c.expected, c.file);
        // The alpha report is checked apart from the pixels, since an image may have alpha bytes
        // below 255 and still report 0, as palette_trns.png does.
        EXPECT_EQ(image.hasAlpha, c.hasAlpha) << c.file;
    }
}

// The same picture is read from a JP2 file and from a bare code stream, with one to four
// components. The comparison is exact, so the fixtures must be stored without loss.
TEST_F(ImageCodecsTest, Jpeg2000ComponentsMapToChannels) {
    struct {
        const char* file;
        int hasAlpha;
        TPattern expected;
    } cases[] = {
        {"grey_alpha.jp2", 1,
         [](int x, int y) {
             return TBgra{Grey(x, y), Grey(x, y), Grey(x, y), Alpha(x, y)};
         }},
        {"rgb.jp2", 0,
         [](int x, int y) {
             return TBgra{Blue(x, y), Green(x, y), Red(x, y), 255};
         }},
        {"rgba.jp2", 1,
         [](int x, int y) {
             return TBgra{Blue(x, y), Green(x, y), Red(x, y), Alpha(x, y)};
         }},
        {"rgb.j2k", 0,
         [](int x, int y) {
             return TBgra{Blue(x, y), Green(x, y), Red(x, y), 255};
         }},
        // Precisions above 8 bits keep their top 8 bits.
        {"grey16.jp2", 0,
         [](int x, int y) {
             // Grey16(1, 0) is 7919, or 0x1EEF, and its high byte 0x1E gives 30 in all three
             // colour channels.
             const int v = Grey16(x, y) >> 8;
             return TBgra{v, v, v, 255};
         }},
    };
    for (const auto& c : cases) {
        const std::string bytes = Fixture(c.file);
        AddMemoryFile(c.file, bytes.data(), bytes.size());
        const TImage image = Decode(kJpeg2000, c.file);
        ExpectPattern(image, 8, 6, c.expected, c.file);
        EXPECT_EQ(image.hasAlpha, c.hasAlpha) << c.file;
    }
}

TEST_F(ImageCodecsTest, JpegDecodesGreyAsEqualColourBytesAndColourInBgrOrder) {
    const std::string grey = Fixture("grey.jpg");
    const std::string colour = Fixture("colour.jpg");
    AddMemoryFile("grey.jpg", grey.data(), grey.size());
    AddMemoryFile("colour.jpg", colour.data(), colour.size());

    const TImage image = Decode(kJpeg, "grey.jpg");
    ASSERT_TRUE(image.ok);
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const TBgra p = image.At(x, y);
            EXPECT_TRUE(p.b == p.g && p.g == p.r && p.a == 255) << x << "," << y;
            // JPEG is lossy, hence the margin of 6. The largest value is 15 * 15 + 15 = 240, so
            // the pattern never wraps, which would put sharp edges into the picture.
            EXPECT_NEAR(p.r, (x * 15 + y) & 255, 6) << x << "," << y;
        }
    }

    const TImage rgb = Decode(kJpeg, "colour.jpg");
    ASSERT_TRUE(rgb.ok);
    ASSERT_EQ(rgb.width, 32);
    ASSERT_EQ(rgb.height, 32);
    // The probes lie inside areas of one colour: red at 4,4, blue at 27,4 and a mixed colour at
    // 24,24. Red and blue together would reveal a swapped channel order.
    const struct {
        int x, y;
        TBgra want;
    } probes[] = {{4, 4, {0, 0, 255, 255}}, {27, 4, {255, 0, 0, 255}}, {24, 24, {128, 192, 192, 255}}};
    for (const auto& probe : probes) {
        const TBgra p = rgb.At(probe.x, probe.y);
        EXPECT_NEAR(p.b, probe.want.b, 12) << probe.x << "," << probe.y;
        EXPECT_NEAR(p.g, probe.want.g, 12) << probe.x << "," << probe.y;
        EXPECT_NEAR(p.r, probe.want.r, 12) << probe.x << "," << probe.y;
        EXPECT_EQ(p.a, 255);
    }
}

TEST_F(ImageCodecsTest, TruncatedJpegDecodesAsFarAsTheDataGoes) {
    const std::string whole = Fixture("colour.jpg");
    const std::string cut = Fixture("truncated.jpg");
    // The cut file must be a true beginning of the whole one, otherwise comparing their first rows
    // below would mean nothing.
    ASSERT_EQ(whole.compare(0, cut.size(), cut), 0);
    AddMemoryFile("whole.jpg", whole.data(), whole.size());
    AddMemoryFile("cut.jpg", cut.data(), cut.size());

    const TImage full = Decode(kJpeg, "whole.jpg");
    const TImage part = Decode(kJpeg, "cut.jpg");
    ASSERT_TRUE(part.ok);
    EXPECT_EQ(part.width, 32);
    EXPECT_EQ(part.height, 32);
    EXPECT_TRUE(TPlatformTestEnv::Logged("Premature end of JPEG file"));
    // The first row of blocks was in the data.
    ASSERT_TRUE(full.ok);
    // 32 pixels x 8 rows x 4 bytes are the first 1024 bytes. They must be equal without any
    // margin, because both were decoded from the same data.
    EXPECT_TRUE(std::equal(full.pixels.begin(), full.pixels.begin() + 32 * 8 * 4, part.pixels.begin()));
}

TEST_F(ImageCodecsTest, ProgressiveJpegAtTheLargestTextureSizeDecodes) {
    // A progressive file spreads the coefficients of every block over several scans, so the
    // library has to hold those of the whole image at once. This is the case that needs the most
    // memory.
    const std::string jpeg = EncodeJpegInMemory(2048, 2048, true, 75);
    AddMemoryFile("big.jpg", jpeg.data(), jpeg.size());
    const TImage image = Decode(kJpeg, "big.jpg");
    ASSERT_TRUE(image.ok) << (TPlatformTestEnv::Log().empty() ? "" : TPlatformTestEnv::Log().front());
    EXPECT_EQ(image.width, 2048);
    EXPECT_EQ(image.height, 2048);
    // The expected colour follows from the encoder's pattern: red is 2047 / 8 = 255, green is 1024
    // / 8 = 128, and blue is 128 everywhere.
    const TBgra p = image.At(2047, 1024);
    EXPECT_NEAR(p.b, 128, 4);
    EXPECT_NEAR(p.g, 128, 4);
    EXPECT_NEAR(p.r, 255, 4);
    EXPECT_EQ(p.a, 255);
}

TEST_F(ImageCodecsTest, WriteJpegPassesTruncatedQualityAndReadsBack) {
    // Smooth colours, so that the library's chroma subsampling keeps them.
    const int width = 24, height = 16, rowBytes = width * 4 + 12;
    std::vector<uint8_t> pixels(static_cast<size_t>(rowBytes) * height, 0xEE);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[static_cast<size_t>(y) * rowBytes + x * 4];
            // The largest values are 15 * 12 = 180 for blue and 23 * 8 = 184 for red, so neither
            // channel wraps and the ramps stay smooth.
            p[0] = static_cast<uint8_t>(y * 12);
            p[1] = 90;
            p[2] = static_cast<uint8_t>(x * 8);
            // JPEG stores no alpha, so this 7 must not come back; the check below expects 255.
            p[3] = 7;
        }
    }
    // The fraction becomes a percentage whose decimals are dropped: 0.999 is expected as 99, where
    // rounding would give 100.
    const struct {
        float quality;
        int library;
    } cases[] = {{0.8f, 80}, {0.999f, 99}, {0.5f, 50}, {1.0f, 100}};
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteJpeg("user:q.jpg", c.quality, width, height, rowBytes, pixels.data())) << c.quality;
        // The quality itself is not stored in a JPEG, so it is recognised by its quantisation
        // tables. They are read from the file on disk and not through the reader under test.
        const std::vector<int> written = QuantTablesOf(Slurp("user/q.jpg"));
        EXPECT_EQ(written, QuantTablesFor(c.library)) << c.quality;
        // Shows that the tables tell neighbouring qualities apart; without this the check above
        // could pass with a quality that is one too low.
        EXPECT_NE(written, QuantTablesFor(c.library - 1)) << c.quality;

        const TImage image = Decode(kJpeg, "user:q.jpg");
        ASSERT_TRUE(image.ok);
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const TBgra p = image.At(x, y);
                // Fatal assertions stop at the first pixel that is off, instead of reporting up to
                // 384 of them for each quality.
                ASSERT_NEAR(p.b, y * 12, 20) << c.quality << " " << x << "," << y;
                ASSERT_NEAR(p.g, 90, 20) << c.quality << " " << x << "," << y;
                ASSERT_NEAR(p.r, x * 8, 20) << c.quality << " " << x << "," << y;
                ASSERT_EQ(p.a, 255);
            }
        }
    }
}

TEST_F(ImageCodecsTest, WriteJpegLibraryErrorsReturnFalseAndTheProcessGoesOn) {
    // Over the library's largest side: its fatal error used to end the process.
    const std::vector<uint8_t> wide(70000 * 4, 0x80);
    EXPECT_FALSE(WriteJpeg("user:wide.jpg", 0.9f, 70000, 1, 70000 * 4, wide.data()));
    EXPECT_TRUE(TPlatformTestEnv::Logged("Maximum supported image dimension is 65500 pixels"));

    const std::vector<uint8_t> pixels = PatternPixels(4, 4, 16);
    // These four calls must fail on their arguments or their target: no pixels, rows of 12 bytes
    // where 4 pixels take 16, a width of zero, and a name that belongs to a memory file.
    EXPECT_FALSE(WriteJpeg("user:none.jpg", 0.9f, 4, 4, 16, nullptr));
    EXPECT_FALSE(WriteJpeg("user:short.jpg", 0.9f, 4, 4, 12, pixels.data()));
    EXPECT_FALSE(WriteJpeg("user:empty.jpg", 0.9f, 0, 4, 16, pixels.data()));
    const std::string block = "read only";
    AddMemoryFile("mem.jpg", block.data(), block.size());
    EXPECT_FALSE(WriteJpeg("mem.jpg", 0.9f, 4, 4, 16, pixels.data()));
    // The writer still works afterwards.
    EXPECT_TRUE(WriteJpeg("user:fine.jpg", 0.9f, 4, 4, 16, pixels.data()));
}

TEST_F(ImageCodecsTest, PngWriteThenReadGivesTheSameBytes) {
    // 32 bytes of pixels and 20 of padding in each row, so both writers have to step by rowBytes
    // and not by the width.
    const int rowBytes = 8 * 4 + 20;
    const std::vector<uint8_t> pixels = PatternPixels(8, 6, rowBytes);
    ASSERT_TRUE(WritePngFile("user:round.png", pixels.data(), 8, 6, rowBytes));
    // The 0.1 stands where WriteJpeg takes its quality. PNG is lossless, so the pixels must come
    // back unchanged even with so low a value.
    ASSERT_TRUE(SavePng("user:saved.png", 0.1f, 8, 6, rowBytes, pixels.data()));
    for (const char* name : {"user:round.png", "user:saved.png"}) {
        const TImage image = Decode(kPng, name);
        ExpectPattern(
            image, 8, 6,
            [](int x, int y) {
                return TBgra{Blue(x, y), Green(x, y), Red(x, y), Alpha(x, y)};
            },
            name);
        EXPECT_EQ(image.hasAlpha, 1);
    }
    EXPECT_FALSE(WritePngFile("user:none.png", nullptr, 8, 6, rowBytes));
    // A row of 8 bytes cannot hold 8 pixels of 4 bytes each.
    EXPECT_FALSE(WritePngFile("user:short.png", pixels.data(), 8, 6, 8));
    EXPECT_FALSE(WritePngFile("nowhere/../../x.png", pixels.data(), 8, 6, rowBytes));
}

TEST_F(ImageCodecsTest, UndecodableInputsFailWithALoggedError) {
    const std::string png = Fixture("rgba.png");
    const std::string jp2 = Fixture("rgba.jp2");
    const std::string j2k = Fixture("rgb.j2k");
    // Compressed image data changed on the way.
    std::string corrupt = png;
    // The exclusive or with a value other than zero is sure to change the byte, whatever the
    // fixture holds there. The length stays the same, so the failure comes from the content and
    // not from missing data.
    corrupt[50] = static_cast<char>(corrupt[50] ^ 0x55);
    const struct {
        TKind kind;
        const char* name;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {kPng, "not_a_png.png", Fixture("not_a_png.png"), "no PNG signature"},
        {kPng, "sig.png", Fixture("garbage_after_signature.png"), "Could not read the PNG image \"sig.png\""},
        {kPng, "empty.png", "", "no PNG signature"},
        {kPng, "cut_header.png", png.substr(0, 20), "Read Error"},
        {kPng, "cut_data.png", png.substr(0, png.size() / 2), "Read Error"},
        {kPng, "cut_end.png", png.substr(0, png.size() - 1), "Read Error"},
        {kPng, "corrupt.png", corrupt, "Could not read the PNG image \"corrupt.png\": IDAT"},
        {kPng, "jpeg.png", Fixture("grey.jpg"), "no PNG signature"},
        {kJpeg, "garbage_soi.jpg", Fixture("garbage_after_soi.jpg"), ""},
        {kJpeg, "text.jpg", Fixture("not_a_png.png"), "Not a JPEG file"},
        {kJpeg, "empty.jpg", "", "Empty input file"},
        {kJpeg, "png.jpg", png, "Not a JPEG file"},
        {kJpeg, "header_only.jpg", Fixture("grey.jpg").substr(0, 30), ""},
        {kJpeg2000, "sig.jp2", Fixture("garbage_after_signature.jp2"),
         "Could not read the JPEG-2000 image \"sig.jp2\""},
        {kJpeg2000, "sig.j2k", Fixture("garbage_after_signature.j2k"),
         "Could not read the JPEG-2000 image \"sig.j2k\""},
        {kJpeg2000, "text.jp2", Fixture("not_a_png.png"), "no JP2 or code stream signature"},
        {kJpeg2000, "empty.jp2", "", "no JP2 or code stream signature"},
        {kJpeg2000, "cut_boxes.jp2", jp2.substr(0, 40), "Could not read the JPEG-2000 image"},
        {kJpeg2000, "cut_header.j2k", j2k.substr(0, 30), "Could not read the JPEG-2000 image"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that a message left by an earlier one cannot satisfy the
        // checks below.
        TPlatformTestEnv::Log().clear();
        AddMemoryFile(c.name, c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(Decode(c.kind, c.name).ok) << c.name;
        // Checked apart from the text, so a reader that fails without a word is caught even where
        // no particular message is asked for.
        EXPECT_FALSE(TPlatformTestEnv::Log().empty()) << c.name;
        EXPECT_TRUE(TPlatformTestEnv::Logged(c.logged))
            << c.name << " logged "
            << (TPlatformTestEnv::Log().empty() ? "" : TPlatformTestEnv::Log().back());
        AddMemoryFile(c.name, nullptr, 0);
    }
    // A missing file fails quietly: the caller knows the name did not open.
    TPlatformTestEnv::Log().clear();
    EXPECT_FALSE(Decode(kPng, "missing.png").ok);
    EXPECT_FALSE(Decode(kJpeg, "missing.jpg").ok);
    EXPECT_FALSE(Decode(kJpeg2000, "missing.jp2").ok);
    EXPECT_TRUE(TPlatformTestEnv::Log().empty());
}

TEST_F(ImageCodecsTest, EveryCutOfEveryFixtureIsHandled) {
    // Cuts at every length of each file: failure or a whole image, never a crash.
    const struct {
        TKind kind;
        const char* file;
    } files[] = {{kPng, "palette_trns.png"},
                 {kPng, "rgb16.png"},
                 {kJpeg, "grey.jpg"},
                 {kJpeg2000, "grey_alpha.jp2"},
                 {kJpeg2000, "rgb.j2k"}};
    for (const auto& f : files) {
        const std::string bytes = Fixture(f.file);
        // The length starts at 0, an empty file, and stops one byte short of the whole, so every
        // input here is incomplete.
        for (size_t length = 0; length < bytes.size(); ++length) {
            const std::string cut = bytes.substr(0, length);
            AddMemoryFile("cut", cut.data(), cut.size());
            const TImage image = Decode(f.kind, "cut");
            if (f.kind == kPng) {
                // A PNG cut anywhere lacks at least a part of its closing chunk and must be
                // refused. The other two formats may still give an image from a shortened file, so
                // for them success is allowed.
                EXPECT_FALSE(image.ok) << f.file << " " << length;
            }
            if (image.ok) {
                EXPECT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height * 4);
            }
        }
    }
    AddMemoryFile("cut", nullptr, 0);
}

// All three files claim a width of 16385, one more than the largest side accepted, while their
// data stays that of a small image.
TEST_F(ImageCodecsTest, OversizedHeadersAreRefusedBeforeAllocating) {
    // The SOF0 frame of grey.jpg holds height then width as 16-bit fields.
    const std::string jpeg = Fixture("grey.jpg");
    // FF C0 is the marker that opens the baseline frame header. The position is asserted before
    // use, since an offset counted from npos would be meaningless.
    const size_t frame = jpeg.find("\xff\xc0");
    ASSERT_NE(frame, std::string::npos);
    // The width follows 2 bytes of marker, 2 of length, 1 of sample precision and 2 of height, so
    // it starts 7 bytes after the marker's beginning.
    const std::string wideJpeg = WithBigEndian(jpeg, frame + 7, 16385, 2);
    // The code stream's image size follows its marker, length and capabilities.
    const std::string j2k = Fixture("rgb.j2k");
    // The start marker, the size marker, its length and the capabilities take 2 bytes each, which
    // puts the 4-byte width at offset 8.
    const std::string wideJ2k = WithBigEndian(j2k, 8, 16385, 4);
    // IHDR width, with its checksum left wrong: the size test comes first.
    const std::string widePng = WithBigEndian(Fixture("grey.png"), 16, 16385, 4);

    AddMemoryFile("wide.jpg", wideJpeg.data(), wideJpeg.size());
    AddMemoryFile("wide.j2k", wideJ2k.data(), wideJ2k.size());
    AddMemoryFile("wide.png", widePng.data(), widePng.size());
    EXPECT_FALSE(Decode(kJpeg, "wide.jpg").ok);
    // The height of 16 in the message is the file's own, which shows that only the width was
    // replaced.
    EXPECT_TRUE(TPlatformTestEnv::Logged(
        "The JPEG image \"wide.jpg\" is 16385 x 16 pixels; sides over 16384 are refused."));
    EXPECT_FALSE(Decode(kJpeg2000, "wide.j2k").ok);
    EXPECT_TRUE(TPlatformTestEnv::Logged("is 16385 x 6 pixels; sides over 16384 are refused."));
    EXPECT_FALSE(Decode(kPng, "wide.png").ok);
    EXPECT_TRUE(TPlatformTestEnv::Logged("Could not read the PNG image \"wide.png\""));
}

TEST_F(ImageCodecsTest, ImagesReadFromInsideAPackLikeLooseFiles) {
    // The order must match the kinds array below, which is read with the same index.
    const char* names[] = {"rgba.png", "colour.jpg", "rgba.jp2", "rgb.j2k"};
    std::vector<packtool::TPackEntry> entries;
    for (const char* name : names) {
        // The same bytes go into the pack and into a loose file under another folder, so any
        // difference later comes from the way they are read.
        entries.push_back({std::string("images/") + name, Fixture(name)});
        Put(std::string("assets/loose/") + name, Fixture(name));
    }
    // The pack and the loose files are all on disk before the file system is started.
    Put("assets/images.bwp", packtool::MakePack(entries));
    InitFileSystem();

    const TKind kinds[] = {kPng, kJpeg, kJpeg2000, kJpeg2000};
    for (size_t i = 0; i < 4; ++i) {
        const std::string packed = std::string("images/") + names[i];
        // A resolved path that begins with '@' leads into a pack. Without this check the
        // comparison could pass on a file that was never read from one.
        ASSERT_EQ(ResolvePath(packed.c_str(), true).charAt(0), '@') << packed;
        const TImage fromPack = Decode(kinds[i], packed.c_str());
        const TImage loose = Decode(kinds[i], (std::string("loose/") + names[i]).c_str());
        ASSERT_TRUE(fromPack.ok) << packed;
        // Only the packed image is asserted to have decoded; a loose one that failed has a width
        // of 0 and shows up here.
        EXPECT_EQ(fromPack.width, loose.width) << packed;
        EXPECT_EQ(fromPack.hasAlpha, loose.hasAlpha) << packed;
        // Equal without any margin even for the JPEG, since the same decoder gets the same bytes
        // both times.
        EXPECT_EQ(fromPack.pixels, loose.pixels) << packed;
    }
}
