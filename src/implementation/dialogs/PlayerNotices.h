#pragma once
// Messages about the player's saved data, held until a screen can show them
// in the game's info window.

#include <cstddef>

#include "core/foundation/str.h"

namespace lantern_works {

class SurfaceContainer;

void QueuePlayerNotice(const KS50::str& caption, const KS50::str& text);
// Shows what waits, as one info window with the first caption, on the
// container; it keeps waiting while there is none or a dialog is up.
void ShowPlayerNotices(SurfaceContainer* container);
size_t PendingPlayerNotices();
// Drops what waits and the window shown last, before the dialogs go.
void ClearPlayerNotices();

}  // namespace lantern_works
