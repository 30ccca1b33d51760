#pragma once
// Frame times per screen: each frame's update-plus-draw time, kept under the
// screen it ran on, summed up as a table (frames, mean, 95th and 99th
// percentile and worst, in milliseconds) in the order the screens first came.
// Frames added with what they did are also ranked: the table ends with the
// run's worst frames, each with its number, the exchange it was part of and
// the engine's work in it (texture uploads, file reads, script runs, waits
// for the loader), and each exchange is summed up (its frames, its time and
// its worst frame).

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
    };

    struct TFrame {
        std::string screen;
        double ms = 0.0;
        // A screen exchange was under way (requested, fading or pending).
        bool exchanging = false;
        TFrameActivity::TSnapshot activity;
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

    void Add(const std::string& screen, double milliseconds);
    void Add(TFrame frame);
    std::vector<TRow> Rows() const;
    // The slowest frames added with Add(TFrame), slowest first.
    const std::vector<TFrame>& Worst() const { return mWorst; }
    // "from > to" of the exchange (numbered from 1), "from > ..." while it has not ended.
    std::string ExchangeName(int exchange) const;
    const std::vector<TExchange>& Exchanges() const { return mExchanges; }
    // A heading line, then one line a screen, then the worst frames; empty without frames.
    std::string Format() const;
    static std::string FormatFrame(const TFrame& frame, const std::string& exchangeName);

private:
    std::vector<std::pair<std::string, std::vector<double>>> mScreens;
    std::vector<TFrame> mWorst;
    long mFrames = 0;
    std::vector<TExchange> mExchanges;
    bool mInExchange = false;
    std::string mLastScreen;
};

}  // namespace KS50
