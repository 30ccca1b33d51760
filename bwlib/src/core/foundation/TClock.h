#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/foundation/TClassId.h"

namespace KS50 {

// A pausable millisecond clock over the platform timer. The operations call
// each other virtually, so overriding GetTime or Reset changes them all.
// Times are unsigned 32-bit milliseconds and wrap.
class TClock : public boost::enable_shared_from_this<TClock> {
public:
    KS50_CLASS_ID

    static boost::shared_ptr<TClock> Create();

    // Paused, never started, showing 0.
    TClock() = default;

    virtual const char* GetClassName() const { return "TClock"; }
    virtual bool IsKindOf(TClassIdFn id) const { return id == ClassIdOf<TClock>(); }
    virtual bool IsKindOf(TClassIdInt id) const { return id == AsClassIdInt(ClassIdOf<TClock>()); }
    virtual ~TClock() = default;

    // The first resume starts the clock from 0; later ones go on from the paused time.
    virtual void Resume();
    // True when the clock was already paused (nothing changes then).
    virtual bool Pause();
    // Back to 0, paused.
    virtual void Stop();
    virtual uint32_t GetTime();
    // Shows value from now on; running or paused stays as it was.
    virtual void Reset(uint32_t value);

    bool IsPaused() const { return mPaused; }
    bool IsStarted() const { return mStarted; }

protected:
    // The platform timer; 0 while no facade exists.
    static uint32_t ReadTimer();

private:
    bool mPaused = true;
    bool mStarted = false;
    uint32_t mStart = 0;
    uint32_t mBase = 0;
    uint32_t mFrozen = 0;
    uint32_t mPauseTotal = 0;
};

}  // namespace KS50
