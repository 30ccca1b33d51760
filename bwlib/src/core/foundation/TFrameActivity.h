#pragma once
// What the engine did, counted for the frame tables: texture uploads, file
// reads, script runs, the frame thread's waits for the loader and a fixed
// step's wait for the loader before its update (counting the loads that
// finished meanwhile). Counts and bytes come from every thread; time is kept
// apart for the frame thread (the one whose work stalls a frame, named by
// SetFrameThread) and for the others. A scope inside another of the same kind
// on the same thread adds no time of its own, so a script run from a script
// counts once.

#include <cstdint>

namespace KS50 {

class TFrameActivity {
public:
    enum TKind { kUpload, kFileRead, kScript, kLoadWait, kStepWait, kKindCount };

    struct TTally {
        uint64_t count = 0;
        uint64_t bytes = 0;
        uint64_t frameNs = 0;
        uint64_t otherNs = 0;
    };
    struct TSnapshot {
        TTally kinds[kKindCount];
        // What happened between since and this snapshot.
        TSnapshot Since(const TSnapshot& since) const;
    };

    // The totals since the process started.
    static TSnapshot Read();
    static void Count(TKind kind, uint64_t count, uint64_t bytes);
    // The calling thread runs the frames; before any is named every thread is "other".
    static void SetFrameThread();

    // Times its lifetime under the kind; kKindCount times nothing.
    class TScope {
    public:
        explicit TScope(TKind kind);
        ~TScope();
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        TKind mKind;
        bool mOuter;
        uint64_t mStartNs;
    };
};

}  // namespace KS50
