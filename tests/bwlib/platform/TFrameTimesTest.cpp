#include <gtest/gtest.h>

#include <string>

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
    EXPECT_EQ(times.Format(), "");
    times.Add("sample_shore", 12.345);
    const std::vector<TFrameTimes::TRow> rows = times.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].p95Ms, 12.345);
    EXPECT_EQ(times.Format(),
              "Screen         Frames   Mean ms    P95 ms  Worst ms\n"
              "sample_shore        1     12.35     12.35     12.35\n");
}
