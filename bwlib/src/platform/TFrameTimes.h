#pragma once
// Frame times per screen: each frame's update-plus-draw time, kept under the
// screen it ran on, summed up as a table (frames, mean, 95th percentile and
// worst, in milliseconds) in the order the screens first came.

#include <cstddef>
#include <string>
#include <vector>

namespace KS50 {

class TFrameTimes {
public:
    struct TRow {
        std::string screen;
        size_t frames = 0;
        double meanMs = 0.0;
        // Nearest rank: the smallest time that at least 95 % of the frames do not exceed.
        double p95Ms = 0.0;
        double worstMs = 0.0;
    };

    void Add(const std::string& screen, double milliseconds);
    std::vector<TRow> Rows() const;
    // A heading line, then one line a screen; empty without frames.
    std::string Format() const;

private:
    std::vector<std::pair<std::string, std::vector<double>>> mScreens;
};

}  // namespace KS50
