#pragma once

#include <pthread.h>

#include <atomic>
#include <boost/shared_ptr.hpp>

namespace KS50 {

using TStopFlag = std::atomic<bool>;

// What a thread object owns: the stop flag it shares with the running body,
// the POSIX handle and joinable attributes.
struct TThreadData {
    TThreadData();
    ~TThreadData();
    TThreadData(const TThreadData&) = delete;
    TThreadData& operator=(const TThreadData&) = delete;

    boost::shared_ptr<TStopFlag> mStopFlag;
    pthread_t mThread{};
    pthread_attr_t mAttributes;
    bool mRunning = false;
};

// Worker-thread base. Start, Join and destruction belong to the owning thread.
// A subclass must be joined before its own part is destroyed (the destructor
// here joins too late for a body that is still inside Run).
class TThread {
public:
    TThread();
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // The POSIX creation result; EBUSY while a thread started earlier has not
    // been joined.
    int Start();
    // Requests the stop, waits for the body to return and clears the flag so
    // the object can be started again.
    void Join();
    virtual void RequestStop();
    bool IsStopRequested() const;

protected:
    // The body: returns once *stop reads true or its work is done.
    virtual void Run(const TStopFlag* stop) = 0;

private:
    static void* ThreadMain(void* self);

    TThreadData* mData;
};

}  // namespace KS50
