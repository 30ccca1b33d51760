/*
 * Times sprite trees: drawing and bounding a fixed tree of 10,000 sprites, building parents of up
 * to 20,000 children, and one hit test on a texture's pixels. The draw and bounds benchmarks share
 * MakeTree, whose sprites all hold one BenchTexture, so a draw goes from the tree through that
 * texture's DrawWithParams to the current renderer. The renderer is one shared instance:
 * MakeRenderer replaces it before the draw benchmark, which destroys it once its tree is gone. The
 * hit test needs an OpenGL context and is skipped without one.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <climits>
#include <cstdlib>
#include <vector>

#include "core/render/TEffect.h"
#include "core/render/TRenderer.h"
#include "core/sprite/TSprite.h"
#include "core/texture/TSurfaceTexture.h"
#include "core/texture/TTexture.h"
#include "support/BenchGLContext.h"
#include "support/ScreenRenderer.h"
#include "support/StubTexture.h"

using namespace KS50;

namespace {

// A loaded texture that draws its quad through the 2D effect, as a surface
// texture does, without needing a graphics context.
class BenchTexture : public StubTexture {
public:
    BenchTexture() : StubTexture(16, 16) {}
    // Relies on a renderer made beforehand, as MakeRenderer does for BM_DrawSpriteTree.
    void DrawWithParams(const TDrawParams& params) override {
        TRenderer* renderer = TRenderer::PeekInstance();
        TVec2 corners[4];
        TVec2 uv[2];
        GetQuad(params, corners, uv);
        TLitVert vertices[4];
        BuildQuadVerticesAt(vertices, corners, uv, params.alpha,
                            TVec3(params.tint.x, params.tint.y, params.tint.z));
        // shared_from_this needs the texture to be owned by a shared_ptr, which MakeTree's
        // make_shared provides.
        renderer->Get2dEffect()->SetTexture(boost::static_pointer_cast<TTexture>(shared_from_this()));
        // As a fan, four vertices give the quad's two triangles without an index list.
        renderer->DrawVertices(kPrimTriangleFan, TVertexSet(vertices, 4));
    }
};

TRenderer* MakeRenderer(TRenderer::TBackendFactory factory) {
    // An instance left by an earlier benchmark must go first, so that GetInstance below works with
    // the factory just set.
    TRenderer::Destroy();
    TRenderer::SetBackendFactory(factory);
    TRenderer* renderer = TRenderer::GetInstance();
    SizeRendererToScreen(renderer);
    return renderer;
}

// 1 root, 99 children, 100 grandchildren each: 10,000 sprites, a third of
// them behind their parent.
boost::shared_ptr<TSprite> MakeTree() {
    const boost::shared_ptr<TTexture> texture = boost::make_shared<BenchTexture>();
    boost::shared_ptr<TSprite> root = TSprite::Create(0, texture);
    root->params = TDrawParams(TVec2(512, 384), 1.0f, 1.0f, 0);
    for (int i = 0; i < 99; ++i) {
        // i % 3 - 1 runs through -1, 0 and 1, so 33 of the 99 children get each depth.
        boost::shared_ptr<TSprite> child = TSprite::Create(i % 3 - 1, texture);
        // The children stand in a row, 3 apart, from x = -150 to x = 144.
        child->params = TDrawParams(TVec2(float(i * 3 - 150), 0), 0.9f, 1.0f, 0);
        for (int j = 0; j < 100; ++j) {
            boost::shared_ptr<TSprite> leaf = TSprite::Create(j % 3 - 1, texture);
            // The leaves stand in a column, 2 apart, from y = -100 to y = 98, and those with odd j
            // are flipped.
            leaf->params = TDrawParams(TVec2(0, float(j * 2 - 100)), 1.0f, 0.5f,
                                       j % 2 ? uint32_t(TDrawParams::kFlipX) : 0u);
            child->AddChild(leaf);
        }
        root->AddChild(child);
    }
    return root;
}

void BM_DrawSpriteTree(benchmark::State& state) {
    TRenderer* renderer = MakeRenderer(nullptr);
    {
        // The inner block ends the tree's life before TRenderer::Destroy below, so its sprites and
        // texture are released while the renderer still exists.
        const boost::shared_ptr<TSprite> root = MakeTree();
        for (auto _ : state) {
            renderer->BeginDraw();
            renderer->Begin2d();
            root->Draw(TDrawParams(), -1);
            renderer->End2d();
            renderer->EndDraw(true);
        }
        // The 10,000 must match the size of MakeTree's tree: 1 + 99 + 99 * 100.
        state.SetItemsProcessed(state.iterations() * 10000);
    }
    TRenderer::Destroy();
}
BENCHMARK(BM_DrawSpriteTree)->Unit(benchmark::kMillisecond);

// Walks the children in drawing order, as drawing does.
int32_t DeepestChild(const TSprite& parent) {
    // Starting from the lowest value lets any depth replace it; it is also the result for a parent
    // without children.
    int32_t deepest = INT32_MIN;
    const TSprite::TChildList& children = parent.GetChildren();
    for (TSprite::TChildList::TIterator it = children.begin(), end = children.end(); it != end; ++it)
        deepest = std::max(deepest, (*it)->GetDepth());
    return deepest;
}

// One parent given state.range(0) children, a third each at depths -1, 0 and
// 1 in turn, then walked once in drawing order. The whole build is timed:
// making the children, adding them, the walk and the tree's end.
void BM_BuildSpriteTree(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        const boost::shared_ptr<TSprite> root = TSprite::Create(0);
        for (int i = 0; i < count; ++i) root->AddChild(TSprite::Create(i % 3 - 1));
        benchmark::DoNotOptimize(DeepestChild(*root));
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BuildSpriteTree)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same with only the adding and the walk timed.
void BM_AddSpriteChildren(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<boost::shared_ptr<TSprite>> children;
        children.reserve(size_t(count));
        // Same depth pattern as in BM_BuildSpriteTree, so the two results can be compared.
        for (int i = 0; i < count; ++i) children.push_back(TSprite::Create(i % 3 - 1));
        boost::shared_ptr<TSprite> root = TSprite::Create(0);
        state.ResumeTiming();

        for (const boost::shared_ptr<TSprite>& child : children) root->AddChild(child);
        benchmark::DoNotOptimize(DeepestChild(*root));

        state.PauseTiming();
        // The vector still holds every child here, so this ends only the root's own hold on them;
        // the children go with the clear below. Neither is timed.
        root.reset();
        children.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddSpriteChildren)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_BoundSpriteTree(benchmark::State& state) {
    const boost::shared_ptr<TSprite> root = MakeTree();
    for (auto _ : state) benchmark::DoNotOptimize(root->GetBounds(TDrawParams(), -1));
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_BoundSpriteTree)->Unit(benchmark::kMillisecond);

// One pixel-accurate hit test on a real, windowless OpenGL context.
void BM_PixelHitTest(benchmark::State& state) {
    // Declared first and so destroyed last: the texture and sprite below are released while the
    // context is still open.
    BenchGLContext context;
    if (!context.IsOpen()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    boost::shared_ptr<TSurfaceTexture> picture =
        TSurfaceTexture::CreateBlank(64, 64, true, TSurfaceTexture::kBlankPlain, true, false);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    // The left 32 columns become opaque white and the right 32 zero. pitch counts pixels, not
    // bytes, as it indexes a uint32_t pointer.
    if (picture && picture->Lock(&pixels, &pitch, 2)) {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) pixels[y * pitch + x] = x < 32 ? 0xFFFFFFFFu : 0;
        picture->Unlock();
    }
    const boost::shared_ptr<TSprite> sprite = TSprite::Create(0, picture);
    sprite->params = TDrawParams(TVec2(100, 100), 1.0f, 1.0f, 0);
    for (auto _ : state) {
        // The tested point lies 10 to the left of the sprite's position, (100, 100).
        benchmark::DoNotOptimize(sprite->HitTest(TPoint(90, 100), TDrawParams(), 128, -1));
    }
}
BENCHMARK(BM_PixelHitTest)->Unit(benchmark::kMicrosecond);

}  // namespace
