#include "core/foundation/LogLine.h"

#include <atomic>
#include <cstdio>

namespace KS50 {

namespace {
std::atomic<TLogHook> gLogHook{nullptr};
}

void LogLine(const char* text) {
    if (!text) text = "";
    if (TLogHook hook = gLogHook.load(std::memory_order_acquire)) {
        hook(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text);
}

TLogHook SetLogHook(TLogHook hook) { return gLogHook.exchange(hook, std::memory_order_acq_rel); }

}  // namespace KS50
