#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/foundation/LogLine.h"

namespace KS50 {

// The shared buffer behind one or more str values. The counts are atomics only so
// that two threads filling the same cached value is defined behaviour; the position
// cache is plain and belongs to the owner thread while the record is shared.
struct TStrData {
    char* mBytes;
    std::atomic<int32_t> mRefCount;
    std::atomic<int32_t> mCharCount;   // -1 while not counted
    std::atomic<int32_t> mByteLength;  // -1 while not measured
    int32_t mCapacity;
    int32_t mCachedCharIndex;
    int32_t mCachedByteOffset;
    int32_t mOwnerThread;
};

// Writes the UTF-8 form of codePoint to out (room for 4 bytes) and returns the
// byte count; 0 for values that have no encoding here.
int EncodeUtf8(int codePoint, char* out);
// The code point starting at bytes; 0 for a stray or cut-short sequence.
int DecodeUtf8(const char* bytes);
// Lower case for code points below 128, 0 for every other value.
int AsciiToLower(int codePoint);
bool IsDigit(int c);

// UTF-8 text indexed by character, shared between copies until one of them changes.
// Out-of-range positions never fail: they read 0, an empty string or -1.
class str {
public:
    enum SearchFlags {
        kIgnoreCase = 1,
        kAll = 2,
        kBackwards = 4,
        kReturnEnd = 8,
        kAnchored = 16,
    };
    // Means "from the natural end": 0 forwards, the last character backwards.
    static constexpr int kDefaultSearchStart = -100000000;

    str() : mData(nullptr) {}
    str(const char* text);
    str(const char* bytes, int byteCount);
    explicit str(int codePoint);
    str(const str& other);
    str(str&& other) noexcept : mData(other.mData) { other.mData = nullptr; }
    ~str();

    str& operator=(const str& other);
    str& operator=(str&& other) noexcept;
    str& operator=(const char* text);
    void assign(const char* bytes, int byteCount);

    const char* c_str() const;
    int length() const;
    int byteLength() const;
    bool isAscii() const;
    int charAt(int index) const;
    int compare(const str& other, int flags = 0) const;
    int toInt(int index = 0) const;
    unsigned int toUInt(int index = 0, int base = 10) const;
    float toFloat(int index = 0) const;

    int find(int codePoint, int flags = 0, int start = kDefaultSearchStart) const;
    int find(str needle, int flags = 0, int start = kDefaultSearchStart) const;
    int findFirstOf(const str& set, int start = kDefaultSearchStart) const;

    str& operator+=(const str& other);
    str& operator+=(int codePoint);
    str& append(const char* bytes, int byteCount);
    str& insert(int index, const str& text);
    str& erase(int start, int count = -1);
    str& replace(const str& from, const str& to, int flags = 0, int start = kDefaultSearchStart);
    str& toLower();
    str substr(int start, int count = -1) const;
    void reserve(int capacity);

    static str sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static str vsprintf(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

    // Type-safe printf-style formatting with up to six arguments and numbered
    // arguments written %1% .. %9%.
    static str getFormatted(const str& fmt);
    template <typename A1, typename... Rest>
    static str getFormatted(const str& fmt, A1 a1, Rest... rest);
    template <typename... Args>
    str& format(const str& fmt, Args... args);

    friend str operator+(const str& a, const str& b);
    friend str operator+(const str& a, int codePoint);

private:
    struct TAdopt {};
    str(TStrData* data, TAdopt) : mData(data) {}

    // Reads that drive the position cache take a private record when another
    // thread owns a shared one.
    void unshareForRead() const;
    // Changing operations: a private record with room for minCapacity bytes.
    void unshare(int minCapacity = 0);
    void makePrivate(int minCapacity = 0) const;
    int resolveIndex(int index) const;
    const char* numberText(int index) const;
    int searchStart(int start, bool backwards) const;
    bool matchesAt(int index, const str& needle, int needleChars, bool ignoreCase) const;

    // Mutable so that const reads may swap in a private copy of the same text.
    mutable TStrData* mData;
};

static_assert(sizeof(str) == sizeof(void*), "a str is exactly one pointer");

inline bool operator==(const str& a, const str& b) {
    return a.byteLength() == b.byteLength() && a.compare(b) == 0;
}
inline bool operator!=(const str& a, const str& b) { return !(a == b); }
inline bool operator<(const str& a, const str& b) { return a.compare(b) < 0; }
inline bool operator>(const str& a, const str& b) { return a.compare(b) > 0; }

// Comparisons against C strings avoid building a temporary record; a null pointer
// counts as the empty text.
int CompareCString(const str& a, const char* b);
inline bool operator==(const str& a, const char* b) { return CompareCString(a, b) == 0; }
inline bool operator==(const char* a, const str& b) { return CompareCString(b, a) == 0; }
inline bool operator!=(const str& a, const char* b) { return CompareCString(a, b) != 0; }
inline bool operator!=(const char* a, const str& b) { return CompareCString(b, a) != 0; }
inline bool operator<(const str& a, const char* b) { return CompareCString(a, b) < 0; }
inline bool operator<(const char* a, const str& b) { return CompareCString(b, a) > 0; }
inline bool operator>(const str& a, const char* b) { return CompareCString(a, b) > 0; }
inline bool operator>(const char* a, const str& b) { return CompareCString(b, a) < 0; }

inline void LogLine(const str& text) { LogLine(text.c_str()); }

}  // namespace KS50

namespace std {
template <>
struct hash<KS50::str> {
    size_t operator()(const KS50::str& s) const noexcept {
        return hash<string_view>()(string_view(s.c_str(), static_cast<size_t>(s.byteLength())));
    }
};
}  // namespace std

// The formatter's templates need the complete class above.
#include "core/foundation/bwStrFormat.h"
