#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include "core/render/TDrawCache.h"
#include "core/render/TEffect.h"
#include "core/render/TNullRendererImpl.h"
#include "core/render/TRenderer.h"
#include "core/texture/TTexture.h"
#include "support/StubTexture.h"
#include "support/ScreenRenderer.h"

using namespace KS50;

namespace {

// A loaded texture that only answers what the renderer asks while drawing.
class BenchTexture : public StubTexture {
public:
    BenchTexture() : StubTexture(256, 256) {}
    bool GetUVTransform(float out[4], bool*) const override {
        out[0] = 0.25f;
        out[1] = 0.25f;
        out[2] = 0.5f;
        out[3] = 0.5f;
        return true;
    }
};

void MakeQuad(TLitVert v[4], float x, float y) {
    const float xs[4] = {x, x + 16, x + 16, x};
    const float ys[4] = {y, y, y + 16, y + 16};
    for (int i = 0; i < 4; ++i) {
        v[i].position = TVec3(xs[i], ys[i], 0);
        v[i].color = TColor32(0xFFFFFFFFu);
        v[i].uv = TVec2(i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f);
    }
}

TRenderer* MakeRenderer() {
    TRenderer::Destroy();
    TRenderer::SetBackendFactory(nullptr);
    TRenderer* renderer = TRenderer::GetInstance();
    SizeRendererToScreen(renderer);
    return renderer;
}

// Frames of state.range(0) quads each; textures: how many to rotate through.
void RunFrames(benchmark::State& state, int textures) {
    const int quadsPerFrame = static_cast<int>(state.range(0));
    TRenderer* renderer = MakeRenderer();
    TNullRendererImpl* backend = static_cast<TNullRendererImpl*>(renderer->GetImpl());
    std::vector<boost::shared_ptr<TTexture>> pool;
    for (int i = 0; i < textures; ++i) pool.push_back(boost::make_shared<BenchTexture>());
    TLitVert quad[4];
    MakeQuad(quad, 10, 10);
    const TVertexSet set(quad, 4);
    boost::shared_ptr<T2dEffect> effect = renderer->Get2dEffect();

    int64_t frames = 0;
    backend->ResetDrawCount();
    for (auto _ : state) {
        renderer->BeginDraw();
        renderer->Begin2d();
        for (int i = 0; i < quadsPerFrame; ++i) {
            effect->SetTexture(pool[i % textures]);
            renderer->DrawVertices(kPrimTriangleFan, set);
        }
        renderer->End2d();
        renderer->EndDraw(true);
        ++frames;
    }
    state.SetItemsProcessed(frames * quadsPerFrame);
    state.counters["batches_per_frame"] =
        benchmark::Counter(static_cast<double>(backend->GetDrawCount()) / static_cast<double>(frames));
    TRenderer::Destroy();
}

}  // namespace

// Quads per second through the renderer and its cache when every quad shares
// one texture: batches break only when the cache is full.
static void BM_RendererQuadsSameTexture(benchmark::State& state) { RunFrames(state, 1); }
BENCHMARK(BM_RendererQuadsSameTexture)->Arg(1000)->Arg(20000);

// Two textures in turn: every quad is its own batch.
static void BM_RendererQuadsAlternatingTextures(benchmark::State& state) { RunFrames(state, 2); }
BENCHMARK(BM_RendererQuadsAlternatingTextures)->Arg(1000)->Arg(20000);

// The cache alone: quads copied in with the uv remap of the current texture.
static void BM_DrawCacheQuads(benchmark::State& state) {
    const int quads = static_cast<int>(state.range(0));
    TNullRendererImpl backend;
    backend.SetTexture(boost::make_shared<BenchTexture>());
    TDrawCache cache(nullptr, &backend);
    cache.Allocate();
    TLitVert quad[4];
    MakeQuad(quad, 0, 0);
    const TVertexSet set(quad, 4);
    for (auto _ : state) {
        for (int i = 0; i < quads; ++i) cache.AddVertices(kPrimTriangleFan, set);
        cache.Flush();
    }
    state.SetItemsProcessed(state.iterations() * quads);
    benchmark::DoNotOptimize(backend.GetDrawCount());
}
BENCHMARK(BM_DrawCacheQuads)->Arg(1000)->Arg(20000);
