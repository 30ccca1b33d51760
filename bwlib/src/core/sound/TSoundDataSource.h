#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/foundation/str.h"

namespace KS50 {

// The decoded sound of one file as interleaved signed 16-bit little-endian
// PCM, addressed by byte offset. One source serves every playing instance of
// its sound: each caller passes its own offset to every read, and all reads
// of the process are serialised by the spoolers, so a source has no lock.
class TSoundDataSource {
public:
    TSoundDataSource() = default;
    TSoundDataSource(const TSoundDataSource&) = delete;
    TSoundDataSource& operator=(const TSoundDataSource&) = delete;
    virtual ~TSoundDataSource() = default;

    // Bytes written to destination; fewer than count only at the end of the
    // data (0 at or after the end).
    virtual uint32_t Read(void* destination, uint32_t offset, uint32_t count) = 0;
    // Frames x channels x 2.
    virtual uint64_t GetSize() = 0;
    virtual uint32_t GetSampleRate() = 0;
    virtual uint32_t GetChannels() = 0;
    // Seconds.
    virtual double GetDuration() = 0;
};

// Makes the sources of one file extension.
class TSoundDataSourceBuilder {
public:
    // Empty when the file does not open or cannot be decoded. With stream the
    // source reads its file while playing; without, it keeps what it needs in memory.
    virtual boost::shared_ptr<TSoundDataSource> Create(const str& name, bool stream) = 0;
    virtual ~TSoundDataSourceBuilder() = default;
};

// The registry of builders by extension (no dot, case-sensitive). Filled at
// start-up before any sound loads and only read afterwards; it does not own
// the builders.
void RegisterSoundDataSourceBuilder(const str& extension, TSoundDataSourceBuilder* builder);

// The name itself when that file exists, else the name with the first
// registered extension (in extension order) that makes an existing file, else "".
str FindSoundFile(const str& name);

// A source from the builder of the name's extension or, when the name has no
// registered extension, from the builder of the first extension that makes
// an existing file (given the name as asked). Empty when none does.
boost::shared_ptr<TSoundDataSource> CreateSoundDataSource(const str& name, bool stream);

}  // namespace KS50
