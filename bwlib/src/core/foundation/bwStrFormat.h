#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/foundation/str.h"

namespace KS50 {
namespace bwStrFormat {

enum EConversionClass {
    kClassString = 0,
    kClassCharacter = 1,
    kClassInteger = 2,
    kClassFloating = 3,
    kClassLongFloating = 4,
};

// State of one formatting call. Positions are character indices in the format.
struct TFormatInfo {
    int32_t mCursor = 0;      // next literal text; the '%' while a conversion is handled
    int32_t mEnd = -1;        // last character of the current conversion
    int32_t mArgNumber = -1;  // -1: the conversion takes the next argument in order
    int32_t mNextArg = 1;
    str mConversion;  // as written, e.g. "%-8.2f"; "%s" for a numbered argument
    str mOutput;
    int32_t mClass = kClassString;
};

// Finds the first conversion at or after start, skipping "%%"; fills the cursor,
// end, argument number, conversion text and class.
bool FindConversion(TFormatInfo& info, const str& format, int start);
// Copies the literal text up to the next conversion into the output and numbers the
// conversion; false (after copying the rest) when none is left.
bool NextConversion(TFormatInfo& info, const str& format);

// The text of one argument for the current conversion. The C formatter only ever
// receives a value of the type its (rebuilt) conversion expects.
str HandleType(TFormatInfo& info, int value);
str HandleType(TFormatInfo& info, long value);
str HandleType(TFormatInfo& info, unsigned int value);
str HandleType(TFormatInfo& info, unsigned long value);
str HandleType(TFormatInfo& info, unsigned char value);
str HandleType(TFormatInfo& info, float value);
str HandleType(TFormatInfo& info, double value);
str HandleType(TFormatInfo& info, const str& value);
str HandleType(TFormatInfo& info, const char* value);
str HandleType(TFormatInfo& info, char* value);
str HandleType(TFormatInfo& info, const void* value);
str HandleType(TFormatInfo& info, std::nullptr_t);

// Engine objects: any pointer to a class type, even an incomplete one.
template <typename T>
std::enable_if_t<std::is_class_v<T> || std::is_union_v<T>, str> HandleType(TFormatInfo& info, T* value) {
    return HandleType(info, static_cast<const void*>(value));
}

template <typename E>
std::enable_if_t<std::is_enum_v<E>, str> HandleType(TFormatInfo& info, E value) {
    return HandleType(info, static_cast<int>(value));
}

str PointerToStr(const void* pointer);

// "[address in lower-case hex]", or "[null]".
template <typename T>
str ConvertParamToStr(const T* pointer) {
    return PointerToStr(static_cast<const void*>(pointer));
}

// The number the text starts with, read in single precision.
long double ConvertParamToLongDouble(const char* text);

// Argument k (1-based) of the list; callers pass k within range.
template <typename First, typename... Rest>
str HandleNth(TFormatInfo& info, int k, const First& first, const Rest&... rest) {
    if constexpr (sizeof...(Rest) == 0) {
        (void)k;
        return HandleType(info, first);
    } else {
        if (k <= 1) return HandleType(info, first);
        return HandleNth(info, k - 1, rest...);
    }
}

}  // namespace bwStrFormat

template <typename A1, typename... Rest>
str str::getFormatted(const str& fmt, A1 a1, Rest... rest) {
    static_assert(sizeof...(Rest) <= 5, "getFormatted takes at most six arguments");
    constexpr int kArgCount = 1 + static_cast<int>(sizeof...(Rest));
    // A local copy, so that a format string shared with other threads is only read.
    const str pattern(fmt);
    bwStrFormat::TFormatInfo info;
    while (bwStrFormat::NextConversion(info, pattern)) {
        int k = info.mArgNumber;
        if (k < 2 || k > kArgCount) k = 1;
        info.mOutput += bwStrFormat::HandleNth(info, k, a1, rest...);
    }
    return info.mOutput;
}

template <typename... Args>
str& str::format(const str& fmt, Args... args) {
    *this = getFormatted(fmt, args...);
    return *this;
}

}  // namespace KS50
