/*
 * Checks the cipher from the bottom up: the Blowfish engine against published answers, the Base64
 * functions, and then TCipher, which joins both and takes part of its key from settings. Plain
 * data gets filler that ends in a count byte and is enciphered block by block, optionally turned
 * into Base64 text with a terminating zero. The buffer calls return the size needed when the
 * destination is null or too small, and 0 once done, after which GetLastLength gives the length.
 * TextUnderKey builds expected results directly from the engine, so TCipher's key handling is
 * compared with an explicit key.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/foundation/TPlatform.h"
#include "core/persist/TCipher.h"
#include "support/LogCapture.h"

using namespace KS50;

namespace {

// Its first three characters, QWE, end the twelve-character keys in the tests below.
constexpr char kCipherFallbackKey[] = "QWERTYUIOPAS";

std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string ToHex(const uint8_t* bytes, int count) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (int i = 0; i < count; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

uint32_t Word(const std::vector<uint8_t>& bytes, int at) {
    // The first byte is the highest, the order in which the published answers are written. The
    // casts come before the shifts because a byte promoted to int could overflow when shifted by
    // 24.
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}

std::string Base64(const uint8_t* bytes, int count) {
    // Room for four characters per three bytes begun: 8 bytes give (8 + 2) / 3 * 4 = 12. The text
    // is then cut to the count that Base64Encode returns.
    std::string text((count + 2) / 3 * 4, '?');
    text.resize(Base64Encode(&text[0], bytes, count));
    return text;
}

// The text form of plain (and its terminating zero) under an engine keyed
// with exactly the key text given, decoded as the cipher decodes it.
std::string TextUnderKey(const std::string& keyText, const std::string& plain) {
    // The whole rounded-up buffer becomes the key, not just the decoded bytes. ABCDE has five
    // characters, which makes 6 bytes, and those the decoder leaves alone stay zero and count as
    // key.
    std::vector<uint8_t> key((keyText.size() + 3) / 4 * 3, 0);
    Base64Decode(key.data(), keyText.data(), static_cast<int>(keyText.size()));
    if (key.empty()) key.push_back(0);
    TBlowfish engine;
    engine.SetKey(key.data(), static_cast<int>(key.size()));
    int rawSize = 0;
    // The engine returns an array that the caller has to release with delete[]. The added 1 takes
    // the terminating zero in, as EncryptString does.
    uint8_t* raw = engine.Encrypt(reinterpret_cast<const uint8_t*>(plain.c_str()),
                                  static_cast<int>(plain.size()) + 1, &rawSize);
    std::string text = Base64(raw, rawSize);
    delete[] raw;
    return text;
}

class Cipher : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops settings left by other tests, above all encryption, which decides how key texts
        // are treated.
        TPlatform::ClearConfig();
        TPlatform::SetConfig("encryptionfallbackkey", kCipherFallbackKey);
    }
    void TearDown() override { TPlatform::ClearConfig(); }
};

}  // namespace

TEST(Blowfish, PublishedKnownAnswers) {
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
        {"F0E1D2", "FEDCBA9876543210", "E9C2B70A1BC65CF3"},
        {"F0E1D2C3B4A59687", "FEDCBA9876543210", "E87A244E2CC85E82"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F", "FEDCBA9876543210", "93142887EE3BE15C"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> key = FromHex(c.key);
        const std::vector<uint8_t> plain = FromHex(c.plain);
        TBlowfish engine;
        engine.SetKey(key.data(), static_cast<int>(key.size()));
        uint32_t left = Word(plain, 0);
        uint32_t right = Word(plain, 4);
        // Both block calls change the two words in place, so deciphering starts from the result
        // just compared and must lead back to the plain block.
        engine.EncryptBlock(left, right);
        uint8_t out[8];
        for (int i = 0; i < 4; ++i) {
            out[i] = static_cast<uint8_t>(left >> (24 - 8 * i));
            out[4 + i] = static_cast<uint8_t>(right >> (24 - 8 * i));
        }
        EXPECT_EQ(ToHex(out, 8), c.cipher) << "key " << c.key;
        engine.DecryptBlock(left, right);
        EXPECT_EQ(left, Word(plain, 0)) << "key " << c.key;
        EXPECT_EQ(right, Word(plain, 4)) << "key " << c.key;
    }
}

TEST(Base64, PublishedVectorsBothWays) {
    const struct {
        const char* plain;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        const int plainLength = static_cast<int>(std::strlen(c.plain));
        EXPECT_EQ(Base64(reinterpret_cast<const uint8_t*>(c.plain), plainLength), c.text);
        // One byte more than the largest result, filled with a marker. For Zg== that is 4 bytes,
        // of which one is decoded, so the check also covers unused places inside the group of
        // three.
        std::vector<uint8_t> decoded(std::strlen(c.text) / 4 * 3 + 1, 0xEE);
        const int count = Base64Decode(decoded.data(), c.text, static_cast<int>(std::strlen(c.text)));
        EXPECT_EQ(std::string(decoded.begin(), decoded.begin() + count), c.plain) << c.text;
        EXPECT_EQ(decoded[count], 0xEE) << "wrote past its count: " << c.text;
    }
}

TEST(Base64, DecoderToleratesMissingPaddingAndForeignCharacters) {
    // Each group of four is decoded by itself, so padding in the middle does not end the text:
    // Zg==Zg== gives f twice. In the last case Z is 25 and the two foreign bytes are 0, which
    // yields 0x64 and 0x00, and the one = drops the third byte.
    const struct {
        std::string text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"Zg", {'f'}},
        {"Zm8", {'f', 'o'}},
        {"Zg==Zg==", {'f', 'f'}},
        {"A===", {0}},
        // Outside the alphabet counts as 0, high bytes included.
        {"\xFF\x80!.", {0, 0, 0}},
        {"Z\xC3\xA9=", {0x64, 0x00}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> decoded((c.text.size() + 3) / 4 * 3);
        decoded.resize(Base64Decode(decoded.data(), c.text.data(), static_cast<int>(c.text.size())));
        EXPECT_EQ(decoded, c.bytes) << c.text;
    }
}

TEST_F(Cipher, SizesConventionsAndRoundTripsOfBothForms) {
    TCipher cipher("abcdefghKLMN");
    EXPECT_EQ(cipher.GetLastLength(), 0);
    // Filler is added even to full blocks: 8 bytes become 16 raw ones, which make 24 characters
    // and with the zero 25. In general the raw size is (plain / 8 + 1) * 8.
    const struct {
        int plain, raw, text;
    } cases[] = {{0, 8, 13}, {7, 8, 13}, {8, 16, 25}, {15, 16, 25}, {16, 24, 33}};
    for (const auto& c : cases) {
        std::vector<uint8_t> plain(c.plain);
        for (int i = 0; i < c.plain; ++i) plain[i] = static_cast<uint8_t>(i * 37 + 1);
        EXPECT_EQ(cipher.EncryptBuffer(plain.data(), c.plain, nullptr, 0, false), c.raw) << c.plain;
        EXPECT_EQ(cipher.EncryptBuffer(plain.data(), c.plain, nullptr, 0, true), c.text) << c.plain;

        // One byte short only gets the size back and nothing written.
        std::vector<uint8_t> raw(c.raw, 0xEE);
        EXPECT_EQ(cipher.EncryptBuffer(plain.data(), c.plain, raw.data(), c.raw - 1, false), c.raw);
        EXPECT_EQ(raw, std::vector<uint8_t>(c.raw, 0xEE));
        ASSERT_EQ(cipher.EncryptBuffer(plain.data(), c.plain, raw.data(), c.raw, false), 0);
        EXPECT_EQ(cipher.GetLastLength(), c.raw);

        std::vector<uint8_t> text(c.text, 0xEE);
        ASSERT_EQ(cipher.EncryptBuffer(plain.data(), c.plain, text.data(), c.text, true), 0);
        EXPECT_EQ(cipher.GetLastLength(), c.text);
        EXPECT_EQ(text.back(), 0);
        EXPECT_EQ(std::string(text.begin(), text.end() - 1), Base64(raw.data(), c.raw));

        // Back from the raw form, and from the text form as stored with its terminator.
        std::vector<uint8_t> back(c.plain);
        // data() of an empty vector may be null, which would turn the call into a size query, so
        // the empty case gets a real address.
        uint8_t spare = 0;
        uint8_t* destination = c.plain ? back.data() : &spare;
        EXPECT_EQ(cipher.DecryptBuffer(raw.data(), c.raw, nullptr, 0, false), c.plain);
        ASSERT_EQ(cipher.DecryptBuffer(raw.data(), c.raw, destination, c.plain, false), 0);
        EXPECT_EQ(back, plain);
        EXPECT_EQ(cipher.GetLastLength(), c.plain);
        std::fill(back.begin(), back.end(), 0);
        EXPECT_EQ(cipher.DecryptBuffer(text.data(), c.text, nullptr, 0, true), c.plain);
        ASSERT_EQ(cipher.DecryptBuffer(text.data(), c.text, destination, c.plain, true), 0);
        EXPECT_EQ(back, plain);
    }

    // Six characters and their terminator are eight raw bytes: twelve characters ending in one "=".
    EXPECT_EQ(cipher.EncryptString("123456").byteLength(), 12);
    EXPECT_EQ(cipher.EncryptString("123456").charAt(11), '=');

    for (const char* text :
         {"", "a", "Lantern Works", "h\xC3\xA9llo w\xC3\xB6rld", "0123456789abcdef0123456789"}) {
        const str enciphered = cipher.EncryptString(text);
        EXPECT_EQ(cipher.DecryptString(enciphered), text);
        // The string form carries the terminating zero.
        std::vector<uint8_t> decoded(enciphered.byteLength());
        decoded.resize(Base64Decode(decoded.data(), enciphered.c_str(), enciphered.byteLength()));
        std::vector<uint8_t> plain(decoded.size());
        ASSERT_EQ(cipher.DecryptBuffer(decoded.data(), static_cast<int>(decoded.size()), plain.data(),
                                       static_cast<int>(plain.size()), false),
                  0);
        EXPECT_EQ(cipher.GetLastLength(), static_cast<int>(std::strlen(text)) + 1);
        EXPECT_EQ(plain[cipher.GetLastLength() - 1], 0);
    }
    EXPECT_EQ(cipher.DecryptString(""), "");
}

TEST_F(Cipher, EqualPlainBlocksGiveEqualCipherBlocks) {
    TCipher cipher("abcdefghKLMN");
    const char plain[] = "SAMEBLOKSAMEBLOKother";
    std::vector<uint8_t> raw(24);
    // 21 bytes fill three blocks, 24 raw bytes. The first two hold the same eight letters and
    // blocks do not affect one another, so they encipher alike; the third holds "other" and its
    // filler.
    ASSERT_EQ(cipher.EncryptBuffer(reinterpret_cast<const uint8_t*>(plain), 21, raw.data(), 24, false), 0);
    EXPECT_EQ(ToHex(raw.data(), 8), ToHex(raw.data() + 8, 8));
    EXPECT_NE(ToHex(raw.data(), 8), ToHex(raw.data() + 16, 8));
}

TEST_F(Cipher, KeyTextsAreBroughtToTwelveCharactersEndingInTheFallbacksStart) {
    // Normally the key is nine characters plus QWE: a longer text is cut to nine, a shorter one is
    // filled from the fallback's start, so ABCDE becomes ABCDE, QWER and QWE. A text with
    // characters outside ASCII is dropped entirely and the fallback used in its place. The setting
    // morethan12 turns all this off and takes the text as it stands.
    const struct {
        const char* encryption;
        const char* keyText;
        const char* usedKey;
    } cases[] = {
        {"", "abcdefghiQWE", "abcdefghiQWE"},
        {"", "abcdefghKLMN", "abcdefghKQWE"},
        {"", "ABCDE", "ABCDEQWERQWE"},
        {"", "abcdefghijklmnopqrst", "abcdefghiQWE"},
        {"", "", "QWERTYUIOQWE"},
        {"", "cl\xC3\xA9", "QWERTYUIOQWE"},
        {"morethan12", "abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
        {"morethan12", "ABCDE", "ABCDE"},
    };
    for (const auto& c : cases) {
        TPlatform::SetConfig("encryption", c.encryption);
        TCipher cipher(c.keyText);
        EXPECT_EQ(std::string(cipher.EncryptString("probe").c_str()), TextUnderKey(c.usedKey, "probe"))
            << c.encryption << " " << c.keyText;
    }
    // Keys that differ only in the replaced characters are one key.
    TPlatform::SetConfig("encryption", "");
    EXPECT_EQ(TCipher("abcdefghiXYZ").EncryptString("probe"), TCipher("abcdefghiQWE").EncryptString("probe"));
    EXPECT_NE(TCipher("abcdefghjQWE").EncryptString("probe"), TCipher("abcdefghiQWE").EncryptString("probe"));
}

TEST_F(Cipher, KeysWithoutBytesGiveTheZeroKey) {
    // An all-zero key of any length schedules like the published zero key.
    TPlatform::SetConfig("encryption", "morethan12");
    const uint8_t zeros[8] = {};
    for (const char* keyText : {"", "AAAAAAAAAAAA", "A"}) {
        TCipher cipher(keyText);
        // Eight plain bytes need 16 raw ones because of the added filler block; only the first
        // block is compared.
        uint8_t raw[16];
        ASSERT_EQ(cipher.EncryptBuffer(zeros, 8, raw, sizeof(raw), false), 0);
        EXPECT_EQ(ToHex(raw, 8), "4EF997456198DD78") << '"' << keyText << '"';
    }
}

TEST_F(Cipher, MissingFallbackIsLoggedOnceAndTheKeyIsUsedAsGiven) {
    LogCapture log;
    TCipher withFallback("abcdefghijkl");  // a present fallback ends any earlier stretch without one
    // From here both ciphers lack the fallback, so neither cutting nor filling takes place: ABCDE
    // stays five characters long.
    TPlatform::ClearConfig();
    TCipher first("abcdefghijkl");
    TCipher second("ABCDE");
    EXPECT_EQ(LogCapture::CountStarting("The setting \"encryptionfallbackkey\" is missing"), 1);
    EXPECT_EQ(std::string(first.EncryptString("probe").c_str()), TextUnderKey("abcdefghijkl", "probe"));
    EXPECT_EQ(std::string(second.EncryptString("probe").c_str()), TextUnderKey("ABCDE", "probe"));

    // Once the setting is back, losing it again is worth a new line.
    TPlatform::SetConfig("encryptionfallbackkey", kCipherFallbackKey);
    TCipher restored("abcdefghijkl");
    TPlatform::SetConfig("encryptionfallbackkey", "Q\xC3\xA9");
    // A fallback key outside ASCII counts as none: the key text is used as given, with the same
    // result as first.
    TCipher broken("abcdefghijkl");
    EXPECT_EQ(LogCapture::CountStarting("The setting \"encryptionfallbackkey\" is not plain ASCII"), 1);
    EXPECT_EQ(broken.EncryptString("probe"), first.EncryptString("probe"));

    for (const std::string& line : LogCapture::Get()) {
        for (const char* secret : {"abcdefghijkl", "ABCDE", kCipherFallbackKey}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

TEST_F(Cipher, CountByteOutsideTheDataGivesAnEmptyResult) {
    // The last deciphered byte says how many bytes to drop from the end: 0x03 leaves 16 - 3 = 13,
    // 0x10 leaves none, and larger counts such as 0x11 also give 0. A count of zero drops nothing.
    const struct {
        uint8_t last;
        int plain;
    } cases[] = {{0x20, 0}, {0xF0, 0}, {0x11, 0}, {0x10, 0}, {0x03, 13}, {0x01, 15}, {0x00, 16}};
    TBlowfish engine;
    const uint8_t key[] = {1, 2, 3, 4, 5};
    engine.SetKey(key, sizeof(key));
    for (const auto& c : cases) {
        std::vector<uint8_t> data(16, 'x');
        data[15] = c.last;
        // Enciphered block by block with EncryptBlock, since Encrypt would add its own filler and
        // a proper count.
        for (int at = 0; at < 16; at += 8) {
            uint32_t left = Word(data, at);
            uint32_t right = Word(data, at + 4);
            engine.EncryptBlock(left, right);
            for (int i = 0; i < 4; ++i) {
                data[at + i] = static_cast<uint8_t>(left >> (24 - 8 * i));
                data[at + 4 + i] = static_cast<uint8_t>(right >> (24 - 8 * i));
            }
        }
        int plain = -1;
        uint8_t* out = engine.Decrypt(data.data(), 16, &plain);
        EXPECT_EQ(plain, c.plain) << int(c.last);
        delete[] out;
    }
    int none = -1;
    uint8_t* out = engine.Decrypt(nullptr, 0, &none);
    EXPECT_EQ(none, 0);
    delete[] out;
}

TEST_F(Cipher, DecipheringArbitraryInputStaysInsideIt) {
    TCipher cipher("abcdefghKLMN");
    // A fixed seed makes each run use the same input, so a failure can be repeated.
    std::mt19937 random(2024);
    // Mixes Base64 letters and padding with characters outside the alphabet; the terminating zero
    // is left out of the choice by the - 1 below.
    const char kChars[] = "ABCZabz09+/=!\xC3\xFF \x01";
    for (int round = 0; round < 1500; ++round) {
        const int n = static_cast<int>(random() % 70);
        std::vector<uint8_t> bytes(n);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        // The raw form comes first because the text round overwrites the bytes with characters
        // from kChars, which are also what DecryptString gets afterwards.
        for (bool textForm : {false, true}) {
            if (textForm) {
                for (uint8_t& b : bytes) b = static_cast<uint8_t>(kChars[b % (sizeof(kChars) - 1)]);
            }
            const int needed = cipher.DecryptBuffer(bytes.data(), n, nullptr, 0, textForm);
            ASSERT_GE(needed, 0);
            ASSERT_LE(needed, n);
            // Exactly sized, so the sanitizer sees any write past it.
            std::vector<uint8_t> out(needed);
            uint8_t spare = 0;
            EXPECT_EQ(cipher.DecryptBuffer(bytes.data(), n, needed ? out.data() : &spare, needed, textForm),
                      0);
            EXPECT_EQ(cipher.GetLastLength(), needed);
        }
        const str text(reinterpret_cast<const char*>(bytes.data()), n);
        EXPECT_LE(cipher.DecryptString(text).byteLength(), n);
    }
}

TEST_F(Cipher, InvalidArgumentsAreLoggedAndProduceNothing) {
    LogCapture log;
    TCipher cipher("abcdefghKLMN");
    uint8_t out[32];
    EXPECT_EQ(cipher.EncryptBuffer(nullptr, 4, out, sizeof(out), false), 0);
    EXPECT_EQ(cipher.DecryptBuffer(out, -1, out, sizeof(out), true), 0);
    EXPECT_EQ(cipher.GetLastLength(), 0);
    EXPECT_EQ(Base64Encode(reinterpret_cast<char*>(out), out, -3), 0);
    EXPECT_EQ(Base64Decode(out, nullptr, 4), 0);
    // One message for each of the two TCipher calls; the Base64 functions reject their input with
    // 0 and add none under this prefix.
    EXPECT_EQ(LogCapture::CountStarting("TCipher::"), 2);
}
