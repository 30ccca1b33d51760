/*
 * Passes each step of a task to its window's OnTimer, and unhooks the task from the window when it
 * is destroyed.
 */
#include "core/window/TWindowAnim.h"

#include "core/window/TWindow.h"

namespace KS50 {

TWindowAnim::TWindowAnim(TWindow* window, const boost::shared_ptr<TClock>& clock)
    : TAnimTask(clock), mWindow(window) {}

TWindowAnim::~TWindowAnim() {
    if (mWindow && mWindow->mAnimTask == this) mWindow->mAnimTask = nullptr;
}

bool TWindowAnim::Step() { return mWindow ? mWindow->OnTimer() : false; }

}  // namespace KS50
