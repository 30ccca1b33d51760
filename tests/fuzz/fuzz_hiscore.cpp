// The hi-score file as it lies in the player's folder: enciphered text and
// its enciphered checksum.
#include "FuzzHiscores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TFuzzFolder::Write(fuzz::HiscorePath(), data, size);
    fuzz::CheckHiscores(data, size);
    return 0;
}
