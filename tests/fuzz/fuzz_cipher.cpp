// The settings cipher over stored values: raw and Base64 text forms and the
// string form deciphered from any bytes; and what is enciphered or encoded
// comes back as it was.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "core/persist/TCipher.h"

namespace {

// The first call passes no buffer and returns the size needed; the second fills a buffer of that
// size and must return 0. A size of zero or less gives an empty result, not a failure, since
// arbitrary bytes need not decipher.
std::vector<uint8_t> Decipher(KS50::TCipher& cipher, const uint8_t* bytes, int length, bool text) {
    const int needed = cipher.DecryptBuffer(bytes, length, nullptr, 0, text);
    std::vector<uint8_t> plain(needed > 0 ? static_cast<size_t>(needed) : 0);
    if (needed > 0 && cipher.DecryptBuffer(bytes, length, plain.data(), needed, text) != 0)
        fuzz::Fail("deciphering into the size asked for fails");
    return plain;
}

// Asks for the size first, as Decipher does, but here a size of zero or less fails: even empty
// input must encipher to at least one byte.
std::vector<uint8_t> Encipher(KS50::TCipher& cipher, const uint8_t* bytes, int length, bool text) {
    const int needed = cipher.EncryptBuffer(bytes, length, nullptr, 0, text);
    std::vector<uint8_t> out(needed > 0 ? static_cast<size_t>(needed) : 0);
    if (needed <= 0 || cipher.EncryptBuffer(bytes, length, out.data(), needed, text) != 0)
        fuzz::Fail("enciphering into the size asked for fails");
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    // Keeps the casts of sizes to int below from overflowing.
    if (size > (1u << 20)) return 0;
    static KS50::TCipher cipher("fuzzKEY12345");
    const int length = static_cast<int>(size);
    // Stops at the first zero byte, or at size if there is none, as the input is not terminated.
    const std::string text(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));
    const KS50::str textString(text.c_str(), static_cast<int>(text.size()));

    for (bool textForm : {false, true}) {
        // The input itself as ciphertext: the result is dropped, only the size check inside
        // applies.
        Decipher(cipher, data, length, textForm);
        const std::vector<uint8_t> sealed = Encipher(cipher, data, length, textForm);
        // The text form ends in its zero byte, which is not part of the text.
        const int sealedLength = static_cast<int>(sealed.size()) - (textForm ? 1 : 0);
        const std::vector<uint8_t> opened = Decipher(cipher, sealed.data(), sealedLength, textForm);
        // Empty input skips memcmp, whose pointers might be null.
        if (opened.size() != size || (size > 0 && std::memcmp(opened.data(), data, size) != 0))
            fuzz::Fail("deciphering what was enciphered gives other bytes");
    }

    cipher.DecryptString(textString);
    if (cipher.DecryptString(cipher.EncryptString(textString)) != textString)
        fuzz::Fail("a string enciphered and deciphered changes");

    // Three bytes for each started group of four characters, plus a spare: 5 characters give room
    // for 7, and the count may be at most 6.
    std::vector<uint8_t> decoded((text.size() + 3) / 4 * 3 + 1);
    const int count = KS50::Base64Decode(decoded.data(), text.c_str(), static_cast<int>(text.size()));
    if (count < 0 || static_cast<size_t>(count) > decoded.size() - 1)
        fuzz::Fail("Base64 decodes past its room");
    // Four characters for each started group of three bytes, plus one: 4 bytes give 9.
    std::vector<char> encoded((size + 2) / 3 * 4 + 1);
    const int chars = KS50::Base64Encode(encoded.data(), data, length);
    std::vector<uint8_t> again(static_cast<size_t>(chars) / 4 * 3 + 1);
    const int back = KS50::Base64Decode(again.data(), encoded.data(), chars);
    if (back != length || (size > 0 && std::memcmp(again.data(), data, size) != 0))
        fuzz::Fail("Base64 decoding what was encoded gives other bytes");
    return 0;
}
