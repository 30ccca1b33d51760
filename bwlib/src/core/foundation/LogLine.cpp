#include "core/foundation/LogLine.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "core/foundation/ConsoleOutput.h"
#include "core/foundation/OwnFile.h"

namespace KS50 {

namespace {
std::atomic<TLogHook> gLogHook{nullptr};
std::atomic<TLogWatcher> gLogWatcher{nullptr};

std::mutex& LogFileMutex() {
    static std::mutex mutex;
    return mutex;
}
FILE* gLogFile = nullptr;
}  // namespace

void LogLine(const char* text) {
    if (!text) text = "";
    if (TLogWatcher watcher = gLogWatcher.load(std::memory_order_acquire)) watcher(text);
    if (TLogHook hook = gLogHook.load(std::memory_order_acquire)) {
        hook(text);
        return;
    }
    // A console nobody reads leaves the line out; the log file below has it.
    const std::string line = std::string(text) + "\n";
    WriteConsole(STDERR_FILENO, line.data(), line.size());
    std::lock_guard<std::mutex> lock(LogFileMutex());
    if (gLogFile) {
        std::fprintf(gLogFile, "%s\n", text);
        // A bug report copies the file while the game runs, and a crash must not lose the end.
        std::fflush(gLogFile);
    }
}

TLogHook SetLogHook(TLogHook hook) { return gLogHook.exchange(hook, std::memory_order_acq_rel); }

TLogWatcher SetLogWatcher(TLogWatcher watcher) {
    return gLogWatcher.exchange(watcher, std::memory_order_acq_rel);
}

bool SetLogFile(const char* path) {
    // Opened outside the lock, which its own log line takes.
    FILE* opened = path ? OpenOwnFile(path, false) : nullptr;
    std::lock_guard<std::mutex> lock(LogFileMutex());
    if (gLogFile) std::fclose(gLogFile);
    gLogFile = opened;
    return opened != nullptr || !path;
}

}  // namespace KS50
