/*
 * Turns a log of item names and states into the bytes of the logical state file and back, and
 * writes and reads that file. Encoding and decoding work on memory alone; the two file functions
 * wrap them, log what went wrong and deal with the game state. A hash of the file's bytes ties the
 * two saves together: writing puts it into the game state, so the log has to be written before the
 * game state is saved, and reading compares it.
 */
#include "engine/lo/LogicalStateLog.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/files/WholeFile.h"
#include "core/foundation/LogLine.h"
#include "engine/core/GameState.h"
#include "engine/core/SaveEncoding.h"
#include "engine/core/SaveNotices.h"

namespace lantern_works {

namespace {

KS50::str EngineName(const std::string& path) {
    return KS50::str(path.c_str(), static_cast<int>(path.size()));
}

}  // namespace

// One entry "ab" with state 3 takes 15 bytes: 4 for the count, 4 for the length 3, 3 for the name
// with its zero byte and 4 for the state.
std::string EncodeStateLog(const StateLog& log) {
    SaveWriter out;
    out.U32(static_cast<uint32_t>(log.size()));
    for (const StateLogEntry& entry : log) {
        out.U32(static_cast<uint32_t>(entry.name.size()) + 1);
        for (char byte : entry.name) out.Byte(static_cast<uint8_t>(byte));
        out.Byte(0);
        out.U32(entry.state);
    }
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

bool DecodeStateLog(const unsigned char* data, size_t size, StateLog& out) {
    out.clear();
    SaveReader in(data, size);
    uint32_t count;
    if (!in.U32(count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length;
        if (!in.U32(length) || length == 0 || length > in.Left()) return false;
        // The length is bounded by the bytes left, so is what it allocates.
        StateLogEntry entry;
        entry.name.resize(length);
        if (!in.Bytes(&entry.name[0], length) || !in.U32(entry.state)) return false;
        entry.name.resize(strnlen(entry.name.data(), length));
        out.push_back(entry);
    }
    // Bytes after the last counted entry are not looked at and do not count as damage.
    return true;
}

uint32_t StateLogStamp(const void* bytes, size_t size) {
    // FNV-1a: tells two saves apart, guards against nothing worse.
    uint32_t hash = 2166136261u;
    // The product wraps modulo 2^32, and an empty input gives the start value.
    for (size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<const uint8_t*>(bytes)[i]) * 16777619u;
    return hash;
}

bool WriteStateLogFile(const std::string& path, const StateLog& log) {
    const std::string bytes = EncodeStateLog(log);
    const bool written = SaveProgressFile(EngineName(path), bytes.data(), bytes.size(), ProgressPart::kGame);
    if (!GameState::Exists()) return written;
    // The game state saved next is stamped with the file that is on the disk.
    GameState& state = GameState::Instance();
    std::vector<uint8_t> kept;
    if (written) {
        state.SetLogicalStateStamp(StateLogStamp(bytes.data(), bytes.size()));
    } else if (KS50::ReadWholeFile(EngineName(path), kept) == KS50::TWholeFile::kRead) {
        state.SetLogicalStateStamp(StateLogStamp(kept.data(), kept.size()));
    } else {
        state.ClearLogicalStateStamp();
    }
    return written;
}

bool ReadStateLogFile(const std::string& path, StateLog& out) {
    out.clear();
    std::vector<uint8_t> bytes;
    // Only a missing file ends here. An empty buffer goes on to the decoder, fails there for want
    // of a count, and so is logged as damaged with 0 entries and answered with true.
    if (KS50::ReadWholeFile(EngineName(path), bytes) == KS50::TWholeFile::kMissing) return false;
    uint32_t stamp = 0;
    if (GameState::Exists() && GameState::Instance().GetLogicalStateStamp(stamp) &&
        stamp != StateLogStamp(bytes.data(), bytes.size())) {
        KS50::LogLine(
            KS50::str::sprintf("The logical state file %s is not the one saved with its game state file "
                               "(a save that did not finish); both are used as they are",
                               path.c_str())
                .c_str());
    }
    if (!DecodeStateLog(bytes.data(), bytes.size(), out)) {
        KS50::LogLine(
            KS50::str::sprintf("The logical state file %s is damaged: %u whole state changes before the "
                               "damage are kept",
                               path.c_str(), static_cast<unsigned>(out.size()))
                .c_str());
    }
    return true;
}

}  // namespace lantern_works
