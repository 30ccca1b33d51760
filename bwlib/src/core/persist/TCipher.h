#pragma once

#include <cstdint>

#include "core/foundation/str.h"

namespace KS50 {

// Blowfish: 16 rounds, ECB, with count-byte padding (every byte of the pad
// holds the pad's length, 1 to 8).
class TBlowfish {
public:
    TBlowfish();
    ~TBlowfish();
    TBlowfish(const TBlowfish&) = delete;
    TBlowfish& operator=(const TBlowfish&) = delete;

    void SetKey(const uint8_t* key, int length);
    void EncryptBlock(uint32_t& left, uint32_t& right) const;
    void DecryptBlock(uint32_t& left, uint32_t& right) const;
    // New arrays (delete[]); outLength receives their size.
    uint8_t* Encrypt(const uint8_t* data, int length, int* outLength) const;
    uint8_t* Decrypt(const uint8_t* data, int length, int* outLength) const;

    int GetLastLength() const { return mLastLength; }
    void SetLastLength(int length) { mLastLength = length; }

private:
    uint32_t* mS[4];
    uint32_t* mP;
    int mLastLength = 0;
};

// The settings cipher, keyed from a key text (normally the setting
// "encryptionkey"); raw bytes or their Base64 text form.
class TCipher {
public:
    explicit TCipher(const str& keyText);
    ~TCipher();
    TCipher(const TCipher&) = delete;
    TCipher& operator=(const TCipher&) = delete;

    // 0 after filling the destination; otherwise the size it needs.
    int EncryptBuffer(const uint8_t* source, int sourceLength, uint8_t* destination, int capacity,
                      bool textForm);
    int DecryptBuffer(const uint8_t* source, int sourceLength, uint8_t* destination, int capacity,
                      bool textForm);
    str EncryptString(const str& text);
    str DecryptString(const str& text);
    int GetLastLength() const;

private:
    TBlowfish* mEngine;
};

// The text form: standard alphabet, "=" padding, no line breaks. The encoder
// writes 4 characters per 3 bytes, rounded up, and no terminator; the decoder
// needs room for 3 bytes per 4 characters, rounded up. Both return the count.
int Base64Encode(char* destination, const uint8_t* source, int length);
int Base64Decode(uint8_t* destination, const char* source, int length);

}  // namespace KS50
