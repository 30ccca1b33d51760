#!/usr/bin/env bash
# Engine host checks in a real X window under a virtual X server, with real
# key presses from xdotool:  x11_test.sh <enginehost> [wmclose] [cursorprobe]
# Exits 77 (skipped) when xvfb-run, xauth or xdotool is missing.
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
HOST="$1"
WMCLOSE="${2:-}"
CURSORPROBE="${3:-}"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/host_common.sh"
. "$HERE/x11_common.sh"
x11_enter "$@"
host_setup

KEY_Q=81  # quits
KEY_C=67  # posts a close request from inside the host
x11_start_host x11 --trace-frames --cursor --quit-key=$KEY_Q --close-key=$KEY_C --seconds=60 --pump-in-init

# The events (kind param flags) after line FROM, leaving out activation and mouse moves.
events_after() {
  awk -v from="$1" 'NR > from && $1 == "event" && $2 != 12 && $2 != 4 { print $2, $3, $6 }' "$LOG"
}

x11_window

# Init waits in the event loop: ticks go on meanwhile, and the focus the
# window gets when it is shown reaches the game once, after init.
wait_for '^pumped$' 0 "pump in init"
[ "$(first_line '^update ')" -lt "$(first_line '^pumped$')" ] || fail "pump in init: no tick ran inside the wait"
xdo windowfocus --sync "$XID"
wait_for '^event 12 1 0 0 0$' 0 "activation"
[ "$(first_line '^event 12 ')" -gt "$(first_line '^pumped$')" ] || fail "activation: it reached the game during init"
[ "$(count_lines '^event 12 ')" -eq 1 ] || fail "activation: expected exactly one activation event"

# The game's image cursor is what the X server shows over the window.
if [ -n "$CURSORPROBE" ] && [ -x "$CURSORPROBE" ]; then
  grep -qx 'cursor set' "$LOG" || fail "cursor: the host did not set its cursor"
  xdo mousemove --window "$XID" 200 200
  # The 16x16 red and blue image with hot spot 3,5.
  x11_cursor "$CURSORPROBE" '^16 16 3 5 ffff0000 ff0000ff$' "cursor"
else
  echo "note: cursorprobe was not built (no XFIXES headers); the cursor step is left out"
fi

# press KEYS EXPECTED WHAT: the kinds/params/flags of the events a key press
# gives, joined with ";" and matched as a whole against the regex EXPECTED.
press() {
  local keys="$1" expected="$2" what="$3" from got
  from=$(lines)
  xdo key --clearmodifiers "$keys"
  # The next plain key marks the end of what the first one produced.
  xdo key b
  wait_for '^event 8 66 ' "$from" "$what"
  got="$(events_after "$from" | awk '!($1 == 7 && $2 == 66) && !($1 == 9 && $2 == 98) && !($1 == 8 && $2 == 66)' |
    tr '\n' ';')"
  [[ "$got" =~ ^${expected}$ ]] || fail "$what: got events \"$got\", expected \"$expected\""
}

press a "7 65 0;9 97 0;8 65 0;" "key a"
press Return "7 13 0;9 13 0;8 13 0;" "key Return"
from=$(lines)
xdo key shift+a
wait_for '^event 8 65 ' "$from" "shift+a"
events_after "$from" | grep -qx '7 65 1' || fail "shift+a: the key-down has no shift flag"
# Alt+Return switches full screen: only the switch event, no key events.
press alt+Return "13 [01] 0;" "alt+Return"
press alt+Return "13 [01] 0;" "alt+Return back"

# close_request ACTION WHAT: the request gives exactly one close event, the
# window stays and the game goes on.
close_request() {
  local from
  from=$(lines)
  "$@"
  wait_for '^event 0 0 0 0 0$' "$from" "$WHAT"
  # A second event for the same request would have come with the first.
  xdo key b
  wait_for '^event 8 66 ' "$from" "$WHAT"
  [ "$(events_after "$from" | grep -cx '0 0 0')" -eq 1 ] || fail "$WHAT: expected exactly one close event"
  from=$(lines)
  wait_for '^update ' "$from" "$WHAT: updates after the request"
  shown || fail "$WHAT: the window closed"
}

# A close request posted inside the host.
WHAT="injected close" close_request xdo key c

# The window manager's close: WM_DELETE_WINDOW from outside.
if [ -n "$WMCLOSE" ] && [ -x "$WMCLOSE" ]; then
  WHAT="WM_DELETE_WINDOW" close_request "$WMCLOSE" "$XID"
else
  echo "note: wmclose was not built (no X11 headers); the WM_DELETE_WINDOW step is left out"
fi

# The game quits: the run ends through the quit flag.
x11_quit
expect_last_line "shutdown" "quit"
echo "ok: x11 input"
