// Particle records in their collection, and the 2D renderer's quads as the
// recording back end receives them.
#include <boost/make_shared.hpp>
#include <memory>
#include <string>
#include <vector>

#include "core/particles/T2dParticleRenderer.h"
#include "core/render/TEffect.h"
#include "support/StubTexture.h"
#include "tests/bwlib/core/particles/ParticleTestKit.h"

using namespace KS50;

namespace {

// Records of the 2D renderer's members, drawn through it.
class RendererTest : public ParticleTest {
protected:
    // A particle with the renderer's defaults, then the given floats from offset 0.
    float* Add(T2dParticleRenderer& r, std::vector<float> front = {}) {
        // Each record is its own heap array, so the raw pointers in mLive and in the caller's
        // hands stay valid while mRecords grows. The copy does not check lengths: front may hold
        // at most kFloatsPerParticle floats.
        mRecords.emplace_back(new float[T2dParticleRenderer::kFloatsPerParticle]);
        float* record = mRecords.back().get();
        std::copy(r.GetDefaults(), r.GetDefaults() + T2dParticleRenderer::kFloatsPerParticle, record);
        std::copy(front.begin(), front.end(), record);
        mLive.push_back(record);
        return record;
    }

    // A negative capacity stands for the length of mLive. The inner block closes the 2D scope
    // before EndDraw ends the frame, and the tests read the recorded draws after that.
    void Draw(T2dParticleRenderer& r, float alpha = 1.0f, int capacity = -1) {
        ASSERT_TRUE(renderer->BeginDraw());
        {
            T2dScope scope;
            ASSERT_TRUE(T2dScope::Begin(scope));
            r.Draw(TVec3(), alpha, mLive, capacity < 0 ? mLive.size() : capacity);
        }
        renderer->EndDraw(true);
    }

    // Borrowed pointers into mRecords, in the order they are drawn. The two must be cleared
    // together, or this list is left pointing at freed records.
    TBwLinkList<float*> mLive;
    std::vector<std::unique_ptr<float[]>> mRecords;
};

// Keeps x and y only, so expected corners can be written as 2D points. The range from first to
// first + count must lie inside the vector.
std::vector<TVec2> Corners(const std::vector<TLitVert>& vertices, size_t first, size_t count) {
    std::vector<TVec2> corners;
    for (size_t i = first; i < first + count; ++i)
        corners.push_back(TVec2(vertices[i].position.x, vertices[i].position.y));
    return corners;
}

}  // namespace

TEST(ParticleCollection, SlotsAreHandedOutLastFirstAndAFreedSlotComesNext) {
    LogCapture log;
    TParticleCollection collection;
    EXPECT_FALSE(collection.HasStorage());
    EXPECT_EQ(collection.Allocate(), nullptr);
    // With a null buffer the collection provides the storage itself. The record size is in bytes:
    // 10 floats of 4 bytes make 40.
    ASSERT_TRUE(collection.Init(3, 10, nullptr));
    float* base = collection.GetStorage();
    EXPECT_EQ(collection.GetRecordSize(), 40);
    std::vector<float*> slots;
    for (int i = 0; i < 3; ++i) {
        slots.push_back(collection.Allocate());
        collection.AddParticle(slots.back());
    }
    // Slot i starts at base + i * 10, so three slots handed out from the end are base + 20, base +
    // 10 and base. A fourth request gets null and leaves the count at 3.
    EXPECT_EQ(slots, (std::vector<float*>{base + 20, base + 10, base}));
    EXPECT_EQ(collection.Allocate(), nullptr);
    EXPECT_EQ(collection.GetCount(), 3);

    // The live list starts with the newest: slot 0, slot 1, slot 2.
    TParticleCollection::TList::TIterator second = collection.GetLiveList().begin();
    ++second;
    EXPECT_EQ(*second, base + 10);
    // Removal takes the iterator, not the record. The freed middle slot is the only free one, so
    // the next Allocate must return it.
    collection.RemoveParticle(second);
    EXPECT_EQ(collection.GetCount(), 2);
    EXPECT_EQ(collection.Allocate(), base + 10);

    // A new Init drops every particle; a kept buffer stays the caller's.
    std::vector<float> buffer(4 * 2);
    ASSERT_TRUE(collection.Init(4, 2, buffer.data()));
    EXPECT_EQ(collection.GetCount(), 0);
    // Four records of 2 floats fill the 8-float buffer, and the last one starts at 3 * 2 = 6.
    EXPECT_EQ(collection.Allocate(), buffer.data() + 6);
    // A failed Init also drops the storage held before. The log then has this one line, so the two
    // Allocate calls that returned null above logged nothing.
    EXPECT_FALSE(collection.Init(-1, 10, nullptr));
    EXPECT_FALSE(collection.HasStorage());
    EXPECT_EQ(LogCapture::Get(),
              (std::vector<std::string>{"TParticleCollection: cannot hold -1 particles of 10 floats"}));
}

TEST_F(RendererTest, SharedBuffersGrowToTwiceTheCapacityAndGoWithTheLastRenderer) {
    {
        T2dParticleRenderer first;
        {
            T2dParticleRenderer second;
            // Room for 3 particles is made as 6 quads: 6 * 4 = 24 vertices and 6 * 6 = 36 indices.
            // The later request for 2 already fits and must not shrink the buffers.
            second.EnsureCapacity(3);
            EXPECT_EQ(T2dParticleRenderer::GetVertexCapacity(), 24);
            EXPECT_EQ(T2dParticleRenderer::GetIndexCount(), 36);
            first.EnsureCapacity(2);
            EXPECT_EQ(T2dParticleRenderer::GetVertexCapacity(), 24);
        }
        // The second renderer is gone here, but the first still uses the shared buffers, so they
        // stay.
        EXPECT_EQ(T2dParticleRenderer::GetVertexCapacity(), 24);
        const uint16_t* indices = T2dParticleRenderer::GetIndices();
        // The last six indices belong to quad 5, whose first vertex is 5 * 4 = 20. Its two
        // triangles are 20, 21, 22 and 21, 23, 22.
        EXPECT_EQ(std::vector<uint16_t>(indices + 30, indices + 36),
                  (std::vector<uint16_t>{20, 21, 22, 21, 23, 22}));
        const TLitVert* vertices = T2dParticleRenderer::GetVertices();
        // Texture coordinates are in place before anything is drawn. Vertices 6 and 7 are corners
        // 2 and 3 of quad 1, its bottom left and bottom right.
        EXPECT_EQ(vertices[7].uv, TVec2(1, 1));
        EXPECT_EQ(vertices[6].uv, TVec2(0, 1));
    }
    EXPECT_EQ(T2dParticleRenderer::GetVertexCapacity(), 0);
    EXPECT_EQ(T2dParticleRenderer::GetIndexCount(), 0);
}

TEST_F(RendererTest, QuadsAreCentredOnThePositionAndTurnedByTheUpVector) {
    T2dParticleRenderer r;
    r.SetTexture(boost::make_shared<StubTexture>(32, 16));
    EXPECT_EQ(r.GetTextureSize(), TVec2(32, 16));
    TLitVert quad[4];
    float* upright = Add(r, {100, 50});
    // The centre is (100, 50) plus the offset, (99.5, 49.5). Half of the 32 x 16 texture is 16 and
    // 8, which gives x from 83.5 to 115.5 and y from 41.5 to 57.5.
    r.BuildQuad(quad, upright, TVec3(-0.5f, -0.5f, 0), 1.0f);
    EXPECT_EQ(Corners(std::vector<TLitVert>(quad, quad + 4), 0, 4),
              (std::vector<TVec2>{TVec2(83.5f, 41.5f), TVec2(115.5f, 41.5f), TVec2(83.5f, 57.5f),
                                  TVec2(115.5f, 57.5f)}));

    // pUp (1, 0): the texture's top edge (corners 0 and 1) faces +x.
    float* turned = Add(r, {100, 50, 1, 0});
    // Turned a quarter, the height runs along x, 100 plus or minus 8, and the width along y, 50
    // plus or minus 16.
    r.BuildQuad(quad, turned, TVec3(), 1.0f);
    EXPECT_EQ(Corners(std::vector<TLitVert>(quad, quad + 4), 0, 4),
              (std::vector<TVec2>{TVec2(108, 34), TVec2(108, 66), TVec2(92, 34), TVec2(92, 66)}));
}

TEST_F(RendererTest, OptionsColoursAndBlendModeOfADraw) {
    T2dParticleRenderer r;
    // Option values arrive as floats: 2.7 is cut to 2, and -3 becomes 0 rather than wrapping round
    // in the unsigned mode. The name "blend" is not an option and changes nothing.
    const float blend[] = {2.7f};
    r.SetOption("blendmode", blend);
    EXPECT_EQ(r.GetBlendMode(), 2u);
    const float other[] = {4};
    r.SetOption("blend", other);
    EXPECT_EQ(r.GetBlendMode(), 2u);
    const float negative[] = {-3};
    r.SetOption("blendmode", negative);
    EXPECT_EQ(r.GetBlendMode(), 0u);
    r.SetOption("blendmode", blend);

    // Position (10, 10), up (0, -1), scale 1, then the colour (1, 0.5, 0, 1) from offset 5.
    Add(r, {10, 10, 0, -1, 1, 1, 0.5f, 0, 1});
    Draw(r, 0.5f);
    ASSERT_EQ(backend->draws.size(), 1u);
    EXPECT_TRUE(backend->draws[0].indexed);
    const std::vector<TLitVert> drawn = DrawnVertices();
    ASSERT_EQ(drawn.size(), 4u);
    // The draw's alpha scales only the alpha channel: 1 * 0.5 * 255 = 127.5 is cut to 127, while
    // red stays at 255. Green is 127 from its own 0.5.
    EXPECT_EQ(drawn[0].color, TColor32(255, 127, 0, 127));
    EXPECT_EQ(backend->Matching("SetBlendMode"), (std::vector<std::string>{"SetBlendMode(2)"}));
    // The 2D effect is shared, so the renderer's mode must not outlast its draw.
    EXPECT_EQ(renderer->Get2dEffect()->GetBlendMode(), 0);
}

TEST_F(RendererTest, BrokenIndexedVertsDrawsSixVerticesPerParticleWithoutIndices) {
    TPlatform::SetConfig("brokenindexedverts", "1");
    T2dParticleRenderer r;
    ASSERT_TRUE(r.IsBrokenIndexedVerts());
    r.SetTexture(boost::make_shared<StubTexture>(2, 2));
    Add(r, {10, 10});
    Add(r, {20, 10});
    Draw(r);
    ASSERT_EQ(backend->draws.size(), 1u);
    const RecordingRendererImpl::Draw& draw = backend->draws[0];
    EXPECT_FALSE(draw.indexed);
    EXPECT_EQ(draw.vertexCount, 12);
    const std::vector<TLitVert> drawn = draw.As<TLitVert>();
    // Corners 0, 1, 2, 1, 3, 2 of each quad, with their texture coordinates.
    const TVec2 corners[4] = {TVec2(8.5f, 8.5f), TVec2(10.5f, 8.5f), TVec2(8.5f, 10.5f), TVec2(10.5f, 10.5f)};
    const TVec2 uv[4] = {TVec2(0, 0), TVec2(1, 0), TVec2(0, 1), TVec2(1, 1)};
    const int order[6] = {0, 1, 2, 1, 3, 2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(TVec2(drawn[i].position.x, drawn[i].position.y), corners[order[i]]) << i;
        EXPECT_EQ(drawn[i].uv, uv[order[i]]) << i;
        EXPECT_EQ(drawn[i + 6].position.x, corners[order[i]].x + 10) << i;
    }
}

TEST_F(RendererTest, EveryParticleOfALargeSystemReachesTheBackEnd) {
    struct Case {
        const char* broken;
        std::vector<int> perDraw;  // particles per back-end draw
    };
    // Each draw stays below 65536 vertices. With four per particle, 16383 particles make 65532 and
    // 3617 remain; with six, 10922 also make 65532 and 9078 remain.
    for (const Case& c : {Case{"0", {16383, 3617}}, Case{"1", {10922, 9078}}}) {
        TPlatform::SetConfig("brokenindexedverts", c.broken);
        mLive.clear();
        mRecords.clear();
        backend->Clear();
        T2dParticleRenderer r;
        for (int i = 0; i < 20000; ++i) Add(r, {float(i % 1000), float(i / 1000)});
        Draw(r);
        ASSERT_EQ(backend->draws.size(), c.perDraw.size()) << c.broken;
        const int perParticle = r.IsBrokenIndexedVerts() ? 6 : 4;
        for (size_t d = 0; d < c.perDraw.size(); ++d) {
            const RecordingRendererImpl::Draw& draw = backend->draws[d];
            EXPECT_EQ(draw.vertexCount, c.perDraw[d] * perParticle) << c.broken << " draw " << d;
            EXPECT_EQ(draw.indexCount, r.IsBrokenIndexedVerts() ? 0 : c.perDraw[d] * 6) << c.broken;
            if (draw.indexed) {
                // Indices count from the start of their own draw, so the second draw begins at 0
                // again. In the first, the highest is 65531, which fits 16 bits.
                EXPECT_EQ(*std::max_element(draw.indices.begin(), draw.indices.end()), draw.vertexCount - 1);
            }
        }
        // The last particle drawn is the last one listed, (999, 19), a pixel wide.
        const std::vector<TLitVert> last = backend->draws.back().As<TLitVert>();
        // Its bottom-right corner: the fourth vertex of a quad, the fifth of six.
        const TLitVert& corner = last[last.size() - size_t(perParticle) + (perParticle == 4 ? 3 : 4)];
        // Without a texture the quad is one pixel wide, so the half-pixel shift and half the width
        // cancel out: 999 - 0.5 + 0.5 = 999.
        EXPECT_FLOAT_EQ(corner.position.x, 999.0f) << c.broken;
        EXPECT_FLOAT_EQ(corner.position.y, 19.0f) << c.broken;
    }
}
