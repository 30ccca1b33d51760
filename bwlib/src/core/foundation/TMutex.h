#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "core/foundation/str.h"

namespace KS50 {

// The POSIX side of a TMutex: a recursive pthread mutex and the depth of the
// thread holding it.
class TMutexData {
public:
    TMutexData();
    ~TMutexData();
    TMutexData(const TMutexData&) = delete;
    TMutexData& operator=(const TMutexData&) = delete;

    // timeoutMs -1 waits for ever. Logs and returns false when the mutex
    // could not be taken in time.
    bool Lock(int timeoutMs);
    // False (after logging) when the calling thread did not hold the mutex.
    bool Unlock();

    bool IsHeldByCurrentThread() const;
    // The calling thread's recursion depth; 0 for any thread not holding it.
    int GetDepth() const;
    const str& GetName() const { return mName; }

private:
    void LogUnlockError(int error) const;

    // Touched only by the thread holding mMutex.
    int32_t mDepth = 0;
    pthread_mutex_t mMutex;
    str mName;
    // Which thread holds the mutex (0 when free), so other threads can tell
    // without reading the depth.
    std::atomic<uintptr_t> mHolder{0};
};

// Recursive mutex with a millisecond time-out that remembers the thread index
// of the thread that locked it last.
class TMutex {
public:
    TMutex();
    virtual ~TMutex();
    TMutex(const TMutex&) = delete;
    TMutex& operator=(const TMutex&) = delete;

    bool Lock(int timeoutMs = -1);
    void Unlock();

    // Successful locks minus unlocks; readable from any thread.
    int GetLockCount() const { return mLockCount.load(); }
    // Thread index of the most recent locker; unlocking leaves it as it is.
    int GetOwner() const { return mOwner.load(); }
    bool IsHeldByCurrentThread() const { return mData->IsHeldByCurrentThread(); }

    // Gives up every hold of the calling thread and returns how many there
    // were; 0 and nothing changes when the caller does not hold the mutex.
    int UnlockAll();
    // Takes the mutex count times again, after UnlockAll.
    void Relock(int count);

private:
    TMutexData* mData;
    std::atomic<int32_t> mLockCount{0};
    std::atomic<int32_t> mOwner{0};
};

// Holds a mutex (waiting for ever) until Unlock or the end of the scope.
class TMutexLocker {
public:
    explicit TMutexLocker(TMutex* mutex) : mMutex(mutex), mHeld(mutex && mutex->Lock(-1)) {}
    explicit TMutexLocker(TMutex& mutex) : TMutexLocker(&mutex) {}
    ~TMutexLocker() { Unlock(); }
    TMutexLocker(const TMutexLocker&) = delete;
    TMutexLocker& operator=(const TMutexLocker&) = delete;

    void Unlock() {
        if (mHeld) {
            mHeld = false;
            mMutex->Unlock();
        }
    }
    bool IsHeld() const { return mHeld; }

private:
    TMutex* mMutex;
    bool mHeld;
};

}  // namespace KS50
