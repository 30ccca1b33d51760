#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <memory>
#include <vector>

#include "core/render/TRenderer.h"
#include "core/text/TBwMiniVecDraw.h"
#include "support/RecordingRendererImpl.h"
#include "support/ScreenRenderer.h"
#include "support/StubTexture.h"
#include "bwlib/core/text/TextTestKit.h"

using namespace KS50;
using namespace text_test;

namespace {

// A texture whose pixels live in main memory here; Lock hands them out.
class CpuTexture : public StubTexture {
public:
    CpuTexture(int width, int height, uint32_t fill) : StubTexture(width, height), mPixels(width * height, fill) {}
    bool Lock(uint32_t** pixels, int* pitch, int) override {
        ++locks;
        *pixels = mPixels.data();
        *pitch = mWidth;
        return true;
    }
    void Unlock() override { ++unlocks; }

    uint32_t At(int x, int y) const { return mPixels[y * mWidth + x]; }
    const std::vector<uint32_t>& Pixels() const { return mPixels; }
    int locks = 0;
    int unlocks = 0;

private:
    std::vector<uint32_t> mPixels;
};

const TVec4 kWhite(1, 1, 1, 1);

// A shape drawn into a fresh 64 x 64 texture (background fill) at (8, 40).
std::vector<uint32_t> Render(TBwMiniVecDraw& drawer, const std::string& shape, float scale,
                             uint32_t fill = 0xFF000000u) {
    boost::shared_ptr<CpuTexture> target(new CpuTexture(64, 64, fill));
    drawer.SetScale(scale, scale);
    drawer.Begin(8, 40, target);
    drawer.SetColor(TBwMiniVecDraw::kPaletteMain, kWhite, 1);
    drawer.DrawOutline(reinterpret_cast<const uint8_t*>(shape.data()), 0, 0);
    drawer.Flush();
    return target->Pixels();
}

int Coverage(const std::vector<uint32_t>& pixels) {
    int sum = 0;
    for (uint32_t p : pixels) sum += (p >> 16) & 0xFF;
    return sum;
}

}  // namespace

TEST(MiniVecDraw, FillsASquareWithAntiAliasedEdges) {
    TBwMiniVecDraw drawer;
    // 20 x 10 units at 4 quarter pixels a unit: 20 x 10 pixels from (8, 30).
    // Sub-rows sample their lower edge, so the square sits a quarter pixel low.
    const std::string square = Square(0, -10, 20, 0);
    const std::vector<uint32_t> pixels = Render(drawer, square, 4);
    auto red = [&](int x, int y) { return static_cast<int>((pixels[y * 64 + x] >> 16) & 0xFF); };
    for (int y = 31; y <= 39; ++y) {
        EXPECT_EQ(red(8, y), 255);
        EXPECT_EQ(red(27, y), 255);
        EXPECT_EQ(red(7, y), 0);
        EXPECT_EQ(red(28, y), 0);
    }
    EXPECT_EQ(red(15, 30), 255 * 16 * 12 / 256);
    EXPECT_EQ(red(15, 40), 255 * 16 * 4 / 256);
    EXPECT_EQ(red(15, 29), 0);
    EXPECT_EQ(red(15, 41), 0);
    EXPECT_EQ(pixels[35 * 64 + 15], 0xFFFFFFFFu);

    // Half a pixel to the right: the edge columns are half covered.
    const std::string shifted = Square(0.5f, -10, 20.5f, 0);
    const std::vector<uint32_t> half = Render(drawer, shifted, 4);
    EXPECT_NEAR(static_cast<int>((half[35 * 64 + 8] >> 16) & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>((half[35 * 64 + 28] >> 16) & 0xFF), 128, 2);
}

TEST(MiniVecDraw, TheTargetKeepsItsAlphaAndBlendsColour) {
    TBwMiniVecDraw drawer;
    boost::shared_ptr<CpuTexture> target(new CpuTexture(16, 16, 0x40102030u));
    drawer.SetScale(4, 4);
    drawer.Begin(0, 8, target);
    drawer.SetColor(TBwMiniVecDraw::kPaletteMain, TVec4(1, 0, 0, 0.5f), 1);
    const std::string square = Square(0, -4, 4, 0);
    drawer.DrawOutline(reinterpret_cast<const uint8_t*>(square.data()), 0, 0);
    drawer.Flush();
    EXPECT_EQ(target->locks, 1);
    EXPECT_EQ(target->unlocks, 1);
    const uint32_t p = target->At(1, 5);
    EXPECT_EQ(p >> 24, 0x40u);
    // alpha 127: red (255 x 127 + 0x10 x 128) / 255, green 0x20 x 128 / 255.
    EXPECT_EQ((p >> 16) & 0xFF, (255u * 127 + 0x10 * 128) / 255);
    EXPECT_EQ((p >> 8) & 0xFF, 0x20u * 128 / 255);
    EXPECT_EQ(target->At(6, 5), 0x40102030u);
}

TEST(MiniVecDraw, CachesSpansByShapePhaseAndScaleAndReplaysThemInTheCurrentColour) {
    TBwMiniVecDraw drawer;
    // A curve: replayed spans must match the first rasterisation exactly.
    mvecfont::TOutline shape;
    shape.Fill(1).MoveTo(0, 0).CurveTo(10, -30, 20, 0).LineTo(0, 0).End();
    const std::string bytes = shape.Bytes();
    const std::vector<uint32_t> first = Render(drawer, bytes, 2);
    EXPECT_EQ(drawer.GetCacheEntries(), 1u);
    EXPECT_EQ(Render(drawer, bytes, 2), first);
    EXPECT_EQ(drawer.GetCacheEntries(), 1u);

    // Phases 0 and 2 are two entries; the same phase again is none.
    boost::shared_ptr<CpuTexture> target(new CpuTexture(64, 64, 0));
    drawer.Begin(8, 40, target);
    drawer.DrawOutline(reinterpret_cast<const uint8_t*>(bytes.data()), 2, 0);
    EXPECT_EQ(drawer.GetCacheEntries(), 2u);
    drawer.DrawOutline(reinterpret_cast<const uint8_t*>(bytes.data()), 6, 0);
    EXPECT_EQ(drawer.GetCacheEntries(), 2u);
    drawer.SetScale(3, 3);
    drawer.DrawOutline(reinterpret_cast<const uint8_t*>(bytes.data()), 6, 0);
    EXPECT_EQ(drawer.GetCacheEntries(), 3u);
    drawer.Flush();

    // Red then blue: the cached replay takes blue.
    drawer.SetScale(2, 2);
    boost::shared_ptr<CpuTexture> red(new CpuTexture(64, 64, 0xFF000000u));
    drawer.Begin(8, 40, red);
    drawer.SetColor(TBwMiniVecDraw::kPaletteMain, TVec4(1, 0, 0, 1), 1);
    drawer.DrawOutline(reinterpret_cast<const uint8_t*>(bytes.data()), 0, 0);
    drawer.Flush();
    boost::shared_ptr<CpuTexture> blue(new CpuTexture(64, 64, 0xFF000000u));
    drawer.Begin(8, 40, blue);
    drawer.SetColor(TBwMiniVecDraw::kPaletteMain, TVec4(0, 0, 1, 1), 1);
    drawer.DrawOutline(reinterpret_cast<const uint8_t*>(bytes.data()), 0, 0);
    drawer.Flush();
    int redPixels = 0, bluePixels = 0;
    for (size_t i = 0; i < red->Pixels().size(); ++i) {
        redPixels += ((red->Pixels()[i] >> 16) & 0xFF) > 0;
        bluePixels += (blue->Pixels()[i] & 0xFF) > 0;
        EXPECT_EQ((blue->Pixels()[i] >> 16) & 0xFF, 0u);
        EXPECT_EQ((red->Pixels()[i] >> 16) & 0xFF, blue->Pixels()[i] & 0xFF);
    }
    EXPECT_GT(redPixels, 20);
    EXPECT_EQ(redPixels, bluePixels);
}

TEST(MiniVecDraw, StrokeCapsFollowTheWidth) {
    TBwMiniVecDraw drawer;
    // One horizontal piece: its own edge and the two straight sides of each
    // stroke polygon lie on one row and drop out; the cap points remain.
    mvecfont::TOutline line;
    line.Fill(1).MoveTo(0, -5).LineTo(10, -5).End();
    const std::string bytes = line.Bytes();
    const struct {
        float width;
        int edges;
    } cases[] = {{2, 4}, {3, 8}, {5, 12}};
    for (const auto& c : cases) {
        drawer.SetStroke(0, c.width);
        Render(drawer, bytes, 4);
        EXPECT_EQ(drawer.GetEdgeCount(), c.edges) << c.width;
    }
    // Stroke 1 only joins stroke 0.
    drawer.SetColor(TBwMiniVecDraw::kPaletteStroke0, kWhite, 1);
    drawer.SetStroke(0, 0);
    drawer.SetStroke(1, 3);
    Render(drawer, bytes, 4);
    EXPECT_EQ(drawer.GetEdgeCount(), 0);
    drawer.SetStroke(0, 3);
    drawer.SetStroke(1, 1);
    const std::vector<uint32_t> stroked = Render(drawer, bytes, 4);
    EXPECT_EQ(drawer.GetEdgeCount(), 8 + 4);
    // Stroke 1 lies over stroke 0 in palette 254, left transparent here: what
    // shows is the ring of stroke 0 (palette 255) around it.
    const int ring = Coverage(stroked);
    EXPECT_GT(ring, 0);
    drawer.SetStroke(1, 0);
    EXPECT_GT(Coverage(Render(drawer, bytes, 4)), ring);
}

TEST(MiniVecDraw, AShapeThatOverflowsTheEdgesRestartsWithTheSameSpans) {
    // A star of 300 thin spikes: 600 edges.
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < 600; ++i) {
        const float angle = i * 3.14159265f / 300;
        const float radius = i % 2 ? 6.0f : 14.0f;
        points.push_back({16 + radius * std::cos(angle), -16 + radius * std::sin(angle)});
    }
    mvecfont::TOutline star;
    star.Fill(1).Polygon(points).End();
    TBwMiniVecDraw small;
    TBwMiniVecDraw large(4096);
    EXPECT_EQ(small.GetEdgeCapacity(), 512);
    const std::vector<uint32_t> restarted = Render(small, star.Bytes(), 2);
    EXPECT_EQ(small.GetEdgeCapacity(), 1024);
    EXPECT_EQ(Render(large, star.Bytes(), 2), restarted);
    EXPECT_GT(Coverage(restarted), 0);
}

TEST(MiniVecDraw, AStrayCommandEndsTheShapeAndOutsideTheRowTableIsClipped) {
    TBwMiniVecDraw drawer;
    std::string stray = Square(0, -10, 20, 0);
    stray.insert(2, 1, '\x2A');
    EXPECT_EQ(Coverage(Render(drawer, stray, 4)), 0);

    // A scale far beyond the row table: it stops at its bound and the parts
    // of the square outside it are clipped, without writing outside.
    const std::string square = Square(0, -200, 20, 200);
    drawer.SetScale(4, 2000);
    boost::shared_ptr<CpuTexture> target(new CpuTexture(64, 64, 0xFF000000u));
    drawer.Begin(8, 40, target);
    drawer.SetColor(TBwMiniVecDraw::kPaletteMain, kWhite, 1);
    drawer.DrawOutline(reinterpret_cast<const uint8_t*>(square.data()), 0, 0);
    drawer.Flush();
    EXPECT_EQ(drawer.GetRowCapacity(), TBwMiniVecDraw::kMaxRows);
    EXPECT_EQ(target->At(8, 0), 0xFFFFFFFFu);
    EXPECT_EQ(target->At(8, 63), 0xFFFFFFFFu);
}

TEST(MiniVecDraw, TheSpanCacheStartsAfreshPastItsLimit) {
    TBwMiniVecDraw drawer;
    const std::string square = Square(0, -40, 40, 0);
    // Large enough for the turning square: a shape cut by the target is not cached.
    boost::shared_ptr<CpuTexture> target(new CpuTexture(480, 480, 0));
    drawer.SetScale(4, 4);
    drawer.Begin(240, 240, target);
    size_t most = 0;
    // Every angle is a new key, as with text turned by an animation.
    for (int i = 0; i < 6000; ++i) {
        drawer.SetRotation(std::cos(i * 0.001f), std::sin(i * 0.001f));
        drawer.DrawOutline(reinterpret_cast<const uint8_t*>(square.data()), 0, 0);
        most = std::max(most, drawer.GetCacheBytes());
    }
    drawer.Flush();
    EXPECT_LT(drawer.GetCacheEntries(), 6000u);
    EXPECT_LT(most, TBwMiniVecDraw::kMaxCachedSpans * 8 * 3);
}

TEST(MiniVecDraw, OnTheScreenSpansGoOutAsLineListsOfScreenVertices) {
    RecordingRendererScope scope;
    TRenderer* renderer = scope.renderer;
    SizeRendererToScreen(renderer);
    RecordingRendererImpl* backend = scope.backend;
    ASSERT_NE(backend, nullptr);
    ASSERT_TRUE(renderer->BeginDraw());
    {
        T2dScope scope;
        ASSERT_TRUE(T2dScope::Begin(scope));
        backend->Clear();
        TBwMiniVecDraw drawer;
        drawer.SetScale(4, 4);
        drawer.Begin(100.25f, 50, boost::shared_ptr<TTexture>());
        drawer.SetColor(TBwMiniVecDraw::kPaletteMain, TVec4(0, 1, 0, 1), 1);
        const std::string square = Square(0, -10, 20, 0);
        drawer.DrawOutline(reinterpret_cast<const uint8_t*>(square.data()), 0, 0);
        drawer.Flush();
    }
    renderer->EndDraw(false);
    std::vector<TScreenVert> vertices;
    for (const RecordingRendererImpl::Draw& draw : backend->draws) {
        if (draw.vertexType != kVertexScreen) continue;
        EXPECT_EQ(draw.kind, kPrimLineList);
        EXPECT_LE(draw.vertexCount, TBwMiniVecDraw::kVertexCapacity);
        for (const TScreenVert& v : draw.As<TScreenVert>()) vertices.push_back(v);
    }
    ASSERT_FALSE(vertices.empty());
    // Pixel centres; the quarter-pixel phase shows as partly covered ends.
    bool opaque = false;
    for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
        EXPECT_EQ(vertices[i].y, vertices[i + 1].y);
        EXPECT_EQ(vertices[i].z, 0.1f);
        EXPECT_GE(vertices[i].x, 100.5f);
        EXPECT_LE(vertices[i + 1].x, 121.5f);
        EXPECT_EQ(vertices[i].color.GetGreen(), 255);
        opaque = opaque || (vertices[i].color.GetAlpha() == 255 && vertices[i].x == 101.5f &&
                            vertices[i + 1].x == 120.5f && vertices[i].y == 45.5f);
    }
    EXPECT_TRUE(opaque);
}

TEST(MiniVecDraw, RowsOffTheTargetAreSkippedAndTheCutShapeIsNotCached) {
    const std::string square = Square(0, -40, 40, 0);
    auto render = [&](TBwMiniVecDraw& drawer, int height, float y) {
        boost::shared_ptr<CpuTexture> target(new CpuTexture(64, height, 0xFF000000u));
        drawer.SetScale(6, 6);
        drawer.Begin(8.25f, y, target);
        drawer.SetColor(TBwMiniVecDraw::kPaletteMain, kWhite, 1);
        drawer.DrawOutline(reinterpret_cast<const uint8_t*>(square.data()), 1, 2);
        drawer.Flush();
        return target;
    };
    // The square reaches 60 pixels up from its place: across the top edge of
    // the small target, whole in the tall one 100 rows further down.
    TBwMiniVecDraw cut, whole;
    boost::shared_ptr<CpuTexture> small = render(cut, 64, 30.5f);
    boost::shared_ptr<CpuTexture> tall = render(whole, 164, 130.5f);
    EXPECT_EQ(cut.GetCacheEntries(), 0u);
    EXPECT_EQ(whole.GetCacheEntries(), 1u);
    int inked = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(small->At(x, y), tall->At(x, y + 100)) << x << "," << y;
            inked += small->At(x, y) != 0xFF000000u;
        }
    }
    EXPECT_GT(inked, 0);
}
