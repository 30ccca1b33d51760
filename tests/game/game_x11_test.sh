#!/usr/bin/env bash
# The real game program in an X window under a virtual X server, on a
# throw-away copy of the sample data: it is found by its title, the system
# cursor is hidden over it, and the window manager's close opens the
# really-exit window, whose Yes (centred at (412, 464)) ends it:
#   game_x11_test.sh <lanternworks> <data folder> [wmclose] [cursorprobe]
# Exits 77 (skipped) when xvfb-run, xauth or xdotool is missing.
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
HOST="$1"
DATA="$2"
WMCLOSE="${3:-}"
CURSORPROBE="${4:-}"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/../host/host_common.sh"
. "$HERE/../host/x11_common.sh"
. "$HERE/game_common.sh"
x11_enter "$@"
game_setup "$DATA"

# SDL unloads the GL driver at the end, so what the driver keeps would look
# like leaks of unknown modules: the game's own leaks are checked through
# gamecheck, which keeps its libraries loaded.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
x11_start_host game
poll "title: no window named 'Lantern Works'" look_while_running "$PID" "title: the game ended early" titled
grep -q 'Geometry: 1024x768' <<<"$(xdo getwindowgeometry "$XID")" || fail "window: not 1024x768"

# A hidden cursor is an empty picture: its corners are fully transparent.
if [ -n "$CURSORPROBE" ] && [ -x "$CURSORPROBE" ]; then
  xdo mousemove --window "$XID" 200 200
  x11_cursor "$CURSORPROBE" ' 00000000 00000000$' "cursor (expected a hidden one)"
else
  echo "note: cursorprobe was not built (no XFIXES headers); the cursor step is left out"
fi

if [ -n "$WMCLOSE" ] && [ -x "$WMCLOSE" ]; then
  x11_close_with_yes "$WMCLOSE"
else
  echo "note: wmclose was not built (no X11 headers); the close step is left out"
fi
echo "ok: x11 game program"
