#pragma once

#include <cstdint>
#include <list>

#include "core/foundation/TBwLinkList.h"

namespace KS50 {

// Particles as fixed-size float records in one buffer: the live records in
// one list, the unused slots in another, most recently freed first.
class TParticleCollection {
public:
    using TList = TBwLinkList<float*>;

    TParticleCollection();
    virtual ~TParticleCollection();
    TParticleCollection(const TParticleCollection&) = delete;
    TParticleCollection& operator=(const TParticleCollection&) = delete;

    // Drops every particle and the previous storage, then takes count slots
    // of floatsPerParticle floats from buffer (kept by the caller), or from
    // a buffer of its own when buffer is null. False, leaving no storage,
    // for a negative size or a buffer that cannot be made.
    bool Init(int32_t count, int32_t floatsPerParticle, float* buffer);
    // A free slot taken off the free list; null when every slot is in use.
    // The caller hands it to AddParticle.
    float* Allocate();
    // Puts a record taken with Allocate at the front of the live list.
    void AddParticle(float* record);
    // The slot goes to the front of the free list: it is the next one handed out.
    void RemoveParticle(const TList::TIterator& position);
    // The same at a position of GetLiveItems; returns the position after it.
    std::list<float*>::iterator RemoveParticle(std::list<float*>::iterator position);
    int32_t GetCount() const { return mLiveCount; }
    void Clear();

    bool HasStorage() const { return mStorage != nullptr; }
    float* GetStorage() const { return mStorage; }
    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetRecordSize() const { return mRecordSize; }
    TList& GetLiveList() { return *mLive; }
    std::list<float*>& GetLiveItems() { return mLive->GetItems(); }
    TList& GetFreeList() { return *mFree; }

private:
    float* mStorage = nullptr;
    int32_t mCapacity = 0;
    // Bytes per record.
    int32_t mRecordSize = 0;
    bool mExternal = false;
    TList* mLive;
    TList* mFree;
    int32_t mLiveCount = 0;
};

}  // namespace KS50
