#include "core/foundation/TBwSemaphore.h"

#include <cerrno>

namespace KS50 {

TBwSemaphore::TBwSemaphore() : mSemaphore(new sem_t) { sem_init(mSemaphore, 0, 0); }

TBwSemaphore::~TBwSemaphore() {
    sem_destroy(mSemaphore);
    delete mSemaphore;
}

void TBwSemaphore::Signal() { sem_post(mSemaphore); }

void TBwSemaphore::Wait() {
    // A signal handler interrupting the wait is not a wake-up.
    while (sem_wait(mSemaphore) != 0 && errno == EINTR) {
    }
}

}  // namespace KS50
