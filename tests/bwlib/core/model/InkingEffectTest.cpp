/*
 * Checks the builder that finds where a mesh turns away from the eye, and the ink effect that
 * draws those places as strips of a given pixel width. The builder tests pass in vertices and
 * measure the returned triangles, six vertices to a strip. The effect tests draw through a
 * renderer whose backend records the draws, using a triangle with one corner facing away, which
 * yields one strip. The last test takes the effect through cloning and a protobuf message.
 */
#include <gtest/gtest.h>

#include "ModelTestKit.h"
#include "bwlib/core/render/RenderTestKit.h"
#include "core/model/TInkingEffect.h"
#include "core/model/TSilhouette.h"
#include "effect.pb.h"

using namespace KS50;
using namespace model_test;

namespace {

// The eye is at the origin and the vertices lie at positive z, so a normal towards negative z
// faces the eye.
const TVec3 kToEye(0, 0, -1);
const TVec3 kAway(0, 0, 1);

TVert V(float x, float y, const TVec3& normal, float z = 5) {
    TVert v;
    v.position = TVec3(x, y, z);
    v.normal = normal;
    return v;
}

// A silhouette from an eye at the origin, no projection, on a 200 x 100 viewport.
int Outline(const std::vector<TVert>& verts, const std::vector<uint16_t>& indices, float width = 3,
            std::vector<TLitVert>* out = nullptr) {
    TSilhouette silhouette(width, TVec4(0, 0, 0, 1), TMat4(), TMat4(), TRect(0, 0, 200, 100));
    // No case expects -1, so a Build that leaves the count untouched fails the comparison.
    int count = -1;
    // An empty list is passed as null, which makes Build take the vertices three at a time.
    TLitVert* drawn = silhouette.Build(verts.data(), static_cast<int>(verts.size()),
                                       indices.empty() ? nullptr : indices.data(),
                                       static_cast<int>(indices.size()), &count);
    if (out) out->assign(drawn, drawn + count);
    return count;
}

float Distance(const TVec3& a, const TVec3& b) { return (a - b).Length(); }

}  // namespace

TEST(SilhouetteTest, CountsSegmentsByHowCornersFaceTheEye) {
    struct Case {
        const char* what;
        std::vector<TVert> verts;
        std::vector<uint16_t> indices;
        int count;
    };
    // Counts are output vertices, six for each triangle that has both facing and averted corners,
    // so two such triangles give 12. In the "facing 0" row the normal (1,0,0) is at right angles
    // to the line from the eye to (0,0,5), which counts as averted. Four indices make one triple
    // and a leftover that is ignored; index 3 lies past the three vertices and drops only its own
    // triple.
    const std::vector<Case> cases = {
        {"all facing", {V(0, 0, kToEye), V(1, 0, kToEye), V(0, 1, kToEye)}, {0, 1, 2}, 0},
        {"all away", {V(0, 0, kAway), V(1, 0, kAway), V(0, 1, kAway)}, {0, 1, 2}, 0},
        {"one away", {V(0, 0, kAway), V(1, 0, kToEye), V(0, 1, kToEye)}, {0, 1, 2}, 6},
        {"facing 0 is away", {V(0, 0, TVec3(1, 0, 0)), V(1, 0, kToEye), V(0, 1, kToEye)}, {0, 1, 2}, 6},
        {"no index list: vertex triples",
         {V(0, 0, kAway), V(1, 0, kToEye), V(0, 1, kToEye), V(0, 0, kAway), V(1, 0, kToEye), V(0, 1, kToEye)},
         {},
         12},
        {"a cut triple is not read", {V(0, 0, kAway), V(1, 0, kToEye), V(0, 1, kToEye)}, {0, 1, 2, 0}, 6},
        {"an index past the vertices skips its triple",
         {V(0, 0, kAway), V(1, 0, kToEye), V(0, 1, kToEye)},
         {0, 1, 3, 0, 1, 2},
         6},
        {"no vertices", {}, {0, 1, 2}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Outline(c.verts, c.indices), c.count) << c.what;
}

TEST(SilhouetteTest, StripsAreTheInkWidthAcrossWhateverTheirDirection) {
    // Corner 0 faces away: the crossings lie on edges 0-1 and 2-0.
    const std::vector<std::vector<TVert>> triangles = {
        {V(0, 0.5f, kAway), V(-0.5f, -0.5f, kToEye), V(0.5f, -0.5f, kToEye)},  // horizontal
        {V(0, 0, kAway), V(1, 0.2f, kToEye), V(0.3f, 1, kToEye)},              // diagonal
    };
    for (float width : {3.0f, 7.5f}) {
        for (size_t t = 0; t < triangles.size(); ++t) {
            std::vector<TLitVert> out;
            ASSERT_EQ(Outline(triangles[t], {0, 1, 2}, width, &out), 6);
            // A strip is two triangles, 0-1-2 and 3-4-5. Vertices 0 and 1 span one end, 3 and 4
            // the other, while 2 repeats 3 and 5 repeats 0, so 0 to 1 runs across the strip and 1
            // to 2 along it.
            const TVec3 across = out[1].position - out[0].position;
            const TVec3 along = out[2].position - out[1].position;
            EXPECT_NEAR(across.Length(), width, 1e-3f) << t;
            // A zero dot product means the ends are cut square. Without that, a slanted strip
            // would look thinner than its ink width.
            EXPECT_NEAR(across.Dot(along), 0, 1e-2f) << t;
            EXPECT_EQ(Distance(out[2].position, out[3].position), 0);
            EXPECT_EQ(Distance(out[0].position, out[5].position), 0);
            EXPECT_NEAR(Distance(out[4].position, out[3].position), width, 1e-3f);
            // Corners 1 and 2 mirror each other, so both crossings are at the same height. Each
            // sum is twice the height of the middle of one end, and the two must agree.
            if (t == 0) {
                EXPECT_NEAR(out[0].position.y + out[1].position.y, out[2].position.y + out[4].position.y,
                            1e-3f);
            }
        }
    }
}

TEST(SilhouetteTest, CrossingsAreInViewportPixelsFromTheTopLeft) {
    // Facing values -1 and +1 weigh both ends alike: the crossing is the midpoint.
    std::vector<TVert> verts = {V(0, 0.5f, kAway, 1), V(-0.5f, -0.5f, kToEye, 1), V(0.5f, -0.5f, kToEye, 1)};
    TSilhouette silhouette(2, TVec4(1, 0, 0, 1), TMat4(), TMat4(), TRect(0, 0, 200, 100));
    int count = 0;
    TLitVert* out = silhouette.Build(verts.data(), 3, nullptr, 0, &count);
    ASSERT_EQ(count, 6);
    // The two vertices lie on either side of the crossing, so their mean cancels the strip's width
    // and leaves the crossing itself.
    const TVec3 p = (out[0].position + out[1].position) * 0.5f;
    // Model point (-0.25, 0) lands at x = 0.75 * 100, y = 1 * 50.
    EXPECT_NEAR(p.x, 75, 2);
    EXPECT_NEAR(p.y, 50, 2);
    // The colour is packed as alpha, red, green, blue: opaque red (1,0,0,1) gives FF FF 00 00.
    for (int i = 0; i < count; ++i) EXPECT_EQ(out[i].color, TColor32(0xFFFF0000u));
}

namespace {

// Fixture for drawing through the renderer. The creator for ink effects is static state shared by
// all tests, so it is cleared at the start and the earlier one put back at the end; otherwise
// registering it in one test would change how others read messages.
class InkingEffectTest : public render_test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        mPrevious = TEffect::SetInkingCreator(nullptr);
    }
    void TearDown() override {
        TEffect::SetInkingCreator(mPrevious);
        RendererTest::TearDown();
    }
    // Draws one triangle whose corner 0 faces away from an eye at the origin.
    void DrawTriangle(const boost::shared_ptr<TEffect>& effect, bool lit = true) {
        // A failed ASSERT returns from this helper only, so the calling test carries on to its own
        // checks.
        ASSERT_TRUE(renderer->BeginDraw());
        ASSERT_TRUE(renderer->Begin3d());
        renderer->SetWorldMatrix(world);
        renderer->SetViewMatrix(TMat4());
        renderer->SetProjectionMatrix(TMat4());
        // Drops what the setup calls recorded, so the draws and call counts seen by a test come
        // from the effect alone.
        backend->Clear();
        renderer->SetEffect(effect);
        const uint16_t indices[3] = {0, 1, 2};
        if (lit) {
            renderer->DrawIndexedVertices(kPrimTriangleList, TVertexSet(mVerts, 3), indices, 3);
        } else {
            // The contents stay zero, since the test that uses this depends on the vertex type and
            // not on the values.
            TLitVert colored[3] = {};
            renderer->DrawIndexedVertices(kPrimTriangleList, TVertexSet(kVertexColored3d, colored, 3),
                                          indices, 3);
        }
        // Read after the draw but before End3d, to catch an effect that changes the matrices and
        // does not put them back.
        afterWorld = renderer->GetWorldMatrix();
        afterProjection = renderer->GetProjectionMatrix();
        renderer->End3d();
        renderer->EndDraw(true);
    }

    TVert mVerts[3] = {V(0, 0.5f, kAway), V(-0.5f, -0.5f, kToEye), V(0.5f, -0.5f, kToEye)};
    // Differs from the default matrix so that a world matrix left reset after the draw would be
    // noticed.
    TMat4 world = Translation(0, 0, 0.5f).Transposed();
    TMat4 afterWorld, afterProjection;
    TEffect::TInkingCreator mPrevious = nullptr;
};

// Compares without a tolerance, because a matrix that was put back must equal the one that was
// set.
bool Same(const TMat4& a, const TMat4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a(r, c) != b(r, c)) return false;
    return true;
}

}  // namespace

TEST_F(InkingEffectTest, ADefaultEffectDrawsABlackOutlineThreePixelsWideAndRestoresTheMatrices) {
    boost::shared_ptr<TEffect> effect = TInkingEffect::Create();
    TInkingEffect& ink = static_cast<TInkingEffect&>(*effect);
    EXPECT_EQ(ink.GetInkColor(), TVec4(0, 0, 0, 1));
    EXPECT_EQ(ink.GetInkWidth(), 3);
    EXPECT_TRUE(effect->IsKindOf(ClassIdOf<T3dEffect>()));
    DrawTriangle(effect);
    ASSERT_EQ(backend->draws.size(), 1u);
    const auto& draw = backend->draws[0];
    // The outline reaches the backend as 2D vertices already in pixels, which is why the width can
    // be measured directly below.
    EXPECT_EQ(draw.vertexType, kVertexLit2d);
    EXPECT_EQ(draw.kind, kPrimTriangleList);
    std::vector<TLitVert> outline = draw.As<TLitVert>();
    ASSERT_EQ(outline.size(), 6u);
    for (const TLitVert& v : outline) EXPECT_EQ(v.color, TColor32(0xFF000000u));
    EXPECT_NEAR((outline[1].position - outline[0].position).Length(), 3, 1e-3f);
    EXPECT_TRUE(Same(afterWorld, world));
    EXPECT_TRUE(Same(afterProjection, TMat4()));
    EXPECT_GE(backend->Count("SetShadeModel(1"), 1);
    EXPECT_GE(backend->Count("SetCullMode(1"), 1);
}

TEST_F(InkingEffectTest, AChainDrawsTheMeshThenItsOutline) {
    boost::shared_ptr<TEffect> lit = T3dEffect::Create();
    boost::shared_ptr<TEffect> ink = TInkingEffect::Create();
    static_cast<TInkingEffect&>(*ink).SetInkColor(TVec4(0, 0, 1, 1));
    // The next effect in the chain draws the same mesh again, so one draw call gives two: the
    // three mesh vertices first, then the six of the strip over them.
    lit->SetNext(ink);
    DrawTriangle(lit);
    ASSERT_EQ(backend->draws.size(), 2u);
    EXPECT_EQ(backend->draws[0].vertexType, kVertexLit3d);
    EXPECT_EQ(backend->draws[0].vertexCount, 3);
    EXPECT_EQ(backend->draws[1].vertexType, kVertexLit2d);
    EXPECT_EQ(backend->draws[1].vertexCount, 6);
    EXPECT_EQ(backend->draws[1].As<TLitVert>()[0].color, TColor32(0xFF0000FFu));
}

TEST_F(InkingEffectTest, ColouredVerticesDrawNoOutline) {
    // These vertices are passed as coloured ones, without the normals that decide which corners
    // face the eye, so the effect draws nothing.
    DrawTriangle(TInkingEffect::Create(), false);
    EXPECT_TRUE(backend->draws.empty());
}

TEST_F(InkingEffectTest, CloneAndMessageKeepInkAndThe3dState) {
    boost::shared_ptr<TEffect> effect = TInkingEffect::Create();
    TInkingEffect& ink = static_cast<TInkingEffect&>(*effect);
    ink.SetInkColor(TVec4(1, 0, 0, 1));
    ink.SetInkWidth(5.5f);
    ink.SetShadeModel(T3dEffect::kShadeFlat);
    // Cloned through the base pointer, so this also checks that the copy keeps the derived type
    // and not just the 3D part.
    boost::shared_ptr<TEffect> copy = effect->Clone();
    ASSERT_TRUE(copy->IsKindOf(ClassIdOf<TInkingEffect>()));
    EXPECT_EQ(static_cast<TInkingEffect&>(*copy).GetInkColor(), TVec4(1, 0, 0, 1));
    EXPECT_EQ(static_cast<TInkingEffect&>(*copy).GetInkWidth(), 5.5f);

    KsProtoBuf::Effect message;
    effect->WriteMessage(message);
    ASSERT_TRUE(message.has_inking_effect());
    // Without a creator the message reads as its 3D part.
    EXPECT_FALSE(TEffect::CreateFromMessage("m.p3d", message)->IsKindOf(ClassIdOf<TInkingEffect>()));
    // Installs the creator that SetUp removed. The same message now reads back as an ink effect,
    // and TearDown undoes the registration.
    RegisterInkingEffect();
    boost::shared_ptr<TEffect> read = TEffect::CreateFromMessage("m.p3d", message);
    // The cast below is unchecked, so the type has to be asserted before it.
    ASSERT_TRUE(read && read->IsKindOf(ClassIdOf<TInkingEffect>()));
    const TInkingEffect& back = static_cast<const TInkingEffect&>(*read);
    ExpectNear(back.GetInkColor(), TVec4(1, 0, 0, 1), 1e-2f);
    EXPECT_EQ(back.GetInkWidth(), 5.5f);
    EXPECT_EQ(back.GetShadeModel(), T3dEffect::kShadeFlat);
}
