#pragma once
// Messages about the player's saved data, held until a screen can show them
// in the game's info window.

#include <cstddef>
#include <functional>

#include "core/foundation/str.h"

namespace lantern_works {

class SurfaceContainer;

// A notice the same as one that waits is dropped.
void QueuePlayerNotice(const KS50::str& caption, const KS50::str& text);
// Shows what waits, as one info window with the first caption, on the
// container once its screen is settled: no layer waiting for an exchange,
// its scene shown in full, no dialog up or closing. Nothing shows while the
// game is ending. A notice still up whose layer an exchange of the screen
// took off the active ones comes to the front of the screen that came.
// Each window calls it as it updates, so what waits shows on the screen the
// player is on.
void ShowPlayerNotices(SurfaceContainer* container);
size_t PendingPlayerNotices();
// Runs seen once a window has shown the notice with this text (queued, not yet shown).
void WhenPlayerNoticeShown(const KS50::str& text, std::function<void()> seen);
// Whether a notice with this text waits, not yet shown.
bool IsPlayerNoticePending(const KS50::str& text);
// Drops what waits and the window shown last, before the dialogs go.
void ClearPlayerNotices();

}  // namespace lantern_works
