/*
 * Keeps rolling frame timings and texture thrash, and turns them into a summary line and a debug
 * overlay. EndFrame feeds two parallel rings that share one index, and the averages are recomputed
 * only when that index wraps to 0. The overlay path gathers the latest results in GetFigures,
 * turns them into markup in FormatOverlay and draws them in DrawOverlay through a text object made
 * by a registered factory. That factory pointer is atomic and shared by the whole process, while
 * the rings belong to the instance.
 */
#include "core/render/TFrameStatistics.h"

#include <atomic>

#include "core/foundation/THostServices.h"
#include "core/foundation/TPlatform.h"
#include "core/foundation/TRect.h"
#include "core/render/TRenderer.h"

namespace KS50 {

namespace {

std::atomic<TOverlayTextFactory> gTextFactory{nullptr};

const int kVersion[4] = {5, 0, 11, 0};
const float kPerKilobyte = 1.0f / 1024.0f;

}  // namespace

TOverlayTextGraphic::~TOverlayTextGraphic() = default;

TFrameStatistics::~TFrameStatistics() {
    delete mText;
    mText = nullptr;
}

uint32_t TFrameStatistics::Now() {
    if (const TPlatform* platform = TPlatform::GetInstance()) return platform->GetTimer();
    // Headless tools draw without a facade; the clock is the same one.
    return HostTimeMs();
}

void TFrameStatistics::EndFrame(uint32_t now, uint32_t frameBytes, bool fpsLine) {
    // Adding kRingSize - 1 steps back one slot without going below zero: at index 0 it gives slot
    // 59. A plain unsigned 0 - 1 would wrap and pick slot 15 instead.
    mFrameTime = now - mTimeRing[(mRingIndex + kRingSize - 1) % kRingSize];
    mTimeRing[mRingIndex] = now;
    mThrashRing[mRingIndex] = frameBytes;
    mRingIndex = (mRingIndex + 1) % kRingSize;
    if (mRingIndex != 0) return;

    // Slot 0 holds the oldest of the 60 timestamps. Sixty frames within one
    // millisecond (a test clock, a run without a display) keep the old value.
    const uint32_t elapsed = now - mTimeRing[0];
    // An elapsed time of 1000 ms gives 60.0 and one of 2000 ms gives 30.0.
    if (elapsed != 0) mFramesPerSecond = 60000.0f / static_cast<float>(elapsed);

    // The frame rate above is already updated when this returns. The subtraction is unsigned, so
    // it stays right when the millisecond counter wraps.
    if (now - mLastPass <= 1000) return;
    float sum = 0;
    uint32_t maximum = 0;
    for (uint32_t bytes : mThrashRing) {
        sum += static_cast<float>(bytes);
        if (bytes > maximum) maximum = bytes;
    }
    mAverageThrash = sum / static_cast<float>(kRingSize);
    mMaximumThrash = maximum;
    const int budget = TPlatform::GetConfig("virtualvram", str()).toInt();
    mLastPass = now;

    if (fpsLine) {
        // Thrash is shown in kB and the budget in MB: a maximum of 3145728 bytes prints as 3072, a
        // budget of 67108864 as 64.
        mFpsLine = str::getFormatted(
            "fps: %5.2f | avg thrash: %9.1fkB  max thrash: %dkB @ virtual VRAM capacity %dMb",
            mFramesPerSecond, mAverageThrash * kPerKilobyte, mMaximumThrash >> 10, budget / 1048576);
    }
}

TOverlayFigures TFrameStatistics::GetFigures() const {
    TOverlayFigures figures;
    figures.framesPerSecond = mFramesPerSecond;
    figures.frameTime = mFrameTime;
    figures.spriteCount = TPlatform::GetConfig("current_sprite_count", str()).toInt();
    figures.memoryUsed = GetMemoryUsed();
    figures.peakMemoryUsed = GetPeakMemoryUsed();
    figures.averageThrash = mAverageThrash;
    figures.maximumThrash = mMaximumThrash;
    figures.cheat = GetBoolSetting("cheatmode");
    return figures;
}

str TFrameStatistics::FormatOverlay(const TOverlayFigures& f) {
    // The formatter takes six arguments at most, so the lines are formatted in three goes.
    str text = str::getFormatted("Kestrel Version %d.%d.%d.%d %s<br>", kVersion[0], kVersion[1], kVersion[2],
                                 kVersion[3], f.cheat ? "CHEAT" : "");
    text += str::getFormatted("%4.1f FPS<tab pos='75'>%dms<tab pos='140'>Sprites: %d<br>", f.framesPerSecond,
                              f.frameTime, f.spriteCount);
    // The average thrash stays a float: %d truncates it.
    text += str::getFormatted(
        "Mem: %dkB<tab pos='140'>AvgTexThrash: %dkB<br>MaxMem: %dkB<tab pos='140'>MaxTexThrash: %dkB<br>",
        f.memoryUsed / 1024, f.averageThrash * kPerKilobyte, f.peakMemoryUsed / 1024, f.maximumThrash >> 10);
    return text;
}

void TFrameStatistics::DrawOverlay(TRenderer& renderer) {
    if (!mText) {
        // A null result leaves mText null, so the factory is asked again on the next call and the
        // box is drawn without text meanwhile.
        if (TOverlayTextFactory factory = gTextFactory.load())
            mText = factory(str(), 512, 512, 0, str(), 16, TVec4(1, 0, 0, 1));
    }
    const str text = FormatOverlay(GetFigures());

    T2dScope scope;
    T2dScope::Begin(scope);
    renderer.FillRect(TRect(0, 0, kBoxWidth, kBoxHeight), TVec4(0, 0, 0, 0));
    if (mText) {
        mText->SetText(text);
        mText->Draw(TVec2(0, 0), 512, 1.0f, 1.0f, boost::shared_ptr<TTexture>());
    }
    T2dScope::End(scope);
}

TOverlayTextFactory TFrameStatistics::SetTextGraphicFactory(TOverlayTextFactory factory) {
    // The swap is one atomic step. An overlay that already has its text object keeps it; a new
    // factory matters only where mText is still null.
    return gTextFactory.exchange(factory);
}

}  // namespace KS50
