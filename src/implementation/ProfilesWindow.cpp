/*
 * Shows the players as rows and lets the user switch, create or delete them. Script functions and
 * row presses change the settings, then ProfilesDialogUpdateView refills the rows and Layout fits
 * the window to them. PostChildrenInit does this once, notes the resting place and starts a timer,
 * whose ticks slide the window in and, once a fade-out is requested, slide it out and pop the
 * dialog. A change of player follows a fixed order: close the current game, change the user, load
 * the progress.
 */
#include "implementation/ProfilesWindow.h"

#include <lua.hpp>

#include "core/foundation/TMessage.h"
#include "core/widgets/TButton.h"
#include "core/widgets/TText.h"
#include "core/window/TWindowManager.h"
#include "engine/core/Common.h"
#include "engine/core/Events.h"
#include "engine/core/GameFunctions.h"
#include "engine/core/GameStateFile.h"
#include "engine/core/Settings.h"
#include "implementation/AnimatedWindow.h"
#include "implementation/GameEntry.h"

namespace lantern_works {

namespace {

const int32_t kScreenWidth = 1024;
const int32_t kScreenHeight = 768;
const int32_t kBottomGap = 40;
const int32_t kButtonsHeight = 120;

// Edges that just touch count as overlapping: a bottom of 100 meets a top of 100.
bool Overlaps(const KS50::TRect& a, const KS50::TRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

void MoveTop(KS50::TWindow* window, int32_t top) {
    if (window) window->SetPosition(window->GetRect().left, top);
}

}  // namespace

KS50::TWindow* ProfilesWindow::Create() { return new ProfilesWindow(); }

ProfilesWindow::ProfilesWindow() {
    globals.Install("ProfilesDialogNew", [this](lua_State* L) {
        lua_pushboolean(L, ProfilesDialogNew());
        return 1;
    });
    globals.Install("ProfilesDialogDelete", [this](lua_State* L) {
        lua_pushboolean(L, ProfilesDialogDelete());
        return 1;
    });
    globals.Install("ProfilesDialogUpdateView", [this](lua_State*) {
        ProfilesDialogUpdateView();
        return 0;
    });
    globals.Install("ProfilesDialogDeleteQuestion", [this](lua_State* L) {
        const KS50::str question = ProfilesDialogDeleteQuestion();
        // In Lua an empty string is true in a condition, so nil is pushed to let the script test
        // whether there is a question to ask.
        if (question.byteLength() == 0) {
            lua_pushnil(L);
        } else {
            lua_pushlstring(L, question.c_str(), size_t(question.byteLength()));
        }
        return 1;
    });
    // The argument is read as a number and any nonzero value confirms. A missing argument, nil or
    // a Lua boolean reads as 0, which means No.
    globals.Install("ProfilesDialogDeleteRememberYesNo", [this](lua_State* L) {
        ProfilesDialogDeleteRememberYesNo(lua_tonumber(L, 1) != 0);
        return 0;
    });
    Subscribe(GetCloseAnimatedWindowsEvent(),
              new SimpleHandler<ProfilesWindow>(this, &ProfilesWindow::OnCloseEvent));
}

ProfilesWindow::~ProfilesWindow() {
    // The installed functions capture this window, so they must not outlive it.
    globals.Release();
    Unsubscribe(GetCloseAnimatedWindowsEvent(), new SimpleHandler<ProfilesWindow>(this, nullptr));
}

bool ProfilesWindow::IsKindOf(KS50::TClassIdFn id) const { return id == ClassId() || TWindow::IsKindOf(id); }

bool ProfilesWindow::IsKindOf(KS50::TClassIdInt id) const {
    return IsKindOf(reinterpret_cast<KS50::TClassIdFn>(id));
}

// True means that the list is full: 10 players give true, 9 give false. Without settings the
// answer is false.
bool ProfilesWindow::ProfilesDialogNew() {
    Settings* settings = Settings::Instance();
    return settings && settings->GetNumUsers() >= kRows;
}

// True marks a confirmed delete that was refused because no second player would remain. False
// comes back both when nothing was confirmed and after a delete that went through.
bool ProfilesWindow::ProfilesDialogDelete() {
    if (!deleteConfirmed) return false;
    Settings* settings = Settings::Instance();
    if (!settings || settings->GetNumUsers() < 2) return true;
    // The game is closed while the player to be deleted is still the current one. The progress is
    // loaded after the delete, for whichever player is current by then.
    CloseCurrentGame();
    settings->DeleteUser(settings->GetCurrentUser());
    LoadCurrentProfileProgress();
    ProfilesDialogUpdateView();
    return false;
}

KS50::str ProfilesWindow::ProfilesDialogDeleteQuestion() {
    Settings* settings = Settings::Instance();
    if (!settings || settings->GetNumUsers() < 2) return KS50::str();
    return Localize("profiles@dlc@delete", settings->GetCurrentUserName());
}

// Row n stands for user n. With 3 players rows 0 to 2 are shown and rows 3 to 9 are hidden,
// untoggled and emptied, then Layout gets 3. A row lacking its button or label is skipped and not
// counted.
void ProfilesWindow::ProfilesDialogUpdateView() {
    Settings* settings = Settings::Instance();
    if (!settings) return;
    const int current = settings->GetCurrentUser();
    const int count = settings->GetNumUsers();
    int shown = 0;
    for (int row = 0; row < kRows; ++row) {
        KS50::TButton* button =
            KS50::TWindow::GetCast<KS50::TButton>(Child(KS50::str::sprintf("check_%d", row)));
        KS50::TText* label = KS50::TWindow::GetCast<KS50::TText>(Child(KS50::str::sprintf("label_%d", row)));
        if (!button || !label) continue;
        // The label goes with its box: a row left over from a player deleted
        // would still show a name.
        if (row < count) {
            button->AddFlags(KS50::kWindowVisible);
            label->AddFlags(KS50::kWindowVisible);
            label->SetText(settings->GetUserName(row));
            button->SetToggleState(row == current);
            ++shown;
        } else {
            button->RemoveFlags(KS50::kWindowVisible);
            button->SetToggleState(false);
            label->RemoveFlags(KS50::kWindowVisible);
            label->SetText(KS50::str());
        }
    }
    Layout(shown);
    UpdateMainMenuProfilesButton();
}

// Everything hangs from the top of the last shown row. If that is 200, the bottom piece goes to
// 240 and the height becomes 200 + 40 + 120 = 360, which puts the window's top at (768 - 360) / 2
// = 204.
void ProfilesWindow::Layout(int shownRows) {
    if (shownRows <= 0) return;
    KS50::TWindow* bottom = LayoutChild("background_bottom");
    KS50::TWindow* buttons[] = {LayoutChild("button_new"), LayoutChild("button_delete"),
                                LayoutChild("button_ok")};
    // Measured before anything moves, because the bottom piece and the buttons are both
    // repositioned below. A piece at 300 with button_new at 320 gives 20, and that distance is
    // kept on each layout.
    const int32_t gap = bottom && buttons[0] ? buttons[0]->GetRect().top - bottom->GetRect().top : 0;
    KS50::TWindow* last = Child(KS50::str::sprintf("check_%d", shownRows - 1));
    if (!last) {
        DebugTrace(KS50::str::sprintf("profiles dialog: no button for row %d", shownRows - 1), __FILE__, 0);
        return;
    }
    const int32_t top = last->GetRect().top;
    const KS50::TRect own = GetScreenRect();
    const KS50::TRect lastRect = last->GetScreenRect();
    // Spans from the window's top left corner to the bottom right corner of the last shown row, in
    // screen coordinates like the pieces it is compared with.
    const KS50::TRect rows(own.left, own.top, lastRect.right, lastRect.bottom);
    KS50::TWindow* previous = LayoutChild("background_middle_1");
    if (previous) previous->AddFlags(KS50::kWindowVisible);
    // A piece is shown only if the one before it is visible and reaches the rows. The piece that
    // crosses the end of the rows therefore still brings in one more, and from the first that lies
    // clear of them all later ones are hidden. The numbering must have no gaps, since the loop
    // stops at the first missing piece.
    for (int piece = 2; previous; ++piece) {
        KS50::TWindow* next = Child(KS50::str::sprintf("background_middle_%d", piece));
        if (!next) break;
        const bool shown =
            (previous->GetFlags() & KS50::kWindowVisible) && Overlaps(previous->GetScreenRect(), rows);
        next->ModifyFlags(KS50::kWindowVisible, shown);
        previous = next;
    }
    MoveTop(bottom, top + kBottomGap);
    for (KS50::TWindow* button : buttons) MoveTop(button, top + kBottomGap + gap);
    const int32_t newHeight = top + kBottomGap + kButtonsHeight;
    SetSize(GetWidth(), newHeight);
    SetPosition(int32_t(uint32_t(kScreenWidth - GetWidth()) / 2),
                int32_t(uint32_t(kScreenHeight - newHeight) / 2));
}

void ProfilesWindow::SelectProfile(int row) {
    Settings* settings = Settings::Instance();
    if (!settings) return;
    // Must precede the change of user, so that the game is closed under the player it belongs to.
    CloseCurrentGame();
    settings->SetCurrentUser(row);
    LoadCurrentProfileProgress();
    settings->Commit();
    ProfilesDialogUpdateView();
}

void ProfilesWindow::LoadCurrentProfileProgress() { LoadCurrentProgress(); }

bool ProfilesWindow::OnMessage(KS50::TMessage* message) {
    if (!message || message->GetType() != KS50::TMessage::kButtonPress) return false;
    for (int row = 0; row < kRows; ++row) {
        if (message->GetName() == KS50::str::sprintf("check_%d", row)) {
            SelectProfile(row);
            return true;
        }
    }
    return false;
}

void ProfilesWindow::PostChildrenInit(KS50::TWindowStyle* style) {
    TWindow::PostChildrenInit(style);
    ProfilesDialogUpdateView();
    // Read after the view update, because Layout has just resized and centred the window. Taken
    // earlier, the slide would end at the wrong place.
    height = GetHeight();
    homeLeft = GetRect().left;
    homeTop = GetRect().top;
    SetPosition(homeLeft + kSlideOffScreen, homeTop + kSlideOffScreen);
    startTime = ClockNow();
    SetTimer(kSlideTimerMs, kSlideTimerRepeat);
}

// One timer serves both slides. A nonzero startTime is the moment the slide began; zero means that
// the window rests, and the first tick after a fade-out request then stamps a new start.
bool ProfilesWindow::OnTimer() {
    KS50::TWindow::InvalidateScreen();
    const uint32_t now = ClockNow();
    const bool fading = IsFadeoutRequested();
    if (fading && startTime == 0) startTime = now;
    // Unsigned subtraction stays correct when the millisecond count wraps past its maximum.
    const uint32_t elapsed = now - startTime;
    if (fading) {
        if (elapsed >= kSlideMs) {
            Close();
        } else {
            SetPosition(homeLeft, homeTop - SlideOffset(elapsed, true));
        }
    } else if (elapsed >= kSlideMs) {
        // Snaps to the exact resting place after the last sliding tick. Later ticks find moving
        // false and leave the position alone.
        if (moving) SetPosition(homeLeft, homeTop);
        moving = false;
        startTime = 0;
    } else {
        SetPosition(homeLeft, homeTop - SlideOffset(elapsed, false));
        moving = true;
    }
    return true;
}

void ProfilesWindow::Close() {
    ClearFadeoutRequest();
    if (KS50::TWindowManager* manager = KS50::TWindowManager::GetInstance())
        manager->DoPopModal("profile_dialog");
}

KS50::TWindow* ProfilesWindow::Child(const KS50::str& name) { return FindChildWindow(name, -1); }

// For the children Layout depends on. Callers must still cope with null, as MoveTop does.
KS50::TWindow* ProfilesWindow::LayoutChild(const KS50::str& name) {
    KS50::TWindow* child = Child(name);
    if (!child)
        DebugTrace(KS50::str::sprintf("profiles dialog: no %s to lay out", name.c_str()), __FILE__, 0);
    return child;
}

}  // namespace lantern_works
