/*
 * Decodes a sound once into a heap block and serves later reads by copying from it.
 */
#include "core/sound/TMemDataSource.h"

#include <cstring>

namespace KS50 {

boost::shared_ptr<TMemDataSource> TMemDataSource::Create(TSoundDataSource& source) {
    boost::shared_ptr<TMemDataSource> memory(new TMemDataSource());
    memory->mChannels = source.GetChannels();
    memory->mSampleRate = source.GetSampleRate();
    memory->mDuration = source.GetDuration();
    memory->mSize = static_cast<uint32_t>(source.GetSize());
    if (memory->mSize > 0) {
        // Zeroed, so that what the read leaves out plays as silence.
        memory->mData.reset(static_cast<uint8_t*>(std::calloc(memory->mSize, 1)));
        // An empty source skips this block and gives a valid object of size 0, unlike a failed
        // allocation.
        if (!memory->mData) return boost::shared_ptr<TMemDataSource>();
        source.Read(memory->mData.get(), 0, memory->mSize);
    }
    return memory;
}

uint32_t TMemDataSource::Read(void* destination, uint32_t offset, uint32_t count) {
    if (offset >= mSize) return 0;
    // Comparing with the bytes left avoids overflow in offset + count. With 100 bytes held, a read
    // of 50 at 80 returns 20.
    const uint32_t n = count > mSize - offset ? mSize - offset : count;
    std::memcpy(destination, mData.get() + offset, n);
    return n;
}

}  // namespace KS50
