// Particle systems per frame: the anim pass over many particles, drawing
// them through the renderer, the update function's run, and loading a
// description with the compile of its statements.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/particles/TLuaParticleSystem.h"
#include "core/render/TRenderer.h"
#include "support/ScreenRenderer.h"

namespace {

// A fountain: gravity, a colour fading with age, expiry (never due here).
const char kFountain[] =
    "pVelocity = Allocate(2) pLife = Allocate(1)\n"
    "pPosition:Init(Vec2(fRange(500, 520), 700))\n"
    "pVelocity:Init(Vec2(fRange(-150, 150), fRange(-600, -450)))\n"
    "pScale:Init(fRange(0.5, 1.5))\n"
    "SetUpGravity(500)\n"
    "pPosition:Anim(pPosition + fTimeScale(pVelocity))\n"
    "pLife:Anim(pLife + fAge() / 1000)\n"
    "pColor:Anim(fFade(pLife, Color(1, 0.8, 0.3, 1), 1, Color(1, 0.3, 0.1, 0.8), 1, Color(0.5, 0, 0, 0)))\n"
    "Anim(fExpire(fGreater(pLife, 1000000)))\n"
    "local rate = NewParticleGenerator()\n"
    "function Update(dt) CreateParticles(rate(200, dt * 1000)) end\n";

std::unique_ptr<KS50::TLuaParticleSystem> Fountain(int particles) {
    std::unique_ptr<KS50::TLuaParticleSystem> system(new KS50::TLuaParticleSystem());
    system->Load((KS50::str::sprintf("SetNumParticles(%d)\n", particles) + kFountain).c_str());
    system->CreateParticles(float(particles));
    return system;
}

void BM_AnimPass(benchmark::State& state) {
    const int particles = int(state.range(0));
    std::unique_ptr<KS50::TLuaParticleSystem> system = Fountain(particles);
    if (int(system->GetParticleCount()) != particles) state.SkipWithError("the particles were not made");
    for (auto _ : state) system->AnimateParticles(16);
    state.SetItemsProcessed(state.iterations() * particles);
}
BENCHMARK(BM_AnimPass)->Arg(1000)->Arg(10000);

// Vertex building, the shared buffers and the indexed draw through the
// renderer and its draw cache, into a back end that draws nothing.
void BM_Draw10000(benchmark::State& state) {
    KS50::TRenderer::SetBackendFactory(nullptr);
    KS50::TRenderer* renderer = KS50::TRenderer::GetInstance();
    SizeRendererToScreen(renderer);
    {
        std::unique_ptr<KS50::TLuaParticleSystem> system = Fountain(10000);
        system->AnimateParticles(16);
        for (auto _ : state) {
            renderer->BeginDraw();
            {
                KS50::T2dScope scope;
                KS50::T2dScope::Begin(scope);
                system->Draw(KS50::TVec3());
            }
            renderer->EndDraw(true);
        }
        state.SetItemsProcessed(state.iterations() * 10000);
    }
    KS50::TRenderer::Destroy();
}
BENCHMARK(BM_Draw10000);

// The per-frame "Update(%f);" text with nothing live: the Lua side alone.
void BM_UpdateText(benchmark::State& state) {
    std::unique_ptr<KS50::TLuaParticleSystem> system = Fountain(0);
    system->Load("function Update(dt) gElapsed = (gElapsed or 0) + dt end");
    for (auto _ : state) system->Update(16);
}
BENCHMARK(BM_UpdateText);

// A fresh system each time; only the Load is timed.
void BM_LoadDescription(benchmark::State& state) {
    const KS50::str text = KS50::str("SetNumParticles(500)\n") + kFountain;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<KS50::TLuaParticleSystem> system(new KS50::TLuaParticleSystem());
        state.ResumeTiming();
        system->Load(text);
        benchmark::DoNotOptimize(system->GetAnimStream().size());
        state.PauseTiming();
        system.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadDescription);

}  // namespace
