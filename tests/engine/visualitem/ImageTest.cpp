/*
 * Builds images from Lua tables and checks their geometry, hit tests, scrolling, copying and
 * drawing. A table gives the top left corner, while the image keeps its centre, and each change of
 * position, offset or scale is carried into the draw parameters of its sprite. Plain draws are
 * read back from the recording textures. Masked draws bypass the sprite and are read back from the
 * recorded calls and vertices of the render back end. Open2d and Close2d must enclose whatever
 * draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "core/render/TEffect.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItemTestKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using item_test::RecordingTexture;
using item_test::RectText;
using KS50::TDrawParams;
using KS50::TPoint;
using KS50::TRect;
using KS50::TVec2;

namespace {

class ImageTest : public item_test::ItemTest {
protected:
    // The Lua table lives only for this call, so the image must take what it needs while reading.
    // The textures come from the fixture and are matched by name.
    std::unique_ptr<Image> Read(const std::string& table) {
        std::unique_ptr<KS50::TLuaTable> lua = Table(table);
        std::unique_ptr<Image> image(new Image());
        image->ReadFromTable(*lua, textures);
        return image;
    }
    std::string ReadError(const std::string& table) {
        return FatalMessageOf([&] { Read(table); });
    }
    void Draw(Image& image) {
        Open2d();
        image.DrawSelf();
        Close2d();
    }
};

// "left,top,right,bottom uv u0,v0,u1,v1 z z" of a quad's vertices.
std::string Extent(const std::vector<KS50::TLitVert>& quad) {
    float box[4] = {1e9f, 1e9f, -1e9f, -1e9f}, uv[4] = {1e9f, 1e9f, -1e9f, -1e9f};
    for (const KS50::TLitVert& v : quad) {
        box[0] = std::min(box[0], v.position.x), box[1] = std::min(box[1], v.position.y);
        box[2] = std::max(box[2], v.position.x), box[3] = std::max(box[3], v.position.y);
        uv[0] = std::min(uv[0], v.uv.x), uv[1] = std::min(uv[1], v.uv.y);
        uv[2] = std::max(uv[2], v.uv.x), uv[3] = std::max(uv[3], v.uv.y);
    }
    std::ostringstream out;
    out << box[0] << "," << box[1] << "," << box[2] << "," << box[3] << " uv " << uv[0] << "," << uv[1] << ","
        << uv[2] << "," << uv[3] << " z " << quad[0].position.z;
    return out.str();
}

}  // namespace

TEST_F(ImageTest, InitCentresTheSourceRectangleOnItsTopLeftCorner) {
    std::unique_ptr<Image> image = Read("{image = 'opaque', x = 10, y = 20, scale_x = 2}");
    EXPECT_EQ(image->textureName, "opaque");  // another letter case than the entry
    EXPECT_EQ(image->sprite->GetTexture(), textures[0]->texture);
    EXPECT_EQ(RectText(image->sourceRect), "0,0,64,32");
    EXPECT_EQ(image->position, TVec2(74, 36));  // 10 + 64 * 2 / 2, 20 + 32 / 2
    EXPECT_EQ(image->loadPosition, image->position);
    EXPECT_EQ(image->basePosition, image->position);
    // The scale from the table goes into baseScale; scale stays 1 and is multiplied with it when
    // set later.
    EXPECT_EQ(image->scale, TVec2(1, 1));
    EXPECT_EQ(image->baseScale, TVec2(2, 1));
    // The value used when the table gives no threshold.
    EXPECT_EQ(image->alphaThreshold, 32u);
    const TDrawParams& params = image->sprite->params;
    EXPECT_EQ(params.transform(0, 0), 2.0f);
    EXPECT_EQ(params.transform(1, 1), 1.0f);
    // The third row of the transform holds the translation, here the centre of the image.
    EXPECT_EQ(params.transform(2, 0), 74.0f);
    EXPECT_EQ(params.transform(2, 1), 36.0f);
    EXPECT_EQ(params.flags, uint32_t(TDrawParams::kUseSourceRect));
    EXPECT_EQ(params.blendMode, 0);
    EXPECT_EQ(image->GetSize(), TPoint(128, 32));
    // Goes back from the centre to the corner: 74 - 128 / 2 = 10 and 36 - 32 / 2 = 20.
    EXPECT_EQ(RectText(image->GetBoundingRect(false)), "10,20,138,52");

    std::unique_ptr<Image> part =
        Read("{image = 'GRADED', source_rectangle = {x = 4, y = 2, width = 8, height = 6}, blend = 'add'}");
    // The table gives width and height, while the stored rectangle holds right and bottom edges: 4
    // + 8 = 12 and 2 + 6 = 8.
    EXPECT_EQ(RectText(part->sourceRect), "4,2,12,8");
    EXPECT_EQ(RectText(part->sprite->params.sourceRect), "4,2,12,8");
    // Half of 8 x 6. The corner of the source rectangle within the texture does not move the
    // image.
    EXPECT_EQ(part->position, TVec2(4, 3));
    EXPECT_EQ(part->sprite->params.blendMode, 2);
}

TEST_F(ImageTest, TableErrorsAreFatal) {
    const struct {
        const char* table;
        const char* message;
    } cases[] = {
        {"{x = 1}", "Name of image file must be specified"},
        {"{image = ''}", "Name of image file must be specified"},
        {"{image = 'nothing'}", "Can not locate testure named nothing"},
        {"{image = 'opaque', blend = 'Normal'}", "Incorrect sprite blend mode 'Normal'"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadError(c.table), c.message) << c.table;
    // Ordered so that the index of a name is its blend mode number. The names are case sensitive,
    // as the 'Normal' row above shows.
    const char* names[] = {"normal", "opaque", "add", "sub", "multiply"};
    for (int mode = 0; mode < 5; ++mode) {
        EXPECT_EQ(
            Read(std::string("{image = 'mask', blend = '") + names[mode] + "'}")->sprite->params.blendMode,
            mode);
    }
}

TEST_F(ImageTest, HitTestsTheBoxAndTheThresholds) {
    // 64 x 32 centred on (32, 16); the edges at half the size still count.
    const struct {
        const char* threshold;
        // The threshold after clamping to 0..256: 300 is stored as 256 and -5 as 0.
        uint32_t stored;
        int x, y;
        // With 1 the box alone decides: the threshold of 256, which otherwise refuses every point
        // listed, then lets the centre count as a hit. A point outside the box still misses.
        uint32_t flags;
        bool hit;
    } cases[] = {
        {"0", 0, 0, 0, 0, true},       {"0", 0, 64, 32, 0, true},      {"0", 0, 65, 16, 0, false},
        {"0", 0, 32, 33, 0, false},    {"256", 256, 32, 16, 0, false}, {"300", 256, 32, 16, 0, false},
        {"300", 256, 32, 16, 1, true}, {"-5", 0, 10, 10, 0, true},     {"32", 32, 70, 16, 1, false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Image> image =
            Read(std::string("{image = 'opaque', alpha_treshold = ") + c.threshold + "}");
        EXPECT_EQ(image->alphaThreshold, c.stored) << c.threshold;
        EXPECT_EQ(image->HitTest(TPoint(c.x, c.y), c.flags), c.hit)
            << "threshold " << c.threshold << " at " << c.x << "," << c.y << " flags " << c.flags;
    }
    // The offset moves what is hit.
    std::unique_ptr<Image> image = Read("{image = 'opaque', alpha_treshold = 0}");
    // The box now spans 100 to 164 across, so the old centre misses and 132 is the new one.
    image->SetOffset(TVec2(100, 0));
    EXPECT_FALSE(image->HitTest(TPoint(32, 16), 0));
    EXPECT_TRUE(image->HitTest(TPoint(132, 16), 0));
    EXPECT_FALSE(Image().HitTest(TPoint(0, 0), 1));  // no sprite
}

TEST_F(ImageTest, ScrollingMovesTheShownWindowByWholePixels) {
    std::unique_ptr<Image> image =
        Read("{image = 'graded', source_rectangle = {x = 4, y = 4, width = 8, height = 8}}");
    const struct {
        TVec2 by;
        const char* shown;
        // The shift is rounded down and the rest kept, so the remainder is not negative even when
        // scrolling back: -0.5 becomes -1 with 0.5 left, and -3.25 becomes -4 with 0.75 left.
        TVec2 remainder;
    } cases[] = {
        {TVec2(2.5f, 0), "6,4,14,12", TVec2(0.5f, 0)},
        {TVec2(-0.5f, 0), "3,4,11,12", TVec2(0.5f, 0)},
        {TVec2(0, -3.25f), "4,0,12,8", TVec2(0, 0.75f)},
    };
    for (const auto& c : cases) {
        image->SetTextureOffset(c.by);
        EXPECT_EQ(RectText(image->sprite->params.sourceRect), c.shown) << c.by.x << "," << c.by.y;
        EXPECT_EQ(image->scrollRemainder, c.remainder);
        EXPECT_EQ(RectText(image->sourceRect), "4,4,12,12");  // each call scrolls from the loaded window
    }
}

TEST_F(ImageTest, PositionsOffsetsAndScalesKeepTheSpriteInStep) {
    std::unique_ptr<Image> image = Read("{image = 'opaque', scale_y = 3}");
    const TDrawParams& params = image->sprite->params;
    image->SetPosition(TVec2(100, 200));
    image->SetOffset(TVec2(5, -5));
    // The argument asks for the position without the offset; false gives 100 + 5 and 200 - 5.
    EXPECT_EQ(image->GetPosition(false), TVec2(105, 195));
    EXPECT_EQ(image->GetPosition(true), TVec2(100, 200));
    EXPECT_EQ(params.transform(2, 0), 105.0f);
    image->Move(TVec2(1, 1));
    EXPECT_EQ(image->position, TVec2(101, 201));
    // SetPosition left the base position at (32, 48); Move shifts both.
    EXPECT_EQ(image->basePosition, TVec2(33, 49));
    image->SetScale(TVec2(0.5f, 2));
    EXPECT_EQ(params.transform(0, 0), 0.5f);
    // The set scale times the scale from the table: 2 * 3 = 6, and so the height is 32 * 6 = 192.
    EXPECT_EQ(params.transform(1, 1), 6.0f);
    EXPECT_EQ(image->GetSize(), TPoint(32, 192));
    image->ResetPosition();
    EXPECT_EQ(image->position, TVec2(32, 48));
    EXPECT_EQ(image->basePosition, TVec2(32, 48));
    EXPECT_EQ(params.transform(2, 0), 37.0f);  // the offset stays
}

TEST_F(ImageTest, DrawAtIsForOneDrawOnly) {
    std::unique_ptr<Image> image = Read("{image = 'opaque'}");
    image->SetAlpha(0.5f);
    // A copy taken by value, to compare with after the draws have changed the parameters for their
    // own use.
    const TDrawParams before = image->sprite->params;
    Open2d();
    image->DrawAt(TVec2(300, 400), TVec2(2, 3), 0.5f, 1.0f, TDrawParams::kFlipX);
    image->DrawAtPoint(TPoint(10, 20), 1.0f);
    image->Draw(0.5f);
    image->SetAlpha(0);
    image->DrawSelf();  // invisible: nothing
    Close2d();
    // Three of the four draws arrive; the one at alpha 0 is skipped.
    ASSERT_EQ(Draws().size(), 3u);
    const TDrawParams& drawn = Draws()[0].params;
    EXPECT_EQ(drawn.transform(2, 0), 300.0f);
    // The image's alpha times the alpha of the draw: 0.5 * 0.5.
    EXPECT_EQ(drawn.alpha, 0.25f);
    EXPECT_EQ(drawn.flags, uint32_t(TDrawParams::kUseSourceRect | TDrawParams::kFlipX));
    // Each row of the transform is scaled by its own axis, 2 for x and 3 for y, and then turned by
    // 1 radian.
    EXPECT_NEAR(drawn.transform(0, 0), 2 * std::cos(1.0f), 1e-5f);
    EXPECT_NEAR(drawn.transform(1, 0), -3 * std::sin(1.0f), 1e-5f);
    EXPECT_EQ(Draws()[1].params.transform(2, 1), 20.0f);
    EXPECT_NEAR(Draws()[2].params.transform(0, 1), std::sin(0.5f), 1e-5f);
    EXPECT_EQ(Draws()[2].params.transform(2, 0), 32.0f);
    const TDrawParams& after = image->sprite->params;
    EXPECT_EQ(after.transform(0, 0), before.transform(0, 0));
    EXPECT_EQ(after.transform(1, 0), before.transform(1, 0));
    EXPECT_EQ(after.transform(2, 0), before.transform(2, 0));
    EXPECT_EQ(after.flags, before.flags);
}

TEST_F(ImageTest, CloneAndCopyStateTakeWhatTheyShould) {
    std::unique_ptr<Image> source =
        Read("{image = 'opaque', x = 10, alpha_treshold = 7, scale_x = 2, blend = 'sub'}");
    std::unique_ptr<Image> mask = Read("{image = 'mask'}");
    // The image only borrows the mask. The test's pointer owns it, and the clone below shares the
    // same one.
    source->mask = mask.get();
    source->SetOffset(TVec2(3, 3));
    source->SetScale(TVec2(2, 2));
    // Shifts the window by 1 whole pixel and leaves 0.5 over; the clone must show the same window.
    source->SetTextureOffset(TVec2(1.5f, 0));
    source->SetColor(0.5f, 0.25f, 1, 1);
    source->Move(TVec2(4, 0));

    std::unique_ptr<Image> clone(CloneImage(source.get()));
    EXPECT_EQ(CloneImage(nullptr), nullptr);
    EXPECT_NE(clone->sprite, source->sprite);
    EXPECT_EQ(clone->sprite->GetTexture(), source->sprite->GetTexture());
    EXPECT_EQ(clone->alphaThreshold, 7u);
    EXPECT_EQ(clone->position, source->position);
    // The clone takes the source's current position as its load position: 74 + 4 = 78 across, not
    // the 74 the source was loaded at.
    EXPECT_EQ(clone->loadPosition, source->position);
    EXPECT_EQ(clone->basePosition, source->basePosition);
    EXPECT_EQ(clone->loadBasePosition, source->basePosition);
    EXPECT_EQ(clone->scrollRemainder, TVec2(0.5f, 0));
    EXPECT_EQ(clone->mask, mask.get());
    EXPECT_EQ(clone->scale, TVec2(2, 2));
    EXPECT_EQ(clone->baseScale, TVec2(2, 1));
    // The offset and the texture name are not taken over.
    EXPECT_EQ(clone->offset, TVec2(0, 0));
    EXPECT_EQ(clone->textureName, "");
    EXPECT_EQ(RectText(clone->sprite->params.sourceRect), "1,0,65,32");
    EXPECT_EQ(clone->sprite->params.blendMode, 3);
    EXPECT_EQ(clone->sprite->params.tint.y, 0.25f);
    EXPECT_EQ(clone->sprite->params.transform(2, 0), source->position.x);  // without the source's offset

    std::unique_ptr<Image> other = Read("{image = 'graded', x = 500}");
    other->SetOffset(TVec2(-1, -1));
    // Copies position, threshold, scales and blend mode; the texture, source rectangle, offset and
    // mask stay the target's own.
    other->CopyStateFrom(*source);
    EXPECT_EQ(other->sprite->GetTexture(), textures[1]->texture);
    EXPECT_EQ(RectText(other->sourceRect), "0,0,16,16");
    EXPECT_EQ(other->offset, TVec2(-1, -1));
    EXPECT_EQ(other->position, source->position);
    EXPECT_EQ(other->loadPosition, source->position);
    EXPECT_EQ(other->alphaThreshold, 7u);
    EXPECT_EQ(other->scale, TVec2(2, 2));
    EXPECT_EQ(other->baseScale, TVec2(2, 1));
    EXPECT_EQ(other->sprite->params.blendMode, 3);
    // The set scale 2 times the copied base scale 2.
    EXPECT_EQ(other->sprite->params.transform(0, 0), 4.0f);
    EXPECT_EQ(other->sprite->params.transform(2, 0), source->position.x - 1);
    EXPECT_EQ(other->mask, nullptr);
}

TEST_F(ImageTest, MaskedDrawWritesTheMaskToDepthThenTestsTheImageAgainstIt) {
    std::unique_ptr<Image> image = Read("{image = 'opaque', x = 100, y = 100, blend = 'add'}");
    // Only the width is given, so the rectangle starts at the corner and keeps the full height:
    // the left half of the mask.
    std::unique_ptr<Image> mask = Read("{image = 'mask', x = 100, y = 100, source_rectangle = {width = 32}}");
    image->mask = mask.get();
    image->SetColor(1, 0, 0, 1);
    image->SetAlpha(0.5f);
    const boost::shared_ptr<KS50::T2dEffect> effect = renderer->Get2dEffect();
    Open2d();
    // A mode the masked draw does not ask for, so the check at the end shows that it is put back.
    effect->SetBlendMode(KS50::TEffect::kBlendMultiplicative);
    backend->Clear();
    image->DrawSelf();
    Close2d();

    EXPECT_TRUE(Draws().empty());  // not through the sprite: no tint, alpha or blend mode
    // The back end's states at each draw, and the depth clears between them.
    std::vector<std::string> steps;
    // The recorder holds state calls, not the state at each draw, so the loop replays them from
    // the values in force before the draw. A rfind result of 0 with start 0 means that the call
    // begins with that text.
    bool colorWrite = true, depthWrite = false, depthTest = false;
    for (const std::string& call : backend->calls) {
        if (call == "ClearDepth()") steps.push_back("clear");
        if (call.rfind("SetColorWrite(", 0) == 0) colorWrite = call == "SetColorWrite(true)";
        if (call.rfind("SetDepthWrite(", 0) == 0) depthWrite = call == "SetDepthWrite(true)";
        if (call.rfind("SetDepthTest(", 0) == 0) depthTest = call == "SetDepthTest(true)";
        if (call.rfind("DrawVertices", 0) == 0)
            steps.push_back(std::string("draw colour ") + (colorWrite ? "on" : "off") + ", depth writes " +
                            (depthWrite ? "on" : "off") + ", depth test " + (depthTest ? "on" : "off"));
    }
    // The mask goes first with colour off, leaving only depth; the image is then tested against
    // that depth without changing it.
    EXPECT_EQ(steps, (std::vector<std::string>{"clear", "draw colour off, depth writes on, depth test on",
                                               "draw colour on, depth writes off, depth test on"}))
        << ::testing::PrintToString(backend->calls);

    ASSERT_EQ(backend->draws.size(), 2u);
    const std::vector<KS50::TLitVert> maskQuad = backend->draws[0].As<KS50::TLitVert>();
    const std::vector<KS50::TLitVert> imageQuad = backend->draws[1].As<KS50::TLitVert>();
    ASSERT_EQ(maskQuad.size(), 6u);  // the fan arrives as two triangles
    ASSERT_EQ(imageQuad.size(), 6u);
    EXPECT_EQ(backend->draws[0].texture, textures[2]->texture);
    EXPECT_EQ(backend->draws[1].texture, textures[0]->texture);
    EXPECT_EQ(Extent(maskQuad), "100,100,132,132 uv 0,0,0.5,1 z 0.1");  // the left half of the mask
    EXPECT_EQ(Extent(imageQuad), "100,100,164,132 uv 0,0,1,1 z 0.5");
    // Plain white, in spite of the red tint and the alpha of 0.5 set above.
    for (const KS50::TLitVert& v : imageQuad) EXPECT_EQ(v.color.value, 0xFFFFFFFFu);
    EXPECT_EQ(effect->GetBlendMode(), KS50::TEffect::kBlendMultiplicative);
    EXPECT_TRUE(effect->GetColorWrite());
    EXPECT_FALSE(effect->GetDepthWrite());
    EXPECT_FALSE(effect->GetDepthTest());
}

TEST_F(ImageTest, TiledDrawsCoverTheVisiblePartOfTheRectangle) {
    std::unique_ptr<Image> image = Read("{image = 'opaque'}");  // 64 x 32
    const struct {
        TRect rect;
        // Counts only copies that touch the screen. In the last row the column from -64 to 0 lies
        // off it, and the rows starting at 700, 732 and 764 begin above 768, so 1 * 3 = 3.
        size_t copies;
        const char* clip;
    } cases[] = {
        {TRect(0, 0, 128, 64), 4, "0,0,128,64"},        // 2 columns and 2 rows: none start on the far edges
        {TRect(10, 10, 20, 20), 1, "10,10,20,20"},      // smaller than the image: one copy
        {TRect(10, 10, 10, 20), 0, ""},                 // clamped to nothing: skipped
        {TRect(0, 0, 100000, 32), 16, "0,0,1024,32"},   // only the copies that reach the screen
        {TRect(-64, 700, 64, 900), 3, "0,700,64,768"},  // 1 column and 3 rows on the screen
    };
    for (const auto& c : cases) {
        // The textures and the back end record separately, so both are cleared for each row.
        Draws().clear();
        backend->Clear();
        Open2d();
        image->DrawTiled(c.rect, 0.5f);
        Close2d();
        EXPECT_EQ(Draws().size(), c.copies) << RectText(c.rect);
        // An empty clip text marks the row that draws nothing and so has no clip to look for.
        if (*c.clip) {
            EXPECT_EQ(backend->Count(std::string("SetScissor(") + c.clip + ")"), 1) << RectText(c.rect);
            ASSERT_FALSE(Draws().empty());
            EXPECT_EQ(Draws()[0].params.alpha, 0.5f);
            // Copies keep their full size and the clip trims them, so the first centre lies 32 to
            // the right of the first visible edge.
            EXPECT_EQ(Draws()[0].params.transform(2, 0), float(c.rect.left < 0 ? 0 : c.rect.left) + 32);
        }
    }
    // A picture of no size never covers anything.
    image->SetScale(TVec2(0, 1));
    Draws().clear();
    Open2d();
    // A copy 0 wide would never advance towards the right edge, so the draw must stop before
    // tiling.
    image->DrawTiled(TRect(0, 0, 100, 100), 1);
    Close2d();
    EXPECT_TRUE(Draws().empty());
    // Reaches zero width through the source rectangle instead of the scale.
    std::unique_ptr<Image> empty = Read("{image = 'opaque', source_rectangle = {width = 0}}");
    Open2d();
    empty->DrawTiled(TRect(0, 0, 100, 100), 1);
    Close2d();
    EXPECT_TRUE(Draws().empty());
}

TEST_F(ImageTest, TransformedBoundsAndTheBoxOnlyTransformedTest) {
    std::unique_ptr<Image> image = Read("{image = 'opaque'}");
    // At scale 2 the image is 128 x 64, so the box runs from 100 - 64 = 36 to 164 across and from
    // 68 to 132 down.
    EXPECT_EQ(RectText(image->GetTransformedBounds(TVec2(100, 100), 2, 0)), "36,68,164,132");
    // The last argument counts whole turns: 0.25 is a quarter turn, which swaps the sides to 32 x
    // 64.
    EXPECT_EQ(RectText(image->GetTransformedBounds(TVec2(100, 100), 1, 0.25f)), "84,68,116,132");
    EXPECT_EQ(image->sprite->params.transform(2, 0), 32.0f);  // restored
    // Asking for the box alone with flag 1 is not supported here and is fatal, unlike in HitTest.
    EXPECT_EQ(FatalMessageOf(
                  [&] { image->HitTestTransformed(TPoint(100, 100), 1, TVec2(100, 100), TVec2(1, 1), 0); }),
              "There are some troubles with hit test using only bounding box test. Investigate.");
    image->alphaThreshold = 256;
    // At threshold 256 even the centre misses, and with flag 0 the call is not fatal.
    EXPECT_FALSE(image->HitTestTransformed(TPoint(100, 100), 0, TVec2(100, 100), TVec2(1, 1), 0));
    EXPECT_EQ(RectText(Image().GetTransformedBounds(TVec2(1, 1), 1, 0)), "0,0,0,0");
}
