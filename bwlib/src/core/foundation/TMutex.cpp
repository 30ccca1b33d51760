#include "core/foundation/TMutex.h"

#include <cerrno>
#include <cstdint>

#include "core/foundation/LogLine.h"
#include "core/foundation/TBwTLS.h"
#include "core/foundation/bwStrFormat.h"
#include "core/foundation/THostServices.h"

namespace KS50 {

namespace {

// The address of a thread-local byte tells live threads apart, including the
// ones that never got a thread index (those all read 0).
uintptr_t CurrentThreadToken() {
    static thread_local char token;
    return reinterpret_cast<uintptr_t>(&token);
}

unsigned int LowAddressBits(const void* p) {
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(p));
}

}  // namespace

TMutexData::TMutexData() : mName(str::getFormatted("KestrelMutex.%08x", LowAddressBits(this))) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mMutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

TMutexData::~TMutexData() { pthread_mutex_destroy(&mMutex); }

bool TMutexData::Lock(int timeoutMs) {
    int err;
    if (timeoutMs == -1) {
        err = pthread_mutex_lock(&mMutex);
    } else {
        uint32_t start = HostTimeMs();
        for (;;) {
            err = pthread_mutex_trylock(&mMutex);
            if (err != EBUSY) break;
            uint32_t elapsed = HostTimeMs() - start;
            if (static_cast<int64_t>(elapsed) >= timeoutMs) break;
            HostSleep(1);
        }
    }
    // Any error other than busy (too deep a recursion, a broken mutex) would
    // not clear by retrying, so it fails at once instead of spinning.
    if (err != 0) {
        LogLine(str::getFormatted("Failed to lock TMutex %s.", mName));
        return false;
    }
    ++mDepth;
    mHolder.store(CurrentThreadToken());
    return true;
}

bool TMutexData::Unlock() {
    uintptr_t holder = mHolder.load();
    if (holder != CurrentThreadToken()) {
        if (holder == 0) {
            LogLine(str::getFormatted("Attempt to unlock %s by TMutexData 0x%08x that does not have lock.",
                                      mName, LowAddressBits(this)));
        } else {
            // Held by another thread: its depth is not ours to touch, and the
            // POSIX unlock would only refuse.
            LogUnlockError(EPERM);
        }
        return false;
    }
    if (--mDepth == 0) mHolder.store(0);
    int err = pthread_mutex_unlock(&mMutex);
    if (err != 0) {
        if (mDepth == 0) mHolder.store(CurrentThreadToken());
        ++mDepth;
        LogUnlockError(err);
        return false;
    }
    return true;
}

void TMutexData::LogUnlockError(int error) const {
    const char* name = error == EINVAL ? "Invalid Mutex" : error == EPERM ? "Mutex not locked" : "Unknown";
    LogLine(str::getFormatted("TMutex::Unlock : Failed with error code %s(%d)", name, error));
}

bool TMutexData::IsHeldByCurrentThread() const { return mHolder.load() == CurrentThreadToken(); }

int TMutexData::GetDepth() const { return IsHeldByCurrentThread() ? mDepth : 0; }

TMutex::TMutex() : mData(new TMutexData()) {}

TMutex::~TMutex() { delete mData; }

bool TMutex::Lock(int timeoutMs) {
    if (!mData->Lock(timeoutMs)) return false;
    mOwner.store(GetCurrentThreadIndex());
    mLockCount.fetch_add(1);
    return true;
}

void TMutex::Unlock() {
    // A refused unlock leaves the count as it was.
    bool held = mData->IsHeldByCurrentThread();
    if (held) mLockCount.fetch_sub(1);
    if (!mData->Unlock() && held) mLockCount.fetch_add(1);
}

int TMutex::UnlockAll() {
    int depth = mData->GetDepth();
    for (int i = 0; i < depth; ++i) Unlock();
    return depth;
}

void TMutex::Relock(int count) {
    for (int i = 0; i < count; ++i) Lock(-1);
}

}  // namespace KS50
