/*
 * Enciphers and deciphers buffers and strings with Blowfish, with Base64 as the optional text
 * form. A cipher first brings its key text into a fixed shape, decodes that as Base64 and keys its
 * engine with the bytes, once, in the constructor. Each later call pads or unpads and runs the
 * engine over blocks of 8 bytes. Stored data can be read back only while key shaping, padding and
 * byte order stay exactly as they are. The engine returns new buffers that its caller must free,
 * while the cipher's buffer methods write into the caller's memory.
 */
#include "core/persist/TCipher.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <vector>

#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"

namespace KS50 {

// BlowfishTables.cpp, written by tools/blowfishtables.
extern const uint32_t kBlowfishInitialP[18];
extern const uint32_t kBlowfishInitialS[4][256];

namespace {

// The 16 rounds use one subkey each and the final step two more, which makes the 18 entries of the
// P array.
constexpr int kRounds = 16;
constexpr int kBlockBytes = 8;
// Twelve Base64 characters decode to at most 9 key bytes.
constexpr int kKeyTextLength = 12;
constexpr int kFallbackPrefixLength = 3;
// Lies just above the digit values 0 to 63, so it cannot be mistaken for one.
constexpr uint8_t kBase64Padding = 64;

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Filled at compile time. A character outside the alphabet keeps the value 0, the same as 'A', so
// decoding does not reject it.
struct TBase64Table {
    uint8_t value[256] = {};
    constexpr TBase64Table() {
        for (int i = 0; i < 64; ++i)
            value[static_cast<uint8_t>(kBase64Alphabet[i])] = static_cast<uint8_t>(i);
        value[static_cast<uint8_t>('=')] = kBase64Padding;
    }
};
constexpr TBase64Table kBase64Table;

uint32_t ReadBigEndian(const uint8_t* bytes) {
    // Built by shifts, so the result does not depend on the machine's byte order: 01 02 03 04
    // reads as 0x01020304.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

void WriteBigEndian(uint32_t word, uint8_t* bytes) {
    bytes[0] = static_cast<uint8_t>(word >> 24);
    bytes[1] = static_cast<uint8_t>(word >> 16);
    bytes[2] = static_cast<uint8_t>(word >> 8);
    bytes[3] = static_cast<uint8_t>(word);
}

// The round function of Blowfish: each byte of the word picks an entry from its own box. The
// additions are meant to wrap at 32 bits.
inline uint32_t Mix(const uint32_t* const* s, uint32_t x) {
    return ((s[0][x >> 24] + s[1][(x >> 16) & 0xFF]) ^ s[2][(x >> 8) & 0xFF]) + s[3][x & 0xFF];
}

// At least one byte of padding is added: 7 bytes become 8, and 8 become 16. The 64-bit type lets
// callers compare the size with INT_MAX before narrowing it.
int64_t RawSize(int64_t plainLength) { return (plainLength / kBlockBytes + 1) * kBlockBytes; }

int64_t Base64Length(int64_t byteCount) { return (byteCount + 2) / 3 * 4; }

// An upper bound that counts a started group as full; 5 characters reserve 6 bytes. The decoder
// returns the real count.
int64_t Base64DecodedCapacity(int64_t charCount) { return (charCount + 3) / 4 * 3; }

bool ValidBuffer(const void* data, int length) { return length >= 0 && (data || length == 0); }

// Each problem is logged once until the configuration changes again.
std::atomic<bool> gFallbackProblemLogged{false};
std::atomic<bool> gEmptyKeyLogged{false};

str FallbackKey() {
    const str fallback = TPlatform::GetConfig("encryptionfallbackkey", str());
    const char* problem = nullptr;
    if (fallback.byteLength() == 0) {
        problem = "The setting \"encryptionfallbackkey\" is missing; cipher keys are used without it.";
    } else if (!fallback.isAscii()) {
        problem =
            "The setting \"encryptionfallbackkey\" is not plain ASCII; cipher keys are used without it.";
    }
    if (!problem) {
        // A usable setting rearms the log, so a later problem is reported again.
        gFallbackProblemLogged.store(false);
        return fallback;
    }
    // The exchange returns the old flag, so only the first of several threads logs.
    if (!gFallbackProblemLogged.exchange(true)) LogLine(problem);
    return str();
}

// Brings the key text to its 12-character form unless the game asked for
// longer keys.
str NormalisedKeyText(const str& keyText) {
    if (TPlatform::GetConfig("encryption", str()) == "morethan12") return keyText;
    const str fallback = FallbackKey();
    // A key text that is not ASCII is replaced by the fallback as a whole. What remains is ASCII,
    // so character and byte counts agree in the steps below.
    str key = keyText.isAscii() ? keyText : fallback;
    // Short keys are filled from the fallback and long ones cut: "abcd" with the fallback
    // "0123456789" becomes "abcd01234567". Without a fallback a short key stays short.
    if (key.byteLength() != kKeyTextLength) key = (key + fallback).substr(0, kKeyTextLength);
    const int prefixLength = std::min(kFallbackPrefixLength, fallback.length());
    // The last three of the twelve places must hold the start of the fallback. With a fallback
    // beginning "XYZ", "abcdefghijkl" becomes "abcdefghiXYZ".
    const int at = kKeyTextLength - kFallbackPrefixLength;
    const str prefix = fallback.substr(0, prefixLength);
    if (prefixLength > 0 && key.length() >= at + prefixLength && key.substr(at, prefixLength) != prefix) {
        key = key.substr(0, at) + prefix + key.substr(at + prefixLength);
    }
    return key;
}

}  // namespace

TBlowfish::TBlowfish() {
    for (uint32_t*& box : mS) box = new uint32_t[256];
    mP = new uint32_t[18];
    // An engine that is never keyed still enciphers predictably.
    std::memcpy(mP, kBlowfishInitialP, sizeof(kBlowfishInitialP));
    for (int box = 0; box < 4; ++box)
        std::memcpy(mS[box], kBlowfishInitialS[box], sizeof(kBlowfishInitialS[box]));
}

TBlowfish::~TBlowfish() {
    for (uint32_t* box : mS) delete[] box;
    delete[] mP;
}

void TBlowfish::SetKey(const uint8_t* key, int length) {
    static const uint8_t kZeroByte = 0;
    if (!key || length <= 0) {
        key = &kZeroByte;
        length = 1;
    }
    // Keying starts again from the initial tables, so an earlier key leaves no trace in the new
    // schedule.
    std::memcpy(mP, kBlowfishInitialP, sizeof(kBlowfishInitialP));
    for (int box = 0; box < 4; ++box)
        std::memcpy(mS[box], kBlowfishInitialS[box], sizeof(kBlowfishInitialS[box]));

    // The key bytes repeat until all 18 words are filled. With 9 bytes, the third word takes byte
    // 8 and then bytes 0, 1 and 2.
    int next = 0;
    for (int i = 0; i < 18; ++i) {
        uint32_t word = 0;
        for (int k = 0; k < 4; ++k) {
            word = word << 8 | key[next];
            next = (next + 1) % length;
        }
        mP[i] ^= word;
    }

    // Each result is the input of the next step and is stored at once, so later steps already run
    // with the replaced entries. The pair carries on from the P array into the boxes; the order
    // cannot be changed.
    uint32_t left = 0;
    uint32_t right = 0;
    for (int i = 0; i < 18; i += 2) {
        EncryptBlock(left, right);
        mP[i] = left;
        mP[i + 1] = right;
    }
    for (uint32_t* box : mS) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

void TBlowfish::EncryptBlock(uint32_t& left, uint32_t& right) const {
    uint32_t l = left;
    uint32_t r = right;
    // Two rounds per pass with the halves in swapped roles, which spares the exchange after each
    // round. The crossed assignment at the end settles the halves.
    for (int i = 0; i < kRounds; i += 2) {
        l ^= mP[i];
        r ^= Mix(mS, l);
        r ^= mP[i + 1];
        l ^= Mix(mS, r);
    }
    left = r ^ mP[kRounds + 1];
    right = l ^ mP[kRounds];
}

void TBlowfish::DecryptBlock(uint32_t& left, uint32_t& right) const {
    uint32_t l = left;
    uint32_t r = right;
    // The same network with the subkeys taken backwards, from 17 down to 2 here and then 1 and 0
    // below.
    for (int i = kRounds + 1; i > 1; i -= 2) {
        l ^= mP[i];
        r ^= Mix(mS, l);
        r ^= mP[i - 1];
        l ^= Mix(mS, r);
    }
    left = r ^ mP[0];
    right = l ^ mP[1];
}

uint8_t* TBlowfish::Encrypt(const uint8_t* data, int length, int* outLength) const {
    // Set first, so that a refused call reports a length of 0 along with the null result.
    if (outLength) *outLength = 0;
    if (!ValidBuffer(data, length) || RawSize(length) > INT_MAX) {
        LogLine("TBlowfish::Encrypt: invalid data or length.");
        return nullptr;
    }
    const int size = static_cast<int>(RawSize(length));
    uint8_t* out = new uint8_t[size];
    if (length > 0) std::memcpy(out, data, length);
    // Each padding byte holds the number of padding bytes: 5 bytes of data get three 3s, and 8 get
    // a whole block of 8s. Deciphering reads the count from the last byte.
    std::memset(out + length, size - length, size - length);
    for (int at = 0; at < size; at += kBlockBytes) {
        uint32_t left = ReadBigEndian(out + at);
        uint32_t right = ReadBigEndian(out + at + 4);
        EncryptBlock(left, right);
        WriteBigEndian(left, out + at);
        WriteBigEndian(right, out + at + 4);
    }
    if (outLength) *outLength = size;
    return out;
}

uint8_t* TBlowfish::Decrypt(const uint8_t* data, int length, int* outLength) const {
    if (outLength) *outLength = 0;
    if (!ValidBuffer(data, length)) {
        LogLine("TBlowfish::Decrypt: invalid data or length.");
        return nullptr;
    }
    // An incomplete last block is filled up with zero bytes so that it can be deciphered as a
    // whole.
    const int64_t padded = (int64_t(length) + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
    // The whole padded buffer is handed back; delete[] does not care.
    uint8_t* out = new uint8_t[padded > 0 ? padded : 1]();
    // Empty input still gives a buffer to free, with a length of 0.
    if (length == 0) return out;
    std::memcpy(out, data, length);
    for (int64_t at = 0; at < padded; at += kBlockBytes) {
        uint32_t left = ReadBigEndian(out + at);
        uint32_t right = ReadBigEndian(out + at + 4);
        DecryptBlock(left, right);
        WriteBigEndian(left, out + at);
        WriteBigEndian(right, out + at + 4);
    }
    // Only the count byte is trusted, and only as far as it stays inside the data.
    const int plain = length - static_cast<int8_t>(out[length - 1]);
    // With 8 bytes, a last byte of 3 leaves 5, and 9 leaves none. The count is signed, so 0xFF
    // means -1; the result of 9 exceeds the data and becomes 0 too.
    if (outLength) *outLength = plain < 0 || plain > length ? 0 : plain;
    return out;
}

TCipher::TCipher(const str& keyText) : mEngine(new TBlowfish()) {
    const str key = NormalisedKeyText(keyText);
    // The vector keeps its full capacity whatever the decoder returns, so places it does not fill
    // are zero bytes of the key. Cutting it to the decoded count would change such keys and make
    // data stored under them unreadable.
    std::vector<uint8_t> keyBytes(Base64DecodedCapacity(key.byteLength()), 0);
    Base64Decode(keyBytes.data(), key.c_str(), key.byteLength());
    if (keyBytes.empty()) {
        if (!gEmptyKeyLogged.exchange(true))
            LogLine("The cipher key text is empty; the cipher uses a weak key.");
        keyBytes.push_back(0);
    }
    mEngine->SetKey(keyBytes.data(), static_cast<int>(keyBytes.size()));
}

TCipher::~TCipher() { delete mEngine; }

int TCipher::EncryptBuffer(const uint8_t* source, int sourceLength, uint8_t* destination, int capacity,
                           bool textForm) {
    const int64_t rawSize = RawSize(sourceLength);
    // The extra byte is the terminating zero of the text form. Four bytes of data need 8 raw, or
    // 12 characters and the zero, 13 in all.
    const int64_t needed = textForm ? Base64Length(rawSize) + 1 : rawSize;
    if (!ValidBuffer(source, sourceLength) || needed > INT_MAX) {
        LogLine("TCipher::EncryptBuffer: invalid source or length.");
        return 0;
    }
    // Asking for the size costs no encipherment.
    if (!destination || capacity < needed) return static_cast<int>(needed);

    int produced = 0;
    uint8_t* raw = mEngine->Encrypt(source, sourceLength, &produced);
    if (textForm) {
        const int count = Base64Encode(reinterpret_cast<char*>(destination), raw, produced);
        destination[count] = 0;
    } else {
        std::memcpy(destination, raw, produced);
    }
    delete[] raw;
    mEngine->SetLastLength(static_cast<int>(needed));
    return 0;
}

int TCipher::DecryptBuffer(const uint8_t* source, int sourceLength, uint8_t* destination, int capacity,
                           bool textForm) {
    if (!ValidBuffer(source, sourceLength)) {
        LogLine("TCipher::DecryptBuffer: invalid source or length.");
        return 0;
    }
    std::vector<uint8_t> decoded;
    if (textForm) {
        // A stored text may carry its terminating zero byte; the text ends there.
        const void* end = sourceLength > 0 ? std::memchr(source, 0, sourceLength) : nullptr;
        const int chars = end ? static_cast<int>(static_cast<const uint8_t*>(end) - source) : sourceLength;
        decoded.resize(Base64DecodedCapacity(chars));
        // Cut to the bytes really decoded, because the padding count is read from the last byte of
        // the data.
        decoded.resize(Base64Decode(decoded.data(), reinterpret_cast<const char*>(source), chars));
        source = decoded.data();
        sourceLength = static_cast<int>(decoded.size());
    }
    int plain = 0;
    // The plain length shows only after deciphering, so a size query does the full work here,
    // unlike in enciphering.
    uint8_t* bytes = mEngine->Decrypt(source, sourceLength, &plain);
    int result = plain;
    if (destination && capacity >= plain) {
        if (plain > 0) std::memcpy(destination, bytes, plain);
        mEngine->SetLastLength(plain);
        result = 0;
    }
    delete[] bytes;
    return result;
}

str TCipher::EncryptString(const str& text) {
    int rawSize = 0;
    // The terminating zero is enciphered too; it lets the reverse call find the end of the text.
    uint8_t* raw =
        mEngine->Encrypt(reinterpret_cast<const uint8_t*>(text.c_str()), text.byteLength() + 1, &rawSize);
    std::vector<char> chars(Base64Length(rawSize));
    const int count = Base64Encode(chars.data(), raw, rawSize);
    delete[] raw;
    return count > 0 ? str(chars.data(), count) : str();
}

str TCipher::DecryptString(const str& text) {
    std::vector<uint8_t> decoded(Base64DecodedCapacity(text.byteLength()));
    const int count = Base64Decode(decoded.data(), text.c_str(), text.byteLength());
    int plain = 0;
    uint8_t* bytes = mEngine->Decrypt(decoded.data(), count, &plain);
    const char* chars = reinterpret_cast<const char*>(bytes);
    // Ends at the first zero byte or, when there is none, at the plain length.
    const int length = plain > 0 ? static_cast<int>(strnlen(chars, plain)) : 0;
    str result = length > 0 ? str(chars, length) : str();
    delete[] bytes;
    return result;
}

// Reports the last delivery by one of the buffer methods; size queries and the string methods
// leave it unchanged.
int TCipher::GetLastLength() const { return mEngine->GetLastLength(); }

int Base64Encode(char* destination, const uint8_t* source, int length) {
    if (!destination || !ValidBuffer(source, length)) return 0;
    int out = 0;
    for (int at = 0; at < length; at += 3) {
        const int left = length - at;
        // Bytes missing at the end count as zero bits, and '=' marks their places: 4D 61 gives the
        // group 0x4D6100 and the text "TWE=". No terminating zero is written.
        const uint32_t group = uint32_t(source[at]) << 16 | (left > 1 ? uint32_t(source[at + 1]) << 8 : 0) |
                               (left > 2 ? source[at + 2] : 0);
        destination[out++] = kBase64Alphabet[group >> 18];
        destination[out++] = kBase64Alphabet[(group >> 12) & 63];
        destination[out++] = left > 1 ? kBase64Alphabet[(group >> 6) & 63] : '=';
        destination[out++] = left > 2 ? kBase64Alphabet[group & 63] : '=';
    }
    return out;
}

int Base64Decode(uint8_t* destination, const char* source, int length) {
    if (!destination || !ValidBuffer(source, length)) return 0;
    int out = 0;
    for (int at = 0; at < length; at += 4) {
        uint8_t values[4];
        for (int k = 0; k < 4; ++k) {
            // Characters missing at the end are taken as padding, so text without its '=' signs
            // decodes the same.
            values[k] =
                at + k < length ? kBase64Table.value[static_cast<uint8_t>(source[at + k])] : kBase64Padding;
        }
        // Padding in the last two places decides how many bytes the group yields: "TWE=" gives the
        // two bytes 4D 61, and "TQ==" gives 4D alone.
        int count = 3;
        if (values[3] == kBase64Padding) count = values[2] == kBase64Padding ? 1 : 2;
        // The padding value carries no bits.
        uint32_t group = 0;
        for (uint8_t value : values) group = group << 6 | (value & 63);
        for (int k = 0; k < count; ++k) destination[out++] = static_cast<uint8_t>(group >> (16 - 8 * k));
    }
    return out;
}

}  // namespace KS50
