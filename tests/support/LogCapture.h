/*
 * Collects the lines that the logger passes to its hook in one static list, guarded by one mutex.
 * Constructing a capture empties the list and then installs the hook; destruction puts the earlier
 * hook back but leaves the list as it is.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/foundation/LogLine.h"

// Log lines from any thread.
class LogCapture {
public:
    LogCapture() {
        Clear();
        mPrevious = KS50::SetLogHook(&Capture);
    }
    ~LogCapture() { KS50::SetLogHook(mPrevious); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static void Clear() {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().clear();
    }
    static std::vector<std::string> Get() {
        // The copy is made under the lock, so callers can walk it while other threads go on
        // logging.
        std::lock_guard<std::mutex> lock(Mutex());
        return Lines();
    }
    static int Count(const std::string& line) {
        int n = 0;
        for (const std::string& l : Get()) n += l == line;
        return n;
    }
    static int CountStarting(const std::string& prefix) {
        int n = 0;
        // A line shorter than the prefix compares unequal, and an empty prefix counts each line.
        for (const std::string& l : Get()) n += l.compare(0, prefix.size(), prefix) == 0;
        return n;
    }

private:
    static void Capture(const char* text) {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().push_back(text);
    }
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }

    KS50::TLogHook mPrevious = nullptr;
};
