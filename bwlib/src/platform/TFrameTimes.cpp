/*
 * Collects frame times and formats them as a text report. Each full frame is added to its screen's
 * times, then to the current screen exchange, and finally to the lists of slow and worst frames.
 * The order of the calls matters, because frame numbers and the two ends of an exchange come from
 * the sequence of frames. Rows and Format only read what has been collected, so a report can be
 * made at any point between additions.
 */
#include "platform/TFrameTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace KS50 {

namespace {

// Nearest rank of the sorted times.
double Percentile(const std::vector<double>& sorted, double share) {
    // For 10 times and a share of 0.95, 9.5 is rounded up to rank 10, which is index 9. The list
    // must not be empty, since index 0 is read even for rank 0.
    const size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[rank == 0 ? 0 : rank - 1];
}

double Ms(uint64_t ns) { return static_cast<double>(ns) / 1e6; }

// "uploads 3 4.00 MB 12.10 ms (+ 8.20 ms on other threads)": the count, the
// bytes when the kind has them, and the time.
std::string Work(const char* what, const TFrameActivity::TTally& tally, bool bytes) {
    // snprintf returns the length the full text needs, and used adds these up to find where the
    // next piece starts. The buffer must therefore stay larger than the longest possible result.
    char text[160];
    int used = std::snprintf(text, sizeof(text), "%s %llu", what, static_cast<unsigned long long>(tally.count));
    if (bytes)
        used += std::snprintf(text + used, sizeof(text) - used, " %.2f MB",
                              static_cast<double>(tally.bytes) / (1024.0 * 1024.0));
    used += std::snprintf(text + used, sizeof(text) - used, " %.2f ms", Ms(tally.frameNs));
    if (tally.otherNs > 0)
        std::snprintf(text + used, sizeof(text) - used, " (+ %.2f ms on other threads)", Ms(tally.otherNs));
    return text;
}

}  // namespace

double TFrameTimes::TFrame::WaitMs() const { return Ms(activity.kinds[TFrameActivity::kStepWait].frameNs); }

// Searches the screens in order of first appearance, which is also the order of the report's rows.
// Frames without a screen name are gathered under "-".
void TFrameTimes::Add(const std::string& screen, double milliseconds, double waitMs) {
    const std::string name = screen.empty() ? "-" : screen;
    for (TScreen& entry : mScreens) {
        if (entry.name != name) continue;
        entry.times.push_back(milliseconds);
        entry.waitMs += waitMs;
        return;
    }
    mScreens.push_back(TScreen{name, std::vector<double>{milliseconds}, waitMs});
}

void TFrameTimes::Add(TFrame frame) {
    // This overload feeds the per-screen table only; numbering, exchanges and the ranked lists are
    // handled below.
    Add(frame.screen, frame.ms, frame.WaitMs());
    frame.number = ++mFrames;
    if (frame.exchanging) {
        // The first exchanging frame opens a new exchange. After frames on Menu, three exchanging
        // frames and then one on Play, the exchange runs from Menu to Play and its frames are
        // numbered 1 to 3.
        if (!mInExchange) {
            mExchanges.emplace_back();
            mExchanges.back().from = mLastScreen.empty() ? "-" : mLastScreen;
        }
        mInExchange = true;
        TExchange& exchange = mExchanges.back();
        // The list's size after the insertion is the exchange's number, so numbers start at 1 and
        // 0 or less can mean none.
        frame.exchange = static_cast<int>(mExchanges.size());
        frame.exchangeFrame = static_cast<int>(++exchange.frames);
        exchange.totalMs += frame.ms;
        // With equal times the earlier frame remains the worst one.
        if (frame.ms > exchange.worstMs) {
            exchange.worstMs = frame.ms;
            exchange.worstFrame = frame.exchangeFrame;
        }
    } else {
        // The destination is known only when the first frame after the exchange arrives.
        if (mInExchange) mExchanges.back().to = frame.screen.empty() ? "-" : frame.screen;
        mInExchange = false;
        mLastScreen = frame.screen;
    }
    // A limit of zero or less turns this list off. Frames are kept in order of arrival, not by
    // time.
    if (mSlowLimitMs > 0.0 && frame.RankMs() > mSlowLimitMs) mSlow.push_back(frame);
    const auto slower = [](const TFrame& a, const TFrame& b) { return a.RankMs() > b.RankMs(); };
    // mWorst is sorted from slowest to fastest, so its last entry is the one to beat. Once the
    // list is full, a frame that merely equals it is turned away.
    if (mWorst.size() == kWorstKept && !slower(frame, mWorst.back())) return;
    // upper_bound places a frame behind those of equal rank, so older ones stay ahead. The list
    // may exceed its limit by one until the last entry is dropped.
    mWorst.insert(std::upper_bound(mWorst.begin(), mWorst.end(), frame, slower), frame);
    if (mWorst.size() > kWorstKept) mWorst.pop_back();
}

std::string TFrameTimes::ExchangeName(int exchange) const {
    // Exchange numbers start at 1, hence the index one lower; a number out of range gives an empty
    // name.
    if (exchange <= 0 || exchange > static_cast<int>(mExchanges.size())) return std::string();
    const TExchange& ends = mExchanges[exchange - 1];
    // The dots stand for an exchange that has not ended yet.
    return ends.from + " > " + (ends.to.empty() ? "..." : ends.to);
}

std::vector<TFrameTimes::TRow> TFrameTimes::Rows() const {
    std::vector<TRow> rows;
    for (const TScreen& entry : mScreens) {
        // Sorting works on a copy, which leaves the stored times in order of arrival.
        std::vector<double> times = entry.times;
        std::sort(times.begin(), times.end());
        TRow row;
        row.screen = entry.name;
        row.frames = times.size();
        // Add creates each entry together with its first time, so the division and times.back()
        // have at least one value.
        row.meanMs = std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
        row.p95Ms = Percentile(times, 0.95);
        row.p99Ms = Percentile(times, 0.99);
        row.worstMs = times.back();
        row.waitMs = entry.waitMs;
        rows.push_back(row);
    }
    return rows;
}

std::string TFrameTimes::FormatFrame(const TFrame& frame, const std::string& exchangeName) {
    char head[512];
    // Names are cut to 200 bytes here and to 400 below so that the numbers after them still fit
    // into the buffer. The temporary from substr lives until the call has ended, which keeps its
    // pointer valid.
    std::snprintf(head, sizeof(head), "frame %ld, %s, %.2f ms: ", frame.number,
                  frame.screen.empty() ? "-" : frame.screen.substr(0, 200).c_str(), frame.ms);
    std::string text = head;
    if (frame.exchange > 0) {
        std::snprintf(head, sizeof(head), "exchange %d (%s) frame %d", frame.exchange,
                      exchangeName.substr(0, 400).c_str(), frame.exchangeFrame);
        text += head;
    } else {
        text += "no exchange";
    }
    const TFrameActivity::TTally* kinds = frame.activity.kinds;
    text += "; " + Work("uploads", kinds[TFrameActivity::kUpload], true);
    text += "; " + Work("files read", kinds[TFrameActivity::kFileRead], true);
    text += "; " + Work("scripts run", kinds[TFrameActivity::kScript], false);
    text += "; " + Work("loads waited for", kinds[TFrameActivity::kLoadWait], false);
    // Only fixed-step runs wait before a frame.
    const TFrameActivity::TTally& wait = kinds[TFrameActivity::kStepWait];
    if (wait.frameNs > 0 || wait.count > 0) {
        std::snprintf(head, sizeof(head), "; waited before it %.2f ms, %llu %s finished", Ms(wait.frameNs),
                      static_cast<unsigned long long>(wait.count), wait.count == 1 ? "load" : "loads");
        text += head;
    }
    return text;
}

std::string TFrameTimes::Format() const {
    const std::vector<TRow> rows = Rows();
    if (rows.empty()) return std::string();
    // Starts at the length of the heading "Screen" and grows with the longest name up to 200, the
    // same length at which names are cut in the rows.
    size_t width = 6;
    for (const TRow& row : rows) width = std::min<size_t>(std::max(width, row.screen.size()), 200);
    char line[512];
    std::snprintf(line, sizeof(line), "%-*s %8s %9s %9s %9s %9s %9s\n", static_cast<int>(width), "Screen",
                  "Frames", "Mean ms", "P95 ms", "P99 ms", "Worst ms", "Wait ms");
    std::string text = line;
    for (const TRow& row : rows) {
        std::snprintf(line, sizeof(line), "%-*s %8zu %9.2f %9.2f %9.2f %9.2f %9.2f\n", static_cast<int>(width),
                      row.screen.substr(0, 200).c_str(), row.frames, row.meanMs, row.p95Ms, row.p99Ms,
                      row.worstMs, row.waitMs);
        text += line;
    }
    // Times given through the simpler Add overload produce no ranked frames, so the report then
    // ends after the table.
    if (mWorst.empty()) return text;
    text += "Worst frames by update + draw + the wait before (times on the frame's thread)\n";
    for (const TFrame& frame : mWorst) text += "  " + FormatFrame(frame, ExchangeName(frame.exchange)) + "\n";
    if (mSlowLimitMs > 0.0) {
        std::snprintf(line, sizeof(line), "Frames over %.2f ms: %zu\n", mSlowLimitMs, mSlow.size());
        text += line;
        for (const TFrame& frame : mSlow) text += "  " + FormatFrame(frame, ExchangeName(frame.exchange)) + "\n";
    }
    if (mExchanges.empty()) return text;
    text += "Exchanges (frames, time, worst frame and its place)\n";
    for (size_t i = 0; i < mExchanges.size(); ++i) {
        const TExchange& exchange = mExchanges[i];
        // The index plus one is the number Add gave the exchange, so these lines match the numbers
        // in the frame lines above.
        std::snprintf(line, sizeof(line), "  exchange %zu (%s): %zu frames, %.2f ms, worst %.2f ms at frame %d\n",
                      i + 1, ExchangeName(static_cast<int>(i + 1)).substr(0, 400).c_str(), exchange.frames,
                      exchange.totalMs, exchange.worstMs, exchange.worstFrame);
        text += line;
    }
    return text;
}

}  // namespace KS50
