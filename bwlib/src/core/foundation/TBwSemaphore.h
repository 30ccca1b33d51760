#pragma once

#include <semaphore.h>

namespace KS50 {

// Counting semaphore, starting at 0.
class TBwSemaphore {
public:
    TBwSemaphore();
    virtual ~TBwSemaphore();
    TBwSemaphore(const TBwSemaphore&) = delete;
    TBwSemaphore& operator=(const TBwSemaphore&) = delete;

    // Adds one, waking one waiter.
    void Signal();
    // Takes one, waiting as long as it takes.
    void Wait();

private:
    sem_t* mSemaphore;
};

}  // namespace KS50
