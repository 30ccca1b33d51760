/*
 * Keeps one integer per thread in a pthread key, and on top of it hands out small thread indexes.
 * AssignThreadIndex draws the next number from a shared atomic counter and stores it for the
 * calling thread, where GetCurrentThreadIndex reads it back.
 */
#include "core/foundation/TBwTLS.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>

#include "core/foundation/LogLine.h"

namespace KS50 {

struct TBwTLS::TKey {
    pthread_key_t key;
    bool valid;
};

TBwTLS::TBwTLS() : mKey(new TKey{}) {
    // No destructor is given: the values are plain integers, with nothing to free when a thread
    // ends.
    int err = pthread_key_create(&mKey->key, nullptr);
    mKey->valid = (err == 0);
    if (err != 0) {
        char line[96];
        std::snprintf(line, sizeof line, "ERROR: TBwTLS failed pthread_key_create.  error code = %d", err);
        LogLine(line);
    }
}

TBwTLS::~TBwTLS() {
    if (mKey->valid) {
        int err = pthread_key_delete(mKey->key);
        if (err != 0) {
            char line[96];
            std::snprintf(line, sizeof line, "ERROR: TBwTLS failed pthread_key_delete.  error code = %d", err);
            LogLine(line);
        }
    }
    delete mKey;
}

void TBwTLS::Set(uintptr_t value) {
    // Without a valid key the value is dropped, and Get keeps answering 0.
    if (mKey->valid) pthread_setspecific(mKey->key, reinterpret_cast<void*>(value));
}

uintptr_t TBwTLS::Get() const {
    if (!mKey->valid) return 0;
    return reinterpret_cast<uintptr_t>(pthread_getspecific(mKey->key));
}

namespace {
std::atomic<int> gNextThreadIndex{0};
}

TBwTLS& GetThreadIndexKey() {
    // Never destroyed: threads may still read their index while the process exits.
    static TBwTLS* key = new TBwTLS();
    return *key;
}

// Also 0 in a thread that has not called AssignThreadIndex.
int GetCurrentThreadIndex() { return static_cast<int>(GetThreadIndexKey().Get()); }

void AssignThreadIndex() {
    // The first caller gets 0, the next 1; calling again in the same thread takes a new number.
    int index = gNextThreadIndex.fetch_add(1, std::memory_order_acq_rel);
    GetThreadIndexKey().Set(static_cast<uintptr_t>(index));
}

}  // namespace KS50
