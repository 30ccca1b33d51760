#pragma once

#include <cstdint>
#include <vector>

#include "core/foundation/str.h"

namespace KS50 {

// The most a file of the player's folder is read whole: far above any real
// save, preferences or log file, far below what would stall the start.
constexpr long kMaxWholeFileBytes = 64L * 1024 * 1024;

enum class TWholeFile {
    kRead,     // a regular file within the limit
    kMissing,  // nothing to read
    kRefused,  // there, but no regular file or over the limit (logged in one line)
};

// A disk path that a library opens itself, looked at without opening it.
TWholeFile CheckDiskFile(const str& path, long limit = kMaxWholeFileBytes, long* size = nullptr);

// The whole contents of an engine file; bytes stay empty unless kRead.
TWholeFile ReadWholeFile(const str& name, std::vector<uint8_t>& bytes, long limit = kMaxWholeFileBytes);

}  // namespace KS50
