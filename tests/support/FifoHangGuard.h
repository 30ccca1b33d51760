#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

// Runs a step that meets a FIFO in the player's folder; true when it came back
// by itself. Code that waits in open() on a FIFO with nobody at its other end
// would hang the suite: the wall-time wait here only guards that hang, and is
// generous so that a slow machine is never taken for one. When it runs out,
// the FIFO's other end is opened so the step returns, and the step counts as
// having waited.
template <class Step>
bool ReturnsWithoutWaitingOnFifo(const std::string& fifo, Step step) {
    std::future<void> done = std::async(std::launch::async, step);
    if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready) {
        done.get();
        return true;
    }
    // Read and write at once: frees an open() waiting for either end.
    const int freeing = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    done.wait();
    if (freeing >= 0) close(freeing);
    return false;
}
