#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <ctime>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "core/foundation/TGameState.h"
#include "core/foundation/str.h"

namespace KS50 {

class TMetricsGameStateHandler;

// Where the metrics code takes its time from. Tests put fixed clocks here; a
// null source restores the default (the platform timer, the system's clock).
using TMetricsTimer = uint32_t (*)();    // milliseconds
using TMetricsWallClock = time_t (*)();  // seconds since the epoch
void SetMetricsClocks(TMetricsTimer timer, TMetricsWallClock wallClock);
uint32_t MetricsTimerNow();
// Today's local date and time from the metrics wall clock.
bool MetricsLocalTime(struct tm& out);

// One value of a metrics record, read when the record is written.
class TGameStateValue {
public:
    explicit TGameStateValue(const str& text) : mText(text) {}
    virtual ~TGameStateValue() = default;
    virtual str GetValue(const TMetricsGameStateHandler& handler) const = 0;
    const str& GetText() const { return mText; }

protected:
    str mText;
};

// The latest value of the state named by the text.
class TStatusValue : public TGameStateValue {
public:
    using TGameStateValue::TGameStateValue;
    str GetValue(const TMetricsGameStateHandler& handler) const override;
};

// Whole seconds on the timer named by the text.
class TElapsedTimeValue : public TGameStateValue {
public:
    using TGameStateValue::TGameStateValue;
    str GetValue(const TMetricsGameStateHandler& handler) const override;
};

// The text itself.
class TConstValue : public TGameStateValue {
public:
    using TGameStateValue::TGameStateValue;
    str GetValue(const TMetricsGameStateHandler&) const override { return mText; }
};

class TStatusBlock {
public:
    virtual ~TStatusBlock() = default;

    str mName;
    std::list<boost::shared_ptr<TGameStateValue>> mValues;
};

// Turns the game's state changes into play-metrics records: scripts open a
// block with a "begin-" key, name its values with "add-" keys and close it
// with an "end-" key. Every state key is also a timer. Main thread only.
class TMetricsGameStateHandler : public TGameStateHandler {
public:
    enum TBlockState { kIdle = 0, kSession = 1, kStatus = 2, kElapsed = 3, kSkip = 4 };

    TMetricsGameStateHandler();
    ~TMetricsGameStateHandler() override;

    bool OnSetState(const str& key, const str& value) override;
    str OnGetState(const str& key, const str& value) override;
    bool QueryRestartMode() override;
    bool QueryJumpToMenu() override;
    bool QueryMuteGame() override;
    bool QueryReserved() override;
    // Writes every session block, in name order.
    void Finish() override;

    virtual void WriteRecord(const TStatusBlock& block) = 0;

    // The latest value a state key was set to; empty when it never arrived.
    str GetLatestState(const str& key) const;
    // Elapsed milliseconds of a timer, counting up to now while it runs; 0 when unknown.
    long long GetTimerMs(const str& name) const;
    // Earlier sessions plus this one, in milliseconds.
    uint32_t GetTotalPlayMs() const;

    const str& GetMetricsPath() const { return mMetricsPath; }
    const str& GetTimePath() const { return mTimePath; }
    TBlockState GetBlockState() const { return mBlockState; }

protected:
    // Appends one line (name, date, time, play seconds, then the fields) to the metrics file.
    void AppendLine(const str& name, const std::vector<str>& fields) const;
    // The shutdown records: due timed blocks, "time.dat", the computer
    // description lines. The most derived class calls it from its destructor,
    // while WriteRecord still reaches it.
    void WriteShutdownRecords();

private:
    struct TTimer {
        bool mRunning = false;
        // Stopped: the elapsed milliseconds. Running: elapsed at the last start minus the time then.
        long long mValue = 0;
    };

    void WriteDueBlocks();
    void RunBlockMachine(const str& key, const str& value, bool& used);
    void OpenElapsedBlock(const str& key, const str& value);
    void AddValue(TGameStateValue* value);
    void UpdateTimers(const str& key, const str& value);
    TTimer& TimerFor(const str& key);
    void SetDirectory(const str& directory);
    void SetOutputName(const str& name);
    void ReadTimeFile();
    void WriteTimeFile() const;
    void WriteComputerSpecs();
    void WriteErrorLine(const str& key);

    std::map<str, str> mStates;
    std::map<str, TTimer> mTimers;
    uint32_t mStartTime;
    uint32_t mEarlierPlayMs = 0;
    str mDirectory;
    str mOutputName;
    str mMetricsPath;
    str mTimePath;
    bool mEnabled = false;
    bool mShutdownWritten = false;
    TBlockState mBlockState = kIdle;
    TStatusBlock* mCurrent = nullptr;
    std::unique_ptr<TStatusBlock> mStatusBlock;
    std::map<str, TStatusBlock> mSessionBlocks;
    std::map<unsigned, TStatusBlock> mTimedBlocks;
    TStatusBlock mSkipBlock;
};

// The pre-release recorder the engine installs: writes each record as one
// line of the metrics file.
class TEarlyLookHandler : public TMetricsGameStateHandler {
public:
    ~TEarlyLookHandler() override;
    void WriteRecord(const TStatusBlock& block) override;
};

}  // namespace KS50
