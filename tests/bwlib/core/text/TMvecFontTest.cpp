/*
 * Checks what TMvecFont makes of a vector font image and which font TFontCache returns for a name.
 * Images come from mvecfont::MakeFont, from the built-in font's bytes or from fixture files, and
 * the metrics and glyph lookups are compared with numbers worked out from the glyph boxes. Damage
 * is not reported as an error: such an image loads as a font with no glyphs, so the damage tests
 * look at the glyph count. Heights follow a y axis that grows downwards, with the baseline at 0
 * and ink above it negative.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/text/TBuiltInFont.h"
#include "core/text/TFontCache.h"
#include "core/text/TMvecFont.h"
#include "bwlib/core/text/TextTestKit.h"

using namespace KS50;
using namespace text_test;

namespace {

std::unique_ptr<TMvecFont> Font(const std::string& image) { return std::unique_ptr<TMvecFont>(FontOf(image)); }

// The size goes along because the image is binary: built from the pointer alone, the string would
// end at the first zero byte.
std::string BuiltIn() {
    return std::string(reinterpret_cast<const char*>(kBuiltInFontImage), kBuiltInFontImageSize);
}

}  // namespace

TEST(MvecFont, ReadsMetricsAndFindsGlyphs) {
    std::unique_ptr<TMvecFont> font = Font(mvecfont::MakeFont(MonoGlyphs()));
    ASSERT_GT(font->GetGlyphCount(), 90);
    EXPECT_FLOAT_EQ(font->GetAscent(), 100);
    EXPECT_FLOAT_EQ(font->GetDescent(), 25);
    const int g = font->FindGlyph('g');
    ASSERT_GE(g, 0);
    EXPECT_FLOAT_EQ(font->GetAdvance(g), 100);
    EXPECT_FLOAT_EQ(font->GetInkRight(g), 100);
    EXPECT_FLOAT_EQ(font->GetInkLeft(g), 0);
    EXPECT_EQ(font->GetOutline(g)[0], 2);
    EXPECT_EQ(font->FindGlyph(0x20AC), -1);
    EXPECT_EQ(font->FindGlyph(0), -1);
    // Out of range: zeros, a fit of 1, no outline.
    for (int bad : {-1, font->GetGlyphCount()}) {
        EXPECT_EQ(font->GetAdvance(bad), 0);
        EXPECT_EQ(font->GetInkLeft(bad), 0);
        EXPECT_EQ(font->GetInkRight(bad), 0);
        EXPECT_EQ(font->GetGlyphFit(bad), 1);
        EXPECT_EQ(font->GetOutline(bad), nullptr);
    }
    EXPECT_FALSE(font->IsBold());
    EXPECT_EQ(font->GetBoldFactor(), 1.0f);
    // Margins: 0.15 and 0.05 of a line whose glyph box fills 0.8.
    EXPECT_FLOAT_EQ(font->GetMargin(true), 125 * 0.15f / 0.8f);
    // The line is (100 + 25) / 0.8 = 156.25 units high, which gives 23.4375 above and 7.8125
    // below.
    EXPECT_FLOAT_EQ(font->GetMargin(false), 125 * 0.05f / 0.8f);
}

TEST(MvecFont, DescentLeavesOutUnderscoreAndCodesAbove127AndTallGlyphsAreSqueezed) {
    // The last two numbers are the top and bottom of the ink. '_' reaches 60 below the baseline
    // and 0xE7 reaches 90, yet neither may show up in the descent.
    std::vector<mvecfont::TGlyph> glyphs = {Glyph('W', 100, -100, 0), Glyph('_', 100, 10, 60),
                                            Glyph(0xE7, 100, -80, 90), Glyph(0x2020, 100, -200, 0)};
    std::unique_ptr<TMvecFont> font = Font(mvecfont::MakeFont(glyphs));
    EXPECT_FLOAT_EQ(font->GetDescent(), 0);
    // The ascent is the height of 'W', so 0x2020 with its 200 units does not raise it.
    EXPECT_FLOAT_EQ(font->GetAscent(), 100);
    // Box 100: top margin 18.75, bottom margin 6.25.
    EXPECT_FLOAT_EQ(font->GetGlyphFit(font->FindGlyph('W')), 1);
    // The room above the baseline is the ascent plus the top margin, 100 + 18.75, and the glyph
    // needs 200: it shrinks to about 0.59.
    EXPECT_FLOAT_EQ(font->GetGlyphFit(font->FindGlyph(0x2020)), 118.75f / 200);
    // Below the baseline there is the descent of 0 plus 6.25, and the underscore needs 60: a fit
    // of about 0.1.
    EXPECT_FLOAT_EQ(font->GetGlyphFit(font->FindGlyph('_')), 6.25f / 60);
}

TEST(MvecFont, WithoutWTheAscentIsZeroAndWithoutGlyphsBothAre) {
    // 'g' has ink 80 units above the baseline, but no other glyph stands in for a missing 'W'.
    std::unique_ptr<TMvecFont> noW = Font(mvecfont::MakeFont({Glyph('g', 100, -80, 25)}));
    EXPECT_EQ(noW->GetGlyphCount(), 1);
    EXPECT_EQ(noW->GetAscent(), 0);
    EXPECT_FLOAT_EQ(noW->GetDescent(), 25);

    std::unique_ptr<TMvecFont> empty = Font(mvecfont::MakeFont({}));
    EXPECT_EQ(empty->GetGlyphCount(), 0);
    EXPECT_EQ(empty->GetAscent() + empty->GetDescent(), 0);
    EXPECT_EQ(empty->FindGlyph('W'), -1);
}

TEST(MvecFont, DamagedImagesHaveNoGlyphs) {
    const std::string good = mvecfont::MakeFont(MonoGlyphs());
    // Writes the value with its lowest byte first, the byte order of the image.
    auto setU32 = [](std::string& image, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // A 12-byte header is followed by records of 18 bytes. This cut keeps five whole records and 7
    // bytes of the sixth.
    std::string cutRecords = good.substr(0, 12 + 18 * 5 + 7);
    std::string offsetPastEnd = good;
    // The outline offset sits 14 bytes into a record, here the fourth one. The image size is the
    // first position with no byte behind it.
    setU32(offsetPastEnd, 12 + 18 * 3 + 14, static_cast<uint32_t>(good.size()));
    std::string farOffset = good;
    // Adding 16 or more to this value in 32 bits wraps round to a small number, so a bounds check
    // must not rely on such a sum.
    setU32(farOffset, 12 + 18 * 3 + 14, 0xFFFFFFF0u);
    // The last outline loses its end command.
    std::string noEnd = good.substr(0, good.size() - 1);
    // An operand runs past the end: a move command as the image's last byte.
    std::string cutOperand = good;
    cutOperand.back() = 4;
    std::string badMagic = good;
    badMagic[3] = '3';
    const struct {
        const char* what;
        std::string image;
    } cases[] = {{"cut record table", cutRecords},
                 {"outline offset at the end", offsetPastEnd},
                 {"outline offset far past the end", farOffset},
                 {"stream without command 8", noEnd},
                 {"operand past the end", cutOperand},
                 {"no magic", badMagic},
                 {"header only", good.substr(0, 11)},
                 {"empty", std::string()}};
    for (const auto& c : cases) {
        // An exact-size buffer, so a read past it is caught by the address sanitizer.
        uint8_t* bytes = new uint8_t[c.image.size() ? c.image.size() : 1];
        std::memcpy(bytes, c.image.data(), c.image.size());
        TMvecFont font(bytes, c.image.size());
        // One bad outline empties the whole font: offsetPastEnd changes a single record, and the
        // intact glyphs are gone too.
        EXPECT_EQ(font.GetGlyphCount(), 0) << c.what;
        EXPECT_EQ(font.FindGlyph('A'), -1) << c.what;
        EXPECT_EQ(font.GetOutline(0), nullptr) << c.what;
    }
    // A byte outside the commands ends a shape where the drawer stops: not damage.
    std::string strayCommand = good;
    // 42 takes the place of the last outline's end command and needs no operand, so reading still
    // stops inside the image. The 4 in cutOperand, at the same place, asks for bytes that are not
    // there.
    strayCommand[strayCommand.size() - 1] = 42;
    EXPECT_GT(Font(strayCommand)->GetGlyphCount(), 0);
}

TEST(MvecFont, TheBuiltInFontIsCompleteForTheStringTables) {
    std::unique_ptr<TMvecFont> font = Font(BuiltIn());
    // The codes from 0x7F to 0x9F, between this range and the next, are control characters and
    // need no glyph.
    for (uint32_t c = 0x20; c <= 0x7E; ++c) EXPECT_GE(font->FindGlyph(c), 0) << c;
    for (uint32_t c = 0xA0; c <= 0xFF; ++c) EXPECT_GE(font->FindGlyph(c), 0) << c;
    for (uint32_t c : {0xADu, 0x20ACu, 0x2026u, 0x2013u, 0x2014u, 0x201Cu, 0x201Du, 0x2018u, 0x2019u, 0x2022u})
        EXPECT_GE(font->FindGlyph(c), 0) << c;
    // The soft hyphen has ink: it is drawn where a line breaks at it.
    EXPECT_GT(font->GetInkRight(font->FindGlyph(0xAD)), font->GetInkLeft(font->FindGlyph(0xAD)));
    // Cap height about 137 units; a space about a third of an em.
    EXPECT_NEAR(font->GetAscent(), 137, 3);
    EXPECT_NEAR(font->GetAdvance(font->FindGlyph(' ')), 56, 6);
    EXPECT_GT(font->GetDescent(), 20);
}

// Names and folder paths in Greek and Cyrillic: every letter of both
// alphabets, with the Greek accents and the Cyrillic letters beyond Russian's,
// has a glyph with ink, as tall as the Latin capitals.
TEST(MvecFont, TheBuiltInFontHasTheGreekAndCyrillicLetters) {
    std::unique_ptr<TMvecFont> font = Font(BuiltIn());
    std::vector<uint32_t> letters;
    // 0x3A2 is unassigned in Unicode. The accented letters 0x3AC to 0x3AF, also skipped here, come
    // in with the list below.
    for (uint32_t c = 0x391; c <= 0x3C9; ++c)
        if (c != 0x3A2 && (c <= 0x3A9 || c >= 0x3B1)) letters.push_back(c);
    for (uint32_t c : {0x386u, 0x388u, 0x389u, 0x38Au, 0x38Cu, 0x38Eu, 0x38Fu, 0x390u, 0x3ACu, 0x3ADu, 0x3AEu,
                       0x3AFu, 0x3CAu, 0x3CBu, 0x3CCu, 0x3CDu, 0x3CEu, 0x1F00u, 0x1FF6u})
        letters.push_back(c);
    for (uint32_t c = 0x400; c <= 0x45F; ++c) letters.push_back(c);
    for (uint32_t c : {0x490u, 0x491u, 0x4D8u, 0x4D9u, 0x4E8u, 0x4E9u, 0x4AEu, 0x4AFu}) letters.push_back(c);
    for (uint32_t c : letters) {
        // The index has to be good before the metrics are read: for -1 they are zeros, which would
        // hide that the glyph is missing.
        const int g = font->FindGlyph(c);
        ASSERT_GE(g, 0) << std::hex << c;
        EXPECT_GT(font->GetInkRight(g), font->GetInkLeft(g)) << std::hex << c;
        EXPECT_GT(font->GetAdvance(g), 0) << std::hex << c;
    }
    // Capitals share the Latin cap height; the Greek small letters and the
    // Cyrillic ones sit on the baseline.
    for (uint32_t c : {0x416u, 0x3A9u, 0x41Bu})
        EXPECT_NEAR(-font->GetInkTop(font->FindGlyph(c)), font->GetAscent(), 3) << std::hex << c;
    // The small round o of both scripts; the tolerance leaves room for a curve that dips slightly
    // below the baseline.
    for (uint32_t c : {0x43Eu, 0x3BFu})
        EXPECT_NEAR(font->GetInkBottom(font->FindGlyph(c)), 0, 3) << std::hex << c;
}

TEST(FontCache, LoadsOnceByNameAndFallsBackToTheDefaultFileThenTheBuiltInFont) {
    TFontCache cache;
    TMvecFont* missing = cache.GetFont("fonts/nowhere.mvec");
    ASSERT_NE(missing, nullptr);
    // A name that was not found is remembered as well, so asking again gives the same font object.
    EXPECT_EQ(cache.GetFont("fonts/nowhere.mvec"), missing);
    EXPECT_EQ(missing->GetGlyphCount(), Font(BuiltIn())->GetGlyphCount());
    TMvecFont* builtIn = cache.GetFont("__DEFAULT");
    EXPECT_EQ(cache.GetFont("__DEFAULT"), builtIn);
    // Both names end at the built-in image, but they have separate font objects.
    EXPECT_NE(builtIn, missing);
    EXPECT_GE(builtIn->FindGlyph(0xAD), 0);
    EXPECT_GE(builtIn->FindGlyph(0x20AC), 0);

    AddFont("fonts/cache-mono.mvec", mvecfont::MakeFont(MonoGlyphs()));
    TMvecFont* mono = cache.GetFont("fonts/cache-mono.mvec");
    EXPECT_FLOAT_EQ(mono->GetAscent(), 100);

    // With a default font among the files, a missing font takes that one.
    AddFont("fonts/default.mvec", mvecfont::MakeFont({Glyph('W', 80, -90, 0)}));
    // This has to be a new name, because fonts/nowhere.mvec is already cached with the built-in
    // font. The count of 1 identifies the default file.
    EXPECT_EQ(cache.GetFont("fonts/elsewhere.mvec")->GetGlyphCount(), 1);
    // The memory files do not belong to this cache, so the entry is emptied to keep the one-glyph
    // default out of later tests.
    AddMemoryFile("fonts/default.mvec", nullptr, 0);
}

TEST(MvecFont, TheReaderSeedsLoadAsTheyShould) {
    const struct {
        const char* file;
        int glyphs;
    } cases[] = {{"valid.mvec", 3},       {"cut_records.mvec", 0},  {"offset_past_end.mvec", 0},
                 {"no_end_command.mvec", 0}, {"cut_operand.mvec", 0}};
    for (const auto& c : cases) {
        std::ifstream in(std::string(KS50_TEST_DIR) + "/fixtures/" + c.file, std::ios::binary);
        // A file that failed to open would read as an empty image, which has 0 glyphs, and the
        // damaged cases would pass without testing anything.
        ASSERT_TRUE(in.good()) << c.file;
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(Font(image)->GetGlyphCount(), c.glyphs) << c.file;
    }
    std::ifstream in(std::string(KS50_TEST_DIR) + "/fixtures/valid.mvec", std::ios::binary);
    // The empty braces are the end-of-stream iterator. The loop above has already shown that this
    // file opens.
    const std::unique_ptr<TMvecFont> valid = Font(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_FLOAT_EQ(valid->GetAscent(), 137);
    EXPECT_FLOAT_EQ(valid->GetDescent(), 30);
}
