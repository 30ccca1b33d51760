/*
 * Hands out fixed-size float records by moving pointers between a free and a live list; the floats
 * themselves are never touched, so a reused slot keeps its old values. Init fills the free list,
 * Allocate takes a record off it, AddParticle makes it live and RemoveParticle gives it back.
 * Between Allocate and AddParticle a record is in neither list and not counted.
 */
#include "core/particles/TParticleCollection.h"

#include <new>

#include "core/foundation/LogLine.h"
#include "core/foundation/str.h"

namespace KS50 {

TParticleCollection::TParticleCollection() : mLive(new TList()), mFree(new TList()) {}

TParticleCollection::~TParticleCollection() {
    Clear();
    delete mLive;
    delete mFree;
}

bool TParticleCollection::Init(int32_t count, int32_t floatsPerParticle, float* buffer) {
    Clear();
    // Dividing keeps the check itself from overflowing: 1000 particles may have up to 2147483
    // floats each. A zero count skips the division.
    if (count < 0 || floatsPerParticle < 0 || (count > 0 && floatsPerParticle > INT32_MAX / count)) {
        LogLine(str::sprintf("TParticleCollection: cannot hold %d particles of %d floats", count,
                             floatsPerParticle));
        return false;
    }
    float* storage = buffer;
    if (!storage) {
        storage = new (std::nothrow) float[size_t(count) * size_t(floatsPerParticle)];
        if (!storage) {
            LogLine(str::sprintf("TParticleCollection: no memory for %d particles", count));
            return false;
        }
    }
    mStorage = storage;
    mExternal = buffer != nullptr;
    mCapacity = count;
    mRecordSize = floatsPerParticle * int32_t(sizeof(float));
    // Pushing to the front reverses the order: 3 slots of 4 floats are handed out at offsets 8, 4,
    // 0.
    for (int32_t i = 0; i < count; ++i) mFree->push_front(mStorage + size_t(i) * size_t(floatsPerParticle));
    return true;
}

float* TParticleCollection::Allocate() {
    if (mFree->empty()) return nullptr;
    float* record = mFree->front();
    mFree->pop_front();
    return record;
}

void TParticleCollection::AddParticle(float* record) {
    mLive->push_front(record);
    ++mLiveCount;
}

void TParticleCollection::RemoveParticle(const TList::TIterator& position) {
    // Read first, since the erase invalidates the position.
    float* record = *position;
    if (!mLive->erase(position)) return;
    mFree->push_front(record);
    --mLiveCount;
}

std::list<float*>::iterator TParticleCollection::RemoveParticle(std::list<float*>::iterator position) {
    float* record = *position;
    const std::list<float*>::iterator next = mLive->GetItems().erase(position);
    mFree->push_front(record);
    --mLiveCount;
    return next;
}

void TParticleCollection::Clear() {
    // Tested before the reset below, while mExternal still describes this storage.
    if (!mExternal) delete[] mStorage;
    mStorage = nullptr;
    mExternal = false;
    mCapacity = 0;
    mRecordSize = 0;
    mLive->clear();
    mFree->clear();
    mLiveCount = 0;
}

}  // namespace KS50
