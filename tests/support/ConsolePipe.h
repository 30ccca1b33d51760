#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>

// A pipe as a launcher makes it, both ends blocking, for checks of what
// writes to the console: the check puts bytes in it and reads them back.
class TConsolePipe {
public:
    TConsolePipe() {
        if (pipe2(mEnds, O_CLOEXEC) != 0) mEnds[0] = mEnds[1] = -1;
    }
    ~TConsolePipe() {
        for (const int end : mEnds) {
            if (end >= 0) close(end);
        }
    }
    TConsolePipe(const TConsolePipe&) = delete;
    TConsolePipe& operator=(const TConsolePipe&) = delete;

    int WriteEnd() const { return mEnds[1]; }

    // A pipe of one page, so that what it holds is counted in bytes.
    bool OnePage() { return fcntl(mEnds[1], F_SETPIPE_SZ, 4096) == 4096; }

    // Puts up to count bytes in the pipe, as far as it takes them, through a
    // description of its own (the pipe's own ends keep their flags).
    void Hold(size_t count) {
        char path[32];
        std::snprintf(path, sizeof(path), "/proc/self/fd/%d", mEnds[1]);
        const int writer = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0) return;
        const std::string page(4096, '#');
        while (count > 0) {
            const ssize_t written = write(writer, page.data(), count < page.size() ? count : page.size());
            if (written <= 0) break;
            count -= static_cast<size_t>(written);
        }
        close(writer);
    }
    // Fills the pipe until it takes no more.
    void Fill() { Hold(static_cast<size_t>(-1)); }

    void CloseReadEnd() {
        close(mEnds[0]);
        mEnds[0] = -1;
    }

    // What the pipe holds, read without waiting.
    std::string Drain() {
        fcntl(mEnds[0], F_SETFL, fcntl(mEnds[0], F_GETFL) | O_NONBLOCK);
        std::string held;
        char chunk[4096];
        for (ssize_t got; (got = read(mEnds[0], chunk, sizeof(chunk))) > 0;)
            held.append(chunk, static_cast<size_t>(got));
        return held;
    }

    // Runs a step that writes into the pipe; true when it came back by
    // itself. A step that waits for the reader would hang the suite: the
    // wall-time wait here only guards that hang, and is generous so that a
    // slow machine is never taken for one. When it runs out, the pipe is
    // emptied until the step returns, and the step counts as having waited.
    template <class Step>
    bool ReturnsWithoutWaiting(Step step) {
        std::future<void> done = std::async(std::launch::async, step);
        if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready) {
            done.get();
            return true;
        }
        while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) Drain();
        return false;
    }

private:
    int mEnds[2] = {-1, -1};
};
