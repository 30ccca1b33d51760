#!/usr/bin/env bash
# The sample visual items through a manager in a real X window under a
# virtual X server, clicked with xdotool: a click logs the set under it, and
# nothing under a protective ("_pr_") item:
#   items_x11_test.sh <enginehost> <data folder>
# Exits 77 (skipped) when xvfb-run, xauth or xdotool is missing.
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
HOST="$1"
DATA="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/host_common.sh"
. "$HERE/x11_common.sh"
x11_enter "$@"
host_setup
mkdir -p "$KS50_RESOURCES/assets/samples"
cp -r "$DATA/samples/visualitems" "$KS50_RESOURCES/assets/samples/"

x11_start_host items --items=sample_items --quit-key=81 --seconds=60
x11_window
wait_for '^items 18$' 0 "items"
xdo windowfocus --sync "$XID"

# press X Y: a left click at (X, Y); waits until the host has seen it.
press() {
  local from
  from=$(lines)
  xdo mousemove --window "$XID" "$1" "$2" click 1
  wait_for "^event 1 " "$from" "the click at ($1, $2)"
}
# click X Y NAME: the click logs "hit NAME" and nothing else hit.
click() {
  local from
  from=$(lines)
  press "$1" "$2"
  wait_for "^hit $3\$" "$from" "the click on $3"
  [ "$(awk -v from="$from" 'NR > from && /^hit /' "$LOG" | wc -l)" -eq 1 ] || fail "$3: more than one set was hit"
}

click 164 148 panel
click 320 650 button
# The shield over the button's right half, and the shield alone, stop the
# search; so does the background. The next click proves they were handled.
from=$(lines)
press 350 650
press 390 650
press 600 600
click 310 660 button
[ "$(awk -v from="$from" 'NR > from && /^hit /' "$LOG" | wc -l)" -eq 1 ] ||
  fail "a click over the shield or the background hit a set: $(awk -v from="$from" 'NR > from && /^hit /' "$LOG" | tr '\n' ';')"

x11_quit
expect_last_line "shutdown" "items"
echo "ok: x11 items"
