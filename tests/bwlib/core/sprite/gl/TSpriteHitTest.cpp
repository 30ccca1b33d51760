#include <gtest/gtest.h>

#include <boost/weak_ptr.hpp>

#include "bwlib/core/render/gl/GLTestKit.h"
#include "core/foundation/TPlatform.h"
#include "core/sprite/TSprite.h"

using namespace KS50;
using namespace gl_test;

namespace {

constexpr uint32_t kOpaque = 0xFFFFFFFFu;
constexpr uint32_t kHalf = 0x64FFFFFFu;  // alpha 100
constexpr uint32_t kClear = 0x00000000u;

// An 8 x 8 picture: the top-left quadrant opaque, the top-right one at alpha
// 100, the bottom half transparent. Drawn at (100, 50) to (108, 58).
class SpriteHitTest : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        picture = TSurfaceTexture::CreateBlank(8, 8, true, TSurfaceTexture::kBlankPlain, true, false);
        ASSERT_TRUE(picture);
        uint32_t* pixels = nullptr;
        int pitch = 0;
        ASSERT_TRUE(picture->Lock(&pixels, &pitch, 2));
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) pixels[y * pitch + x] = y >= 4 ? kClear : x < 4 ? kOpaque : kHalf;
        }
        picture->Unlock();
        sprite = TSprite::Create(0, picture);
        sprite->params = TDrawParams(TVec2(104, 54), 1.0f, 1.0f, 0);
    }
    void TearDown() override {
        sprite.reset();
        picture.reset();
        GLFixture::TearDown();
    }

    bool Hit(int x, int y, int threshold, int levels = -1) {
        return sprite->HitTest(TPoint(x, y), TDrawParams(), threshold, levels);
    }

    boost::shared_ptr<TSurfaceTexture> picture;
    boost::shared_ptr<TSprite> sprite;
};

}  // namespace

TEST_F(SpriteHitTest, OpaquePixelsHitAndTransparentOnesMissInsideTheBounds) {
    const struct {
        int x, y, threshold;
        bool hit;
    } cases[] = {
        {100, 50, 1, true},  {103, 53, 255, true},   // the corners of the opaque quadrant
        {104, 50, 90, true}, {107, 53, 110, false},  // alpha 100
        {103, 54, 1, false}, {100, 57, 1, false},    // transparent, still inside the bounds
        {107, 57, 0, true},                          // threshold 0 takes any rendered pixel
        {108, 50, 0, false}, {100, 58, 0, false},    // right and bottom edges are outside
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Hit(c.x, c.y, c.threshold), c.hit) << c.x << "," << c.y << " threshold " << c.threshold;
    }
    EXPECT_TRUE(TSprite::PeekHitTestTexture());
    EXPECT_EQ(LogCapture::CountStarting("ERROR"), 0);
    EXPECT_EQ(LogCapture::CountStarting("Attempt"), 0);
}

TEST_F(SpriteHitTest, ChildrenAndParentParamsAreRenderedAsDrawn) {
    // A mirrored child lands its opaque quadrant on the right.
    const boost::shared_ptr<TSprite> child = TSprite::Create(1, picture);
    child->params = TDrawParams(TVec2(20, 0), 1.0f, 1.0f, TDrawParams::kFlipX);
    ASSERT_TRUE(sprite->AddChild(child));  // (120, 50) to (128, 58)
    EXPECT_TRUE(Hit(127, 50, 128));
    EXPECT_FALSE(Hit(120, 50, 128));
    EXPECT_FALSE(Hit(127, 50, 128, 0));  // outside the sprite's own bounds

    // Parent params move everything: the point tested is in the parent's space.
    EXPECT_TRUE(sprite->HitTest(TPoint(10, 20), TDrawParams(TVec2(-90, -30), 1.0f, 1.0f, 0), 255, 0));
    EXPECT_FALSE(sprite->HitTest(TPoint(10, 24), TDrawParams(TVec2(-90, -30), 1.0f, 1.0f, 0), 1, 0));

    // A hidden child is not there to hit, though it still counts in the bounds.
    child->SetVisible(false);
    EXPECT_FALSE(Hit(127, 50, 1));
}

TEST_F(SpriteHitTest, NoRenderInsideAFrameOrForANegativeThreshold) {
    EXPECT_TRUE(Hit(107, 57, -1));
    EXPECT_FALSE(TSprite::PeekHitTestTexture());

    // Render targets are refused between BeginDraw and EndDraw.
    ASSERT_TRUE(mRenderer->BeginDraw());
    EXPECT_FALSE(Hit(100, 50, 1));
    mRenderer->EndDraw(false);
    EXPECT_TRUE(Hit(100, 50, 1));
}

TEST_F(SpriteHitTest, TheLastSpriteOrTheRendererTakesTheHitTextureAlong) {
    ASSERT_TRUE(Hit(100, 50, 1));
    boost::weak_ptr<TTexture> first = TSprite::PeekHitTestTexture();
    ASSERT_FALSE(first.expired());

    boost::shared_ptr<TSprite> other = TSprite::Create(0);
    EXPECT_EQ(TPlatform::GetConfig("current_sprite_count"), "2");
    sprite.reset();
    EXPECT_FALSE(first.expired());  // one sprite is still alive
    EXPECT_EQ(TPlatform::GetConfig("current_sprite_count"), "1");
    other.reset();
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(TSprite::PeekHitTestTexture());
    EXPECT_EQ(TPlatform::GetConfig("current_sprite_count"), "0");

    // The next hit test makes a new one.
    sprite = TSprite::Create(0, picture);
    sprite->params = TDrawParams(TVec2(104, 54), 1.0f, 1.0f, 0);
    EXPECT_TRUE(Hit(100, 50, 1));
    boost::weak_ptr<TTexture> second = TSprite::PeekHitTestTexture();
    ASSERT_FALSE(second.expired());

    // The renderer goes before the context does, and takes it along.
    TRenderer::Destroy();
    EXPECT_TRUE(second.expired());
    EXPECT_EQ(TSprite::GetLiveCount(), 1);
}
