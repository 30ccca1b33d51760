#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <cmath>
#include <memory>
#include <string>

#include "bwlib/core/text/TextTestKit.h"
#include "core/text/TBwMiniVecDraw.h"
#include "core/text/TTextGraphic.h"
#include "core/texture/TSurfaceTexture.h"
#include "support/LogCapture.h"

using namespace KS50;
using namespace text_test;

namespace {

const TVec4 kInk(0, 0, 0, 1);

// Mono font at size 25: a unit is 0.64 quarter pixels, a glyph 16 pixels,
// and a line starts one pixel after its ink.
std::unique_ptr<TTextGraphic> Mono(const std::string& text, int width = 1000, int height = 500, unsigned flags = 0) {
    return std::unique_ptr<TTextGraphic>(new TTextGraphic(str(text.c_str()), width, height, flags, MonoFont(), 25, kInk));
}

std::string Runs(const TTextGraphic& graphic) {
    std::string out;
    for (const auto& line : graphic.GetLines()) {
        out += "|";
        for (const TTextRun& run : line->runs) {
            out += "[" + std::to_string(run.first) + "," + std::to_string(run.last) + "]";
        }
    }
    return out;
}

boost::shared_ptr<TSurfaceTexture> WhiteTarget(int width, int height) {
    boost::shared_ptr<TSurfaceTexture> target =
        TSurfaceTexture::CreateBlank(width, height, true, TSurfaceTexture::kBlankSlow, true, true);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    EXPECT_TRUE(target->Lock(&pixels, &pitch, 2));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[y * pitch + x] = 0xFFFFFFFFu;
    target->Unlock();
    return target;
}

// The ink box of what was drawn over white: left, top, right, bottom (inclusive).
TRect InkBox(const boost::shared_ptr<TSurfaceTexture>& target) {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    EXPECT_TRUE(target->Lock(&pixels, &pitch, 1));
    TRect box(1 << 20, 1 << 20, -1, -1);
    for (int y = 0; y < target->GetHeight(); ++y) {
        for (int x = 0; x < target->GetWidth(); ++x) {
            if ((pixels[y * pitch + x] & 0xFF) > 128) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    }
    target->Unlock();
    return box;
}

}  // namespace

TEST(TextLayout, TagsCloseRunsAndATagAtTheEndOpensNone) {
    std::unique_ptr<TTextGraphic> text = Mono("a<b>b</b>");
    ASSERT_EQ(text->GetLineCount(), 1);
    const std::vector<TTextRun>& runs = text->GetLines()[0]->runs;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_FALSE(runs[0].bold);
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(Runs(*text), "|[0,0][4,4]");
    EXPECT_EQ(runs[0].left, 0);
    EXPECT_EQ(runs[0].right, 17);
    EXPECT_EQ(runs[1].left, 17);
    EXPECT_EQ(runs[1].right, 33);
    EXPECT_FLOAT_EQ(runs[0].scale, 0.64f);
    EXPECT_EQ(runs[0].size, 25);
    EXPECT_EQ(runs[0].baseline, static_cast<int>(0.64f * (100 + 125 * 0.15f / 0.8f)));
    EXPECT_EQ(text->GetLines()[0]->height, 25);
}

TEST(TextLayout, OnlyRunsWithCharactersOrBreakAndCaretTagsCountForTheLineHeight) {
    // A tag without ">" ends after its 128th character (the space is dropped,
    // not counted): here with the text, so no character follows.
    const std::string unclosed = "<font size='40'" + std::string(128 - 14, 'z');
    const struct {
        const char* text;
        int height;
    } cases[] = {{"<b></b>", 0},
                 {"<br>", 25},
                 {"<cursor>", 25},
                 {"<font size='40'></font>x", 25},
                 {"<font size='40'>x", 40},
                 {"a<br pad='7'>b", 32},
                 {unclosed.c_str(), 0}};
    for (const auto& c : cases) {
        std::unique_ptr<TTextGraphic> text = Mono(c.text);
        ASSERT_GE(text->GetLineCount(), 1) << c.text;
        EXPECT_EQ(text->GetLines()[0]->height, c.height) << c.text;
    }
    std::unique_ptr<TTextGraphic> padded = Mono("a<br pad='7'>b");
    EXPECT_EQ(padded->GetTotalHeight(), 32 + 25);
}

TEST(TextLayout, WrapsAtSpacesAndCutsWordsWiderThanTheBox) {
    const struct {
        const char* text;
        int width;
        const char* runs;
    } cases[] = {
        // 50 pixels hold three glyphs.
        {"abcdefghij", 50, "|[0,2]|[3,5]|[6,8]|[9,9]"},
        // The line ends before the space; the next starts after it.
        {"ab cd ef", 90, "|[0,4]|[6,7]"},
        // A word wider than the box ends a line after its last "/" that
        // fits (a folder's path), not after the line's first character.
        {"a/b", 50, "|[0,2]"},
        {"a/bc", 50, "|[0,1]|[2,3]"},
        {"abc/d", 50, "|[0,2]|[3,4]"},
        {"/abcd", 50, "|[0,2]|[3,4]"},
        // The marks that close a word go with its last other character.
        {"ab.", 50, "|[0,2]"},
        {"abc.", 50, "|[0,1]|[2,3]"},
        {"abc.)", 50, "|[0,1]|[2,4]"},
        {"a/b.", 50, "|[0,1]|[2,3]"},
        {"ab/.", 50, "|[0,1]|[2,3]"},
        {"abc. d", 50, "|[0,1]|[2,3]|[5,5]"},
        // An escaped "/" ends its line once.
        {"a\\/bcde", 50, "|[0,2]|[3,5]|[6,6]"},
        // A line-ending tag ends the word its marks close.
        {"abc.<br>d", 50, "|[0,1]|[2,3]|[8,8]"},
        {"abc.</center>d", 50, "|[0,1]|[2,3]|[13,13]"},
        // A soft hyphen is no letter, and no hyphen goes before marks alone.
        {"abc\xC2\xAD.", 50, "|[0,1]|[2,2][4,4]"},
        {"ab\xC2\xAD..", 50, "|[0,0]|[1,1][3,4]"},
        {"ab\xC2\xAD" "cd", 50, "|[0,2]|[3,4]"},
        // An accent, a joiner and what it joins go with the character before.
        {"abc\xCC\x81.", 50, "|[0,1]|[2,4]"},
        {"abcd\xCC\x81", 50, "|[0,2]|[3,4]"},
        {"abc\xE2\x80\x8D.", 50, "|[0,1]|[2,2][3,3][4,4]"},
        {"ab\xE2\x80\x8D" "cd", 50, "|[0,1][2,2][3,3]|[4,4]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Runs(*Mono(c.text, c.width)), c.runs);
    }
    // Narrower than one glyph: one character a line all the same.
    EXPECT_EQ(Mono("abc", 10)->GetLineCount(), 3);
    EXPECT_EQ(Mono("a.", 10)->GetLineCount(), 2);
    // A space in an earlier run: the runs after it are read again.
    std::unique_ptr<TTextGraphic> styled = Mono("ab c<b>def</b>", 70);
    EXPECT_EQ(Runs(*styled), "|[0,1]|[3,3][7,9]");
    EXPECT_FALSE(styled->GetLines()[1]->runs[0].bold);
    EXPECT_TRUE(styled->GetLines()[1]->runs[1].bold);
    // So are those after a "/" in an earlier run.
    std::unique_ptr<TTextGraphic> path = Mono("a/<b>bc</b>", 50);
    EXPECT_EQ(Runs(*path), "|[0,1]|[2,1][5,6]");
    EXPECT_TRUE(path->GetLines()[1]->runs[1].bold);
    // No wrapping: one line however long.
    EXPECT_EQ(Mono("ab cd ef gh", 50, 500, TTextGraphic::kNoWrap)->GetLineCount(), 1);
    // A line feed ends the line.
    EXPECT_EQ(Runs(*Mono("ab\ncd")), "|[0,1]|[3,4]");
}

TEST(TextLayout, FontColoursTakeEightDigitsWithAlpha) {
    std::unique_ptr<TTextGraphic> text =
        Mono("<font color='#FF000080'>x</font><font color='#00FF00'>y</font><font color='00ff0080f'>z");
    const std::vector<TTextRun>& runs = text->GetLines()[0]->runs;
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[1].color, TVec4::FromColorBytes(255, 0, 0, 128));
    EXPECT_EQ(runs[3].color, TVec4(0, 1, 0, 1));
    // Nine digits: the low 24 bits, opaque.
    EXPECT_EQ(runs[5].color, TVec4::FromColorBytes(0xF0, 0x08, 0x0F, 255));
    // Link colours take the low 24 bits, opaque; after the link, the font colour.
    std::unique_ptr<TTextGraphic> link = Mono("<a id='x' color='#0000FF80'>a</a>b");
    EXPECT_EQ(link->GetLines()[0]->runs[1].linkColor, TVec4::FromColorBytes(0, 0xFF, 0x80, 255));
    EXPECT_EQ(link->GetLines()[0]->runs[1].linkId, str("x"));
    EXPECT_EQ(link->GetLines()[0]->runs[2].linkColor, kInk);
}

TEST(TextLayout, ASoftHyphenTakesNoRoomUnlessTheLineBreaksThere) {
    // aaa, hyphen, bbb: 60 pixels hold "aaa" and the hyphen, not a fourth glyph.
    const std::string word = "aaa\xC2\xAD" "bbb";
    std::unique_ptr<TTextGraphic> wide = Mono(word);
    EXPECT_EQ(Runs(*wide), "|[0,2][4,6]");
    EXPECT_EQ(wide->GetLines()[0]->runs[1].right, 97);
    std::unique_ptr<TTextGraphic> broken = Mono(word, 60);
    EXPECT_EQ(Runs(*broken), "|[0,3]|[4,6]");
    EXPECT_EQ(broken->GetLines()[0]->runs[0].right, 57);
}

TEST(TextLayout, AlignmentTagsEndLinesAndTakeEffectFromTheNext) {
    std::unique_ptr<TTextGraphic> text = Mono("<center>x</center>y", 200);
    ASSERT_EQ(text->GetLineCount(), 3);
    const auto& lines = text->GetLines();
    EXPECT_EQ(lines[0]->height, 0);
    EXPECT_EQ(lines[1]->anchor, 100);
    EXPECT_FLOAT_EQ(lines[1]->shift, -17 * 0.5f + 1 + 0.5f);
    EXPECT_EQ(lines[2]->anchor, 0);
    EXPECT_FLOAT_EQ(lines[2]->shift, 1.5f);

    // The graphic's own right alignment comes back after the tags.
    std::unique_ptr<TTextGraphic> right = Mono("a<left>b</left>c", 200, 100, TTextGraphic::kHAlignRight);
    ASSERT_EQ(right->GetLineCount(), 3);
    EXPECT_EQ(right->GetLines()[0]->anchor, 199);
    EXPECT_EQ(right->GetLines()[1]->anchor, 0);
    EXPECT_EQ(right->GetLines()[2]->anchor, 199);
    EXPECT_FLOAT_EQ(right->GetLines()[2]->shift, -17 + 1.5f);

    // Vertical centre and bottom place the block in the box.
    std::unique_ptr<TTextGraphic> middle = Mono("a<br>b", 200, 100, TTextGraphic::kVAlignCenter);
    EXPECT_EQ(middle->GetYAnchor(), 50);
    EXPECT_FLOAT_EQ(middle->GetYShift(), -25);
    std::unique_ptr<TTextGraphic> bottom = Mono("a<br>b", 200, 100, TTextGraphic::kVAlignBottom);
    EXPECT_EQ(bottom->GetYAnchor(), 100);
    EXPECT_FLOAT_EQ(bottom->GetYShift(), -50);
}

TEST(TextLayout, EmptyTextHasNoLinesBoundsOrInk) {
    std::unique_ptr<TTextGraphic> text = Mono("");
    EXPECT_EQ(text->GetLineCount(), 0);
    TRect bounds(5, 5, 5, 5);
    text->GetTextBounds(bounds, 1);
    EXPECT_EQ(bounds, TRect(0, 0, 0, 0));
    boost::shared_ptr<TSurfaceTexture> target = WhiteTarget(32, 32);
    text->Draw(TVec2(0, 0), 100, 1, 1, target);
    EXPECT_EQ(InkBox(target).right, -1);
}

TEST(TextLayout, ACharacterMissingFromTheFontTakesTheDefaultFontInItsOwnRun) {
    std::unique_ptr<TTextGraphic> text = Mono("a\xC3\xA9" "b");
    const std::vector<TTextRun>& runs = text->GetLines()[0]->runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(Runs(*text), "|[0,0][1,1][2,2]");
    TMvecFont* mono = TFontCache::GetCurrent().GetFont(MonoFont());
    EXPECT_EQ(runs[0].font, mono);
    EXPECT_NE(runs[1].font, mono);
    EXPECT_EQ(runs[1].fallbackOwner, mono);
    EXPECT_GE(runs[1].font->FindGlyph(0xE9), 0);
    EXPECT_EQ(runs[2].font, mono);
    EXPECT_TRUE(text->HasGlyph('a', false));
    EXPECT_FALSE(text->HasGlyph(0xE9, false));
    EXPECT_TRUE(text->HasGlyph(0xE9, true));
    EXPECT_FALSE(text->HasGlyph(0x10FFFF, true));
}

TEST(TextLayout, FontsWithoutWOrGlyphsGiveRunsScaleZero) {
    AddFont("fonts/test-noglyphs.mvec", mvecfont::MakeFont({}));
    AddFont("fonts/test-now.mvec", mvecfont::MakeFont({Glyph('g', 100, -80, 25)}));
    std::unique_ptr<TTextGraphic> none(new TTextGraphic("x", 100, 100, 0, "fonts/test-noglyphs.mvec", 20, kInk));
    EXPECT_EQ(none->GetLines()[0]->runs[0].scale, 0);
    // Its characters come from the default font.
    EXPECT_GT(none->GetLines()[0]->runs[1].scale, 0);
    std::unique_ptr<TTextGraphic> noW(new TTextGraphic("g", 100, 100, 0, "fonts/test-now.mvec", 20, kInk));
    EXPECT_GT(noW->GetLines()[0]->runs[0].scale, 0);
    AddFont("fonts/test-flat.mvec", mvecfont::MakeFont({Glyph('g', 100, -80, 0)}));
    std::unique_ptr<TTextGraphic> flat(new TTextGraphic("g", 100, 100, 0, "fonts/test-flat.mvec", 20, kInk));
    EXPECT_EQ(flat->GetLines()[0]->runs[0].scale, 0);
    // Only the one-pixel start of the line: the glyph itself takes no room.
    EXPECT_EQ(flat->GetLines()[0]->runs[0].right, 1);
}

TEST(TextLayout, TabsMoveThePenAfterTheRunTheyClose) {
    std::unique_ptr<TTextGraphic> text = Mono("a<tab pos='75'>b<tab pos='140'>c");
    const std::vector<TTextRun>& runs = text->GetLines()[0]->runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].tab, 300);
    EXPECT_EQ(runs[0].right, 17);
    EXPECT_EQ(runs[1].left, 75);
    EXPECT_EQ(runs[1].right, 91);
    EXPECT_EQ(runs[2].left, 140);
}

TEST(TextLayout, ADeepFontNestingStaysInsideTheStack) {
    std::string text;
    // Sizes 20 to 52.
    for (int i = 0; i < 33; ++i) text += "<font size='" + std::to_string(20 + i) + "'>";
    text += "x";
    for (int i = 0; i < 34; ++i) text += "</font>";
    text += "y";
    std::unique_ptr<TTextGraphic> graphic = Mono(text);
    const std::vector<TTextRun>& runs = graphic->GetLines()[0]->runs;
    // Entry 31 (size 50, the 31st push) is the deepest written; the pushes
    // past it write nothing and read it.
    EXPECT_EQ(runs[33].size, 50);
    EXPECT_EQ(runs[33].fontDepth, 33);
    EXPECT_EQ(runs.back().size, 25);
}

TEST(TextQueries, BoundsLinksHoverAndScrolling) {
    std::unique_ptr<TTextGraphic> text = Mono("ab<a id='go'>cd</a>ef<br>x", 200, 60);
    TRect bounds;
    text->GetTextBounds(bounds, 1);
    EXPECT_EQ(bounds, TRect(1, 0, 98, 50));
    text->GetTextBounds(bounds, 2);
    EXPECT_EQ(bounds, TRect(3, 0, 197, 100));

    EXPECT_EQ(text->GetLinkAt(TPoint(40, 10)), str("go"));
    EXPECT_EQ(text->GetLinkAt(TPoint(10, 10)), str());
    EXPECT_EQ(text->GetLinkAt(TPoint(40, 30)), str());
    EXPECT_FALSE(text->UpdateHoverLink(nullptr));
    const TPoint over(40, 10);
    EXPECT_TRUE(text->UpdateHoverLink(&over));
    EXPECT_EQ(text->GetHoverLink(), str("go"));
    EXPECT_FALSE(text->UpdateHoverLink(&over));
    EXPECT_TRUE(text->UpdateHoverLink(nullptr));
    EXPECT_EQ(text->GetHoverLink(), str());

    // Line spacing widens the hit band above each line.
    text->SetLineSpacing(10);
    EXPECT_EQ(text->GetLinkAt(TPoint(40, 10)), str("go"));

    std::unique_ptr<TTextGraphic> lines = Mono("a<br>b<br>c<br>d", 100, 60);
    EXPECT_EQ(lines->GetBottomScrollLine(1), 2);
    EXPECT_EQ(lines->GetBottomScrollLine(0.5f), 0);
    EXPECT_EQ(Mono("")->GetBottomScrollLine(1), 0);
    // Scrolled: the bounds and links start at the first line shown.
    lines->SetFirstLine(3);
    lines->GetTextBounds(bounds, 1);
    EXPECT_EQ(bounds.right, 18);
}

TEST(TextQueries, SettersLayOutOnlyOnChange) {
    std::unique_ptr<TTextGraphic> text = Mono("ab cd", 1000);
    const boost::shared_ptr<TTextLine> first = text->GetLines()[0];
    text->SetText("ab cd");
    text->SetColor(kInk);
    text->SetSize(1000, 500);
    text->SetRotation(0.00001f, 0, 0);
    EXPECT_EQ(text->GetLines()[0], first);
    text->SetSize(50, 500);
    EXPECT_EQ(text->GetLineCount(), 2);
    text->SetFont("");
    EXPECT_EQ(text->GetFont(), str("__DEFAULT"));
    text->SetFontSize(12);
    EXPECT_EQ(text->GetLines()[0]->runs[0].size, 12);
}

// A player's name or a folder in Greek or Cyrillic, in the default font:
// every letter comes from that font (no run stands in for it) and is drawn
// where the font's advances put it, so the name is as wide as its letters.
TEST(TextDrawing, GreekAndCyrillicNamesAreDrawnWithTheirLetters) {
    const std::u32string names[] = {
        U"\u041D\u0430\u0442\u0430\u043B\u044C\u044F \u0401\u043B\u043A\u0438\u043D\u0430",
        U"\u0395\u03BB\u03AD\u03BD\u03B7 \u039E\u03C5\u03B4\u03AC\u03BA\u03B7",
        U"\u0490\u0430\u043D\u043D\u0430/\u0407\u0436\u0430\u043A"};
    TMvecFont* font = TFontCache::GetCurrent().GetFont("__DEFAULT");
    for (const std::u32string& name : names) {
        // Every letter here takes two bytes.
        std::string utf8;
        for (char32_t c : name) {
            if (c < 0x80) {
                utf8 += char(c);
            } else {
                utf8 += char(0xC0 | (c >> 6));
                utf8 += char(0x80 | (c & 0x3F));
            }
        }
        SCOPED_TRACE(utf8);
        std::unique_ptr<TTextGraphic> text(new TTextGraphic(str(utf8.c_str()), 1000, 100, 0, "", 25, kInk));
        ASSERT_EQ(text->GetLineCount(), 1);
        const std::vector<TTextRun>& runs = text->GetLines()[0]->runs;
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].font, font);
        EXPECT_EQ(runs[0].fallbackOwner, nullptr);
        const float pixels = runs[0].scale / 4;
        ASSERT_GT(pixels, 0);

        boost::shared_ptr<TSurfaceTexture> target = WhiteTarget(512, 64);
        text->Draw(TVec2(8, 8), 100, 1, 1, target);
        const TRect box = InkBox(target);
        // Each letter's ink, by the advances of those before it from the
        // first's ink: the middle half of its ink's columns holds ink.
        const int first = font->FindGlyph(name[0]);
        const float origin = box.left - font->GetInkLeft(first) * pixels;
        float pen = 0;
        uint32_t* rows = nullptr;
        int pitch = 0;
        ASSERT_TRUE(target->Lock(&rows, &pitch, 1));
        for (char32_t c : name) {
            const int g = font->FindGlyph(c);
            ASSERT_GE(g, 0) << std::hex << uint32_t(c);
            const float left = origin + (pen + font->GetInkLeft(g)) * pixels;
            const float right = origin + (pen + font->GetInkRight(g)) * pixels;
            pen += font->GetAdvance(g);
            if (c == U' ') continue;
            int ink = 0;
            for (int x = int(std::ceil(left + (right - left) / 4)); x <= int(right - (right - left) / 4); ++x)
                for (int y = 0; y < target->GetHeight(); ++y) ink += (rows[y * pitch + x] & 0xFF) <= 128;
            EXPECT_GE(ink, 3) << "letter U+" << std::hex << uint32_t(c) << " at " << left << "-" << right;
        }
        target->Unlock();
        const int last = font->FindGlyph(name.back());
        EXPECT_NEAR(box.right, origin + (pen - font->GetAdvance(last) + font->GetInkRight(last)) * pixels, 2);
    }
    ReleaseMiniVecDraw();
}

TEST(TextDrawing, TurnsAboutThePivot) {
    std::unique_ptr<TTextGraphic> text = Mono("WW", 200, 100);
    boost::shared_ptr<TSurfaceTexture> straight = WhiteTarget(128, 128);
    text->Draw(TVec2(40, 40), 1000, 1, 1, straight);
    const TRect a = InkBox(straight);
    ASSERT_GT(a.right, a.left);

    // A quarter turn about (10, 30): (x, y) goes to (10 - (y - 30), 30 + (x - 10)).
    text->SetRotation(90, 10, 30);
    boost::shared_ptr<TSurfaceTexture> turned = WhiteTarget(128, 128);
    text->Draw(TVec2(40, 40), 1000, 1, 1, turned);
    const TRect b = InkBox(turned);
    auto turn = [](float x, float y) { return TVec2(10 - (y - 30), 30 + (x - 10)); };
    const TVec2 corner1 = turn(a.left - 40.0f, a.top - 40.0f);
    const TVec2 corner2 = turn(a.right - 40.0f, a.bottom - 40.0f);
    EXPECT_NEAR(b.left - 40, std::min(corner1.x, corner2.x), 2);
    EXPECT_NEAR(b.right - 40, std::max(corner1.x, corner2.x), 2);
    EXPECT_NEAR(b.top - 40, std::min(corner1.y, corner2.y), 2);
    EXPECT_NEAR(b.bottom - 40, std::max(corner1.y, corner2.y), 2);
}

TEST(TextDrawing, AHugeFontSizeDrawsWithTheRowTableAtItsBound) {
    std::unique_ptr<TTextGraphic> text(
        new TTextGraphic("<font size=\"9999999\">W</font>x", 300, 100, 0, "", 16, kInk));
    ASSERT_EQ(text->GetLineCount(), 2);
    EXPECT_EQ(text->GetLines()[0]->height, 9999999);
    boost::shared_ptr<TSurfaceTexture> target = WhiteTarget(64, 64);
    text->Draw(TVec2(0, 0), 100, 1, 1, target);
    EXPECT_EQ(TBwMiniVecDraw::GetInstance()->GetRowCapacity(), TBwMiniVecDraw::kMaxRows);
    ReleaseMiniVecDraw();
}

TEST(TextDrawing, NothingForANegativeScaleAndLinesBeyondTheMaxHeightAreLeftOut) {
    std::unique_ptr<TTextGraphic> text = Mono("a<br>b<br>c", 100, 100);
    boost::shared_ptr<TSurfaceTexture> none = WhiteTarget(64, 96);
    text->Draw(TVec2(0, 0), 100, -1, 1, none);
    EXPECT_EQ(InkBox(none).right, -1);
    boost::shared_ptr<TSurfaceTexture> two = WhiteTarget(64, 96);
    text->Draw(TVec2(0, 0), 50, 1, 1, two);
    const TRect box = InkBox(two);
    EXPECT_GT(box.bottom, 25);
    EXPECT_LT(box.bottom, 50);
    ReleaseMiniVecDraw();
}

// Numbers out of every drawable range, from mark-up or from the box itself:
// each lays out and draws into a small target without overflow, and the
// drawer's work stays bounded by the target.
TEST(TextHostileInput, OutOfRangeNumbersLayOutAndDrawWithinTheTarget) {
    struct Case {
        const char* text;
        int width, height, fontSize;
    };
    const Case cases[] = {
        {"<tab pos='600000000'>x", 300, 200, 16},
        {"<tab pos='-600000000'>x<tab pos='2147483647'>y", 300, 200, 16},
        {"<font size='-2000000000'>W</fo", 300, 200, 16},
        {"<font size='2000000000'>W</font>x<br>y", 300, 200, 16},
        {"<font size='1000000000'>W<br>W<br>W<br>W<br>W</font>", 300, 200, 16},
        {"<outline size='1e9'>W</outline>", 300, 200, 16},
        {"<outline size='-1e9' track='wide'>WW</outline>", 300, 200, 16},
        {"<outline size='nan' track='wide'>WW</outline>", 300, 200, 16},
        {"a<br pad='2000000000'>b<br pad='2000000000'>c", 300, 200, 16},
        {"a<br pad='-2000000000'>b", 300, 200, 16},
        {"W W W", 1000000000, 1000000000, 16},
        {"W W W", -1000000000, -1000000000, 16},
        {"<center>W</center><right>x</right>", 2147483647, 200, 16},
        {"W", 300, 200, 2000000000},
        {"W", 300, 200, -2000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (unsigned flags : {0u, TTextGraphic::kVAlignCenter | TTextGraphic::kHAlignCenter,
                               TTextGraphic::kVAlignBottom | TTextGraphic::kHAlignRight}) {
            TTextGraphic text(c.text, c.width, c.height, flags, "", c.fontSize, kInk);
            TRect bounds;
            text.GetTextBounds(bounds, 1);
            boost::shared_ptr<TSurfaceTexture> target = WhiteTarget(64, 64);
            text.Draw(TVec2(0, 0), 200, 1, 1, target);
            text.SetRotation(30, 1000000000, -1000000000);
            text.Draw(TVec2(0, 0), 200, 1, 1, target);
        }
    }
    ReleaseMiniVecDraw();
}
