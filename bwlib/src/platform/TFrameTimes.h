#pragma once
// Frame times per screen: each frame's update-plus-draw time, kept under the
// screen it ran on, summed up as a table (frames, mean, 95th and 99th
// percentile and worst, in milliseconds, and the fixed step's waits for the
// loader before the screen's frames, summed) in the order the screens first
// came. Frames added with what they did are also ranked by update, draw and
// the wait before them: the table ends with the run's worst frames, each with
// its number, the exchange it was part of and the engine's work in it
// (texture uploads, file reads, script runs, waits for the loader, the wait
// before it and the loads that finished in it), then, when asked for, every
// frame over a limit the same way, and each exchange is summed up (its
// frames, its time and its worst frame).

#include <cstddef>
#include <string>
#include <vector>

#include "core/foundation/TFrameActivity.h"

namespace KS50 {

class TFrameTimes {
public:
    static constexpr size_t kWorstKept = 5;

    struct TRow {
        std::string screen;
        size_t frames = 0;
        double meanMs = 0.0;
        // Nearest rank: the smallest time that at least 95 % (99 %) of the frames do not exceed.
        double p95Ms = 0.0;
        double p99Ms = 0.0;
        double worstMs = 0.0;
        // The waits before the screen's frames, summed.
        double waitMs = 0.0;
    };

    struct TFrame {
        std::string screen;
        double ms = 0.0;
        // A screen exchange was under way (requested, fading or pending).
        bool exchanging = false;
        TFrameActivity::TSnapshot activity;
        // The fixed step's wait for the loader before the frame (outside ms).
        double WaitMs() const;
        // What ranks it: update, draw and the wait before.
        double RankMs() const { return ms + WaitMs(); }
        // Filled in by Add: the frame's number from 1, its exchange's number
        // from 1 (0 outside one) and its place in that exchange from 1.
        long number = 0;
        int exchange = 0;
        int exchangeFrame = 0;
    };

    struct TExchange {
        std::string from;
        // Empty while the exchange has not ended.
        std::string to;
        size_t frames = 0;
        double totalMs = 0.0;
        double worstMs = 0.0;
        // The worst frame's place in the exchange, from 1.
        int worstFrame = 0;
    };

    void Add(const std::string& screen, double milliseconds, double waitMs = 0.0);
    void Add(TFrame frame);
    std::vector<TRow> Rows() const;
    // The slowest frames added with Add(TFrame) by RankMs, slowest first; a
    // frame that ties the last one kept does not replace it.
    const std::vector<TFrame>& Worst() const { return mWorst; }
    // Frames added with Add(TFrame) whose RankMs is over the limit are kept in
    // order and listed; 0: none.
    void SetSlowLimitMs(double limitMs) { mSlowLimitMs = limitMs; }
    const std::vector<TFrame>& Slow() const { return mSlow; }
    // "from > to" of the exchange (numbered from 1), "from > ..." while it has not ended.
    std::string ExchangeName(int exchange) const;
    const std::vector<TExchange>& Exchanges() const { return mExchanges; }
    // A heading line, then one line a screen, then the worst frames; empty without frames.
    std::string Format() const;
    static std::string FormatFrame(const TFrame& frame, const std::string& exchangeName);

private:
    struct TScreen {
        std::string name;
        std::vector<double> times;
        double waitMs = 0.0;
    };
    std::vector<TScreen> mScreens;
    std::vector<TFrame> mWorst;
    double mSlowLimitMs = 0.0;
    std::vector<TFrame> mSlow;
    long mFrames = 0;
    std::vector<TExchange> mExchanges;
    bool mInExchange = false;
    std::string mLastScreen;
};

}  // namespace KS50
