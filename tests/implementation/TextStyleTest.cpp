/*
 * Checks the font lookups by style name and the copies that a text style adds to drawn text. The
 * font tests serve a Lua script, ask FontManager or the free lookups for sizes and families, and
 * count the logged lines when a call fails. The style tests draw a text plain and then styled
 * through a recording back end, and compare the styled vertices with the plain ones, run by run.
 * FontManager is a singleton that runs its script once, so a test must serve its script before the
 * first lookup.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bwlib/core/render/RenderTestKit.h"
#include "engine/core/Common.h"
#include "implementation/FontManager.h"
#include "implementation/LwTextGraphic.h"
#include "support/GameTestKit.h"
#include "support/LogCapture.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using KS50::str;
using KS50::TScreenVert;
using KS50::TVec2;
using KS50::TVec4;

namespace {

class FontManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A manager made earlier read another script, or none.
        FontManager::Destroy();
        // Only serves the script; the manager reads it at the first lookup, so a test can still
        // put another in its place.
        game_test::ServeFile("fonts/scripts/font.lua",
                             game_test::ReadFixture(KS50_TEST_DIR "/fixtures/font.lua"));
    }
    void TearDown() override { FontManager::Destroy(); }

    // Collects what is logged during the test, so that failed script calls can be counted.
    LogCapture log;
};

// Text drawn through a recording back end: the screen vertices of each draw.
class TextStyleTest : public render_test::RendererTest {
protected:
    // What drawing the text at (100, 100) sends to the screen.
    std::vector<TScreenVert> Drawn(LwTextGraphic& text, unsigned maxHeight = 600) {
        // Forgets earlier draws, so that each call returns the vertices of its own text alone.
        backend->Clear();
        EXPECT_TRUE(renderer->BeginDraw());
        EXPECT_TRUE(renderer->Begin2d());
        text.Draw(TVec2(100, 100), maxHeight, 1.0f, 1.0f, boost::shared_ptr<KS50::TTexture>());
        renderer->End2d();
        renderer->EndDraw(true);
        std::vector<TScreenVert> vertices;
        for (const RecordingRendererImpl::Draw& draw : backend->draws) {
            if (draw.vertexType != KS50::kVertexScreen) continue;
            const std::vector<TScreenVert> some = draw.As<TScreenVert>();
            // Joined in the order of drawing. The copies of a styled text thus lie one after
            // another, which Part relies on.
            vertices.insert(vertices.end(), some.begin(), some.end());
        }
        return vertices;
    }

    // Checks that copy is plain moved by (dx, dy), in the colour rgb (0xRRGGBB);
    // with sameAlpha, each vertex keeps plain's alpha as well.
    static void ExpectCopy(const std::vector<TScreenVert>& copy, const std::vector<TScreenVert>& plain,
                           float dx, float dy, uint32_t rgb, bool sameAlpha) {
        // Leaves the helper on a mismatch, since the loop indexes both lists by the same number.
        ASSERT_EQ(copy.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(copy[i].x, plain[i].x + dx) << i;
            EXPECT_EQ(copy[i].y, plain[i].y + dy) << i;
            // The mask drops the top byte, the alpha, which is compared apart.
            EXPECT_EQ(copy[i].color.value & 0xFFFFFFu, rgb) << i;
            if (sameAlpha) {
                EXPECT_EQ(copy[i].color.GetAlpha(), plain[i].color.GetAlpha()) << i;
            }
        }
    }
    // Copy number index out of equally long runs: with size 12, index 1 gives the vertices 12 to
    // 23. Callers check the total length first.
    static std::vector<TScreenVert> Part(const std::vector<TScreenVert>& all, size_t index, size_t size) {
        return std::vector<TScreenVert>(all.begin() + index * size, all.begin() + (index + 1) * size);
    }

    // As bytes, 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153, which is the 0x336699 expected below.
    const TVec4 kInk{0.2f, 0.4f, 0.6f, 0.8f};
};

}  // namespace

TEST_F(FontManagerTest, AnswersFromTheFontScript) {
    FontManager* fonts = FontManager::Instance();
    // A size is a whole unsigned number: a negative answer or one that is no number gives 0, and a
    // huge one stops at 4294967295. For "abc" the script answers with the length of the name.
    const struct {
        const char* style;
        unsigned size;
    } sizes[] = {{"default", 24},       {"fraction", 13}, {"negative", 0},
                 {"huge", 4294967295u}, {"function", 0},  {"abc", 3}};
    for (const auto& c : sizes) EXPECT_EQ(fonts->GetFontSize(c.style), c.size) << c.style;
    EXPECT_EQ(fonts->GetFontFamily("default"), "family:default");
    // The answer stays in the script's global until the next question.
    EXPECT_EQ(fonts->GetFontFamily("last size"), "3");

    // The free lookups ask the same manager; the script ran once.
    EXPECT_EQ(GetFontSize("default"), 24);
    // The free lookup returns a signed int, so the same huge size stops at 2147483647 here.
    EXPECT_EQ(GetFontSize("huge"), 2147483647);
    EXPECT_EQ(GetFontFamily("title"), "family:title");
    EXPECT_EQ(FontManager::Instance(), fonts);
    // The script counts its own runs; 1 means that none of the lookups above loaded it again.
    EXPECT_EQ(fonts->GetFontFamily("loads"), "1");
}

TEST_F(FontManagerTest, AStyleNameReachesTheScriptUnchanged) {
    // Each name would end or alter a Lua string literal if it were pasted into source text: a
    // quote, a closing bracket with code, a backslash, a line break and a long bracket's end.
    const char* names[] = {"a\"b", "x\") os.exit(1) --", "back\\slash", "line\nbreak", "]]"};
    for (const char* name : names) {
        EXPECT_EQ(GetFontFamily(name), str("family:") + name);
        // The script answers with the length in bytes, so a lost or added character would show:
        // a"b must give 3.
        EXPECT_EQ(GetFontSize(name), static_cast<int>(std::string(name).size()));
    }
}

TEST_F(FontManagerTest, AFailingCallAnswersNothingNotThePreviousAnswer) {
    EXPECT_EQ(GetFontSize("default"), 24);
    EXPECT_EQ(GetFontFamily("default"), "family:default");
    EXPECT_EQ(LogCapture::Get().size(), 0u);
    // Each failed call gives an empty answer and logs one line, so the two of them make 2.
    EXPECT_EQ(GetFontSize("broken"), 0);
    EXPECT_EQ(GetFontFamily("broken"), "");
    EXPECT_EQ(LogCapture::Get().size(), 2u);
    // The size left by "default" is gone as well, so a failure cannot pass off the earlier 24 as
    // its own answer.
    EXPECT_EQ(GetFontFamily("last size"), "nil");
}

TEST_F(FontManagerTest, WithoutAFontScriptEveryAnswerIsEmpty) {
    // Replaces the script served by SetUp with an empty entry, before any lookup has made the
    // manager.
    KS50::AddMemoryFile("fonts/scripts/font.lua", nullptr, 0);
    EXPECT_EQ(GetFontSize("default"), 0);
    EXPECT_EQ(GetFontFamily("default"), "");
    EXPECT_GE(LogCapture::Get().size(), 2u);
}

TEST_F(FontManagerTest, TheSampleDataAnswersTheDefaultStyle) {
    game_test::ServeFile("fonts/scripts/font.lua",
                         game_test::ReadFixture(KS50_TEST_DIR "/../../data/assets/fonts/scripts/font.lua"));
    EXPECT_EQ(GetFontFamily("default"), "fonts/default.mvec");
    // Any positive size will do, but the family is fixed and nothing may be logged.
    EXPECT_GT(GetFontSize("default"), 0);
    EXPECT_EQ(LogCapture::Get().size(), 0u);
}

TEST_F(TextStyleTest, AShadowIsABlackCopyOnePixelRightAndDown) {
    LwTextGraphic text("Hi", 400, 100, 0, "", 20, kInk);
    const std::vector<TScreenVert> plain = Drawn(text);
    ASSERT_FALSE(plain.empty());

    text.SetStyle(LwTextGraphic::kShadow);
    const std::vector<TScreenVert> shadowed = Drawn(text);
    ASSERT_EQ(shadowed.size(), 2 * plain.size());
    // The shadow comes first so that the text covers it where they overlap, and it keeps the alpha
    // of the text.
    ExpectCopy(Part(shadowed, 0, plain.size()), plain, 1, 1, 0x000000, true);
    ExpectCopy(Part(shadowed, 1, plain.size()), plain, 0, 0, 0x336699, true);
    // Drawing in other colours must leave the text's own colour as it was.
    EXPECT_EQ(text.GetColor(), kInk);
}

TEST_F(TextStyleTest, TheShadowCopyMayReachOnePixelFurtherDown) {
    LwTextGraphic text("Hi", 400, 100, 0, "", 20, kInk);
    // Finds the smallest height limit at which the plain text is drawn at all.
    unsigned firstShown = 0;
    while (Drawn(text, firstShown).empty()) ++firstShown;
    const std::vector<TScreenVert> plain = Drawn(text, firstShown);

    // One pixel short of the line: only the shadow copy is drawn.
    text.SetStyle(LwTextGraphic::kShadow);
    // The length check in ExpectCopy also proves that the text itself is missing: a second copy
    // would double the count.
    ExpectCopy(Drawn(text, firstShown - 1), plain, 1, 1, 0x000000, true);
}

TEST_F(TextStyleTest, AnEngravedTextHasALightAndADarkCopy) {
    LwTextGraphic text("Hi", 400, 100, 0, "", 20, kInk);
    const std::vector<TScreenVert> plain = Drawn(text);
    text.SetStyle(LwTextGraphic::kEngraved);
    const std::vector<TScreenVert> engraved = Drawn(text);
    ASSERT_EQ(engraved.size(), 3 * plain.size());
    // The light copy lies right and down, the dark one left and up, and the text goes on top.
    // Alpha is not compared for the first two because they have their own.
    ExpectCopy(Part(engraved, 0, plain.size()), plain, 1, 1, 0xFFFFFF, false);
    ExpectCopy(Part(engraved, 1, plain.size()), plain, -1, -1, 0x191919, false);
    ExpectCopy(Part(engraved, 2, plain.size()), plain, 0, 0, 0x336699, true);
    EXPECT_EQ(text.GetColor(), kInk);
    // The faint copy is fainter than the dark one.
    EXPECT_LT(engraved[0].color.GetAlpha(), engraved[plain.size()].color.GetAlpha());
}

TEST_F(TextStyleTest, AnUnknownStyleIsFatal) {
    game_test::FatalErrorTrap trap;
    LogCapture log;
    LwTextGraphic text("Hi", 400, 100, 0, "", 20, kInk);
    // Setting a style that does not exist is accepted; the error comes only when the text is
    // drawn.
    text.SetStyle(3);
    EXPECT_EQ(FatalMessageOf([&] { text.Draw(TVec2(0, 0), 600, 1, 1, boost::shared_ptr<KS50::TTexture>()); }),
              "Unknown style");
}
