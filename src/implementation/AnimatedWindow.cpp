/*
 * Moves a window through its opening and closing slides from a repeating timer. Init records the
 * home position and the start time, OnTimer turns the time passed into a position through
 * SlideOffset, and when a requested fade-out has run its length Close pops the dialog. Both slides
 * share startTime, where zero means that none is running.
 */
#include "implementation/AnimatedWindow.h"

#include "core/window/TWindowManager.h"
#include "core/window/TWindowStyle.h"
#include "engine/core/Common.h"
#include "engine/core/GameFunctions.h"
#include "engine/visualitem/ClockStack.h"
#include "implementation/Cursor.h"
#include "implementation/GameEntry.h"

namespace lantern_works {

namespace {

const int32_t kSlideHeight = 768;

}  // namespace

int32_t SlideOffset(uint32_t elapsedMs, bool slidingOut) {
    // Worked in double so that part is a true fraction: at 75 ms the offset is 576 sliding in and
    // 192 sliding out. Past 300 ms the slide in would go negative and is held at 0; the slide out
    // has no upper limit here.
    const double part = double(elapsedMs) / double(kSlideMs);
    const double offset = (slidingOut ? part : 1.0 - part) * double(kSlideHeight);
    return offset > 0.0 ? int32_t(offset) : 0;
}

uint32_t ClockNow() { return GetClockStack()->GetCurrentClock()->GetTime(); }

KS50::TWindow* AnimatedWindow::Create() { return new AnimatedWindow(); }

AnimatedWindow::AnimatedWindow() {
    globals.Install("RestoreCursor", [this](lua_State*) {
        RestoreCursor();
        return 0;
    });
    if (Cursor* cursor = Cursor::Peek()) {
        // The name has to be read before SetCursor replaces the cursor with "default".
        savedCursor = cursor->GetCursorClassName();
        cursor->SetCursor("default", false);
    }
}

AnimatedWindow::~AnimatedWindow() {
    // The close event's handler and the script's RestoreCursor both point back at this window, so
    // both are withdrawn while it still exists.
    Unsubscribe(GetCloseAnimatedWindowsEvent(), new SimpleHandler<AnimatedWindow>(this, nullptr));
    globals.Release();
}

bool AnimatedWindow::IsKindOf(KS50::TClassIdFn id) const { return id == ClassId() || TWindow::IsKindOf(id); }

bool AnimatedWindow::IsKindOf(KS50::TClassIdInt id) const {
    return IsKindOf(reinterpret_cast<KS50::TClassIdFn>(id));
}

void AnimatedWindow::Init(KS50::TWindowStyle* style) {
    TWindow::Init(style);
    rolling = style ? style->GetBool("rolling", true) : true;
    startTime = ClockNow();
    const KS50::TRect& rect = GetRect();
    height = rect.Height();
    width = rect.Width() + 50;
    homeLeft = rect.left;
    homeTop = rect.top;
    if (rolling) SetPosition(homeLeft + kSlideOffScreen, homeTop + kSlideOffScreen);
    SetTimer(kSlideTimerMs, kSlideTimerRepeat);
    SubscribeClose();
}

bool AnimatedWindow::OnTimer() {
    KS50::TWindow::InvalidateScreen();
    const uint32_t now = ClockNow();
    const bool fading = IsFadeoutRequested();
    // The first run after the request starts the slide out, so it begins at offset 0, from home.
    if (fading && startTime == 0) startTime = now;
    const uint32_t elapsed = now - startTime;
    if (elapsed >= kSlideMs) {
        if (fading) {
            Close();
            return true;
        }
        startTime = 0;
        if (rolling) SetPosition(homeLeft, homeTop);
    } else if (rolling) {
        SetPosition(homeLeft, homeTop - SlideOffset(elapsed, fading));
    }
    return true;
}

void AnimatedWindow::SubscribeClose() {
    Subscribe(GetCloseAnimatedWindowsEvent(),
              new SimpleHandler<AnimatedWindow>(this, &AnimatedWindow::OnCloseEvent));
}

void AnimatedWindow::Close() {
    // Cleared first, so a window that finds no dialog below does not come back here on the next
    // timer run.
    ClearFadeoutRequest();
    TWindow* parent = GetParent();
    TWindow* dialog = parent ? parent->GetParent() : nullptr;
    if (!dialog) {
        DebugTrace(KS50::str::sprintf("%s has no dialog to close", GetClassName()), __FILE__, 0);
        return;
    }
    if (KS50::TWindowManager* manager = KS50::TWindowManager::GetInstance())
        manager->DoPopModal(dialog->GetName());
}

void AnimatedWindow::RestoreCursor() {
    if (Cursor* cursor = Cursor::Peek()) cursor->SetCursor(savedCursor, false);
}

}  // namespace lantern_works
