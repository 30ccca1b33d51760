#pragma once

#include "core/window/TAnimTask.h"

namespace KS50 {

class TWindow;

// A window's timer: calls the window's OnTimer on schedule, in the task list
// and on the clock of the window's modal window. Whichever of window and task
// goes first unhooks itself from the other; the task ends at its next step
// once the window is gone.
class TWindowAnim : public TAnimTask {
public:
    TWindowAnim(TWindow* window, const boost::shared_ptr<TClock>& clock);
    ~TWindowAnim() override;
    bool Step() override;
    TWindow* GetWindow() const { return mWindow; }

private:
    friend class TWindow;

    TWindow* mWindow;
};

}  // namespace KS50
