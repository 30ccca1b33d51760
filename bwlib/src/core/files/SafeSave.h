#pragma once

#include <cstddef>
#include <functional>

#include "core/foundation/str.h"

namespace KS50 {

// Hands one piece of a file's contents to the disk; false when it did not all arrive.
using TSaveChunkWriter = std::function<bool(const void* bytes, size_t size)>;
// Produces a whole file through the writer it is given; false abandons the save.
using TSaveProducer = std::function<bool(const TSaveChunkWriter& write)>;

// Replaces the disk file behind an engine file name so that a failed or
// interrupted save never costs the previous contents: everything is written and
// flushed to a temporary file beside it, which is renamed over the old file only
// when all of it arrived. The temporary file is made by its path, so the
// resource map only ever learns the real name.
//
// False when nothing was replaced; every failure is logged in one line naming
// the file and the reason. error, when given, gets the reason as an errno
// value (ENAMETOOLONG for a name the file layer refuses as too long), 0 after
// a save that replaced the file.
bool SaveFileSafely(const str& engineName, const void* bytes, size_t size, int* error = nullptr);
bool SaveFileSafely(const str& engineName, const TSaveProducer& produce, int* error = nullptr);

// The same for a disk path that is not an engine file name; its folder must exist.
bool SaveDiskFileSafely(const str& path, const void* bytes, size_t size);

// The temporary file a safe save of the disk path writes first.
str SafeSaveTempPath(const str& path);

// Deletes the disk file behind an engine file name and forgets the name; false
// when the name is no disk file or the file stays. A file already gone counts
// as deleted.
bool RemoveFile(const str& engineName);

}  // namespace KS50
