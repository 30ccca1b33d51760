#pragma once
// The logical state file: the log of item state changes a location saves per
// profile and replays on load. Little-endian, no header: a u32 count, then per
// entry a u32 name length (its bytes plus one), the name's bytes, a zero byte
// and the u32 state.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lantern_works {

struct StateLogEntry {
    std::string name;
    unsigned int state;
};
typedef std::vector<StateLogEntry> StateLog;

// The file's exact bytes.
std::string EncodeStateLog(const StateLog& log);

// Reads no byte past size and reserves nothing from a count. Keeps the whole
// entries before any damage (a cut, a count larger than its entries, a name
// length of 0 or longer than the rest) and answers false when there was some.
// A name without a zero byte within its length is taken up to its length.
bool DecodeStateLog(const unsigned char* data, size_t size, StateLog& out);

// The stamp of a file's bytes that the game state saved with it carries.
uint32_t StateLogStamp(const void* bytes, size_t size);

// Replaces the file in one step, so a failure keeps the old one; false then
// (the failure is logged in one line). The game state, when there is one, is
// stamped with the file left on the disk.
bool WriteStateLogFile(const std::string& path, const StateLog& log);

// False only when the file does not open (the log stays empty). A damaged file
// keeps its whole entries, is logged in one line naming it and answers true.
// A file whose stamp differs from the game state's is logged in one line.
bool ReadStateLogFile(const std::string& path, StateLog& out);

}  // namespace lantern_works
