// An Ogg Vorbis sound, opened streamed and from memory, then read through
// with a seek back to the start, as the spooler reads it.
#include <vector>

#include "FuzzInput.h"
#include "core/sound/TOggDataSource.h"

namespace {

void ReadThrough(KS50::TOggDataSource& source) {
    // Decoding is bounded so a lying header cannot make one input run for minutes.
    constexpr uint32_t kChunk = 16384;
    constexpr uint64_t kLimit = 8u << 20;
    std::vector<uint8_t> buffer(kChunk);
    uint64_t offset = 0;
    while (offset < kLimit) {
        const uint32_t got = source.Read(buffer.data(), uint32_t(offset), kChunk);
        if (got > kChunk) fuzz::Fail("a read wrote more than it was asked for");
        if (got == 0) break;
        offset += got;
    }
    (void)source.Read(buffer.data(), 0, kChunk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TFuzzFile file("fuzz.ogg", data, size);
    for (bool stream : {true, false}) {
        KS50::TOggDataSource source;
        if (source.Open("fuzz.ogg", stream)) ReadThrough(source);
    }
    return 0;
}
