#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/foundation/TVector.h"
#include "core/foundation/str.h"

namespace KS50 {

class TRenderer;
class TTexture;

// What the debug overlay draws its text with: the window subsystem's text
// graphic, reached through a factory that subsystem registers. Without one
// the overlay draws its box alone.
class TOverlayTextGraphic {
public:
    virtual ~TOverlayTextGraphic();
    // Lays the text out again when it changed.
    virtual void SetText(const str& text) = 0;
    // target empty: the screen.
    virtual void Draw(const TVec2& position, unsigned width, float scale, float second,
                      const boost::shared_ptr<TTexture>& target) = 0;
};

// color: red, green, blue, alpha; an empty font name is the default font.
// Returns a graphic the caller owns, or null.
using TOverlayTextFactory = TOverlayTextGraphic* (*)(const str& text, int layoutWidth, int layoutHeight,
                                                     int flags, const str& fontName, int fontSize,
                                                     const TVec4& color);

// The figures the overlay shows, in bytes and milliseconds.
struct TOverlayFigures {
    float framesPerSecond = 0;
    uint32_t frameTime = 0;
    int spriteCount = 0;
    int memoryUsed = 0;
    int peakMemoryUsed = 0;
    float averageThrash = 0;
    uint32_t maximumThrash = 0;
    bool cheat = false;
};

// The renderer's per-frame figures: frame time and frames per second, and the
// texture thrash the texture tracker reports. Frames per second are measured
// over the last 60 frames on every 60th frame; the thrash figures are taken
// on such a frame at most once a second.
class TFrameStatistics {
public:
    static constexpr int kRingSize = 60;
    static constexpr int kBoxWidth = 320;
    static constexpr int kBoxHeight = 64;

    TFrameStatistics() = default;
    ~TFrameStatistics();
    TFrameStatistics(const TFrameStatistics&) = delete;
    TFrameStatistics& operator=(const TFrameStatistics&) = delete;

    // The clock the figures are taken with, in milliseconds.
    static uint32_t Now();

    // Records the frame that ended at now having touched frameBytes of
    // textures. fpsLine: build the summary line in the once-a-second pass.
    void EndFrame(uint32_t now, uint32_t frameBytes, bool fpsLine);

    float GetFramesPerSecond() const { return mFramesPerSecond; }
    float GetAverageThrash() const { return mAverageThrash; }
    uint32_t GetMaximumThrash() const { return mMaximumThrash; }
    uint32_t GetFrameTime() const { return mFrameTime; }
    uint32_t GetRingIndex() const { return mRingIndex; }
    // The line the last once-a-second pass built; empty before that.
    const str& GetFpsLine() const { return mFpsLine; }

    // The figures together with the settings and memory use they are shown with.
    TOverlayFigures GetFigures() const;
    static str FormatOverlay(const TOverlayFigures& figures);

    // The box and the text at the top-left corner of the screen, inside its
    // own 2D block. The text is created at the first call that finds a factory.
    void DrawOverlay(TRenderer& renderer);
    bool HasOverlayText() const { return mText != nullptr; }

    // Process-wide; returns the factory set before.
    static TOverlayTextFactory SetTextGraphicFactory(TOverlayTextFactory factory);

private:
    uint32_t mThrashRing[kRingSize] = {};
    uint32_t mRingIndex = 0;
    float mFramesPerSecond = 0;
    float mAverageThrash = 0;
    uint32_t mMaximumThrash = 0;
    uint32_t mFrameTime = 0;
    uint32_t mTimeRing[kRingSize] = {};
    TOverlayTextGraphic* mText = nullptr;

    uint32_t mLastPass = 0;
    str mFpsLine;
};

}  // namespace KS50
