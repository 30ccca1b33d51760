/*
 * Checks how TDrawCache gathers vertices into batches and when it hands them to the back end. Sets
 * are copied into a pending batch, which goes out on Flush, when the next set does not fit, or
 * when the texture, vertex type or indexing changes. The RendererTest cases go through a whole
 * frame, while the DrawCacheTest cases drive a cache directly and must call Flush before reading
 * the last batch from the recorded draws.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "bwlib/core/render/RenderTestKit.h"

using namespace KS50;
using render_test::FakeTexture;
using render_test::LogLines;
using render_test::Quad;
using render_test::RendererTest;

namespace {

using Strings = std::vector<std::string>;
using Draw = RecordingRendererImpl::Draw;

// A cache over its own recording back end, allocated unless asked not to.
class DrawCacheTest : public ::testing::Test {
protected:
    DrawCacheTest() : cache(nullptr, &backend) { cache.Allocate(); }

    // n type-2 vertices numbered through their x.
    static std::vector<TLitVert> Vertices(int n) {
        std::vector<TLitVert> v(n);
        for (int i = 0; i < n; ++i) v[i].position = TVec3(static_cast<float>(i), 0, 0);
        return v;
    }
    static std::vector<float> Xs(const Draw& draw) {
        std::vector<float> xs;
        for (const TLitVert& v : draw.As<TLitVert>()) xs.push_back(v.position.x);
        return xs;
    }

    LogLines log;
    // Declared before the cache, which is given its address: members are built in this order and
    // destroyed in reverse.
    RecordingRendererImpl backend;
    TDrawCache cache;
};

}  // namespace

TEST(DrawCacheCapacity, EachVertexTypeFitsWhatTheBufferHoldsUpToTheIndexLimit) {
    RecordingRendererImpl backend;
    TDrawCache cache(nullptr, &backend);
    // 65535 is the largest 16-bit index, and it caps the smaller vertices; kVertexLit3d runs out
    // of buffer first, at 57344.
    const struct {
        int type;
        int capacity;
    } cases[] = {
        {kVertexLit3d, 57344}, {kVertexColored3d, 65535}, {kVertexLit2d, 65535}, {kVertexScreen, 65535}};
    for (const auto& c : cases) {
        cache.SetVertexType(c.type);
        EXPECT_EQ(cache.GetCapacity(), 0) << "before allocation, type " << c.type;
    }
    cache.Allocate();
    for (const auto& c : cases) {
        cache.SetVertexType(c.type);
        EXPECT_EQ(cache.GetCapacity(), c.capacity) << "type " << c.type;
    }
}

// A quad is stored as 6 vertices, so 10922 quads take 65532 of the 65535 places and one more would
// need 65538.
TEST_F(RendererTest, TwentyThousandQuadsOfOneTextureFlushWhenFullAndAtTheEnd) {
    boost::shared_ptr<FakeTexture> texture = FakeTexture::Make("page");
    renderer->Get2dEffect()->SetTexture(texture);
    Open2d();
    for (int i = 0; i < 20000; ++i) {
        Quad quad(static_cast<float>(i % 1000), 0, 1, 1);
        renderer->DrawVertices(kPrimTriangleFan, quad.Set());
        // This is quad number 10,922, the last that fits; being full to within three vertices does
        // not flush by itself.
        if (i == 10921) {
            EXPECT_TRUE(backend->draws.empty());
        }
        if (i == 10922) {
            EXPECT_EQ(backend->draws.size(), 1u) << "the 10,923rd quad does not fit";
        }
    }
    Close2d();
    // The second batch holds the other 9078 quads, 54468 vertices, and goes out when the frame is
    // closed.
    EXPECT_EQ(DrawnVertexCounts(), (std::vector<int>{10922 * 6, (20000 - 10922) * 6}));
    for (const Draw& draw : backend->draws) {
        EXPECT_EQ(draw.kind, kPrimTriangleList);
        EXPECT_EQ(draw.texture, texture);
    }
}

TEST_F(RendererTest, APlainTextureBetweenTwoQuadsOfAnotherSplitsTheBatch) {
    boost::shared_ptr<FakeTexture> a = FakeTexture::Make("a");
    boost::shared_ptr<FakeTexture> b = FakeTexture::Make("b");
    Open2d();
    DrawQuad(a);
    DrawQuad(a);
    DrawQuad(b);
    // The cache keeps the drawing order: this quad is not merged back into the first batch of the
    // same texture, since b was drawn between them.
    DrawQuad(a);
    Close2d();
    ASSERT_EQ(DrawnVertexCounts(), (std::vector<int>{12, 6, 6}));
    EXPECT_EQ(backend->draws[0].texture, a);
    EXPECT_EQ(backend->draws[1].texture, b);
    EXPECT_EQ(backend->draws[2].texture, a);
}

class DrawBeforeInitCache : public RendererTest {
protected:
    bool AllocateCache() const override { return false; }
};

// Drawing with a capacity of 0 is a quiet no-op rather than an error, hence the check for an empty
// log.
TEST_F(DrawBeforeInitCache, DrawsNothingUntilTheCacheIsAllocated) {
    Open2d();
    DrawQuad(FakeTexture::Make("a"));
    Close2d();
    EXPECT_TRUE(backend->draws.empty());
    EXPECT_TRUE(LogLines::Get().empty());

    // The vertex type chosen before allocation gets its capacity with it.
    renderer->ApplySetting("initcache", "1");
    Open2d();
    DrawQuad(FakeTexture::Make("a"));
    Close2d();
    EXPECT_EQ(DrawnVertexCounts(), (std::vector<int>{6}));
}

TEST_F(DrawCacheTest, AQuadBecomesTwoTrianglesInOrder) {
    Quad quad(0, 0, 10, 10);
    // Numbers the corners 1 to 4 through z, which the cache passes on, so the order of the copies
    // can be read back.
    for (int i = 0; i < 4; ++i) quad.v[i].position.z = static_cast<float>(i + 1);
    cache.AddVertices(kPrimTriangleFan, quad.Set());
    cache.Flush();
    ASSERT_EQ(backend.draws.size(), 1u);
    std::vector<float> order;
    for (const TLitVert& v : backend.draws[0].As<TLitVert>()) order.push_back(v.position.z);
    // The fan 1, 2, 3, 4 is unrolled around its first corner, which lets separate quads share one
    // triangle list.
    EXPECT_EQ(order, (std::vector<float>{1, 2, 3, 1, 3, 4}));
    EXPECT_EQ(backend.draws[0].kind, kPrimTriangleList);
}

TEST_F(DrawCacheTest, IndexedBatchesAreRebasedOntoThePendingVertices) {
    std::vector<TLitVert> first = Vertices(12);
    std::vector<uint16_t> firstIndices(18);
    std::iota(firstIndices.begin(), firstIndices.end(), 0);
    // Gives 0 to 11 and then 0 to 5: 18 indices that all stay below the 12 vertices, as the cache
    // requires.
    for (uint16_t& i : firstIndices) i %= 12;
    std::vector<TLitVert> second = Vertices(4);
    const uint16_t secondIndices[] = {0, 1, 2, 0, 2, 3};

    cache.AddIndexedVertices(kPrimTriangleList, TVertexSet(first.data(), 12), firstIndices.data(), 18);
    cache.AddIndexedVertices(kPrimTriangleList, TVertexSet(second.data(), 4), secondIndices, 6);
    EXPECT_TRUE(backend.draws.empty());
    cache.Flush();

    ASSERT_EQ(backend.draws.size(), 1u);
    const Draw& draw = backend.draws[0];
    EXPECT_TRUE(draw.indexed);
    EXPECT_EQ(draw.vertexCount, 16);
    std::vector<uint16_t> expected = firstIndices;
    // The second set lands behind 12 pending vertices, so its 0, 1, 2, 0, 2, 3 has to become 12,
    // 13, 14, 12, 14, 15.
    for (uint16_t i : secondIndices) expected.push_back(static_cast<uint16_t>(i + 12));
    EXPECT_EQ(draw.indices, expected);
    EXPECT_EQ(cache.GetIndexCount(), 0);
}

// One batch is either plain or indexed, so each switch sends out what is pending, in both
// directions.
TEST_F(DrawCacheTest, ChangingBetweenPlainAndIndexedBatchesFlushesFirst) {
    Quad quad(0, 0, 1, 1);
    std::vector<TLitVert> list = Vertices(3);
    const uint16_t indices[] = {0, 1, 2};
    cache.AddVertices(kPrimTriangleFan, quad.Set());
    cache.AddIndexedVertices(kPrimTriangleList, TVertexSet(list.data(), 3), indices, 3);
    ASSERT_EQ(backend.draws.size(), 1u);
    EXPECT_FALSE(backend.draws[0].indexed);
    EXPECT_EQ(backend.draws[0].vertexCount, 6);

    cache.AddVertices(kPrimTriangleFan, quad.Set());
    ASSERT_EQ(backend.draws.size(), 2u);
    EXPECT_TRUE(backend.draws[1].indexed);
    // The indices start at 0 because the earlier flush emptied the cache; the last quad is still
    // pending here and is not part of the check.
    EXPECT_EQ(backend.draws[1].indices, (std::vector<uint16_t>{0, 1, 2}));
}

TEST_F(DrawCacheTest, AFullIndexBufferFlushes) {
    std::vector<TLitVert> list = Vertices(3);
    // 40000 indices fit once but not twice, while the two sets bring only 6 vertices, so it is the
    // index buffer that forces the flush.
    std::vector<uint16_t> indices(40000, 1);
    cache.AddIndexedVertices(kPrimTriangleList, TVertexSet(list.data(), 3), indices.data(), 40000);
    cache.AddIndexedVertices(kPrimTriangleList, TVertexSet(list.data(), 3), indices.data(), 40000);
    cache.Flush();
    ASSERT_EQ(backend.draws.size(), 2u);
    EXPECT_EQ(backend.draws[0].indexCount, 40000);
    // With rebasing onto the 3 vertices of the first batch this would be 4.
    EXPECT_EQ(backend.draws[1].indices[0], 1) << "a fresh batch is not rebased";
}

// Kinds that do not batch are drawn at once, after the pending batch.
TEST_F(DrawCacheTest, OtherKindsAndTypesReachTheBackEndAsTheyAre) {
    Quad quad(0, 0, 1, 1);
    std::vector<TLitVert> fan = Vertices(5);
    TScreenVert line[2];
    line[0].x = 1;
    line[0].w = 7;
    line[1].x = 2;
    line[1].u = 0.5f;
    const uint16_t strip[] = {0, 1, 2, 3};

    cache.AddVertices(kPrimTriangleFan, quad.Set());
    // Only a fan of four corners is turned into triangles; this one of five first pushes out the
    // quad and then goes through as a fan.
    cache.AddVertices(kPrimTriangleFan, TVertexSet(fan.data(), 5));
    cache.AddVertices(kPrimLineList, TVertexSet(line, 2));
    cache.AddIndexedVertices(kPrimTriangleStrip, TVertexSet(fan.data(), 4), strip, 4);
    // A triangle list batches again, even in another vertex type, so this set is what keeps the
    // cache pending until the flush.
    cache.AddVertices(kPrimTriangleList, TVertexSet(line, 2));
    EXPECT_TRUE(cache.IsPending());
    cache.Flush();

    const struct {
        int kind, type, count, indexCount;
    } expected[] = {
        {kPrimTriangleList, kVertexLit2d, 6, 0},  {kPrimTriangleFan, kVertexLit2d, 5, 0},
        {kPrimLineList, kVertexScreen, 2, 0},     {kPrimTriangleStrip, kVertexLit2d, 4, 4},
        {kPrimTriangleList, kVertexScreen, 2, 0},
    };
    ASSERT_EQ(backend.draws.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(backend.draws[i].kind, expected[i].kind);
        EXPECT_EQ(backend.draws[i].vertexType, expected[i].type);
        EXPECT_EQ(backend.draws[i].vertexCount, expected[i].count);
        EXPECT_EQ(backend.draws[i].indexCount, expected[i].indexCount);
    }
    EXPECT_EQ(Xs(backend.draws[1]), (std::vector<float>{0, 1, 2, 3, 4}));
    const std::vector<TScreenVert> lines = backend.draws[2].As<TScreenVert>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].w, 7.0f);
    EXPECT_EQ(lines[1].u, 0.5f);
    // A screen vertex takes 28 bytes, and the copy is packed without gaps.
    EXPECT_EQ(backend.draws[2].vertices.size(), 2u * 28u);
}

// The transform is applied while the vertices are copied, each vertex type having its coordinates
// in its own place, so all three textured layouts are tried.
TEST_F(DrawCacheTest, TextureCoordinatesOfTheCopyFollowTheCurrentTexturesTransform) {
    boost::shared_ptr<FakeTexture> texture = FakeTexture::Make("member");
    texture->hasTransform = true;
    const float t[4] = {0.5f, 0.25f, 0.5f, 0.25f};  // u offset, v offset, u scale, v scale
    std::copy(t, t + 4, texture->transform);
    // Set on the back end directly, as this cache was built without a renderer; the cache takes
    // the transform from the texture current there.
    backend.SetTexture(texture);

    TVert lit[3];
    TLitVert colored[3];
    TScreenVert screen[3];
    for (int i = 0; i < 3; ++i) {
        lit[i].uv = TVec2(1, 1);
        colored[i].uv = TVec2(1, 1);
        screen[i].u = screen[i].v = 1;
    }
    cache.AddVertices(kPrimTriangleList, TVertexSet(lit, 3));
    // The type is named here because TLitVert alone would be taken as kVertexLit2d; each change of
    // type also starts a new batch, giving three draws.
    cache.AddVertices(kPrimTriangleList, TVertexSet(kVertexColored3d, colored, 3));
    cache.AddVertices(kPrimTriangleList, TVertexSet(screen, 3));
    cache.Flush();
    ASSERT_EQ(backend.draws.size(), 3u);
    // From (1, 1): u = 0.5 + 1 * 0.5 = 1 and v = 0.25 + 1 * 0.25 = 0.5, so v is the one that shows
    // the change.
    for (const TVert& v : backend.draws[0].As<TVert>()) EXPECT_TRUE(v.uv.x == 1.0f && v.uv.y == 0.5f);
    for (const TLitVert& v : backend.draws[1].As<TLitVert>()) EXPECT_TRUE(v.uv.x == 1.0f && v.uv.y == 0.5f);
    for (const TScreenVert& v : backend.draws[2].As<TScreenVert>()) EXPECT_TRUE(v.u == 1.0f && v.v == 0.5f);
    EXPECT_EQ(lit[0].uv.y, 1.0f) << "the caller's vertices stay as they were";

    // A texture without a transform leaves the coordinates alone.
    texture->hasTransform = false;
    cache.AddVertices(kPrimTriangleList, TVertexSet(lit, 3));
    cache.Flush();
    EXPECT_EQ(backend.draws[3].As<TVert>()[0].uv.y, 1.0f);
}

// Each of the six calls is refused on its own, leaves nothing pending and logs one line.
TEST_F(DrawCacheTest, SetsThatCannotBeCopiedSafelyAreDroppedWithAMessage) {
    std::vector<TLitVert> v = Vertices(3);
    // With 3 vertices the highest valid index is 2, so the 3 is one too far; it is tried on a
    // list, which batches, and on a strip, which is drawn at once.
    const uint16_t pastTheEnd[] = {0, 1, 3};
    const uint16_t fine[] = {0, 1, 2};
    cache.AddIndexedVertices(kPrimTriangleList, TVertexSet(v.data(), 3), pastTheEnd, 3);
    cache.AddIndexedVertices(kPrimTriangleStrip, TVertexSet(v.data(), 3), pastTheEnd, 3);
    cache.AddIndexedVertices(kPrimTriangleList, TVertexSet(v.data(), 3), nullptr, 3);
    // A vertex type of 7, a null vertex pointer and a negative count are refused before anything
    // is copied.
    cache.AddVertices(kPrimTriangleList, TVertexSet(7, v.data(), 3));
    cache.AddVertices(kPrimTriangleList, TVertexSet(kVertexLit2d, nullptr, 3));
    cache.AddVertices(kPrimTriangleList, TVertexSet(kVertexLit2d, v.data(), -1));
    cache.Flush();
    EXPECT_TRUE(backend.draws.empty());
    EXPECT_EQ(LogLines::Get().size(), 6u);

    // Still usable afterwards.
    cache.AddIndexedVertices(kPrimTriangleList, TVertexSet(v.data(), 3), fine, 3);
    cache.Flush();
    EXPECT_EQ(backend.draws.size(), 1u);
}

// 57344 is the capacity for TVert, so one vertex more is dropped whole instead of being split over
// two draws.
TEST_F(DrawCacheTest, ASetLargerThanItsTypesCapacityIsDropped) {
    std::vector<TVert> many(57345);
    cache.AddVertices(kPrimTriangleList, TVertexSet(many.data(), 57345));
    // Point lists do not batch, yet the same limit holds for them.
    cache.AddVertices(kPrimPointList, TVertexSet(many.data(), 57345));
    cache.Flush();
    EXPECT_TRUE(backend.draws.empty());
    // Exactly the capacity still fits, and the dropped sets before it have taken up no room.
    cache.AddVertices(kPrimTriangleList, TVertexSet(many.data(), 57344));
    cache.Flush();
    EXPECT_EQ(backend.draws.size(), 1u);
}
