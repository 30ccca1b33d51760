/*
 * Implements text as a handle to a shared, reference-counted record of zero-terminated UTF-8
 * bytes, copied on write. Callers count in characters; OffsetOf turns such an index into a byte
 * offset through a position cache kept in the record. Methods that edit in place call unshare()
 * first, then move bytes, then bring the byte length, character count and cache back in line.
 * Readers that use the cache call unshareForRead() first, because a lookup writes to the record. A
 * null record reads as empty text, and a stored length or count of -1 means not measured yet.
 */
#include "core/foundation/str.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/foundation/LogLine.h"
#include "core/foundation/TBwTLS.h"

namespace KS50 {

namespace {

// Floor for buffers that are expected to grow; records cut to an exact text may be smaller.
constexpr int32_t kMinCapacity = 16;
// Leaves room under INT32_MAX for the terminator, so that length + 1 still fits an int.
constexpr size_t kMaxByteLength = INT32_MAX - 16;
// Enough for the cached lengths: they are derived from the bytes, so threads that race to fill one
// in store the same number.
constexpr auto kRelaxed = std::memory_order_relaxed;

// A stray continuation byte (0x80 to 0xBF) counts as a character of length 1, so a forward walk
// advances even through malformed text. Character indices rest on this rule, and StepBack has to
// agree with it.
inline int LeadLength(unsigned char b) { return b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1; }
inline bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// One character forward from a non-terminator byte; a sequence cut short by the
// terminator ends there.
inline int StepForward(const unsigned char* b, int off) {
    int n = LeadLength(b[off]);
    ++off;
    while (--n > 0 && b[off] != 0) ++off;
    return off;
}

// The start of the character that ends at the boundary p, or -1 when the bytes are
// malformed enough that the lead-byte rule read forwards could place it elsewhere;
// the caller then walks forward from the start instead.
int StepBack(const unsigned char* b, int p) {
    if (p <= 0) return -1;
    // Example: for the bytes C3 A9 and p = 2, q moves from 1 to 0, the lead byte C3 gives length
    // 2, and 2 == p - q confirms the character.
    int q = p - 1;
    for (int skipped = 0; q > 0 && skipped < 3 && IsContinuation(b[q]); ++skipped) --q;
    int lead = LeadLength(b[q]);
    // In front of the terminator a lead byte may promise more bytes than exist, because
    // StepForward ends such a cut sequence there. Elsewhere the length has to match exactly.
    bool spans = (b[p] == 0) ? lead >= p - q : lead == p - q;
    if (!spans) return -1;
    // q is a boundary only when no lead byte shortly before it reaches over it.
    for (int r = q - 1; r >= 0 && r >= q - 3; --r) {
        if (LeadLength(b[r]) > q - r) return -1;
    }
    return q;
}

// Does not return on failure, so callers use the result without a null check.
char* AllocBytes(int capacity) {
    char* p = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
    if (!p) {
        LogLine("ERROR: str could not allocate its buffer");
        std::abort();
    }
    return p;
}

// The new record carries one reference, which belongs to the caller. Only the first byte is set,
// so the caller has to fill in the text and its terminator to match the lengths passed here. The
// cache starts at character 0, offset 0, which is right for any text.
TStrData* NewRecord(int capacity, int byteLength, int charCount) {
    TStrData* d = new TStrData;
    d->mBytes = AllocBytes(capacity);
    d->mBytes[0] = 0;
    d->mRefCount.store(1, kRelaxed);
    d->mCharCount.store(charCount, kRelaxed);
    d->mByteLength.store(byteLength, kRelaxed);
    d->mCapacity = capacity;
    d->mCachedCharIndex = 0;
    d->mCachedByteOffset = 0;
    // unshareForRead() compares this with the reading thread to decide whether a shared record may
    // be used directly.
    d->mOwnerThread = GetCurrentThreadIndex();
    return d;
}

// Exact capacity; the character count is only known for the trivial sizes.
TStrData* RecordFromCString(const char* text, int byteLength) {
    int charCount = byteLength == 0 ? 0 : byteLength == 1 ? 1 : -1;
    TStrData* d = NewRecord(byteLength + 1, byteLength, charCount);
    std::memcpy(d->mBytes, text, static_cast<size_t>(byteLength));
    d->mBytes[byteLength] = 0;
    return d;
}

int CStringLength(const char* text) {
    size_t n = std::strlen(text);
    // The cut is made by bytes and may fall inside a character.
    if (n > kMaxByteLength) {
        LogLine("ERROR: str text too long, cut");
        n = kMaxByteLength;
    }
    return static_cast<int>(n);
}

void Retain(TStrData* d) {
    if (d) d->mRefCount.fetch_add(1);
}

void Release(TStrData* d) {
    // fetch_sub returns the count before the subtraction, so 1 means that this was the last
    // reference and the bytes and the record go together.
    if (d && d->mRefCount.fetch_sub(1) == 1) {
        std::free(d->mBytes);
        delete d;
    }
}

// Growth is to the exact size needed, never below the floor.
void EnsureCapacity(TStrData* d, int needed) {
    if (d->mCapacity >= needed) return;
    int capacity = std::max(needed, kMinCapacity);
    // realloc may move the buffer, so the record must belong to a single string by now; unshare()
    // sees to that. With a capacity of 6, a need of 9 gives 16 and a need of 40 gives 40.
    char* p = static_cast<char*>(std::realloc(d->mBytes, static_cast<size_t>(capacity)));
    if (!p) {
        LogLine("ERROR: str could not grow its buffer");
        std::abort();
    }
    d->mBytes = p;
    d->mCapacity = capacity;
}

inline int KnownCharCount(const TStrData* d) { return d ? d->mCharCount.load(kRelaxed) : 0; }
// An unknown part makes the sum unknown, so that length() measures it later instead of trusting a
// wrong total.
inline int SumIfKnown(int a, int b) { return (a >= 0 && b >= 0) ? a + b : -1; }

// Byte offset of character i (i below or at the length), through the record's
// position cache.
int OffsetOf(TStrData* d, int i) {
    // Returns before touching the record, so index 0 neither uses nor moves the cache.
    if (i <= 0) return 0;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(d->mBytes);
    int index = d->mCachedCharIndex;
    int off = d->mCachedByteOffset;
    if (i < index) {
        // Walks back only when that is shorter than starting over. With the cache at character
        // 100, index 60 takes 40 steps back, while index 40 takes 40 steps from the start.
        if (i > index / 2) {
            while (index > i) {
                int prev = StepBack(b, off);
                if (prev < 0) break;
                off = prev;
                --index;
            }
            if (index == i) {
                d->mCachedCharIndex = index;
                d->mCachedByteOffset = off;
                return off;
            }
        }
        // Reached when the target is nearer the start, and also when StepBack gave up on malformed
        // bytes; the forward walk gives the answer in both cases.
        index = 0;
        off = 0;
    }
    while (index < i && b[off] != 0) {
        off = StepForward(b, off);
        ++index;
    }
    // Cache where the walk really got to, so a stop at the terminator is never
    // remembered as a deeper index.
    d->mCachedCharIndex = index;
    // Index and offset are a pair, and two threads moving them at once could leave a mix of both.
    // That is why callers first make sure the record is not used by another thread.
    d->mCachedByteOffset = off;
    return off;
}

int CompareBytes(const char* a, const char* b, bool ignoreCase) {
    if (!ignoreCase) {
        int r = std::strcmp(a, b);
        return (r > 0) - (r < 0);
    }
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        // Only ASCII letters are folded. The range test is needed because AsciiToLower returns 0
        // from 128 up, which would look like the terminator and end the comparison early.
        int cx = *x < 0x80 ? AsciiToLower(*x) : *x;
        int cy = *y < 0x80 ? AsciiToLower(*y) : *y;
        if (cx != cy) return cx < cy ? -1 : 1;
        if (cx == 0) return 0;
    }
}

}  // namespace

// ---- Free functions -------------------------------------------------------------

int EncodeUtf8(int codePoint, char* out) {
    // The cast turns negative values into very large ones, so the single upper limit below rejects
    // them as well.
    uint32_t cp = static_cast<uint32_t>(codePoint);
    // A return of 0 means nothing was written. Otherwise the result is the number of bytes,
    // without a terminator, so out needs room for four.
    if (!out || cp > 0x10FFFF || cp == 0xFFFE || cp == 0xFEFF || cp == 0xFFFF) return 0;
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        // Example: 0xE9 gives 0xC0 | 3 = C3 and then 0x80 | 0x29 = A9.
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

int DecodeUtf8(const char* bytes) {
    if (!bytes) return 0;
    // Sums of the marker bits that the loop below shifts in along with the payload, by sequence
    // length. For C3 A9 the loop gives 0x3169, and subtracting 0x3080 leaves 0xE9.
    static const uint32_t kOffsets[] = {0, 0, 0x3080, 0xE2080, 0x3C82080};
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    if (b[0] < 0x80) return b[0];
    if (b[0] < 0xC0) return 0;
    int n = LeadLength(b[0]);
    uint32_t value = b[0];
    for (int k = 1; k < n; ++k) {
        // Also stops at the terminator, so a sequence that is cut short is not read past its end.
        if (!(b[k] & 0x80)) return 0;
        value = (value << 6) + b[k];
    }
    return static_cast<int>(value - kOffsets[n]);
}

int AsciiToLower(int codePoint) {
    // Callers test the range first, since 0 here does not stand for the character passed in.
    if (codePoint < 0 || codePoint >= 128) return 0;
    return (codePoint >= 'A' && codePoint <= 'Z') ? codePoint + ('a' - 'A') : codePoint;
}

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

int CompareCString(const str& a, const char* b) {
    int r = std::strcmp(a.c_str(), b ? b : "");
    return (r > 0) - (r < 0);
}

// ---- Construction ----------------------------------------------------------------

str::str(const char* text) {
    if (!text) {
        // Null text becomes an empty record with some room, not a null record; both read as the
        // same empty text.
        mData = NewRecord(kMinCapacity, 0, 0);
        return;
    }
    mData = RecordFromCString(text, CStringLength(text));
}

str::str(const char* bytes, int byteCount) {
    if (byteCount < 0 || (!bytes && byteCount > 0)) {
        LogLine("ERROR: str built from a bad byte range; using empty text");
        byteCount = 0;
    }
    // The count stays unknown until length() is asked for it, so building from bytes costs no
    // walk.
    mData = NewRecord(std::max(byteCount + 1, kMinCapacity), byteCount, -1);
    if (byteCount > 0) std::memcpy(mData->mBytes, bytes, static_cast<size_t>(byteCount));
    mData->mBytes[byteCount] = 0;
}

str::str(int codePoint) : mData(nullptr) {
    char bytes[4];
    // Code point 0 would make a text whose byte length disagrees with its C string.
    int n = codePoint == 0 ? 0 : EncodeUtf8(codePoint, bytes);
    // A code point that cannot be encoded leaves the record null, which reads as empty text.
    if (n == 0) return;
    mData = NewRecord(n + 1, n, 1);
    std::memcpy(mData->mBytes, bytes, static_cast<size_t>(n));
    mData->mBytes[n] = 0;
}

str::str(const str& other) : mData(other.mData) { Retain(mData); }

str::~str() { Release(mData); }

str& str::operator=(const str& other) {
    // Covers self-assignment and two strings that already share a record; neither needs its count
    // changed.
    if (mData != other.mData) {
        Retain(other.mData);
        Release(mData);
        mData = other.mData;
    }
    return *this;
}

str& str::operator=(str&& other) noexcept {
    if (this != &other) {
        Release(mData);
        mData = other.mData;
        // Leaves the source as valid empty text and keeps its destructor from releasing the record
        // again.
        other.mData = nullptr;
    }
    return *this;
}

str& str::operator=(const char* text) {
    // Built before the old record goes, so assigning our own c_str() is safe.
    TStrData* d = text ? RecordFromCString(text, CStringLength(text)) : NewRecord(kMinCapacity, 0, 0);
    Release(mData);
    mData = d;
    return *this;
}

// The temporary copies the bytes before the old record is released, so they may point into this
// string's own buffer.
void str::assign(const char* bytes, int byteCount) { *this = str(bytes, byteCount); }

// ---- Sharing ---------------------------------------------------------------------

void str::makePrivate(int minCapacity) const {
    TStrData* old = mData;
    int bytes = byteLength();
    int capacity = bytes + 1;
    if (minCapacity > capacity) capacity = std::max(minCapacity, kMinCapacity);
    TStrData* d = NewRecord(capacity, bytes, old->mCharCount.load(kRelaxed));
    std::memcpy(d->mBytes, old->mBytes, static_cast<size_t>(bytes) + 1);
    mData = d;
    // Comes last because this may have become the final reference while the bytes were being
    // copied.
    Release(old);
}

// Afterwards this string is the sole holder of its record and may write to it. The capacity asked
// for includes the terminator. A null record stays null, so callers that write have to deal with
// that case themselves.
void str::unshare(int minCapacity) {
    if (!mData) return;
    if (mData->mRefCount.load(std::memory_order_acquire) > 1) {
        makePrivate(minCapacity);
    } else if (minCapacity > 0) {
        EnsureCapacity(mData, minCapacity);
    }
}

void str::unshareForRead() const {
    // Even reading by index moves the cache, so a thread that did not create a shared record takes
    // its own copy. The creating thread goes on using the original, and a record with one holder
    // is not copied, whichever thread made it.
    if (mData && mData->mRefCount.load(std::memory_order_acquire) > 1 &&
        mData->mOwnerThread != GetCurrentThreadIndex()) {
        makePrivate();
    }
}

// ---- Reading ---------------------------------------------------------------------

const char* str::c_str() const { return mData ? mData->mBytes : ""; }

// Walks the text once and stores the result in the record, so the other strings that share it
// profit too.
int str::length() const {
    if (!mData) return 0;
    int count = mData->mCharCount.load(kRelaxed);
    if (count >= 0) return count;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(mData->mBytes);
    int off = 0;
    count = 0;
    while (b[off] != 0) {
        off = StepForward(b, off);
        ++count;
    }
    mData->mCharCount.store(count, kRelaxed);
    // The walk ended at the terminator, so its offset is the byte length as well.
    if (mData->mByteLength.load(kRelaxed) < 0) mData->mByteLength.store(off, kRelaxed);
    return count;
}

int str::byteLength() const {
    if (!mData) return 0;
    int n = mData->mByteLength.load(kRelaxed);
    // The length is unknown after the long path of vsprintf().
    if (n < 0) {
        n = CStringLength(mData->mBytes);
        mData->mByteLength.store(n, kRelaxed);
    }
    return n;
}

bool str::isAscii() const {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(c_str()); *p; ++p) {
        if (*p & 0x80) return false;
    }
    return true;
}

int str::resolveIndex(int index) const {
    if (index < 0) {
        // Negative indices count from the end: with 5 characters, -1 becomes 4 and -9 is held at
        // 0. There is no upper limit here, so callers compare the result with length().
        index += length();
        if (index < 0) index = 0;
    }
    return index;
}

int str::charAt(int index) const {
    if (!mData) return 0;
    // Has to come before OffsetOf, which writes the cache, and before any pointer into the bytes
    // is taken, since it may replace the record.
    unshareForRead();
    index = resolveIndex(index);
    if (index >= length()) return 0;
    return DecodeUtf8(mData->mBytes + OffsetOf(mData, index));
}

int str::compare(const str& other, int flags) const {
    if (mData == other.mData) return 0;
    if (mData && other.mData) return CompareBytes(mData->mBytes, other.mData->mBytes, flags & kIgnoreCase);
    // Exactly one record is null here, as two null ones compared equal above. An empty record
    // equals a null one, and any other text sorts after it.
    const TStrData* only = mData ? mData : other.mData;
    if (only->mBytes[0] == 0) return 0;
    return mData ? 1 : -1;
}

const char* str::numberText(int index) const {
    if (!mData) return nullptr;
    unshareForRead();
    index = resolveIndex(index);
    // Index 0 is let through even for empty text; the caller then parses an empty string and gets
    // 0.
    if (index != 0 && index >= length()) return nullptr;
    return mData->mBytes + OffsetOf(mData, index);
}

int str::toInt(int index) const {
    const char* p = numberText(index);
    if (!p) return 0;
    long v = std::strtol(p, nullptr, 10);
    // long can be wider than int, so "3000000000" is held at INT_MAX instead of losing its upper
    // bits.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

unsigned int str::toUInt(int index, int base) const {
    const char* p = numberText(index);
    if (!p) return 0;
    // Base 0 is allowed and lets strtoul go by the prefix: "0x1F" gives 31 and "017" gives 15.
    if (base != 0 && (base < 2 || base > 36)) {
        LogLine("ERROR: str::toUInt called with an invalid base");
        return 0;
    }
    unsigned long v = std::strtoul(p, nullptr, base);
    return v > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(v);
}

float str::toFloat(int index) const {
    const char* p = numberText(index);
    return p ? std::strtof(p, nullptr) : 0.0f;
}

// ---- Searching -------------------------------------------------------------------

int str::searchStart(int start, bool backwards) const {
    int len = length();
    if (start == kDefaultSearchStart) return backwards ? len - 1 : 0;
    // May return the length itself. With 5 characters and start 9 the result is 5, which callers
    // treat as no match forwards and as character 4 backwards.
    return std::min(len, resolveIndex(start));
}

int str::find(int codePoint, int flags, int start) const {
    // Code point 0 is refused because DecodeUtf8 also returns 0 for malformed bytes, which would
    // then match.
    if (!mData || codePoint <= 0) return -1;
    unshareForRead();
    int len = length();
    if (len == 0) return -1;
    bool backwards = flags & kBackwards;
    int n = searchStart(start, backwards);
    if (n >= len) {
        if (!backwards) return -1;
        n = len - 1;
    }
    bool ignoreCase = flags & kIgnoreCase;
    // The wanted character is folded once here, and each character of the text as it is read.
    // Those from 128 up have to match exactly.
    if (ignoreCase && codePoint < 128) codePoint = AsciiToLower(codePoint);
    int endBonus = (flags & kReturnEnd) ? 1 : 0;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(mData->mBytes);
    if (backwards) {
        for (; n >= 0; --n) {
            // Neighbouring indices keep this cheap, since the cache is usually one step away.
            int c = DecodeUtf8(mData->mBytes + OffsetOf(mData, n));
            if (ignoreCase && c < 128) c = AsciiToLower(c);
            if (c == codePoint) return n + endBonus;
            if (flags & kAnchored) break;
        }
        return -1;
    }
    for (int off = OffsetOf(mData, n); n < len && b[off] != 0; ++n) {
        int c = DecodeUtf8(mData->mBytes + off);
        if (ignoreCase && c < 128) c = AsciiToLower(c);
        if (c == codePoint) return n + endBonus;
        // An anchored search tests the starting position and nothing else.
        if (flags & kAnchored) break;
        off = StepForward(b, off);
    }
    return -1;
}

// Tests for the needle at one character position. When ignoring case, the needle must already be
// in lower case, because only the text is folded here; find() does that beforehand.
bool str::matchesAt(int index, const str& needle, int needleChars, bool ignoreCase) const {
    int off = OffsetOf(mData, index);
    const char* text = mData->mBytes + off;
    const char* pattern = needle.c_str();
    if (!ignoreCase) {
        int patternBytes = needle.byteLength();
        // The length test comes first so that memcmp does not read past the end of the text.
        return patternBytes <= byteLength() - off &&
               std::memcmp(text, pattern, static_cast<size_t>(patternBytes)) == 0;
    }
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pattern);
    int to = 0, po = 0;
    for (int k = 0; k < needleChars; ++k) {
        if (t[to] == 0 || p[po] == 0) return false;
        int tc = DecodeUtf8(text + to);
        if (tc < 128) tc = AsciiToLower(tc);
        if (tc != DecodeUtf8(pattern + po)) return false;
        to = StepForward(t, to);
        po = StepForward(p, po);
    }
    return true;
}

// The needle is taken by value so that lowering it below leaves the caller's string alone.
int str::find(str needle, int flags, int start) const {
    if (!mData) return -1;
    unshareForRead();
    int len = length();
    if (len == 0) return -1;
    bool backwards = flags & kBackwards;
    int n = searchStart(start, backwards);
    if (n >= len) {
        if (!backwards) return -1;
        n = len - 1;
    }
    int needleChars = needle.length();
    // An empty needle matches at the starting position.
    if (needleChars == 0) return n;
    bool ignoreCase = flags & kIgnoreCase;
    if (ignoreCase) needle.toLower();
    int endBonus = (flags & kReturnEnd) ? needleChars : 0;
    if (backwards) {
        for (; n >= 0; --n) {
            if (matchesAt(n, needle, needleChars, ignoreCase)) return n + endBonus;
            if (flags & kAnchored) break;
        }
        return -1;
    }
    // Stops at the last position where the needle fits: "lo" in "hello" gives last = 3, and the
    // match there returns 3, or 5 with kReturnEnd. A needle longer than the text makes last
    // negative and the loop does not run.
    for (int last = len - needleChars; n <= last; ++n) {
        if (matchesAt(n, needle, needleChars, ignoreCase)) return n + endBonus;
        if (flags & kAnchored) break;
    }
    return -1;
}

int str::findFirstOf(const str& set, int start) const {
    if (!mData || set.byteLength() == 0) return -1;
    unshareForRead();
    int len = length();
    if (len == 0) return -1;
    int n = searchStart(start, false);
    if (n >= len) return -1;

    std::vector<int> members;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(set.c_str());
    for (int off = 0; s[off] != 0; off = StepForward(s, off)) {
        members.push_back(DecodeUtf8(set.c_str() + off));
    }
    // Sorted so that each character of the text needs a binary search instead of a pass over the
    // whole set.
    std::sort(members.begin(), members.end());

    const unsigned char* b = reinterpret_cast<const unsigned char*>(mData->mBytes);
    for (int off = OffsetOf(mData, n); n < len && b[off] != 0; ++n) {
        if (std::binary_search(members.begin(), members.end(), DecodeUtf8(mData->mBytes + off))) return n;
        off = StepForward(b, off);
    }
    return -1;
}

// ---- Building and changing -------------------------------------------------------

str operator+(const str& a, const str& b) {
    int la = a.byteLength();
    int lb = b.byteLength();
    // With one side empty the result shares the other side's record and nothing is copied.
    if (lb == 0) return a;
    if (la == 0) return b;
    TStrData* d =
        NewRecord(la + lb + 1, la + lb, SumIfKnown(KnownCharCount(a.mData), KnownCharCount(b.mData)));
    std::memcpy(d->mBytes, a.c_str(), static_cast<size_t>(la));
    // The extra byte brings the terminator along.
    std::memcpy(d->mBytes + la, b.c_str(), static_cast<size_t>(lb) + 1);
    return str(d, str::TAdopt{});
}

str operator+(const str& a, int codePoint) {
    char bytes[4];
    int n = codePoint == 0 ? 0 : EncodeUtf8(codePoint, bytes);
    if (n == 0) return a;
    int la = a.byteLength();
    TStrData* d = NewRecord(la + n + 1, la + n, SumIfKnown(KnownCharCount(a.mData), 1));
    std::memcpy(d->mBytes, a.c_str(), static_cast<size_t>(la));
    std::memcpy(d->mBytes + la, bytes, static_cast<size_t>(n));
    d->mBytes[la + n] = 0;
    return str(d, str::TAdopt{});
}

str& str::operator+=(const str& other) {
    int lb = other.byteLength();
    if (lb == 0) return *this;
    // Shares the other record instead of copying it; a later change to either string separates
    // them.
    if (!mData) return *this = other;
    int la = byteLength();
    if (other.mData == mData) {
        // Appending to itself: the source would move under a reallocation.
        int count = KnownCharCount(mData);
        TStrData* d = NewRecord(2 * la + 1, 2 * la, count >= 0 ? 2 * count : -1);
        std::memcpy(d->mBytes, mData->mBytes, static_cast<size_t>(la));
        std::memcpy(d->mBytes + la, mData->mBytes, static_cast<size_t>(la) + 1);
        Release(mData);
        mData = d;
        return *this;
    }
    // Both records are distinct from here on, so growing this one cannot move the source bytes.
    unshare(la + lb + 1);
    std::memcpy(mData->mBytes + la, other.mData->mBytes, static_cast<size_t>(lb));
    mData->mBytes[la + lb] = 0;
    mData->mByteLength.store(la + lb, kRelaxed);
    mData->mCharCount.store(SumIfKnown(KnownCharCount(mData), KnownCharCount(other.mData)), kRelaxed);
    return *this;
}

str& str::operator+=(int codePoint) {
    char bytes[4];
    int n = codePoint == 0 ? 0 : EncodeUtf8(codePoint, bytes);
    if (n == 0) return *this;
    if (!mData) return *this = str(codePoint);
    int la = byteLength();
    unshare(la + n + 1);
    std::memcpy(mData->mBytes + la, bytes, static_cast<size_t>(n));
    mData->mBytes[la + n] = 0;
    mData->mByteLength.store(la + n, kRelaxed);
    int count = KnownCharCount(mData);
    if (count >= 0) mData->mCharCount.store(count + 1, kRelaxed);
    return *this;
}

str& str::append(const char* bytes, int byteCount) {
    if (byteCount < 0 || (!bytes && byteCount > 0)) {
        LogLine("ERROR: str::append called with a bad byte range; ignored");
        return *this;
    }
    if (byteCount == 0) return *this;
    // Growing the buffer could move or free the bytes being appended, so a range inside it is
    // copied first. The nested call sees the copy's buffer and does not come back here.
    if (mData && bytes >= mData->mBytes && bytes < mData->mBytes + mData->mCapacity) {
        str copy(bytes, byteCount);
        return append(copy.c_str(), byteCount);
    }
    if (!mData) return *this = str(bytes, byteCount);
    int la = byteLength();
    unshare(la + byteCount + 1);
    std::memcpy(mData->mBytes + la, bytes, static_cast<size_t>(byteCount));
    mData->mBytes[la + byteCount] = 0;
    mData->mByteLength.store(la + byteCount, kRelaxed);
    // The bytes may complete a character begun earlier: appending C3 and then A9 makes one
    // character, not two. The count is therefore left for length() to measure.
    mData->mCharCount.store(-1, kRelaxed);
    return *this;
}

str& str::insert(int index, const str& text) {
    int tb = text.byteLength();
    if (tb == 0) return *this;
    // Inserting a string into itself would move the source during the edit, so the nested call
    // works from a separate record.
    if (text.mData == mData) return insert(index, str(text.c_str(), tb));
    int len = length();
    index = resolveIndex(index);
    if (index == 0) return *this = text + *this;
    // This and the line above also take care of a null record, whose length is 0, so the code
    // below has a record and an index inside the text.
    if (index >= len) return *this += text;

    int la = byteLength();
    unshare(la + tb + 1);
    int off = OffsetOf(mData, index);
    char* b = mData->mBytes;
    // Moves the tail with its terminator; the ranges can overlap, hence memmove. Inserting "cd" at
    // 2 in "abef" moves 3 bytes from offset 2 to offset 4.
    std::memmove(b + off + tb, b + off, static_cast<size_t>(la - off) + 1);
    std::memcpy(b + off, text.c_str(), static_cast<size_t>(tb));
    mData->mByteLength.store(la + tb, kRelaxed);
    mData->mCharCount.store(SumIfKnown(len, KnownCharCount(text.mData)), kRelaxed);
    // The cache now names the first inserted character, still at the same offset.
    mData->mCachedCharIndex = index;
    mData->mCachedByteOffset = off;
    return *this;
}

str& str::erase(int start, int count) {
    if (!mData) return *this;
    int len = length();
    if (len == 0) return *this;
    start = resolveIndex(start);
    if (start >= len || count == 0) return *this;

    unshare();
    int la = byteLength();
    int off1 = OffsetOf(mData, start);
    char* b = mData->mBytes;
    // Compared as a remainder so that a huge count cannot overflow start + count. A negative
    // count, or one that reaches the end, drops the whole tail.
    if (count > 0 && count < len - start) {
        int off2 = OffsetOf(mData, start + count);
        // Example: erasing 2 characters at 1 in "abcdef" moves 4 bytes, "def" and the terminator,
        // from offset 3 to offset 1 and leaves "adef".
        std::memmove(b + off1, b + off2, static_cast<size_t>(la - off2) + 1);
        mData->mByteLength.store(la - (off2 - off1), kRelaxed);
        mData->mCharCount.store(len - count, kRelaxed);
    } else {
        b[off1] = 0;
        mData->mByteLength.store(off1, kRelaxed);
        mData->mCharCount.store(start, kRelaxed);
    }
    // The lookup of off2 left the cache behind the removed part, where its offset no longer holds.
    // The start of the cut is right in both cases.
    mData->mCachedCharIndex = start;
    mData->mCachedByteOffset = off1;
    return *this;
}

str& str::replace(const str& from, const str& to, int flags, int start) {
    // An empty pattern would match everywhere without consuming anything.
    if (!mData || from.byteLength() == 0 || length() == 0) return *this;
    // Own copies: either may share this string's record, which is about to change.
    const str pattern(from);
    const str replacement(to);
    // kReturnEnd is dropped because the edit needs the start of the match, and kAll is handled by
    // the loop itself.
    const int findFlags = flags & (kIgnoreCase | kBackwards | kAnchored);
    const int fromChars = pattern.length();
    const int toChars = replacement.length();
    const int toBytes = replacement.byteLength();

    for (int next = start;;) {
        int index = find(pattern, findFlags, next);
        if (index < 0) break;
        // Done after a match is found, so text without one stays shared. In later rounds the
        // record is already private and this does nothing.
        unshare();
        int la = byteLength();
        int off1 = OffsetOf(mData, index);
        // Measured in the text: a case-blind match may differ from the pattern in bytes.
        int off2 = OffsetOf(mData, index + fromChars);
        int grow = toBytes - (off2 - off1);
        // Has to come before b is read, since growing may move the buffer.
        if (grow > 0) EnsureCapacity(mData, la + grow + 1);
        char* b = mData->mBytes;
        std::memmove(b + off1 + toBytes, b + off2, static_cast<size_t>(la - off2) + 1);
        std::memcpy(b + off1, replacement.c_str(), static_cast<size_t>(toBytes));
        mData->mByteLength.store(la + grow, kRelaxed);
        int count = KnownCharCount(mData);
        if (count >= 0) mData->mCharCount.store(count + toChars - fromChars, kRelaxed);
        // The lookup of off2 moved the cache behind the match, and the edit has shifted the bytes
        // there, so it is set back to the start of the replacement.
        mData->mCachedCharIndex = index;
        mData->mCachedByteOffset = off1;

        if (!(flags & kAll)) break;
        if (flags & kBackwards) {
            next = index - 1;
            // A negative start would count from the end of the text and begin the search anew.
            if (next < 0) break;
        } else {
            // Continues behind the replacement, so inserted text is not searched again. Replacing
            // "-" by "--" in "a-b-c" matches at 1, goes on at 3 and matches next at 4.
            next = index + toChars;
        }
    }
    return *this;
}

str& str::toLower() {
    if (!mData) return *this;
    // Looks for a capital first, so that text without one keeps its shared record.
    const char* p = mData->mBytes;
    while (*p && !(*p >= 'A' && *p <= 'Z')) ++p;
    if (!*p) return *this;
    unshare();
    for (char* q = mData->mBytes; *q; ++q) {
        // Bytes of longer sequences are outside A to Z and stay as they are, so the lengths and
        // the cache remain valid.
        if (*q >= 'A' && *q <= 'Z') *q = static_cast<char>(*q + ('a' - 'A'));
    }
    return *this;
}

str str::substr(int start, int count) const {
    if (!mData) return str();
    unshareForRead();
    int len = length();
    if (len == 0) return str();
    start = resolveIndex(start);
    if (start >= len) return str();
    // A count of -1 means up to the end. With "hello", start -3 becomes 2 and gives "llo".
    if (count == -1 || count > len - start) count = len - start;
    if (count <= 0) return str();
    // The whole text is returned by sharing the record.
    if (start == 0 && count == len) return *this;
    int off1 = OffsetOf(mData, start);
    // Follows the lookup of off1, so the walk covers just the characters being copied.
    int off2 = OffsetOf(mData, start + count);
    TStrData* d = NewRecord(off2 - off1 + 1, off2 - off1, count);
    std::memcpy(d->mBytes, mData->mBytes + off1, static_cast<size_t>(off2 - off1));
    d->mBytes[off2 - off1] = 0;
    return str(d, TAdopt{});
}

void str::reserve(int capacity) {
    int bytes = byteLength();
    // The capacity includes the terminator, so 20 leaves room for 19 bytes of text. A request that
    // is too small is raised to fit the present text.
    capacity = std::max({capacity, kMinCapacity, bytes + 1});
    TStrData* d = NewRecord(capacity, bytes, KnownCharCount(mData));
    // A null record works too: c_str() gives an empty string and one terminator byte is copied.
    std::memcpy(d->mBytes, c_str(), static_cast<size_t>(bytes) + 1);
    Release(mData);
    mData = d;
}

str str::sprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    str result = vsprintf(format, args);
    va_end(args);
    return result;
}

str str::vsprintf(const char* format, va_list args) {
    if (!format) {
        LogLine("ERROR: str::sprintf called without a format");
        return str();
    }
    char local[4096];
    va_list pass;
    // A va_list is used up by one pass, so each call of vsnprintf gets its own copy and args stays
    // ready for the second.
    va_copy(pass, args);
    int n = std::vsnprintf(local, sizeof local, format, pass);
    va_end(pass);
    if (n < 0 || static_cast<size_t>(n) > kMaxByteLength) {
        LogLine(str("ERROR: str::sprintf could not format \"") + format + "\"");
        return str();
    }
    // n leaves out the terminator: 4095 bytes still fit the local buffer, while 4096 need the
    // second pass below.
    if (n < static_cast<int>(sizeof local)) return str(RecordFromCString(local, n), TAdopt{});

    // The lengths stay unknown, so they are measured from what the second pass really writes.
    TStrData* d = NewRecord(n + 1, -1, -1);
    va_copy(pass, args);
    std::vsnprintf(d->mBytes, static_cast<size_t>(n) + 1, format, pass);
    va_end(pass);
    return str(d, TAdopt{});
}

}  // namespace KS50
