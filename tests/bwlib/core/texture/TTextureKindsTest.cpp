/*
 * Checks texture storage held in CPU memory, surface textures built on it, proxies that show part
 * of another texture, and the null texture. The pixel tests fill a buffer with a known value, run
 * one operation and compare the pixels, so that missing and stray writes both show up. The proxy
 * tests put a page of known size behind a proxy and compare the uv values, quad corners and draw
 * parameters that come out. Locking and copying share one global renderer, so the fixture destroys
 * it after each of its tests to keep state from carrying over.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>
#include <vector>

#include "bwlib/core/render/RenderTestKit.h"
#include "core/assets/TAssetManager.h"
#include "core/render/TRenderer.h"
#include "core/texture/TGLTextureData.h"
#include "core/texture/TNullTexture.h"
#include "core/texture/TProxyTexture.h"
#include "core/texture/TSurfaceTexture.h"

using namespace KS50;
using render_test::FakeTexture;
using render_test::LogLines;

namespace {

// A page of fixed storage size standing in for an atlas page.
class PageTexture : public FakeTexture {
public:
    PageTexture(int width, int height) : FakeTexture("page.png", width, height) {}
    // Reports the picture size as the storage size, so the uv values expected below are plain
    // quotients of pixel positions by 512 and 256.
    void GetStorageSize(int& width, int& height) override {
        width = GetWidth();
        height = GetHeight();
    }
};

// CPU-only storage of the given size, filled with fill.
struct SlowStorage {
    TGLTextureData data;
    SlowStorage(int width, int height, uint32_t fill, bool alpha = true) {
        // The flags go in before Create, so the storage is made with them already set.
        data.mFlags |= kTexFlagSlow;
        if (alpha) data.mFlags |= kTexFlagAlpha;
        // ASSERT macros return from the enclosing function and cannot be used in a constructor, so
        // a failed Create is reported with EXPECT_TRUE.
        EXPECT_TRUE(data.Create(width, height, false));
        std::fill_n(data.GetCpuPixels(), width * height, fill);
    }
    // Rows lie mStorageWidth pixels apart, so that is the stride, not the width passed in. The
    // coordinates are not range-checked; callers stay inside the storage.
    uint32_t At(int x, int y) const { return data.GetCpuPixels()[y * int(data.mStorageWidth) + x]; }
};

// Tests that lock or copy make the renderer; it goes again after each test.
class SlowTexture : public ::testing::Test {
protected:
    // GoogleTest calls this after each test body, even one that a failed ASSERT ended early, so
    // the next test starts without a renderer.
    void TearDown() override { TRenderer::Destroy(); }
    LogLines log;
};

}  // namespace

TEST_F(SlowTexture, StorageStartsZeroedAndRefusesBadSizes) {
    TGLTextureData data;
    data.mFlags |= kTexFlagSlow;
    ASSERT_TRUE(data.Create(3, 2, false));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(data.GetCpuPixels()[i], 0u);
    EXPECT_EQ(data.mStorageWidth, 3u);
    EXPECT_EQ(data.mStorageHeight, 2u);

    // A zero side, a negative side and a side of 1048576 pixels must each be refused.
    for (const auto& size : {std::make_pair(0, 4), std::make_pair(4, -1), std::make_pair(1 << 20, 1)}) {
        TGLTextureData bad;
        bad.mFlags |= kTexFlagSlow;
        EXPECT_FALSE(bad.Create(size.first, size.second, true));
    }
    // Three refusals, three lines in all. The count is taken before the CreateBlank call below, so
    // whatever that logs is not part of it.
    EXPECT_EQ(log.Get().size(), 3u);
    EXPECT_FALSE(TSurfaceTexture::CreateBlank(-4, 4, true, TSurfaceTexture::kBlankSlow, true, true));
}

TEST_F(SlowTexture, FillRectClipsToThePicture) {
    struct Case {
        TRect fill;
        TRect filled;  // empty: nothing changes
    };
    // The four cases are a rectangle over the top-left corner, one over the bottom-right corner,
    // one starting exactly at the right edge and one of zero width. The second asks for columns 15
    // to 39 and rows 12 to 39, of which a 20 x 16 picture keeps columns 15 to 19 and rows 12 to
    // 15.
    const Case cases[] = {
        {TRect(-5, -5, 10, 10), TRect(0, 0, 10, 10)},
        {TRect(15, 12, 40, 40), TRect(15, 12, 20, 16)},
        {TRect(20, 0, 30, 5), TRect()},
        {TRect(5, 5, 5, 9), TRect()},
    };
    for (const Case& c : cases) {
        SlowStorage s(20, 16, 0x01020304u);
        s.data.FillRect(c.fill.left, c.fill.top, c.fill.right, c.fill.bottom, TVec4(1, 0, 0, 0.5f));
        // Every pixel is checked, inside and outside the fill. Pixels hold alpha, red, green and
        // blue from the high byte down, and 0.5 * 255 = 127.5 is cut to 127, which gives
        // 0x7FFF0000. The old value is replaced, not blended.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(s.At(x, y), c.filled.Contains(x, y) ? 0x7FFF0000u : 0x01020304u)
                    << c.fill.left << "," << c.fill.top << " at " << x << "," << y;
    }
    // Without alpha the colour is stored opaque.
    SlowStorage opaque(4, 4, 0, false);
    opaque.data.FillRect(0, 0, 4, 4, TVec4(0, 0, 1, 0));
    EXPECT_EQ(opaque.At(3, 3), 0xFF0000FFu);
}

TEST(TGLTextureDataIntersect, MarksRectanglesThatDoNotOverlap) {
    const TRect a(0, 0, 10, 10);
    EXPECT_EQ(TGLTextureData::Intersect(a, TRect(5, 5, 20, 20)), TRect(5, 5, 10, 10));
    // The larger left edge, 11, lies beyond the smaller right edge, 10, so the result is the
    // marker with -1 in all four fields instead of an inverted rectangle.
    EXPECT_EQ(TGLTextureData::Intersect(a, TRect(11, 0, 20, 10)), TRect(-1, -1, -1, -1));
    EXPECT_EQ(TGLTextureData::Intersect(a, TRect(0, -9, 10, -1)), TRect(-1, -1, -1, -1));
    // Touching edges overlap in nothing, but are not marked.
    EXPECT_EQ(TGLTextureData::Intersect(a, TRect(10, 0, 20, 10)), TRect(10, 0, 10, 10));
}

TEST_F(SlowTexture, CopyLeavesPixelsWhoseSourceIsOutsideUnchanged) {
    SlowStorage from(4, 4, 0xAA000001u);
    // Three quarters of the source rectangle lie outside the source.
    const TRect source(-2, -2, 2, 2);
    const auto destination =
        TSurfaceTexture::CreateBlank(8, 8, true, TSurfaceTexture::kBlankSlow, true, false);
    ASSERT_TRUE(destination);
    uint32_t* pixels = static_cast<TGLTextureData*>(destination->GetStorage())->GetCpuPixels();
    // A value that differs from the source pixels and from zero, so an untouched pixel can be told
    // from a copied or cleared one.
    std::fill_n(pixels, 64, 0x12345678u);

    // Source pixel (-2, -2) belongs at (1, 1), so the first real pixel, (0, 0), lands at (3, 3).
    // Only the 2 x 2 block up to (4, 4) is written; the clipped part must not pull the picture
    // towards (1, 1).
    from.data.CopyTo(1, 1, &source, destination.get());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool copied = x >= 3 && x < 5 && y >= 3 && y < 5;
            EXPECT_EQ(pixels[y * 8 + x], copied ? 0xAA000001u : 0x12345678u) << x << "," << y;
        }
}

TEST_F(SlowTexture, CopyBetweenTexturesClipsAtTheDestination) {
    const auto from = TSurfaceTexture::CreateBlank(6, 6, true, TSurfaceTexture::kBlankSlow, true, true);
    const auto to = TSurfaceTexture::CreateBlank(5, 4, true, TSurfaceTexture::kBlankSlow, true, true);
    uint32_t* src = static_cast<TGLTextureData*>(from->GetStorage())->GetCpuPixels();
    // Each source pixel holds its own index, so the check below can tell which pixel arrived, not
    // just that one did. The opaque alpha keeps even index 0 apart from the zeroed destination.
    for (int i = 0; i < 36; ++i) src[i] = 0xFF000000u | uint32_t(i);

    // The texture raises the source's left and top to 0 and moves a negative
    // position into the source.
    const TRect source(-3, 1, 4, 5);
    // Raising the left edge from -3 to 0 does not shift the destination, unlike the storage copy
    // in the previous test. The position -1 then skips one source column, leaving columns 1 to 3
    // for x = 0 to 2. Four source rows remain, but from y = 2 only two fit into the height of 4.
    // Pixel (0, 2) therefore receives index 1 * 6 + 1 = 7.
    from->CopyTo(-1, 2, &source, to);
    const uint32_t* dst = static_cast<TGLTextureData*>(to->GetStorage())->GetCpuPixels();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            // Source (1 + x, 1 + y - 2) lands at (x, y) for rows 2 and 3.
            const uint32_t expected = (y >= 2 && x < 3) ? 0xFF000000u | uint32_t((y - 1) * 6 + 1 + x) : 0u;
            EXPECT_EQ(dst[y * 5 + x], expected) << x << "," << y;
        }

    // A destination without pixels is not the screen: nothing happens.
    from->CopyTo(0, 0, nullptr, TNullTexture::GetInstance());
    // While the renderer draws, the main thread copies nothing.
    ASSERT_TRUE(TRenderer::GetInstance()->BeginDraw());
    // The source is overwritten first, so a copy that did go through would turn dst[0] from 0 into
    // 0xFFFFFFFF.
    std::fill_n(src, 36, 0xFFFFFFFFu);
    from->CopyTo(0, 0, nullptr, to);
    TRenderer::GetInstance()->EndDraw(false);
    EXPECT_EQ(dst[0], 0u);
}

TEST_F(SlowTexture, LockRefusesMissingOutPointersAndUnlockForcesAlpha) {
    const auto texture = TSurfaceTexture::CreateBlank(3, 3, false, TSurfaceTexture::kBlankSlow, true, true);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    EXPECT_FALSE(texture->Lock(&pixels, nullptr, 0));
    EXPECT_FALSE(texture->Lock(nullptr, &pitch, 0));
    EXPECT_EQ(log.Get(), std::vector<std::string>(2, "ERROR: Called Lock() with NULL data or pitch."));
    EXPECT_FALSE(texture->IsLocked());
    // The mutex belongs to the renderer, not to the texture, so a count left over from a refused
    // call would outlive that call.
    EXPECT_EQ(TRenderer::GetInstance()->GetMutex()->GetLockCount(), 0) << "a refused lock releases the mutex";

    ASSERT_TRUE(texture->Lock(&pixels, &pitch, 2));
    EXPECT_TRUE(texture->IsLocked());
    EXPECT_FALSE(texture->Lock(&pixels, &pitch, 2)) << "already locked";
    // The pitch counts pixels, not bytes: a row of three 32-bit pixels gives 3, so the last pixel
    // of the 3 x 3 picture is pixels[8].
    EXPECT_EQ(pitch, 3);
    // Both values have zero alpha. Unlock must set the top byte and keep the colour, so 0x00123456
    // becomes 0xFF123456.
    pixels[0] = 0x00123456u;
    pixels[8] = 0x00000000u;
    texture->Unlock();
    EXPECT_FALSE(texture->IsLocked());
    // The second Lock above was refused, so a single Unlock must bring the count back to zero.
    EXPECT_EQ(TRenderer::GetInstance()->GetMutex()->GetLockCount(), 0);
    const uint32_t* stored = static_cast<TGLTextureData*>(texture->GetStorage())->GetCpuPixels();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(stored[i] >> 24, 0xFFu) << i;
    EXPECT_EQ(stored[0], 0xFF123456u);
}

TEST_F(SlowTexture, UploadCopiesIntoTheStorageAndClearZeroes) {
    const auto texture = TSurfaceTexture::CreateBlank(4, 2, true, TSurfaceTexture::kBlankSlow, true, false);
    TTextureData* storage = texture->GetStorage();
    const uint32_t picture[6] = {1, 2, 3, 4, 5, 6};  // 3 x 2, one column short
    // Rows are placed by the storage stride of 4, not packed by the picture width of 3. The second
    // row thus starts at index 4, and the last column, which the picture does not reach, keeps its
    // zeroes.
    EXPECT_TRUE(storage->Upload(3, 2, picture));
    const uint32_t* pixels = static_cast<TGLTextureData*>(storage)->GetCpuPixels();
    EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 8), (std::vector<uint32_t>{1, 2, 3, 0, 4, 5, 6, 0}));
    EXPECT_FALSE(storage->Upload(3, 2, nullptr));

    texture->Clear();
    // The pointer was taken before Clear, so this also relies on Clear zeroing the same buffer
    // instead of replacing it.
    EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 8), std::vector<uint32_t>(8, 0u));
    EXPECT_TRUE(texture->IsSlow());
    EXPECT_FALSE(texture->IsRenderTarget());
    // The whole flag word is compared, so an extra flag fails the test just as a lacking one does.
    EXPECT_EQ(storage->mFlags, uint32_t(kTexFlagDefault | kTexFlagBlank | kTexFlagAlpha | kTexFlagSlow));
}

TEST(TTextureKinds, ClassNamesCastsAndSurfaceLookup) {
    const boost::shared_ptr<TTexture> page = TSurfaceTexture::CreateBlank(8, 8, true, 3, true, true);
    const boost::shared_ptr<TTexture> proxy =
        TProxyTexture::Create("member.png", TRect(0, 0, 4, 4), page, false);
    const boost::shared_ptr<TTexture> nested =
        TProxyTexture::Create("inner.png", TRect(0, 0, 2, 2), proxy, false);
    const boost::shared_ptr<TTexture> null = TNullTexture::GetInstance();
    EXPECT_STREQ(page->GetClassName(), "TSurfaceTexture");
    EXPECT_STREQ(proxy->GetClassName(), "TProxyTexture");
    EXPECT_STREQ(null->GetClassName(), "TNullTexture");
    EXPECT_EQ(TNullTexture::GetInstance(), null);

    EXPECT_EQ(TSurfaceTexture::FindSurfaceTexture(page), page);
    EXPECT_EQ(TSurfaceTexture::FindSurfaceTexture(proxy), page);
    // The lookup follows a proxy to its source until it reaches a surface texture: nested leads to
    // proxy, and proxy to page. Where the chain ends without one, as with the null texture or an
    // empty pointer, the result is empty.
    EXPECT_EQ(TSurfaceTexture::FindSurfaceTexture(nested), page);
    EXPECT_EQ(TSurfaceTexture::FindSurfaceTexture(nested.get()), page.get());
    EXPECT_FALSE(TSurfaceTexture::FindSurfaceTexture(null));
    EXPECT_FALSE(TSurfaceTexture::FindSurfaceTexture(boost::shared_ptr<TTexture>()));
    EXPECT_FALSE(TAsset::GetCast<TProxyTexture>(page));
    EXPECT_TRUE(TAsset::GetCast<TTexture>(boost::shared_ptr<TAsset>(null)));
    // Class ids come in two forms, a function and an integer, and IsKindOf has to accept both.
    EXPECT_TRUE(null->IsKindOf(AsClassIdInt(ClassIdOf<TNullTexture>())));
    EXPECT_FALSE(page->IsKindOf(ClassIdOf<TProxyTexture>()));

    // The proxy answers from its source; the null texture answers nothing.
    EXPECT_TRUE(proxy->IsSlow());
    EXPECT_TRUE(proxy->HasAlpha());
    EXPECT_FALSE(null->HasAlpha());
    EXPECT_TRUE(null->IsNoRotate());
    EXPECT_EQ(null->GetLoadState(), TAsset::kNotLoaded);
    EXPECT_EQ(proxy->GetLoadState(), TAsset::kLoaded);
    EXPECT_FALSE(
        TProxyTexture::Create("orphan.png", TRect(0, 0, 1, 1), boost::shared_ptr<TTexture>(), false));
}

TEST(TProxyTexture, UvRectangleRotationAndRegistration) {
    // The manager must exist before the proxies are created, as Create registers them under their
    // names and the lookups below go through this manager.
    TAssetManager manager;
    const auto page = boost::make_shared<PageTexture>(512, 256);
    const TRect pixels(100, 0, 150, 80);

    const auto plain = TProxyTexture::Create("gfx/member.png", pixels, page, false);
    float uv[4];
    // Starts as true, so the check for false proves that GetUVTransform writes it.
    bool rotated = true;
    ASSERT_TRUE(plain->GetUVTransform(uv, &rotated));
    // The four values are an offset and a size, not two corners: 100 / 512, 0 / 256, 50 / 512 and
    // 80 / 256.
    EXPECT_FLOAT_EQ(uv[0], 0.1953125f);
    EXPECT_FLOAT_EQ(uv[1], 0.0f);
    EXPECT_FLOAT_EQ(uv[2], 0.09765625f);
    EXPECT_FLOAT_EQ(uv[3], 0.3125f);
    EXPECT_FALSE(rotated);
    EXPECT_EQ(plain->GetWidth(), 50);
    EXPECT_EQ(plain->GetHeight(), 80);
    EXPECT_TRUE(plain->GetName() == "gfx/member.png");
    EXPECT_EQ(manager.FindAsset("gfx/member.png"), plain);
    EXPECT_EQ(manager.FindAsset("gfx/member"), plain);

    // The part after the question mark is read as options and left out of the registered name. The
    // page rectangle stays 50 x 80 while the rotated member reports 80 x 50.
    const auto turned = TProxyTexture::Create("gfx/turned.png?norotate", pixels, page, true);
    ASSERT_TRUE(turned->GetUVTransform(uv, &rotated));
    EXPECT_TRUE(rotated);
    EXPECT_TRUE(turned->IsRotated());
    EXPECT_EQ(turned->GetWidth(), 80);
    EXPECT_EQ(turned->GetHeight(), 50);
    EXPECT_TRUE(turned->IsNoRotate());
    EXPECT_FALSE(plain->IsNoRotate());
    EXPECT_EQ(manager.FindAsset("gfx/turned.png"), turned);
    EXPECT_FALSE(TProxyTexture::Create("norotate/x.png", pixels, page, false)->IsNoRotate())
        << "only the options count";
}

TEST(TProxyTexture, QuadCornersTurnWithTheMember) {
    const auto page = boost::make_shared<PageTexture>(512, 256);
    const auto plain = TProxyTexture::Create("a.png", TRect(100, 0, 150, 80), page, false);
    const auto turned = TProxyTexture::Create("b.png", TRect(100, 0, 150, 80), page, true);
    struct Case {
        const char* label;
        boost::shared_ptr<TTexture> proxy;
        uint32_t flags;
        std::vector<TVec2> corners;
    };
    const uint32_t centre = TDrawParams::kUseCenter;
    // Without kUseCenter the quad is centred on the origin, so a 50 x 80 member reaches 25 and 40
    // to each side. With it, and with the default centre, the quad starts at the origin.
    const Case cases[] = {
        {"plain", plain, 0, {{-25, -40}, {25, -40}, {25, 40}, {-25, 40}}},
        {"plain, centre", plain, centre, {{0, 0}, {50, 0}, {50, 80}, {0, 80}}},
        // An 80 x 50 picture whose corners start at its top-right.
        {"turned", turned, 0, {{40, -25}, {40, 25}, {-40, 25}, {-40, -25}}},
        {"turned, centre", turned, centre, {{80, 0}, {80, 50}, {0, 50}, {0, 0}}},
        {"turned, mirrored", turned, centre | TDrawParams::kFlipX, {{-80, 0}, {-80, 50}, {0, 50}, {0, 0}}},
    };
    for (const Case& c : cases) {
        TDrawParams params;
        params.flags = c.flags;
        TVec2 corners[4];
        TVec2 uv[2];
        c.proxy->GetQuad(params, corners, uv);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(corners[i], c.corners[i]) << c.label << ", corner " << i;
        // The uv pair spans the member itself, from 0 to 1, not its place on the page.
        EXPECT_EQ(uv[0], TVec2(0, 0)) << c.label;
        EXPECT_EQ(uv[1], TVec2(1, 1)) << c.label;
        EXPECT_EQ(params.flags, c.flags) << "the caller's params stay as they were";
    }
}

TEST(TProxyTexture, DrawHandsThePageRectangleToTheSource) {
    // Stores a copy of each set of parameters a proxy passes on, so they can be checked after the
    // call returns.
    struct RecordingPage : PageTexture {
        RecordingPage() : PageTexture(512, 256) {}
        void DrawWithParams(const TDrawParams& params) override { drawn.push_back(params); }
        std::vector<TDrawParams> drawn;
    };
    const auto page = boost::make_shared<RecordingPage>();
    const auto plain = TProxyTexture::Create("a.png", TRect(100, 0, 150, 80), page, false);
    const auto turned = TProxyTexture::Create("b.png", TRect(100, 0, 150, 80), page, true);
    const uint32_t useRect = TDrawParams::kUseSourceRect;
    const uint32_t turnedFlag = TDrawParams::kSourceRotated;
    struct Case {
        boost::shared_ptr<TTexture> proxy;
        uint32_t flags;
        TRect source;
        uint32_t drawnFlags;
        TRect drawnSource;
    };
    // For a plain member the page origin (100, 0) is added, so left 10 becomes 110. For a turned
    // one the axes swap first: the picture's rows 20 to 40 become page columns 120 to 140, and its
    // columns 10 to 30 become page rows 10 to 30. Without a source rectangle the whole member is
    // drawn.
    const Case cases[] = {
        {plain, 0, TRect(), useRect, TRect(100, 0, 150, 80)},
        {plain, useRect, TRect(10, 20, 30, 60), useRect, TRect(110, 20, 130, 60)},
        {turned, TDrawParams::kFlipX, TRect(), useRect | turnedFlag | TDrawParams::kFlipX,
         TRect(100, 0, 150, 80)},
        // A rectangle of the 80 x 50 picture is transposed into the page.
        {turned, useRect, TRect(10, 20, 30, 40), useRect | turnedFlag, TRect(120, 10, 140, 30)},
    };
    for (const Case& c : cases) {
        TDrawParams params(TVec2(7, 9), 0.5f, 1.0f, c.flags);
        params.sourceRect = c.source;
        c.proxy->DrawWithParams(params);
        // back() on an empty vector is undefined, so the test stops here if the proxy passed
        // nothing on.
        ASSERT_FALSE(page->drawn.empty());
        const TDrawParams& drawn = page->drawn.back();
        EXPECT_EQ(drawn.flags, c.drawnFlags);
        EXPECT_EQ(drawn.sourceRect, c.drawnSource);
        EXPECT_EQ(drawn.alpha, 0.5f);
        EXPECT_EQ(drawn.transform.Transform(TVec2(0, 0)), TVec2(7, 9));
    }
    // One draw for each of the four cases, so no proxy draws its source twice.
    EXPECT_EQ(page->drawn.size(), 4u);
}

TEST(TTextureData, PvrFilesAreRefused) {
    LogLines log;
    TGLTextureData data;
    // Loading fails without touching any file contents in this test; the message names both the
    // colour and the alpha file, separated by a tab.
    EXPECT_FALSE(data.LoadPvr("a.pvr", "a_alpha.pvr"));
    EXPECT_EQ(log.Get(),
              std::vector<std::string>{
                  "PVR textures can not be loaded on devices other than iPhone. Color = a.pvr\tAlpha = "
                  "a_alpha.pvr"});
}
