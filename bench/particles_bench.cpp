// Particle systems per frame: the anim pass over many particles, a whole
// frame of the sample fountain at 50,000 live particles, drawing them through
// the renderer, the update function's run, and loading a description with the
// compile of its statements. The "OneByOne" runs are the same work with every
// particle running its lists on its own, as the system did before it ran each
// instruction over many particles at a time.

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "core/particles/T2dParticleRenderer.h"
#include "core/particles/TLuaParticleSystem.h"
#include "core/render/TRenderer.h"
#include "core/texture/TSurfaceTexture.h"
#include "support/BenchGLContext.h"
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

void AnimPass(benchmark::State& state, bool overParticles) {
    const int particles = int(state.range(0));
    std::unique_ptr<KS50::TLuaParticleSystem> system = Fountain(particles);
    system->SetRunsOverParticles(overParticles);
    if (int(system->GetParticleCount()) != particles) state.SkipWithError("the particles were not made");
    for (auto _ : state) system->AnimateParticles(16);
    state.SetItemsProcessed(state.iterations() * particles);
    state.counters["ns_per_particle"] =
        benchmark::Counter(double(state.iterations()) * particles,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AnimPass(benchmark::State& state) { AnimPass(state, true); }
BENCHMARK(BM_AnimPass)->Arg(1000)->Arg(10000)->Arg(50000);

void BM_AnimPassOneByOne(benchmark::State& state) { AnimPass(state, false); }
BENCHMARK(BM_AnimPassOneByOne)->Arg(1000)->Arg(10000)->Arg(50000);

// The sample fountain's own description, held at the given number of live
// particles: its store and emission rate scaled so that as many sparks are
// born each frame as go out after their two seconds. A timed frame is the
// whole update: the description's Lua, the new sparks' init stream, the anim
// pass and the expiries.
std::unique_ptr<KS50::TLuaParticleSystem> SteadyFountain(int particles, bool overParticles) {
    std::ifstream in(std::string(KS50_SOURCE_DIR) + "/data/assets/particles/fountain.lua");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto replace = [&text](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        if (at == std::string::npos) return false;
        text.replace(at, from.size(), to);
        return true;
    };
    // No texture: the bench has no asset manager.
    if (!replace("SetNumParticles(800)", "SetNumParticles(" + std::to_string(particles) + ")") ||
        !replace("sparks(300,", "sparks(" + std::to_string(particles / 2) + ",") ||
        !replace("SetTexture(\"spark.xml\")", "")) {
        return nullptr;
    }
    std::unique_ptr<KS50::TLuaParticleSystem> system(new KS50::TLuaParticleSystem());
    system->SetRunsOverParticles(overParticles);
    system->Load(text.c_str());
    // Two and a half seconds of 16 ms frames: as many born as gone.
    for (int frame = 0; frame < 160; ++frame) system->Update(16);
    return system;
}

void FountainFrame(benchmark::State& state, bool overParticles) {
    const int particles = int(state.range(0));
    std::unique_ptr<KS50::TLuaParticleSystem> system = SteadyFountain(particles, overParticles);
    if (!system || system->GetParticleCount() < uint32_t(particles) * 9 / 10) {
        state.SkipWithError("the fountain did not fill up");
        return;
    }
    for (auto _ : state) system->Update(16);
    state.counters["live"] = double(system->GetParticleCount());
    state.counters["ns_per_particle"] =
        benchmark::Counter(double(state.iterations()) * particles,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FountainFrame(benchmark::State& state) { FountainFrame(state, true); }
BENCHMARK(BM_FountainFrame)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_FountainFrameOneByOne(benchmark::State& state) { FountainFrame(state, false); }
BENCHMARK(BM_FountainFrameOneByOne)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same update inside a game's frame on the software OpenGL driver: the
// update (timed: main-thread CPU), then the vertices built and drawn with a
// 4 x 4 picture, the frame handed to the driver, and the rest of the 60 Hz
// tick slept, before the next update. What the draw leaves in the caches is
// what the next update starts from. A fixed count of frames: the sleeps are
// not timed. The "NoParticles" run is the same frame without the particles
// drawn: what the draw's walk over the records costs the next update.
void FountainInFrame(benchmark::State& state, bool drawParticles) {
    const int particles = int(state.range(0));
    BenchGLContext context;
    if (!context.IsOpen()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    KS50::TRenderer* renderer = KS50::TRenderer::GetInstance();
    std::unique_ptr<KS50::TLuaParticleSystem> system = SteadyFountain(particles, true);
    auto* drawer = system ? dynamic_cast<KS50::T2dParticleRenderer*>(system->GetRenderer()) : nullptr;
    const boost::shared_ptr<KS50::TSurfaceTexture> picture =
        KS50::TSurfaceTexture::CreateBlank(4, 4, true, KS50::TSurfaceTexture::kBlankPlain, true, false);
    if (!drawer || !picture || system->GetParticleCount() < uint32_t(particles) * 9 / 10) {
        state.SkipWithError("the fountain did not fill up");
        return;
    }
    drawer->SetTexture(picture);
    using Clock = std::chrono::steady_clock;
    const Clock::duration tick = std::chrono::microseconds(16667);
    Clock::time_point next = Clock::now();
    const auto drawFrame = [&] {
        if (renderer->BeginDraw()) {
            {
                KS50::T2dScope scope;
                KS50::T2dScope::Begin(scope);
                renderer->FillRect(KS50::TRect(0, 0, 1024, 768), KS50::TVec4(0.1f, 0.12f, 0.18f, 1.0f));
                if (drawParticles) system->Draw(KS50::TVec3());
            }
            renderer->EndDraw(true);
        }
        glFlush();
        next += tick;
        const Clock::time_point now = Clock::now();
        if (next < now) next = now;
        std::this_thread::sleep_until(next);
    };
    for (int frame = 0; frame < 30; ++frame) {
        system->Update(16);
        drawFrame();
    }
    for (auto _ : state) {
        system->Update(16);
        state.PauseTiming();
        drawFrame();
        state.ResumeTiming();
    }
    glFinish();
    state.counters["live"] = double(system->GetParticleCount());
}

void BM_FountainInFrame(benchmark::State& state) { FountainInFrame(state, true); }
BENCHMARK(BM_FountainInFrame)->Arg(10000)->Arg(50000)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_FountainInFrameNoParticles(benchmark::State& state) { FountainInFrame(state, false); }
BENCHMARK(BM_FountainInFrameNoParticles)->Arg(10000)->Iterations(300)->Unit(benchmark::kMillisecond);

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
