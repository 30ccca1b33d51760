#pragma once

#include <cstdint>
#include <memory>

#include "core/sound/TSoundDataSource.h"

struct OggVorbis_File;

namespace KS50 {

// An Ogg Vorbis file decoded on demand, read through the engine's files
// either while playing (streaming) or from a copy of the whole compressed
// file kept in memory.
class TOggDataSource : public TSoundDataSource {
public:
    TOggDataSource();
    ~TOggDataSource() override;

    uint32_t Read(void* destination, uint32_t offset, uint32_t count) override;
    uint64_t GetSize() override { return mSize; }
    uint32_t GetSampleRate() override { return mSampleRate; }
    uint32_t GetChannels() override { return mChannels; }
    double GetDuration() override { return mDuration; }

    // Opens name, else name + ".ogg" (silently false when neither opens).
    // False with a log line when the file is not Ogg Vorbis.
    virtual bool Open(str name, bool stream);

private:
    struct TDecoderDeleter {
        void operator()(OggVorbis_File* decoder) const;
    };

    uint32_t mSampleRate = 0;
    uint32_t mChannels = 0;
    double mDuration = 0.0;
    uint64_t mSize = 0;
    std::unique_ptr<OggVorbis_File, TDecoderDeleter> mDecoder;
    // Where the last read ended; a read elsewhere seeks first.
    uint32_t mPosition = 0;
    // A seek failed: the decoder is not at mPosition.
    bool mSeekNeeded = false;
};

// The builder registered for "ogg". Sounds loaded into memory that last under
// two seconds are decoded at once into a TMemDataSource; longer ones keep
// only the compressed bytes unless uncompressed keeping is switched on.
class TOggDataSourceBuilder : public TSoundDataSourceBuilder {
public:
    boost::shared_ptr<TSoundDataSource> Create(const str& name, bool stream) override;

    // The "keepogguncompressed" setting, read once on the main thread by the
    // sound manager so that loader threads never touch the settings map.
    static void SetKeepUncompressed(bool keep);
    static bool GetKeepUncompressed();
};

// Registers the one Ogg builder under "ogg".
void RegisterOggDataSource();

}  // namespace KS50
