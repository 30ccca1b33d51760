#pragma once
// Shared by the fuzz targets that run the game's readers: a fatal error (the
// readers' answer to a table they refuse) ends the run as an exception instead
// of ending the process, and what such a run leaves behind is not a leak.

#include <stdexcept>

#include "FuzzInput.h"
#include "FuzzLuaBudget.h"
#include "core/render/TRenderer.h"
#include "engine/core/Common.h"
#include "support/RecordingRendererImpl.h"
#include "support/ScreenRenderer.h"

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

// The start of a target that runs Lua against the engine: interpreted Lua
// (for the budget's hooks), fatal errors trapped, the fuzz folder's roots and
// a recording renderer of the screen's size.
inline void SetupScriptedEngine() {
    Setup();
    UseInterpreter();
    TrapFatalErrors();
    TFuzzFolder::Get();
    KS50::TRenderer::SetBackendFactory(&RecordingRendererImpl::Create);
    SizeRendererToScreen(KS50::TRenderer::GetInstance());
}

}  // namespace fuzz
