// The timelines of a screen per frame: the update of many keyed animations
// (the key search scans back from the last key), and one frame of a particles
// effect on the sample trail, its update and its drawing.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TRenderer.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/ParticlesEffect.h"
#include "platform/TPlatformData.h"
#include "support/ScreenRenderer.h"

using namespace lantern_works;

namespace {

uint64_t gNowUs = 0;
uint64_t Now() { return gNowUs; }

// A facade whose timer moves by Advance, the clock stack on it and a quiet
// log, for one benchmark run.
class DrivenFrames {
public:
    DrivenFrames() : mPreviousHook(KS50::SetLogHook([](const char*) {})) {
        KS50::TPlatformData::SetTimeSource(&Now);
        mPlatform.GetTimer();
    }
    ~DrivenFrames() {
        AnimationRegistry::Destroy();
        ClockStack::Destroy();
        KS50::TPlatformData::SetTimeSource(nullptr);
        KS50::SetLogHook(mPreviousHook);
    }
    void Advance(uint32_t ms) { gNowUs += uint64_t{ms} * 1000u; }

private:
    KS50::TLogHook mPreviousHook;
    KS50::TPlatform mPlatform{nullptr};
};

// One 16 ms frame of 1,000 animations of 20 keys, each on a looping
// sequencer of its own, so they stand at every key in turn.
void BM_UpdateThousandAnimations(benchmark::State& state) {
    DrivenFrames frames;
    std::vector<KeyedAnimation::Key> keys(20);
    for (size_t k = 0; k < keys.size(); ++k) {
        keys[k].time = static_cast<uint32_t>(k * 100);
        keys[k].x = static_cast<float>(k % 3);
        keys[k].y = static_cast<float>(k);
    }
    std::vector<KeyedAnimation::Ptr> animations;
    for (uint32_t i = 0; i < 1000; ++i) {
        Sequencer::Ptr sequencer = MakeBasicSequencer(1900 + i, 100, false, true);
        sequencer->Start();
        animations.push_back(MakeKeyedAnimation(keys.data(), static_cast<uint32_t>(keys.size()), sequencer, ""));
    }
    for (auto _ : state) {
        frames.Advance(16);
        for (const KeyedAnimation::Ptr& animation : animations) animation->Update();
    }
    benchmark::DoNotOptimize(animations.front()->GetValue());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_UpdateThousandAnimations);

// One 16 ms frame of a travelling effect on the sample trail with 25
// particles a frame: its update ("dPos" steps the path once per new
// particle) and its drawing into a back end that draws nothing.
void BM_ParticlesEffectFrame(benchmark::State& state) {
    std::ifstream in(std::string(KS50_SOURCE_DIR) + "/data/assets/particles/trail.lua");
    const std::string trail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (trail.empty()) {
        state.SkipWithError("the sample trail was not found");
        return;
    }
    DrivenFrames frames;
    KS50::TRenderer::SetBackendFactory(nullptr);
    KS50::TRenderer* renderer = KS50::TRenderer::GetInstance();
    SizeRendererToScreen(renderer);
    {
        // Long enough never to end while measured.
        boost::shared_ptr<LwEffect> effect =
            MakeParticlesEffect(trail.c_str(), KS50::TVec3(100, 400, 0), KS50::TVec3(900, 300, 0), 3600000, 0,
                                false, "", 1, 0.9f, 0.4f, 1, 1, 25);
        effect->Start();
        // The trail at its full length first.
        for (int i = 0; i < 60; ++i) {
            frames.Advance(16);
            effect->Update();
        }
        for (auto _ : state) {
            frames.Advance(16);
            effect->Update();
            renderer->BeginDraw();
            {
                KS50::T2dScope scope;
                KS50::T2dScope::Begin(scope);
                effect->Draw();
            }
            renderer->EndDraw(true);
        }
    }
    KS50::TRenderer::Destroy();
}
BENCHMARK(BM_ParticlesEffectFrame);

}  // namespace
