#pragma once
// Shared by the fuzz targets that run the game's readers: a fatal error (the
// readers' answer to a table they refuse) ends the run as an exception instead
// of ending the process, and what such a run leaves behind is not a leak.

#include <stdexcept>

#include "engine/core/Common.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KS50_FUZZ_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KS50_FUZZ_LSAN 1
#endif
#ifdef KS50_FUZZ_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace fuzz {

struct TFatal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline void ThrowFatal(const KS50::str& message) { throw TFatal(message.c_str()); }

// The game's fatal errors throw TFatal for the life of the program.
inline void TrapFatalErrors() {
    static const bool done = (lantern_works::SetFatalErrorHandler(&ThrowFatal), true);
    (void)done;
}

// Runs f; a fatal error ends it. Blocks made meanwhile are not leaks: the game
// would have ended there.
template <class F>
bool RunUntilFatal(F&& f) {
#ifdef KS50_FUZZ_LSAN
    __lsan_disable();
#endif
    bool finished = true;
    try {
        f();
    } catch (const TFatal&) {
        finished = false;
    }
#ifdef KS50_FUZZ_LSAN
    __lsan_enable();
#endif
    return finished;
}

}  // namespace fuzz
