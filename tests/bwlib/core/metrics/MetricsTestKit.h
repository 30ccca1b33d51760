#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "core/metrics/TMetricsGameStateHandler.h"
#include "support/PlatformTestEnv.h"

// Settings, log and a user data folder of their own, with the metrics clocks
// fixed: the timer moves only when a test advances it, and the wall clock
// stands at a chosen local date.
class MetricsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir(UserDir().c_str(), 0700);
        Now() = 1000;
        SetDate(2010, 3, 5, 14, 7, 9);
        KS50::SetMetricsClocks(&Timer, &WallClock);
    }

    void TearDown() override { KS50::SetMetricsClocks(nullptr, nullptr); }

    static uint32_t& Now() {
        static uint32_t now = 0;
        return now;
    }
    static void Advance(uint32_t milliseconds) { Now() += milliseconds; }

    // A local date and time, whatever the time zone.
    static void SetDate(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
        struct tm local = {};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        local.tm_isdst = -1;
        Date() = mktime(&local);
    }

    std::string UserDir() const { return mEnv.Path("user"); }
    std::string Slurp(const std::string& name) const {
        std::ifstream in(UserDir() + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(UserDir() + "/" + name, std::ios::binary) << bytes;
    }

    TPlatformTestEnv mEnv;

private:
    static time_t& Date() {
        static time_t date = 0;
        return date;
    }
    static uint32_t Timer() { return Now(); }
    static time_t WallClock() { return Date(); }
};
