#include "core/foundation/ConsoleOutput.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A sanitizer's report goes to standard error just before it ends the process;
// its runtime calls this back first, where one is linked in.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace KS50 {

namespace {

// Lines left out because the destination did not take them at once, and
// because writing failed (with the last such error).
std::atomic<uint64_t> gNotTaken{0};
std::atomic<uint64_t> gFailed{0};
std::atomic<int> gLastError{0};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the signal handler counts too");

// error 0 or EAGAIN: there was no room; anything else: the write failed.
void LeaveOut(int error) {
    if (error == 0 || error == EAGAIN || error == EWOULDBLOCK) {
        gNotTaken.fetch_add(1, std::memory_order_relaxed);
    } else {
        gLastError.store(error, std::memory_order_relaxed);
        gFailed.fetch_add(1, std::memory_order_relaxed);
    }
}

// The program's own pipe holds bursts while its thread forwards them.
constexpr int kRelayBytes = 256 * 1024;
// What the thread reads at a time, and the longest piece of a line it holds:
// a longer line goes on in pieces of that size.
constexpr size_t kReadBytes = 64 * 1024;
constexpr size_t kPieceBytes = 64 * 1024;
// A library writes a line in several writes (its prefix, its text, its line
// break): the start of a line waits this long for its break before it goes
// on alone.
constexpr int kHeldLineWaitMs = 20;
// Hang guards of the flush at the end: it looks every kFlushStepMs; it stops
// once the thread has forwarded nothing for kFlushStalledSteps looks (a
// destination that takes nothing, the thread waiting on one that it could not
// make non-blocking), and after kFlushMostSteps looks in all (one that keeps
// taking a trickle, or writers that keep writing).
constexpr long kFlushStepMs = 2;
constexpr int kFlushStalledSteps = 100;
constexpr int kFlushMostSteps = 1000;

// Whether a write to the descriptor goes through now, as poll sees it. A pipe
// whose reader has gone takes nothing, and is not written to: that would
// raise SIGPIPE where it is not ignored. error: 0 for no room, else why not.
bool Ready(int descriptor, int& error) {
    struct pollfd entry = {descriptor, POLLOUT, 0};
    int ready = 0;
    do ready = poll(&entry, 1, 0);
    while (ready < 0 && errno == EINTR);
    error = 0;
    if (ready < 0) {
        error = errno;
    } else if ((entry.revents & POLLNVAL) != 0) {
        error = EBADF;
    } else if ((entry.revents & (POLLERR | POLLHUP)) != 0) {
        error = EPIPE;
    } else if ((entry.revents & POLLOUT) != 0) {
        return true;
    }
    return false;
}

// Writes as much as the descriptor takes without waiting: all of it on a
// non-blocking one, which a pipe takes in one piece without another writer's
// bytes in between; on a blocking one, pieces of up to PIPE_BUF bytes while
// poll says there is room (a pipe then takes each whole without waiting, a
// terminal nearly always). A non-blocking one answers for its room itself
// (poll would say none while the last page still has some), but one whose
// reader has gone is not written to either. error says why it stopped short.
size_t WriteAtOnce(int descriptor, const char* data, size_t size, int& error) {
    error = 0;
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0) {
        error = errno;
        return 0;
    }
    const bool nonBlocking = (flags & O_NONBLOCK) != 0;
    if (nonBlocking && !Ready(descriptor, error) && error != 0) return 0;
    size_t done = 0;
    while (done < size) {
        size_t chunk = size - done;
        if (!nonBlocking) {
            if (!Ready(descriptor, error)) break;
            chunk = std::min(chunk, static_cast<size_t>(PIPE_BUF));
        }
        const ssize_t written = write(descriptor, data + done, chunk);
        if (written > 0) {
            done += static_cast<size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            error = written < 0 ? errno : 0;
            break;
        }
    }
    return done;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A description of its own on what the descriptor writes to, non-blocking;
// -1 where none opens (a FIFO whose reader has gone, a terminal of another
// user, no /proc) or it is not the same file.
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

// The old way, where the program's own pipe or its thread cannot be had: a
// pipe or terminal gets a non-blocking description of its own in place.
void ReopenInPlace() {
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

// How the thread writes to a destination without waiting.
enum class TWay {
    kSend,         // a socket: each write says not to wait
    kNonBlocking,  // a description of its own, non-blocking
    kPoll          // only the launcher's, blocking: written when poll says there is room
};

// One destination and the program's own pipe in front of it.
struct TRoute {
    int relay = -1;        // the read end of the program's own pipe
    int original = -1;     // the launcher's description, as it was
    int destination = -1;  // what the thread writes to
    TWay way = TWay::kPoll;
    // The thread's alone.
    std::string held;       // the start of a line whose break has not come
    bool lineOpen = false;  // part of the line being read is at the destination
    bool skipping = false;  // the rest of the line being read is left out
    bool cutOpen = false;   // the destination ends in a cut line, not yet closed
};

struct TConsole {
    TRoute routes[2];
    int routeCount = 0;
    int routeOf[3] = {-1, -1, -1};  // by standard descriptor
    // A line cut short in the program's own pipe (it was full), by route: the
    // next line written there starts with its break.
    std::atomic<bool> relayCut[2];
    // For the flush: set while the thread has read what it has not yet
    // forwarded, or holds the start of a line; counts what it forwards.
    std::atomic<bool> busy{false};
    std::atomic<bool> holding{false};
    std::atomic<uint64_t> progress{0};
    char buffer[kReadBytes];  // the thread's
};

// Set once, before descriptors 1 and 2 point at the program's own pipes, and
// never freed: the thread and a signal handler may use it until the process
// is gone.
std::atomic<TConsole*> gConsole{nullptr};
static_assert(std::atomic<TConsole*>::is_always_lock_free, "the signal handler reads it");

std::atomic<bool>* RelayCut(int descriptor) {
    TConsole* console = gConsole.load();
    if (!console || descriptor < 0 || descriptor > 2 || console->routeOf[descriptor] < 0) return nullptr;
    return &console->relayCut[console->routeOf[descriptor]];
}

// Writes to the route's destination as far as it takes it without waiting
// (see TWay). A kPoll destination may still keep the thread waiting in the
// write, when another writer took the room after poll's answer or the piece
// is longer than the room: the thread alone, never the game.
size_t Put(TRoute& route, const char* data, size_t size, int& error) {
    error = 0;
    size_t done = 0;
    while (done < size) {
        ssize_t written = 0;
        if (route.way == TWay::kSend) {
            written = send(route.destination, data + done, size - done, MSG_DONTWAIT | MSG_NOSIGNAL);
        } else {
            if (route.way == TWay::kPoll && !Ready(route.destination, error)) break;
            written = write(route.destination, data + done, size - done);
        }
        if (written > 0) {
            done += static_cast<size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            error = written < 0 ? errno : 0;
            break;
        }
    }
    return done;
}

// Forwards a piece of a line (endsLine: with its break). A line is left out
// from its first piece the destination does not take whole; a line cut short
// there is closed with a break, now or before what comes next.
void Forward(TConsole& console, TRoute& route, const char* data, size_t size, bool endsLine) {
    console.progress.fetch_add(1);
    if (route.skipping) {
        route.skipping = !endsLine;
        return;
    }
    int error = 0;
    if (route.cutOpen) {
        if (Put(route, "\n", 1, error) != 1) {
            route.skipping = !endsLine;
            LeaveOut(error);
            return;
        }
        route.cutOpen = false;
    }
    const size_t done = Put(route, data, size, error);
    if (done == size) {
        route.lineOpen = !endsLine;
        return;
    }
    if (done > 0 || route.lineOpen) {
        int ignored = 0;
        route.cutOpen = Put(route, "\n", 1, ignored) != 1;
    }
    route.lineOpen = false;
    route.skipping = !endsLine;
    LeaveOut(error);
}

// What the thread read from a route's pipe: its whole lines go on, the start
// of one is held for its break (or until it is a piece long).
void Take(TConsole& console, TRoute& route, const char* data, size_t size) {
    size_t start = 0;
    while (start < size) {
        const void* found = std::memchr(data + start, '\n', size - start);
        if (!found) break;
        const size_t end = static_cast<size_t>(static_cast<const char*>(found) - data) + 1;
        if (route.held.empty()) {
            Forward(console, route, data + start, end - start, true);
        } else {
            route.held.append(data + start, end - start);
            Forward(console, route, route.held.data(), route.held.size(), true);
            route.held.clear();
        }
        start = end;
    }
    route.held.append(data + start, size - start);
    if (route.held.size() >= kPieceBytes) {
        Forward(console, route, route.held.data(), route.held.size(), false);
        route.held.clear();
    }
}

bool Holding(const TConsole& console) {
    for (int i = 0; i < console.routeCount; ++i) {
        if (!console.routes[i].held.empty()) return true;
    }
    return false;
}

// The console's thread. Every signal is blocked in it (it was started so):
// the game's threads take the quit signals.
void* Relay(void* argument) {
    TConsole& console = *static_cast<TConsole*>(argument);
    char* const buffer = console.buffer;
    struct pollfd entries[2];
    for (int i = 0; i < console.routeCount; ++i) entries[i] = {console.routes[i].relay, POLLIN, 0};
    int open = console.routeCount;
    while (open > 0) {
        const bool holding = Holding(console);
        const int ready =
            poll(entries, static_cast<nfds_t>(console.routeCount), holding ? kHeldLineWaitMs : -1);
        console.busy.store(true);
        if (ready == 0) {
            for (int i = 0; i < console.routeCount; ++i) {
                TRoute& route = console.routes[i];
                if (route.held.empty()) continue;
                Forward(console, route, route.held.data(), route.held.size(), false);
                route.held.clear();
            }
        }
        for (int i = 0; ready > 0 && i < console.routeCount; ++i) {
            if (entries[i].fd < 0 || entries[i].revents == 0) continue;
            TRoute& route = console.routes[i];
            const ssize_t got = read(route.relay, buffer, kReadBytes);
            if (got > 0) {
                Take(console, route, buffer, static_cast<size_t>(got));
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                // Every write end has gone (both descriptors were closed): what is held goes on.
                if (!route.held.empty()) Forward(console, route, route.held.data(), route.held.size(), false);
                route.held.clear();
                entries[i].fd = -1;
                --open;
            }
        }
        console.holding.store(Holding(console));
        console.progress.fetch_add(1);
        console.busy.store(false);
    }
    return nullptr;
}

// Whether all that was written into the routes' pipes so far has been
// forwarded or left out. The pipes are looked at first: what the thread read
// from them before is forwarded by the time it is no longer busy.
bool Forwarded(TConsole& console) {
    for (int i = 0; i < console.routeCount; ++i) {
        int waiting = 0;
        if (ioctl(console.routes[i].relay, FIONREAD, &waiting) != 0 || waiting > 0) return false;
    }
    return !console.busy.load() && !console.holding.load();
}

void FlushAtExit() {
    std::fflush(stdout);
    std::fflush(stderr);
    FlushConsole();
}

void FlushAtDeath() { FlushConsole(); }

// The descriptor moved above the standard ones, close-on-exec: a program
// started with one of them closed must not get the console's pipe there.
int AboveStandard(int descriptor) {
    if (descriptor < 0 || descriptor > STDERR_FILENO) return descriptor;
    const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(descriptor);
    return moved;
}

void CloseRoutes(TConsole& console, const int* writeEnds) {
    for (int i = 0; i < console.routeCount; ++i) {
        TRoute& route = console.routes[i];
        for (const int descriptor : {route.relay, writeEnds[i], route.original}) {
            if (descriptor >= 0) close(descriptor);
        }
        if (route.destination >= 0 && route.destination != route.original) close(route.destination);
    }
}

// Sets up a route for each destination that may keep a write waiting and
// starts the thread; false where that cannot be had.
bool StartRelay() {
    TConsole* console = new TConsole();
    for (auto& cut : console->relayCut) cut.store(false);
    int writeEnds[2] = {-1, -1};
    struct stat seen[3] = {};
    bool made = true;
    for (const int descriptor : {STDOUT_FILENO, STDERR_FILENO}) {
        if (fstat(descriptor, &seen[descriptor]) != 0) continue;
        const mode_t mode = seen[descriptor].st_mode;
        // A regular file or a disk takes a write at once.
        if (S_ISREG(mode) || S_ISBLK(mode)) continue;
        // Standard error where standard output goes (2>&1, one terminal) shares its route, so the
        // two keep their order.
        if (descriptor == STDERR_FILENO && console->routeOf[STDOUT_FILENO] >= 0 &&
            SameFile(seen[STDERR_FILENO], seen[STDOUT_FILENO])) {
            console->routeOf[STDERR_FILENO] = console->routeOf[STDOUT_FILENO];
            continue;
        }
        const int index = console->routeCount;
        TRoute& route = console->routes[index];
        route.original = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        int ends[2] = {-1, -1};
        if (route.original < 0 || pipe2(ends, O_CLOEXEC) != 0) {
            if (route.original >= 0) close(route.original);
            route.original = -1;
            made = false;
            break;
        }
        console->routeCount = index + 1;
        route.relay = AboveStandard(ends[0]);
        writeEnds[index] = AboveStandard(ends[1]);
        if (route.relay < 0 || writeEnds[index] < 0) {
            made = false;
            break;
        }
        // As large as the system lets it be, where it says no to this size.
        fcntl(writeEnds[index], F_SETPIPE_SZ, kRelayBytes);
        fcntl(writeEnds[index], F_SETFL, fcntl(writeEnds[index], F_GETFL) | O_NONBLOCK);
        route.destination = route.original;
        const int flags = fcntl(route.original, F_GETFL);
        if (S_ISSOCK(mode)) {
            route.way = TWay::kSend;
        } else if (flags >= 0 && (flags & O_NONBLOCK) != 0) {
            route.way = TWay::kNonBlocking;
        } else if (S_ISFIFO(mode) || (S_ISCHR(mode) && isatty(descriptor))) {
            const int fresh = ReopenNonBlocking(descriptor, seen[descriptor]);
            if (fresh >= 0) {
                route.destination = fresh;
                route.way = TWay::kNonBlocking;
            }
        }
        console->routeOf[descriptor] = index;
    }
    if (!made) {
        CloseRoutes(*console, writeEnds);
        delete console;
        return false;
    }
    if (console->routeCount == 0) {
        delete console;
        return true;
    }
    // The thread starts with every signal blocked, and detached: the process ends without waiting for it.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, &Relay, console) == 0;
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!started) {
        CloseRoutes(*console, writeEnds);
        delete console;
        return false;
    }
    gConsole.store(console);
    for (const int descriptor : {STDOUT_FILENO, STDERR_FILENO}) {
        const int index = console->routeOf[descriptor];
        if (index >= 0) dup2(writeEnds[index], descriptor);
    }
    for (int i = 0; i < console->routeCount; ++i) close(writeEnds[i]);
    // Registered first, so run last: after what the program's own exit steps still say.
    std::atexit(&FlushAtExit);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(&FlushAtDeath);
    return true;
}

std::string Lines(uint64_t count) { return std::to_string(count) + (count == 1 ? " line" : " lines"); }

}  // namespace

void PrepareConsoleOutput() {
    static std::atomic<bool> prepared{false};
    if (prepared.exchange(true)) return;
    if (!StartRelay()) ReopenInPlace();
}

bool WriteConsole(int descriptor, const char* data, size_t size) {
    int error = 0;
    std::atomic<bool>* cut = RelayCut(descriptor);
    if (cut && cut->load()) {
        if (WriteAtOnce(descriptor, "\n", 1, error) != 1) {
            LeaveOut(error);
            return false;
        }
        cut->store(false);
    }
    const size_t done = WriteAtOnce(descriptor, data, size, error);
    if (done == size) return true;
    if (done > 0) {
        int ignored = 0;
        if (WriteAtOnce(descriptor, "\n", 1, ignored) != 1 && cut) cut->store(true);
    }
    LeaveOut(error);
    return false;
}

bool WriteConsoleWaiting(int descriptor, const char* data, size_t size) {
    const int target = ConsoleDestination(descriptor);
    size_t done = 0;
    while (done < size) {
        const ssize_t written = write(target, data + done, size - done);
        if (written > 0) {
            done += static_cast<size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A launcher left the description non-blocking: the wait is poll's.
            struct pollfd entry = {target, POLLOUT, 0};
            if (poll(&entry, 1, -1) < 0 && errno != EINTR) return false;
        } else {
            return false;
        }
    }
    return true;
}

bool FlushConsole() {
    TConsole* console = gConsole.load();
    if (!console) return true;
    uint64_t seen = console->progress.load();
    int stalled = 0;
    for (int step = 0;; ++step) {
        if (Forwarded(*console)) return true;
        if (stalled >= kFlushStalledSteps || step >= kFlushMostSteps) return false;
        struct timespec pause = {0, kFlushStepMs * 1000000L};
        nanosleep(&pause, nullptr);
        const uint64_t now = console->progress.load();
        stalled = now == seen ? stalled + 1 : 0;
        seen = now;
    }
}

int ConsoleDestination(int descriptor) {
    TConsole* console = gConsole.load();
    if (!console || descriptor < 0 || descriptor > 2 || console->routeOf[descriptor] < 0) return descriptor;
    return console->routes[console->routeOf[descriptor]].original;
}

uint64_t ConsoleLinesLeftOut() {
    return gNotTaken.load(std::memory_order_relaxed) + gFailed.load(std::memory_order_relaxed);
}

std::string ConsoleLeftOutReport() {
    const uint64_t notTaken = gNotTaken.load(std::memory_order_relaxed);
    const uint64_t failed = gFailed.load(std::memory_order_relaxed);
    if (notTaken + failed == 0) return std::string();
    const std::string error = std::strerror(gLastError.load(std::memory_order_relaxed));
    std::string report = "Standard output and error left out " + Lines(notTaken + failed);
    if (failed == 0) {
        report += notTaken == 1 ? " that was not taken in time" : " that were not taken in time";
    } else if (notTaken == 0) {
        report += " that could not be written there (" + error + ")";
    } else {
        report += ": " + std::to_string(notTaken) + " not taken in time and " + std::to_string(failed) +
                  " that could not be written there (" + error + ")";
    }
    return report +
           ". This log file has every line the engine logged since it opened, but not a script's print "
           "or another library's own messages.";
}

}  // namespace KS50
