/*
 * Checks the frame time statistics: frames go in through Add, and come out as rows per screen, the
 * five worst frames, the exchanges, the frames over a limit, and a text report. Add numbers the
 * frames from 1 and groups neighbouring exchanging frames into one exchange. The wait before a
 * frame counts when frames are ranked or held against the limit, but is kept out of the per-screen
 * frame times.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/TFrameTimes.h"

using namespace KS50;

TEST(TFrameTimesTest, SumsEachScreenInTheOrderTheyCame) {
    TFrameTimes times;
    // Twenty frames on the map: 1 ms to 20 ms, out of order.
    for (int i = 20; i >= 1; --i) times.Add("map", i);
    times.Add("menu", 4.0);
    times.Add("menu", 2.0);
    times.Add("", 7.0);
    const std::vector<TFrameTimes::TRow> rows = times.Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].screen, "map");
    EXPECT_EQ(rows[0].frames, 20u);
    EXPECT_DOUBLE_EQ(rows[0].meanMs, 10.5);
    // The 19th of 20 sorted times is the smallest that 95 % do not exceed.
    EXPECT_DOUBLE_EQ(rows[0].p95Ms, 19.0);
    // 99 % of 20 is 19.8: the 20th.
    EXPECT_DOUBLE_EQ(rows[0].p99Ms, 20.0);
    EXPECT_DOUBLE_EQ(rows[0].worstMs, 20.0);
    EXPECT_EQ(rows[1].screen, "menu");
    EXPECT_DOUBLE_EQ(rows[1].meanMs, 3.0);
    EXPECT_DOUBLE_EQ(rows[1].p95Ms, 4.0);
    // Frames before any screen.
    EXPECT_EQ(rows[2].screen, "-");
    EXPECT_DOUBLE_EQ(rows[2].p95Ms, 7.0);
}

TEST(TFrameTimesTest, OneFrameIsItsOwnPercentileAndTheTableHasALineEach) {
    TFrameTimes times;
    // Without frames even the heading is left out.
    EXPECT_EQ(times.Format(), "");
    times.Add("sample_shore", 12.345);
    const std::vector<TFrameTimes::TRow> rows = times.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].p95Ms, 12.345);
    EXPECT_EQ(times.Format(),
              "Screen         Frames   Mean ms    P95 ms    P99 ms  Worst ms   Wait ms\n"
              "sample_shore        1     12.35     12.35     12.35     12.35      0.00\n");
}

namespace {

TFrameTimes::TFrame Frame(const char* screen, double ms, bool exchanging, double waitMs = 0.0,
                          uint64_t loads = 0) {
    TFrameTimes::TFrame frame;
    frame.screen = screen;
    frame.ms = ms;
    frame.exchanging = exchanging;
    // A tally holds a count, bytes, nanoseconds, and nanoseconds spent on other threads.
    // Milliseconds times 1e6 gives nanoseconds, and the 0.5 rounds to the nearest, since the cast
    // alone would cut a product such as 5009999.9999 down by one.
    frame.activity.kinds[TFrameActivity::kStepWait] = {loads, 0, static_cast<uint64_t>(waitMs * 1e6 + 0.5), 0};
    return frame;
}

}  // namespace

TEST(TFrameTimesTest, KeepsTheFiveWorstFramesWithTheirExchange) {
    TFrameTimes times;
    // menu, menu, [exchange: menu, map, map], map, [exchange: map] ...
    const struct {
        const char* screen;
        double ms;
        bool exchanging;
    } frames[] = {{"menu", 5, false}, {"menu", 40, false}, {"menu", 300, true}, {"map", 20, true},
                  {"map", 90, true},  {"map", 1, false},   {"map", 60, true},   {"map", 2, false},
                  {"map", 3, false},  {"map", 10, false}};
    for (const auto& f : frames) times.Add(Frame(f.screen, f.ms, f.exchanging));
    const std::vector<TFrameTimes::TFrame>& worst = times.Worst();
    ASSERT_EQ(worst.size(), TFrameTimes::kWorstKept);
    const struct {
        long number;
        double ms;
        int exchange;
        int exchangeFrame;
    } expected[] = {{3, 300, 1, 1}, {5, 90, 1, 3}, {7, 60, 2, 1}, {2, 40, 0, 0}, {4, 20, 1, 2}};
    for (size_t i = 0; i < worst.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(worst[i].number, expected[i].number);
        EXPECT_DOUBLE_EQ(worst[i].ms, expected[i].ms);
        EXPECT_EQ(worst[i].exchange, expected[i].exchange);
        EXPECT_EQ(worst[i].exchangeFrame, expected[i].exchangeFrame);
    }
    // The name joins the screen before and after. Frame 7 has map on both sides, and a number
    // without an exchange gives an empty name.
    EXPECT_EQ(times.ExchangeName(1), "menu > map");
    EXPECT_EQ(times.ExchangeName(2), "map > map");
    EXPECT_EQ(times.ExchangeName(3), "");
    const std::vector<TFrameTimes::TExchange>& exchanges = times.Exchanges();
    ASSERT_EQ(exchanges.size(), 2u);
    EXPECT_EQ(exchanges[0].frames, 3u);
    // 300 + 20 + 90 = 410. The worst frame is numbered within the exchange, so 1 stands for frame
    // 3 of the whole run.
    EXPECT_DOUBLE_EQ(exchanges[0].totalMs, 410.0);
    EXPECT_DOUBLE_EQ(exchanges[0].worstMs, 300.0);
    EXPECT_EQ(exchanges[0].worstFrame, 1);
    EXPECT_NE(times.Format().find("  exchange 1 (menu > map): 3 frames, 410.00 ms, worst 300.00 ms at frame 1\n"),
              std::string::npos);
}

TEST(TFrameTimesTest, AWorstFrameSaysWhatTheEngineDidInIt) {
    TFrameTimes::TFrame frame = Frame("jb_sample", 123.456, true);
    // This frame goes straight to FormatFrame without passing through Add, so the numbers Add
    // would give are filled in by hand.
    frame.number = 812;
    frame.exchange = 4;
    frame.exchangeFrame = 1;
    TFrameActivity::TTally* kinds = frame.activity.kinds;
    // 3 * 1024 * 1024 bytes print as 3.00 MB and 2500000 ns as 2.50 ms. The time on other threads
    // appears in brackets for uploads, and is left out for the file reads, where it is 0.
    kinds[TFrameActivity::kUpload] = {3, 3 * 1024 * 1024, 2500000, 40000000};
    kinds[TFrameActivity::kFileRead] = {7, 512 * 1024, 1250000, 0};
    kinds[TFrameActivity::kScript] = {12, 0, 30000000, 0};
    kinds[TFrameActivity::kLoadWait] = {2, 0, 45000000, 0};
    EXPECT_EQ(TFrameTimes::FormatFrame(frame, "map > jb_sample"),
              "frame 812, jb_sample, 123.46 ms: exchange 4 (map > jb_sample) frame 1; "
              "uploads 3 3.00 MB 2.50 ms (+ 40.00 ms on other threads); files read 7 0.50 MB 1.25 ms; "
              "scripts run 12 30.00 ms; loads waited for 2 45.00 ms");
}

TEST(TFrameTimesTest, TheWaitBeforeAFrameRanksItAndSumsUpPerScreen) {
    struct TIn {
        double ms;
        double waitMs;
    };
    const struct {
        const char* what;
        std::vector<TIn> frames;
        std::vector<long> worst;
    } cases[] = {
        {"the wait counts", {{60, 0}, {30, 40}}, {2, 1}},
        {"a wait alone", {{1, 0}, {0.5, 0.6}}, {2, 1}},
        {"a tie keeps the earlier first", {{50, 0}, {40, 10}}, {1, 2}},
        {"a tie with the fifth is not kept", {{10, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 0}, {5, 5}}, {1, 2, 3, 4, 5}},
        {"one step past the fifth is", {{10, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 0}, {5, 5.01}}, {6, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFrameTimes times;
        for (const TIn& in : c.frames) times.Add(Frame("map", in.ms, false, in.waitMs));
        std::vector<long> worst;
        for (const TFrameTimes::TFrame& frame : times.Worst()) worst.push_back(frame.number);
        EXPECT_EQ(worst, c.worst);
    }

    TFrameTimes times;
    times.Add(Frame("map", 10, false, 93.25, 4));
    times.Add(Frame("menu", 5, false, 0.5, 1));
    times.Add(Frame("map", 20, false, 6.75, 2));
    const std::vector<TFrameTimes::TRow> rows = times.Rows();
    ASSERT_EQ(rows.size(), 2u);
    // The wait stays out of the frame times and sums up in its own column.
    EXPECT_DOUBLE_EQ(rows[0].worstMs, 20.0);
    // 93.25 + 6.75 = 100 for the two map frames, while their mean stays (10 + 20) / 2 = 15.
    EXPECT_DOUBLE_EQ(rows[0].waitMs, 100.0);
    EXPECT_DOUBLE_EQ(rows[1].waitMs, 0.5);
    EXPECT_NE(times.Format().find("map           2     15.00     20.00     20.00     20.00    100.00\n"),
              std::string::npos);
    EXPECT_NE(times.Format().find("Worst frames by update + draw + the wait before"), std::string::npos);
    // The map frame of 10 ms is the worst, as its wait lifts it to 103.25 against 26.75 for the
    // longer one. The wait is put at the end of its line with the number of loads finished.
    EXPECT_EQ(TFrameTimes::FormatFrame(times.Worst()[0], ""),
              "frame 1, map, 10.00 ms: no exchange; uploads 0 0.00 MB 0.00 ms; files read 0 0.00 MB 0.00 ms; "
              "scripts run 0 0.00 ms; loads waited for 0 0.00 ms; waited before it 93.25 ms, 4 loads finished");
}

TEST(TFrameTimesTest, ListsEveryFrameOverTheLimitInOrder) {
    const struct {
        double ms;
        double waitMs;
        bool listed;
    } cases[] = {{50, 0, false}, {50.01, 0, true}, {40, 10, false}, {40, 10.01, true}, {120, 0, true}, {3, 0, false}};
    TFrameTimes times;
    // Set before the first Add, so that every frame below is measured against it.
    times.SetSlowLimitMs(50);
    std::vector<long> expected;
    for (const auto& c : cases) {
        times.Add(Frame("jb_sample", c.ms, false, c.waitMs));
        // c is a reference into the array, so its address gives the index, and one more is the
        // frame number. A copy in the loop would break this.
        if (c.listed) expected.push_back(static_cast<long>(&c - cases) + 1);
    }
    std::vector<long> listed;
    for (const TFrameTimes::TFrame& frame : times.Slow()) listed.push_back(frame.number);
    EXPECT_EQ(listed, expected);
    const std::string text = times.Format();
    // Frames 2, 4 and 5 are the three counted here, and the first of them opens the list.
    EXPECT_NE(text.find("Frames over 50.00 ms: 3\n  frame 2, jb_sample, 50.01 ms: no exchange;"), std::string::npos);
    // Without a limit nothing is listed.
    TFrameTimes unlimited;
    unlimited.Add(Frame("jb_sample", 500, false));
    EXPECT_TRUE(unlimited.Slow().empty());
    EXPECT_EQ(unlimited.Format().find("Frames over"), std::string::npos);
}
