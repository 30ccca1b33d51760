#include "core/foundation/ConsoleOutput.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

namespace KS50 {

namespace {

std::atomic<uint64_t> gLinesLeftOut{0};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the signal handler counts too");

// Whether a write of up to PIPE_BUF bytes may be tried now. A non-blocking
// descriptor answers itself, with all of such a write or none. On one that is
// still blocking (it could not be reopened) the write would wait for the
// reader: a pipe takes it without waiting once poll says it has a free page.
// A pipe whose reader has gone takes nothing, and is not written to: that
// would raise SIGPIPE where it is not ignored.
bool Writable(int descriptor) {
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0) return false;
    struct pollfd entry = {descriptor, POLLOUT, 0};
    int ready = 0;
    do ready = poll(&entry, 1, 0);
    while (ready < 0 && errno == EINTR);
    if (ready < 0 || (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
    return (flags & O_NONBLOCK) != 0 || (entry.revents & POLLOUT) != 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A description of its own on what the descriptor writes to, non-blocking;
// -1 where none opens (a FIFO whose reader has gone, a terminal of another
// user) or it is not the same file.
int ReopenNonBlocking(int descriptor, const struct stat& seen) {
    char path[32];
    std::snprintf(path, sizeof(path), "/proc/self/fd/%d", descriptor);
    const int fresh = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fresh < 0) return -1;
    struct stat opened;
    if (fstat(fresh, &opened) != 0 || !SameFile(opened, seen)) {
        close(fresh);
        return -1;
    }
    return fresh;
}

}  // namespace

void PrepareConsoleOutput() {
    bool outputReopened = false;
    struct stat output = {};
    for (const int descriptor : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat seen;
        if (fstat(descriptor, &seen) != 0) continue;
        const bool pipe = S_ISFIFO(seen.st_mode);
        const bool terminal = S_ISCHR(seen.st_mode) && isatty(descriptor);
        if (!pipe && !terminal) continue;
        const int flags = fcntl(descriptor, F_GETFL);
        if (flags < 0 || (flags & O_NONBLOCK) != 0) continue;
        // Standard error on standard output's pipe or terminal (2>&1) shares
        // its new description, as it shared the old one.
        if (descriptor == STDERR_FILENO && outputReopened && SameFile(seen, output)) {
            dup2(STDOUT_FILENO, STDERR_FILENO);
            continue;
        }
        const int fresh = ReopenNonBlocking(descriptor, seen);
        if (fresh < 0) continue;
        dup2(fresh, descriptor);
        close(fresh);
        if (descriptor == STDOUT_FILENO) {
            outputReopened = true;
            output = seen;
        }
    }
}

bool WriteConsole(int descriptor, const char* data, size_t size) {
    size_t done = 0;
    while (done < size && Writable(descriptor)) {
        const size_t chunk = std::min(size - done, static_cast<size_t>(PIPE_BUF));
        const ssize_t written = write(descriptor, data + done, chunk);
        if (written > 0) {
            done += static_cast<size_t>(written);
        } else if (written == 0 || errno != EINTR) {
            break;
        }
    }
    if (done == size) return true;
    gLinesLeftOut.fetch_add(1, std::memory_order_relaxed);
    return false;
}

uint64_t ConsoleLinesLeftOut() { return gLinesLeftOut.load(std::memory_order_relaxed); }

}  // namespace KS50
