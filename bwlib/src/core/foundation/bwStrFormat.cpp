/*
 * Builds printf-style text in which the C++ type of each argument, not the format string alone,
 * decides how the argument is read. NextConversion copies literal text to the output and leaves
 * the next conversion's text, class and argument number in a TFormatInfo; the HandleType overload
 * for the argument then returns the formatted piece. HandleType reads the class and conversion
 * left there, so NextConversion must have answered true first. Caller-written conversions do not
 * reach the C formatter as they stand: they are parsed, rebuilt from accepted parts and paired
 * with a value cast to the matching type.
 */
#include "core/foundation/bwStrFormat.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "core/foundation/LogLine.h"

namespace KS50 {

namespace bwStrFormat {

namespace {

// The first of these letters after a '%' ends the conversion; whatever stands between them is
// filtered later by ParseConversion.
constexpr char kConversionLetters[] = "cdieEfgGosuxXpn";
// Keeps a stray huge width in a data file from asking for gigabytes.
constexpr int kMaxFieldWidth = 65536;

enum ELength {
    kLengthNone,
    kLengthHH,
    kLengthH,
    kLengthL,
    kLengthLL,
    kLengthJ,
    kLengthZ,
    kLengthT,
    kLengthBigL
};

// A conversion reduced to what the C formatter may safely see.
struct TConversionParts {
    // Room for the five distinct flags and a terminator; zero filling keeps it a valid C string
    // while flags are added.
    char flags[6] = {};
    // -1 means not given, which must stay distinct from 0: "%.0f" and "%f" print differently.
    int width = -1;
    int precision = -1;
    ELength length = kLengthNone;
    char letter = 's';
};

// The range test comes first because strchr would match 0 at the terminator and narrows its
// argument to char: code point 356 would become 100, which is 'd'.
bool IsConversionLetter(int c) { return c > 0 && c < 128 && std::strchr(kConversionLetters, c) != nullptr; }

int ClampField(int value, const char* what) {
    if (value <= kMaxFieldWidth) return value;
    LogLine(str::sprintf("ERROR: str::getFormatted: %s above %d, clamped", what, kMaxFieldWidth));
    return kMaxFieldWidth;
}

// Keeps flags, width, precision and the length modifier; drops '*' (it would take an
// argument of its own), 'w' and anything else that could make the C formatter read
// an argument of another type.
TConversionParts ParseConversion(const str& conversion) {
    // Example: "%-08.3lf" gives flags "-0", width 8, precision 3, length l and letter f.
    TConversionParts parts;
    const char* p = conversion.c_str();
    const char* end = p + conversion.byteLength();
    if (p < end && *p == '%') ++p;
    // Takes the letter off the end, so the loop below sees only what lies between '%' and the
    // letter. An empty conversion keeps the default 's'.
    if (p < end) parts.letter = *--end;
    int flagCount = 0;
    bool inPrecision = false;
    bool sawWidth = false;
    char length[3] = {};
    int lengthCount = 0;
    for (; p < end; ++p) {
        char c = *p;
        // A '0' is a flag only before the first width digit: in "%010d" the first zero is a flag
        // and the second belongs to the width 10.
        if (!inPrecision && !sawWidth && std::strchr("-+ #0", c)) {
            // Repeated flags are dropped, so the array cannot overflow.
            if (!std::strchr(parts.flags, c) && flagCount < 5) parts.flags[flagCount++] = c;
        } else if (IsDigit(c)) {
            int& field = inPrecision ? parts.precision : parts.width;
            if (field < 0) field = 0;
            // Digits stop counting once the field exceeds the limit, so it peaks at 65536 * 10 + 9
            // = 655369 and cannot overflow an int; the clamp after the loop brings it down.
            if (field <= kMaxFieldWidth) field = field * 10 + (c - '0');
            sawWidth = true;
        } else if (c == '.') {
            inPrecision = true;
            // A '.' without digits means precision 0, as in C.
            parts.precision = 0;
        } else if (std::strchr("hlLqjzZt", c)) {
            // Letters after the second are ignored, so "lll" acts as "ll" and the buffer stays
            // terminated.
            if (lengthCount < 2) length[lengthCount++] = c;
        }
    }
    if (parts.width > 0) parts.width = ClampField(parts.width, "field width");
    if (parts.precision > 0) parts.precision = ClampField(parts.precision, "precision");

    // A combination not listed here, such as "hl", leaves kLengthNone and the value is formatted
    // as a plain int.
    if (!std::strcmp(length, "hh"))
        parts.length = kLengthHH;
    else if (!std::strcmp(length, "h"))
        parts.length = kLengthH;
    else if (!std::strcmp(length, "l"))
        parts.length = kLengthL;
    else if (!std::strcmp(length, "ll") || !std::strcmp(length, "q"))
        parts.length = kLengthLL;
    else if (!std::strcmp(length, "j"))
        parts.length = kLengthJ;
    else if (!std::strcmp(length, "z") || !std::strcmp(length, "Z"))
        parts.length = kLengthZ;
    else if (!std::strcmp(length, "t"))
        parts.length = kLengthT;
    else if (!std::strcmp(length, "L"))
        parts.length = kLengthBigL;
    return parts;
}

// out: at least 32 bytes.
void BuildFormat(char* out, const TConversionParts& parts, const char* keptFlags, const char* length,
                 char letter) {
    // The longest result is '%', 5 flags, 5 width digits, '.' with 5 precision digits, a
    // two-letter modifier, the letter and the terminator: 21 bytes. This relies on the clamped
    // fields; a longer number would make snprintf return more than it wrote and push q too far.
    char* q = out;
    *q++ = '%';
    for (const char* f = parts.flags; *f; ++f) {
        // Each caller names the flags that are defined for its letter; the others are left out.
        if (std::strchr(keptFlags, *f)) *q++ = *f;
    }
    if (parts.width >= 0) q += std::snprintf(q, 8, "%d", parts.width);
    if (parts.precision >= 0) q += std::snprintf(q, 9, ".%d", parts.precision);
    while (*length) *q++ = *length++;
    *q++ = letter;
    *q = 0;
}

// Zero, negative values and anything above the last Unicode code point give an empty piece.
str CharacterPiece(long long codePoint) {
    if (codePoint <= 0 || codePoint > 0x10FFFF) return str();
    return str(static_cast<int>(codePoint));
}

long long FloatCodePoint(double value) {
    // Written as a negation so that NaN also ends up as 0, which CharacterPiece turns into an
    // empty piece.
    if (!(value > 0)) return 0;
    // Large values become 0x110000, one past the last code point, so CharacterPiece rejects them;
    // casting a double too big for long long would be undefined.
    return value >= 0x110000 ? 0x110000 : static_cast<long long>(value);
}

// Saturates instead of casting out of range, which would be undefined: 1e12 gives INT_MAX, NaN
// gives 0 and 3.9 is cut to 3.
int ClampToInt(double value) {
    if (value != value) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// bits: the value's two's-complement pattern; the conversion's length modifier
// decides which C type it is narrowed to.
str IntegerPiece(const TFormatInfo& info, unsigned long long bits) {
    TConversionParts parts = ParseConversion(info.mConversion);
    char format[32];
    // Nothing is ever stored through an argument.
    if (parts.letter == 'n') return str();
    if (parts.letter == 'p') {
        // C defines neither a precision nor flags other than '-' for 'p', so only '-' and the
        // width survive.
        parts.precision = -1;
        BuildFormat(format, parts, "-", "", 'p');
        return str::sprintf(format, reinterpret_cast<void*>(static_cast<uintptr_t>(bits)));
    }
    const bool isUnsigned = std::strchr("ouxX", parts.letter) != nullptr;
    const long long value = static_cast<long long>(bits);
    const char* modifier = "";
    // The modifier chosen here and the cast in the second switch must agree, because the C
    // formatter reads the argument by the modifier alone. A new length needs an entry in both.
    switch (parts.length) {
        case kLengthHH:
            modifier = "hh";
            break;
        case kLengthH:
            modifier = "h";
            break;
        case kLengthL:
            modifier = "l";
            break;
        case kLengthLL:
        // 'L' belongs to long double in C; with an integer letter it is taken as "ll".
        case kLengthBigL:
            modifier = "ll";
            break;
        case kLengthJ:
            modifier = "j";
            break;
        case kLengthZ:
            modifier = "z";
            break;
        case kLengthT:
            modifier = "t";
            break;
        case kLengthNone:
            break;
    }
    BuildFormat(format, parts, "-+ #0", modifier, parts.letter);
    switch (parts.length) {
        case kLengthL:
            return isUnsigned ? str::sprintf(format, static_cast<unsigned long>(bits))
                              : str::sprintf(format, static_cast<long>(value));
        case kLengthLL:
        case kLengthBigL:
            return isUnsigned ? str::sprintf(format, bits) : str::sprintf(format, value);
        case kLengthJ:
            return isUnsigned ? str::sprintf(format, static_cast<uintmax_t>(bits))
                              : str::sprintf(format, static_cast<intmax_t>(value));
        case kLengthZ:
            return isUnsigned ? str::sprintf(format, static_cast<size_t>(bits))
                              : str::sprintf(format, static_cast<std::make_signed_t<size_t>>(value));
        case kLengthT:
            return isUnsigned ? str::sprintf(format, static_cast<std::make_unsigned_t<ptrdiff_t>>(bits))
                              : str::sprintf(format, static_cast<ptrdiff_t>(value));
        // Covers no modifier, "h" and "hh": variadic arguments narrower than int are passed as
        // int, and the formatter does the narrowing. "%hhd" with 300 prints 44.
        default:
            return isUnsigned ? str::sprintf(format, static_cast<unsigned int>(bits))
                              : str::sprintf(format, static_cast<int>(value));
    }
}

// The length modifier is dropped since the value passed is a double: "%lf" is rebuilt as "%f".
str FloatingPiece(const TFormatInfo& info, double value) {
    TConversionParts parts = ParseConversion(info.mConversion);
    char format[32];
    BuildFormat(format, parts, "-+ #0", "", parts.letter);
    return str::sprintf(format, value);
}

str LongFloatingPiece(const TFormatInfo& info, long double value) {
    TConversionParts parts = ParseConversion(info.mConversion);
    char format[32];
    // The 'L' is required here: without it the formatter would read a long double argument as a
    // double.
    BuildFormat(format, parts, "-+ #0", "L", parts.letter);
    return str::sprintf(format, value);
}

// Only width, precision and '-' apply to text.
str StringPiece(const TFormatInfo& info, const str& text) {
    if (info.mConversion == "%s") return text;
    TConversionParts parts = ParseConversion(info.mConversion);
    // With neither width nor precision there is nothing to pad or cut, so the text skips the C
    // formatter.
    if (parts.width < 0 && parts.precision < 0) return text;
    char format[32];
    // Example: "%-6.3s" with "abcdef" gives "abc" followed by three spaces.
    BuildFormat(format, parts, "-", "", 's');
    return str::sprintf(format, text.c_str());
}

unsigned long long AddressBits(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// Literal text still holds its escapes, since FindConversion steps over "%%" without changing it;
// they become single '%' signs here.
void AppendLiteral(str& output, str piece) {
    if (piece.find('%') >= 0) piece.replace("%%", "%", str::kAll);
    output += piece;
}

}  // namespace

// Recognises "%1%" style references by argument number and printf conversions. On success mCursor
// is at the '%' and mEnd at the last character of the conversion. In "a%%b%5d" the pair at 1 is
// skipped, and the result is mCursor 4, mEnd 6 and conversion "%5d".
bool FindConversion(TFormatInfo& info, const str& format, int start) {
    const int len = format.length();
    for (int from = start; from < len;) {
        int percent = format.find('%', 0, from);
        if (percent < 0) return false;
        int next = format.charAt(percent + 1);
        if (next == '%') {
            from = percent + 2;
            continue;
        }
        info.mCursor = percent;
        // Only a single digit forms a numbered reference; "%12%" fails this test and is scanned as
        // a printf conversion.
        if (IsDigit(next) && format.charAt(percent + 2) == '%') {
            info.mArgNumber = next - '0';
            info.mEnd = percent + 2;
            info.mConversion = "%s";
            info.mClass = kClassString;
            return true;
        }
        // Tells NextConversion to hand out the next argument in sequence.
        info.mArgNumber = -1;
        int end = percent + 1;
        while (end < len && !IsConversionLetter(format.charAt(end))) ++end;
        // No letter ends this '%', so the caller treats the rest of the format as literal text.
        if (end >= len) return false;
        int letter = format.charAt(end);
        info.mEnd = end;
        info.mConversion = format.substr(percent, end - percent + 1);
        switch (letter) {
            case 'c':
                info.mClass = kClassCharacter;
                break;
            case 's':
                info.mClass = kClassString;
                break;
            case 'e':
            case 'E':
            case 'f':
            case 'g':
            case 'G':
                // Only an 'L' directly before the letter selects long double.
                info.mClass = format.charAt(end - 1) == 'L' ? kClassLongFloating : kClassFloating;
                break;
            default:
                info.mClass = kClassInteger;
                break;
        }
        return true;
    }
    return false;
}

// Each call consumes the literal text and one conversion after it. When no conversion is left, it
// appends the remaining text and answers false.
bool NextConversion(TFormatInfo& info, const str& format) {
    const int from = info.mCursor;
    if (FindConversion(info, format, from)) {
        if (info.mCursor > from) AppendLiteral(info.mOutput, format.substr(from, info.mCursor - from));
        // Numbered references do not advance mNextArg, so mixing them with plain conversions
        // leaves the sequence of the plain ones unchanged.
        if (info.mArgNumber == -1) info.mArgNumber = info.mNextArg++;
        info.mCursor = info.mEnd + 1;
        return true;
    }
    // The search may have moved the cursor to a '%' that starts no conversion; the
    // literal text before it still belongs to the output.
    const int len = format.length();
    if (from < len) AppendLiteral(info.mOutput, format.substr(from));
    // With the cursor at the end, a further call appends nothing and answers false again.
    info.mCursor = len;
    return false;
}

namespace {

// One conversion table for every integral argument type: the character class
// reads the value as a code point, the string class as decimal digits.
template <typename T>
str IntegralPiece(TFormatInfo& info, T value) {
    switch (info.mClass) {
        case kClassCharacter:
            if constexpr (std::is_unsigned_v<T>) {
                // Capping first keeps huge unsigned values within long long; 0x110000 itself is
                // rejected by CharacterPiece.
                return CharacterPiece(static_cast<long long>(std::min<unsigned long long>(value, 0x110000)));
            } else {
                return CharacterPiece(value);
            }
        case kClassInteger:
            // Going through long long sign-extends negative values, so an int -1 sets all 64 bits
            // and still prints as -1 under "%lld".
            return IntegerPiece(info, static_cast<unsigned long long>(static_cast<long long>(value)));
        case kClassFloating:
            return FloatingPiece(info, static_cast<double>(value));
        case kClassLongFloating:
            return LongFloatingPiece(info, static_cast<long double>(value));
        default:
            // The digits are then treated as text, so "%5s" with 42 pads to five columns and
            // "%.1s" gives "4".
            return StringPiece(info, str(std::to_string(value).c_str()));
    }
}

}  // namespace

str HandleType(TFormatInfo& info, int value) { return IntegralPiece(info, value); }
str HandleType(TFormatInfo& info, long value) { return IntegralPiece(info, value); }
str HandleType(TFormatInfo& info, unsigned int value) { return IntegralPiece(info, value); }
str HandleType(TFormatInfo& info, unsigned long value) { return IntegralPiece(info, value); }
// An unsigned char is a number here, not a character: "%s" with 65 gives "65", while "%c" gives
// the character with code 65.
str HandleType(TFormatInfo& info, unsigned char value) { return IntegralPiece(info, value); }

str HandleType(TFormatInfo& info, double value) {
    switch (info.mClass) {
        case kClassCharacter:
            return CharacterPiece(FloatCodePoint(value));
        case kClassInteger:
            return IntegerPiece(info,
                                static_cast<unsigned long long>(static_cast<long long>(ClampToInt(value))));
        case kClassFloating:
            return FloatingPiece(info, value);
        case kClassLongFloating:
            return LongFloatingPiece(info, static_cast<long double>(value));
        default:
            // The number is first written with six decimals and then padded or cut as text: 1.5
            // under "%s" becomes "1.500000".
            return StringPiece(info, str::sprintf("%f", value));
    }
}

str HandleType(TFormatInfo& info, float value) { return HandleType(info, static_cast<double>(value)); }

str HandleType(TFormatInfo& info, const str& value) {
    switch (info.mClass) {
        case kClassCharacter:
            return CharacterPiece(value.charAt(0));
        case kClassInteger:
            // The class is still integer, so the int overload formats the parsed number with the
            // same conversion.
            return HandleType(info, value.toInt(0));
        case kClassFloating:
            return FloatingPiece(info, static_cast<double>(value.toFloat(0)));
        case kClassLongFloating:
            return LongFloatingPiece(info, static_cast<long double>(value.toFloat(0)));
        default:
            return StringPiece(info, value);
    }
}

// Unlike a str, a raw pointer is not parsed for the integer and floating classes: its address is
// formatted. The character, string and long floating classes do read the text.
str HandleType(TFormatInfo& info, const char* value) {
    switch (info.mClass) {
        case kClassCharacter:
            return CharacterPiece(DecodeUtf8(value));
        case kClassInteger:
            return IntegerPiece(info, AddressBits(value));
        case kClassFloating:
            return FloatingPiece(info, static_cast<double>(AddressBits(value)));
        case kClassLongFloating:
            return LongFloatingPiece(info, ConvertParamToLongDouble(value));
        default:
            return StringPiece(info, str(value));
    }
}

str HandleType(TFormatInfo& info, char* value) {
    if (info.mClass == kClassLongFloating) {
        return LongFloatingPiece(info, static_cast<long double>(AddressBits(value)));
    }
    // The cast selects the const char* overload; without it this function would call itself
    // without end.
    return HandleType(info, static_cast<const char*>(value));
}

str HandleType(TFormatInfo& info, const void* value) {
    switch (info.mClass) {
        case kClassCharacter:
            // An address has no meaning as a code point, so a fixed mark stands in for it.
            return str('#');
        case kClassInteger:
            return IntegerPiece(info, AddressBits(value));
        case kClassFloating:
            return FloatingPiece(info, static_cast<double>(AddressBits(value)));
        case kClassLongFloating:
            return LongFloatingPiece(info, static_cast<long double>(AddressBits(value)));
        default:
            return StringPiece(info, PointerToStr(value));
    }
}

str HandleType(TFormatInfo& info, std::nullptr_t) {
    // Shares the pointer rules, so nullptr under "%s" gives "[null]".
    return HandleType(info, static_cast<const void*>(nullptr));
}

str PointerToStr(const void* pointer) {
    if (!pointer) return str("[null]");
    // Plain lower-case hexadecimal without a 0x prefix: address 0x1f40 gives "[1f40]".
    return str::sprintf("[%" PRIxPTR "]", reinterpret_cast<uintptr_t>(pointer));
}

long double ConvertParamToLongDouble(const char* text) {
    return text ? static_cast<long double>(str(text).toFloat(0)) : 0.0L;
}

}  // namespace bwStrFormat

// With no arguments only the escapes are resolved: "100%% of %d" becomes "100% of %d", and the
// conversion stays as text.
str str::getFormatted(const str& fmt) {
    str out(fmt);
    return out.replace("%%", "%", kAll);
}

}  // namespace KS50
