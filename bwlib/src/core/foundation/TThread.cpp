#include "core/foundation/TThread.h"

#include <cerrno>

#include "core/foundation/TBwTLS.h"

namespace KS50 {

TThreadData::TThreadData() : mStopFlag(new TStopFlag(false)) {
    pthread_attr_init(&mAttributes);
    pthread_attr_setdetachstate(&mAttributes, PTHREAD_CREATE_JOINABLE);
}

TThreadData::~TThreadData() { pthread_attr_destroy(&mAttributes); }

TThread::TThread() : mData(new TThreadData()) {}

TThread::~TThread() {
    Join();
    delete mData;
    mData = nullptr;
}

int TThread::Start() {
    // Starting over a running thread would lose its handle and it could
    // never be joined.
    if (mData->mRunning) return EBUSY;
    int result = pthread_create(&mData->mThread, &mData->mAttributes, &TThread::ThreadMain, this);
    mData->mRunning = (result == 0);
    return result;
}

void* TThread::ThreadMain(void* arg) {
    TThread* self = static_cast<TThread*>(arg);
    AssignThreadIndex();
    // The body keeps the flag alive on its own, whatever the object does.
    boost::shared_ptr<TStopFlag> stop = self->mData->mStopFlag;
    self->Run(stop.get());
    return nullptr;
}

void TThread::RequestStop() {
    if (mData) mData->mStopFlag->store(true);
}

bool TThread::IsStopRequested() const { return !mData || mData->mStopFlag->load(); }

void TThread::Join() {
    if (!mData) return;
    RequestStop();
    if (mData->mRunning) {
        // A body joining itself gets EDEADLK; its stop request stays in force.
        if (pthread_join(mData->mThread, nullptr) != 0) return;
        mData->mRunning = false;
    }
    mData->mStopFlag->store(false);
}

}  // namespace KS50
