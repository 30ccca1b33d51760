#pragma once
// Shared by the decoder fuzz targets: the input bytes as an engine memory file.

#include <cstddef>
#include <cstdint>

#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"

namespace fuzz {

inline void DropLogLine(const char*) {}

// Registers the bytes under name for the life of the object.
class TFuzzFile {
public:
    TFuzzFile(const char* name, const uint8_t* data, size_t size) : mName(name) {
        // Failure logs on every bad input; the fuzzer's own output is what matters.
        static const bool quiet = (KS50::SetLogHook(&DropLogLine), true);
        (void)quiet;
        static const uint8_t kEmpty = 0;
        KS50::AddMemoryFile(name, size ? data : &kEmpty, size);
    }
    ~TFuzzFile() { KS50::AddMemoryFile(mName, nullptr, 0); }
    TFuzzFile(const TFuzzFile&) = delete;
    TFuzzFile& operator=(const TFuzzFile&) = delete;

private:
    const char* mName;
};

}  // namespace fuzz
