#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <vector>

#include "core/foundation/TPlatform.h"
#include "core/render/TTextureTracker.h"
#include "core/texture/TSurfaceTexture.h"

using namespace KS50;

namespace {

const int kSide = 256;  // 256 KiB of storage each
const int kTextureBytes = kSide * kSide * 4;

std::vector<boost::shared_ptr<TTexture>> MakeTextures(int count) {
    std::vector<boost::shared_ptr<TTexture>> textures;
    for (int i = 0; i < count; ++i) {
        const boost::shared_ptr<TSurfaceTexture> texture = boost::make_shared<TSurfaceTexture>();
        texture->SetLoadState(TAsset::kLoaded);
        texture->GetStorage()->mStorageWidth = kSide;
        texture->GetStorage()->mStorageHeight = kSide;
        textures.push_back(texture);
    }
    return textures;
}

// A tracker with room for budgetTextures textures, empty.
TTextureTracker* StartTracker(int budgetTextures) {
    TPlatform::SetConfig("virtualvram", str::sprintf("%d", budgetTextures * kTextureBytes));
    TTextureTracker* tracker = TTextureTracker::GetInstance();
    tracker->BeginFrame();
    tracker->Reset();
    return tracker;
}

void BM_TouchSameTexture(benchmark::State& state) {
    const std::vector<boost::shared_ptr<TTexture>> textures = MakeTextures(1);
    TTextureTracker* tracker = StartTracker(8);
    for (auto _ : state) tracker->Touch(textures[0]);
    benchmark::DoNotOptimize(tracker->GetFrameTotal());
}
BENCHMARK(BM_TouchSameTexture);

// Textures used in turn, all of them within the budget: every touch is a hit
// that moves its entry to the back.
void BM_TouchRotatingWithinBudget(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<boost::shared_ptr<TTexture>> textures = MakeTextures(count);
    TTextureTracker* tracker = StartTracker(count);
    size_t next = 0;
    for (auto _ : state) {
        tracker->Touch(textures[next]);
        if (++next == textures.size()) next = 0;
    }
    benchmark::DoNotOptimize(tracker->GetFrameTotal());
}
BENCHMARK(BM_TouchRotatingWithinBudget)->Arg(16)->Arg(256);

// One texture more than the budget holds, used in turn: every touch misses
// and evicts.
void BM_TouchThrashingBudget(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<boost::shared_ptr<TTexture>> textures = MakeTextures(count + 1);
    TTextureTracker* tracker = StartTracker(count);
    size_t next = 0;
    for (auto _ : state) {
        tracker->Touch(textures[next]);
        if (++next == textures.size()) {
            next = 0;
            tracker->BeginFrame();
        }
    }
    benchmark::DoNotOptimize(tracker->GetFrameTotal());
}
BENCHMARK(BM_TouchThrashingBudget)->Arg(16)->Arg(256);

}  // namespace
