#pragma once

#include <boost/shared_ptr.hpp>

#include "core/foundation/TClock.h"
#include "core/foundation/str.h"

namespace lantern_works {

// An engine clock that the clock stack can pause and resume as a whole
// without disturbing the clock's own pause: a clock that was already paused
// when the stack paused it stays paused when the stack resumes it. The
// stack's operations are apart from TClock's Pause and Resume, which stay the
// clock's own.
class PausableClock : public KS50::TClock {
public:
    explicit PausableClock(const KS50::str& name) : mName(name) {}

    // Harmless when the stack has paused the clock already.
    void StackPause();
    // Resumes only a clock that ran when the stack paused it.
    void StackResume();

    const KS50::str& GetName() const { return mName; }

private:
    KS50::str mName;
    bool mPausedByStack = false;
    bool mWasRunning = false;
};

// With start, the clock runs from 0 now; otherwise it waits, paused, at 0.
boost::shared_ptr<PausableClock> MakePausableClock(bool start, const KS50::str& name);

}  // namespace lantern_works
