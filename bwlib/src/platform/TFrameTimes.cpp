#include "platform/TFrameTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace KS50 {

void TFrameTimes::Add(const std::string& screen, double milliseconds) {
    const std::string name = screen.empty() ? "-" : screen;
    for (auto& entry : mScreens) {
        if (entry.first != name) continue;
        entry.second.push_back(milliseconds);
        return;
    }
    mScreens.emplace_back(name, std::vector<double>{milliseconds});
}

std::vector<TFrameTimes::TRow> TFrameTimes::Rows() const {
    std::vector<TRow> rows;
    for (const auto& entry : mScreens) {
        std::vector<double> times = entry.second;
        std::sort(times.begin(), times.end());
        TRow row;
        row.screen = entry.first;
        row.frames = times.size();
        row.meanMs = std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
        const size_t rank = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(times.size())));
        row.p95Ms = times[rank == 0 ? 0 : rank - 1];
        row.worstMs = times.back();
        rows.push_back(row);
    }
    return rows;
}

std::string TFrameTimes::Format() const {
    const std::vector<TRow> rows = Rows();
    if (rows.empty()) return std::string();
    size_t width = 6;
    for (const TRow& row : rows) width = std::min<size_t>(std::max(width, row.screen.size()), 200);
    char line[512];
    std::snprintf(line, sizeof(line), "%-*s %8s %9s %9s %9s\n", static_cast<int>(width), "Screen", "Frames",
                  "Mean ms", "P95 ms", "Worst ms");
    std::string text = line;
    for (const TRow& row : rows) {
        std::snprintf(line, sizeof(line), "%-*s %8zu %9.2f %9.2f %9.2f\n", static_cast<int>(width),
                      row.screen.substr(0, 200).c_str(), row.frames, row.meanMs, row.p95Ms, row.worstMs);
        text += line;
    }
    return text;
}

}  // namespace KS50
