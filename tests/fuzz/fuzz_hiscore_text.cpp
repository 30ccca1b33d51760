// The hi-score text after deciphering: the input is enciphered and given its
// checksum, as a save does, so that every input reaches the XML reader.
#include <cstring>
#include <vector>

#include "FuzzHiscores.h"

namespace {

void AppendEnciphered(KS50::TCipher& cipher, const uint8_t* bytes, int length, std::vector<uint8_t>& out) {
    const int needed = cipher.EncryptBuffer(bytes, length, nullptr, 0, false);
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(needed));
    if (cipher.EncryptBuffer(bytes, length, out.data() + start, needed, false) != 0)
        fuzz::Fail("the cipher does not encipher");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::HiscorePath();
    if (size > (1u << 20)) return 0;
    static KS50::TCipher cipher(fuzz::HiscoreKey());
    std::vector<uint8_t> file;
    AppendEnciphered(cipher, data, static_cast<int>(size), file);
    const uint32_t checksum = KS50::TBwHiscores::XorChecksum(file.data(), file.size());
    uint8_t checksumBytes[4];
    std::memcpy(checksumBytes, &checksum, sizeof(checksumBytes));
    AppendEnciphered(cipher, checksumBytes, 4, file);
    fuzz::TFuzzFolder::Write(path, file.data(), file.size());
    fuzz::CheckHiscores(data, size);
    return 0;
}
