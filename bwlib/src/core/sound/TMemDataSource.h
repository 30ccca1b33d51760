#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/sound/TSoundDataSource.h"

namespace KS50 {

// The whole decoded PCM of another source, held in memory.
class TMemDataSource : public TSoundDataSource {
public:
    // Decodes all of source with one read; bytes the read does not deliver
    // (a truncated file) stay silent. Empty when the memory cannot be had.
    static boost::shared_ptr<TMemDataSource> Create(TSoundDataSource& source);

    uint32_t Read(void* destination, uint32_t offset, uint32_t count) override;
    uint64_t GetSize() override { return mSize; }
    uint32_t GetSampleRate() override { return mSampleRate; }
    uint32_t GetChannels() override { return mChannels; }
    double GetDuration() override { return mDuration; }

private:
    struct TFree {
        void operator()(uint8_t* data) const { std::free(data); }
    };

    TMemDataSource() = default;

    std::unique_ptr<uint8_t, TFree> mData;
    uint32_t mSize = 0;
    uint32_t mChannels = 0;
    uint32_t mSampleRate = 0;
    double mDuration = 0.0;
};

}  // namespace KS50
