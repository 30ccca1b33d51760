/*
 * Checks what a texture computes on its own: the corners and uv values of its quad, casts and
 * lookups by name, and the step from Draw to DrawWithParams. A stub of fixed size records the
 * parameters it is given, so results are compared as numbers and no picture is needed. The global
 * quad mode, the platform configuration, the renderer and its backend factory are shared by the
 * whole process, so the tests that change the quad mode, renderer or factory put them back.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cmath>
#include <vector>

#include "core/assets/TAssetManager.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TRenderer.h"
#include "core/texture/TTexture.h"
#include "support/StubTexture.h"

using namespace KS50;

namespace {

// A texture of fixed size that records what it is asked to draw.
class FixedTexture : public StubTexture {
public:
    // The state is set to kNotLoaded, and the tests below still expect quads and recorded draws
    // from it.
    FixedTexture(int width, int height) : StubTexture(width, height) { SetLoadState(kNotLoaded); }

    void DrawWithParams(const TDrawParams& params) override { drawn.push_back(params); }

    std::vector<TDrawParams> drawn;
};

class OtherAsset : public TAsset {
public:
    KS50_CLASS_ID
    bool IsKindOf(TClassIdFn id) const override {
        // Falls back to the base class, so the object also counts as a TAsset. It does not count
        // as a TTexture, which the cast tests rely on.
        return id == ClassIdOf<OtherAsset>() || TAsset::IsKindOf(id);
    }
    bool IsKindOf(TClassIdInt id) const override {
        return id == AsClassIdInt(ClassIdOf<OtherAsset>()) || TAsset::IsKindOf(id);
    }
};

// The corners run around the quad, starting for an unflipped picture at the smallest x and y and
// going along x first. The uv pair holds the two opposite ends of the source area.
struct Quad {
    TVec2 corners[4];
    TVec2 uv[2];
};

Quad QuadOf(TTexture& texture, const TDrawParams& params) {
    Quad q;
    texture.GetQuad(params, q.corners, q.uv);
    return q;
}

void ExpectCorners(const Quad& q, const std::vector<TVec2>& expected, const char* label) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q.corners[i], expected[i]) << label << ", corner " << i;
}

TDrawParams WithFlags(uint32_t flags) {
    TDrawParams p;
    p.flags = flags;
    return p;
}

}  // namespace

TEST(TTextureQuad, CornersByFlags) {
    FixedTexture texture(100, 50);
    const uint32_t centre = TDrawParams::kUseCenter;
    const uint32_t flipX = TDrawParams::kFlipX;
    const uint32_t inPlace = TDrawParams::kFlipInPlace;
    struct Case {
        const char* label;
        uint32_t flags;
        std::vector<TVec2> corners;
    };
    // Around a centred quad both ways of mirroring give the same corners, so only the cases with
    // kUseCenter tell them apart. There a plain mirror negates x, moving 0 to 100 over to 0 to
    // -100, while an in-place flip swaps the ends and stays within 0 to 100.
    const Case cases[] = {
        {"default", 0, {{-50, -25}, {50, -25}, {50, 25}, {-50, 25}}},
        {"mirror", flipX, {{50, -25}, {-50, -25}, {-50, 25}, {50, 25}}},
        {"mirror in place", flipX | inPlace, {{50, -25}, {-50, -25}, {-50, 25}, {50, 25}}},
        {"centre", centre, {{0, 0}, {100, 0}, {100, 50}, {0, 50}}},
        {"centre, mirror", centre | flipX, {{0, 0}, {-100, 0}, {-100, 50}, {0, 50}}},
        {"centre, mirror in place", centre | flipX | inPlace, {{100, 0}, {0, 0}, {0, 50}, {100, 50}}},
        {"centre, vertical mirror", centre | TDrawParams::kFlipY, {{0, 0}, {100, 0}, {100, -50}, {0, -50}}},
        {"centre, vertical in place",
         centre | TDrawParams::kFlipY | inPlace,
         {{0, 50}, {100, 50}, {100, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        const Quad q = QuadOf(texture, WithFlags(c.flags));
        ExpectCorners(q, c.corners, c.label);
        EXPECT_EQ(q.uv[0], TVec2(0, 0)) << c.label;
        EXPECT_EQ(q.uv[1], TVec2(1, 1)) << c.label;
    }
}

TEST(TTextureQuad, GlobalQuadModeFlipsInPlace) {
    FixedTexture texture(100, 50);
    TTexture::SetGlobalQuadMode();
    EXPECT_TRUE(TTexture::GetGlobalQuadMode());
    const Quad q = QuadOf(texture, WithFlags(TDrawParams::kUseCenter | TDrawParams::kFlipX));
    // The mode is static, so it is switched off before the checks and cannot leak into other
    // tests. The quad was already computed while it was on.
    TTexture::SetGlobalQuadMode(false);
    ExpectCorners(q, {{100, 0}, {0, 0}, {0, 50}, {100, 50}}, "global mode");
}

TEST(TTextureQuad, SourceRectangleCentreAndTransform) {
    FixedTexture texture(100, 50);

    TDrawParams rotated = WithFlags(TDrawParams::kUseSourceRect | TDrawParams::kSourceRotated);
    // The rectangle is 20 wide and 40 high, so the turned quad is 40 x 20. The uv values divide by
    // the full 100 x 50 size: 10 / 100 and 20 / 50, then 30 / 100 and 60 / 50. The last is 1.2, as
    // values past the edge are not clamped.
    rotated.sourceRect = TRect(10, 20, 30, 60);
    const Quad r = QuadOf(texture, rotated);
    const TVec2 o(-20, -10);  // a 40 x 20 quad centred on the origin
    ExpectCorners(r, {o + TVec2(40, 0), o + TVec2(40, 20), o + TVec2(0, 20), o}, "rotated source");
    EXPECT_EQ(r.uv[0], TVec2(0.1f, 0.4f));
    EXPECT_EQ(r.uv[1], TVec2(0.3f, 1.2f));

    TDrawParams plain = WithFlags(TDrawParams::kUseSourceRect | TDrawParams::kUseCenter);
    plain.sourceRect = TRect(10, 20, 30, 60);
    // The centre is subtracted from each corner, so the 20 x 40 quad runs from (-5, -5) to (15,
    // 35).
    plain.center = TVec2(5, 5);
    ExpectCorners(QuadOf(texture, plain), {{-5, -5}, {15, -5}, {15, 35}, {-5, 35}}, "source with centre");

    FixedTexture small(40, 20);
    // The position is where the middle of the quad goes: 100 - 40 / 2 = 80 and 50 - 20 / 2 = 40.
    const Quad placed = QuadOf(small, TDrawParams(TVec2(100, 50), 1.0f, 1.0f, 0));
    ExpectCorners(placed, {{80, 40}, {120, 40}, {120, 60}, {80, 60}}, "placed");
    EXPECT_EQ(placed.uv[0], TVec2(0, 0));
    EXPECT_EQ(placed.uv[1], TVec2(1, 1));

    // No uv asked for, and an empty picture gives finite coordinates.
    FixedTexture empty(0, 0);
    TVec2 corners[4];
    empty.GetQuad(TDrawParams(), corners, nullptr);
    // Dividing by a zero width or height would give NaN or infinity; both uv ends must be zero
    // instead.
    const Quad e = QuadOf(empty, TDrawParams());
    EXPECT_EQ(e.uv[0], TVec2(0, 0));
    EXPECT_EQ(e.uv[1], TVec2(0, 0));
}

TEST(TTexture, CastAndFindByName) {
    const boost::shared_ptr<TAsset> texture = boost::make_shared<FixedTexture>(4, 4);
    const boost::shared_ptr<TAsset> other = boost::make_shared<OtherAsset>();
    EXPECT_EQ(TAsset::GetCast<TTexture>(texture), texture);
    EXPECT_FALSE(TAsset::GetCast<TTexture>(other));
    EXPECT_FALSE(TAsset::GetCast<TTexture>(boost::shared_ptr<TAsset>()));
    EXPECT_TRUE(texture->IsKindOf(AsClassIdInt(ClassIdOf<TTexture>())));
    EXPECT_TRUE(texture->IsKindOf(ClassIdOf<TAsset>()));
    EXPECT_STREQ(texture->GetClassName(), "TTexture");

    EXPECT_FALSE(TTexture::FindTexture("tex.png"));  // no asset manager yet
    TAssetManager manager;
    manager.RegisterAsset("tex.png", texture, false);
    manager.RegisterAsset("other.dat", other, false);
    EXPECT_EQ(TTexture::FindTexture("tex.png"), texture);
    // The name is registered, but the asset is no texture, so the result is empty just as for an
    // unknown name.
    EXPECT_FALSE(TTexture::FindTexture("other.dat"));
    EXPECT_FALSE(TTexture::FindTexture("missing.png"));
}

TEST(TTexture, DrawOnlyInside2dAndReadsFixDrawSpriteAtEveryCall) {
    FixedTexture texture(40, 20);
    // PeekInstance reads the renderer without creating it. The test needs a start without one, or
    // the first Draw would not cover that case.
    ASSERT_EQ(TRenderer::PeekInstance(), nullptr);
    texture.Draw(1, 2, 1, 1, 0, 0);  // no renderer: nothing, and none is created
    EXPECT_EQ(TRenderer::PeekInstance(), nullptr);

    // The factory is replaced before GetInstance creates the renderer, and the old one is kept for
    // restoring at the end.
    const TRenderer::TBackendFactory previous = TRenderer::SetBackendFactory(nullptr);
    TRenderer* renderer = TRenderer::GetInstance();
    texture.Draw(1, 2, 1, 1, 0, 0);  // outside a frame
    ASSERT_TRUE(renderer->BeginDraw());
    texture.Draw(1, 2, 1, 1, 0, 0);  // in a frame, outside 2D
    EXPECT_TRUE(texture.drawn.empty());
    {
        T2dScope scope;
        ASSERT_TRUE(T2dScope::Begin(scope));
        // The setting changes between two draws on the same renderer, so a value cached at the
        // first draw would fail: 1 gives blend mode 0, and 0 gives -1.
        TPlatform::SetConfig("fixdrawsprite", "1");
        texture.Draw(100, 50, 0.5f, 2.0f, float(M_PI / 2), TDrawParams::kFlipX);
        TPlatform::SetConfig("fixdrawsprite", "0");
        texture.Draw(100, 50, 1.0f, 1.0f, 0.0f, 0);
    }
    // The inner block has closed the 2D scope by now, so it ends before the frame does.
    renderer->EndDraw(false);
    TRenderer::Destroy();
    TRenderer::SetBackendFactory(previous);

    ASSERT_EQ(texture.drawn.size(), 2u);
    const TDrawParams& turned = texture.drawn[0];
    EXPECT_EQ(turned.blendMode, 0);
    EXPECT_EQ(turned.flags, TDrawParams::kFlipX);
    EXPECT_FLOAT_EQ(turned.alpha, 0.5f);
    // (1, 0) becomes (2, 0), a quarter turn makes it (0, 2), and the position (100, 50) takes it
    // to (100, 52). The checks allow a small error because the cosine of a float quarter turn is
    // not exactly zero.
    const TVec2 p = turned.transform.Transform(TVec2(1, 0));  // scaled by 2, then turned a quarter
    EXPECT_NEAR(p.x, 100, 1e-4);
    EXPECT_NEAR(p.y, 52, 1e-4);
    EXPECT_EQ(texture.drawn[1].blendMode, -1);
    EXPECT_EQ(texture.drawn[1].transform.Transform(TVec2(1, 0)), TVec2(101, 50));
}
