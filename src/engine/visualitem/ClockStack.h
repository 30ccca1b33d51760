#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <list>
#include <map>

#include "engine/visualitem/PausableClock.h"

namespace lantern_works {

// The game's two clocks: the music clock, which runs on while the game is
// paused (menus, the pause window, music fades), and the game clock, which
// stops with the game. The current clock is the top of a stack that starts
// with the music clock; the game window pushes the game clock around its
// update, so whatever is made or started there runs on game time. Main
// thread only.
class ClockStack {
public:
    // Fixed to int: a type read from data may hold any number.
    enum ClockType : int { ctMusicClock = 1, ctGameClock = 2 };

    // Running states: everything runs; the game is paused and the music runs;
    // everything is paused.
    enum { kAllRunning = 1, kMusicOnly = 2, kAllPaused = 3 };

    // Deletes the stack; the next GetClockStack builds a fresh one.
    static void Destroy();

    // Fatal for a type that has no clock.
    boost::shared_ptr<PausableClock> GetClock(ClockType type);
    void PushClock(ClockType type);
    // The clock taken off the top. The bottom entry is never taken: popping
    // it is logged and answers it.
    boost::shared_ptr<PausableClock> PopClock();
    boost::shared_ptr<PausableClock> GetCurrentClock();
    // Milliseconds of the current clock since reading, as a sequencer's
    // update counts them: 0 for a reading ahead of the clock, at most 30.
    uint32_t GetElapsedSince(uint32_t reading);

    // kAllRunning, kMusicOnly or kAllPaused; any other value is fatal.
    void SetRunningState(int state);
    // 0 until a state is set.
    int GetRunningState() const { return mRunningState; }

    typedef void (PausableClock::*ClockOperation)();
    // Each clock of the stack from the top, then each clock by type.
    void ForAllClocks(ClockOperation operation);
    void ForClock(ClockType type, ClockOperation operation);

private:
    friend ClockStack* GetClockStack();
    ClockStack();
    ~ClockStack() = default;

    std::map<ClockType, boost::shared_ptr<PausableClock>> mClocks;
    std::list<boost::shared_ptr<PausableClock>> mStack;
    int mRunningState = 0;
};

// Built on first use with both clocks started and the music clock current.
ClockStack* GetClockStack();

// Makes a clock current for a scope.
class ClockStackGuard {
public:
    explicit ClockStackGuard(ClockStack::ClockType type) { GetClockStack()->PushClock(type); }
    ~ClockStackGuard() { GetClockStack()->PopClock(); }
    ClockStackGuard(const ClockStackGuard&) = delete;
    ClockStackGuard& operator=(const ClockStackGuard&) = delete;
};

// Clock time since a reading, counted the game's way: 0 when the clock reads
// less than the reading, at most 30 ms however long the frame was.
// No clock counts nothing.
uint32_t GetClockDelta(KS50::TClock* clock, uint32_t lastReading);
uint32_t GetClockDelta(uint32_t now, uint32_t lastReading);
// The same, reading the clock once and keeping that reading for next time.
// No clock counts nothing and keeps the reading.
uint32_t TakeClockDelta(KS50::TClock* clock, uint32_t& lastReading);

}  // namespace lantern_works
