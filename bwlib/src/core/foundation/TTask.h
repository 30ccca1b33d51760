#pragma once

namespace KS50 {

// A unit of work that a task list runs once per pass until Run answers false.
class TTask {
public:
    virtual ~TTask() = default;

    // Phase 0 is the update pass, 1 the draw pass; the base runs in both.
    virtual bool Ready(int phase) {
        (void)phase;
        return true;
    }
    // One step of work: true keeps the task, false finishes it and the list deletes it.
    virtual bool Run() = 0;
};

}  // namespace KS50
