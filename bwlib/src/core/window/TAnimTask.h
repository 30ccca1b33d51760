#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/foundation/TClock.h"
#include "core/foundation/TTask.h"

namespace KS50 {

// A task that steps on a millisecond schedule, read from its clock or, without
// one, from the platform timer. Times are unsigned 32-bit milliseconds and
// wrap; differences are taken modulo 2^32.
class TAnimTask : public TTask {
public:
    // Scheduled at the current time with period 0.
    explicit TAnimTask(const boost::shared_ptr<TClock>& clock = boost::shared_ptr<TClock>());
    ~TAnimTask() override = default;
    // The draw phase (1) runs the task exactly when its draw-phase flag is
    // set; other phases when it is scheduled and due.
    bool Ready(int phase) override;
    // Steps once, or in catch-up mode as many periods as are due. More than
    // a second late, the backlog is dropped and the schedule starts from now.
    bool Run() override;
    // One period's work; false ends the task.
    virtual bool Step() = 0;

    uint32_t GetTime() const;
    // Mode 0: ready on every pass (the period is ignored). 1: the next step a
    // period after the last one ran. 3: catch up every period that is due in
    // one run. Any other mode: one period per run, late runs once per pass.
    void Schedule(int32_t periodMs, int mode);
    // Never ready until scheduled again.
    void Unschedule();
    bool IsScheduled() const { return mScheduled; }
    // Milliseconds past the wake time (negative when early); -1 when not scheduled.
    int32_t GetOverdue() const;
    // The task keeps its lateness on the new time base.
    void SetClock(const boost::shared_ptr<TClock>& clock);
    const boost::shared_ptr<TClock>& GetClock() const { return mClock; }
    int32_t GetPeriod() const { return mPeriod; }
    void SetDrawPhase(bool on) { mDrawPhase = on; }

private:
    bool mDrawPhase = false;
    bool mScheduled = true;
    uint32_t mWakeTime = 0;
    int32_t mPeriod = 0;
    bool mFromNow = false;
    bool mCatchUp = false;
    boost::shared_ptr<TClock> mClock;
};

}  // namespace KS50
