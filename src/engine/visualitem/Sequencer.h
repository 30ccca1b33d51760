#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "engine/core/Events.h"
#include "engine/visualitem/ClockStack.h"

namespace lantern_works {

// The game's time base: turns the time of one of the game clocks into an
// elapsed time and a progress from 0 to 1 through a duration, once or in
// loops with a pause between them. Owners call Update once per frame before
// they read it. Sequencers are always held by boost::shared_ptr (the end
// events hand one out), so they are made by factories only.
class Sequencer : public boost::enable_shared_from_this<Sequencer> {
public:
    typedef boost::shared_ptr<Sequencer> Ptr;

    virtual ~Sequencer() = default;

    virtual void SetSpeed(float speed) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual bool IsPaused() const = 0;
    virtual void SkipToEnd() = 0;
    virtual void SetProgress(float progress) = 0;
    virtual void Start() = 0;
    virtual void Update() = 0;
    virtual void SetClock(ClockStack::ClockType) {}
    virtual float GetProgress() const = 0;
    virtual uint32_t GetElapsed() const = 0;
    virtual uint32_t GetLoopCount() const = 0;
    virtual void SetLoopCount(uint32_t count) = 0;
    virtual bool IsFinished() const = 0;
    virtual bool IsOneShot() const = 0;
    virtual void SetLoopLimit(uint32_t) {}
    virtual bool IsRunning() const { return !IsFinished() && !IsPaused(); }
    virtual uint32_t GetDuration() const { return 0; }

    // Fired, with the sequencer, by the update in which a one-shot run ends;
    // the after-end event by the update after that.
    SubscriberList& GetEndEvent() { return mEndEvent; }
    SubscriberList& GetAfterEndEvent() { return mAfterEndEvent; }

protected:
    Sequencer() = default;

    bool mAfterEndPending = false;
    SubscriberList mEndEvent;
    SubscriberList mAfterEndEvent;
};

}  // namespace lantern_works
