#pragma once

#include <cstdint>

namespace KS50 {

// Truncates toward zero into the int32 range: NaN gives 0, values beyond the
// range give its ends. For sizes and places computed from script values.
inline int32_t SaturatedInt32(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

inline int32_t SaturatedInt32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace KS50
