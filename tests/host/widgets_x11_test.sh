#!/usr/bin/env bash
# The widgets on the real host, in an X window under a virtual X server: a
# dialog built in code with a push button, a radio group, a text with a link,
# a text entry and a slider, clicked, typed into and dragged with xdotool:
#   widgets_x11_test.sh <enginehost> <screenshot.ppm>
# The screenshot is kept for a look by eye. Exits 77 (skipped) when
# xvfb-run, xauth or xdotool is missing.
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
HOST="$1"
SHOT="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/host_common.sh"
. "$HERE/x11_common.sh"
x11_enter "$@"
host_setup

rm -f "$SHOT"
x11_start_host widgets --widgets --quit-key=81 --seconds=60 --screenshot="$SHOT"
x11_window
wait_for '^widgets ready$' 0 "widgets"
wait_for '^screenshot ' 0 "screenshot"

read -r px py < <(at push)
read -r r1x r1y < <(at radio1)
read -r r3x r3y < <(at radio3)
read -r lx ly < <(at link)
read -r ex ey < <(at entry)
read -r tx ty < <(at thumb)
read -r sx sy < <(at sliderend)

# The dialog centred on the screen, its push button, the first radio button
# on, the slider's rail and the entry's panel.
pixel_is 100 100 "26 26 26" "the screen"
pixel_is 700 550 "64 76 102" "the dialog"
pixel_is $((px - 70)) $((py - 12)) "32 80 192" "the push button"
pixel_is "$r1x" "$r1y" "32 192 32" "the radio button that is on"
pixel_is "$r3x" "$r3y" "128 128 128" "a radio button that is off"
pixel_is $((sx - 100)) "$sy" "160 160 160" "the slider's rail"
pixel_is "$ex" $((ey - 14)) "26 26 38" "the entry's panel"
white="$(count_pixels 430 $((ly - 12)) 800 $((ly + 12)) 'r > 200 && g > 200 && b > 200')"
[ "$white" -gt 200 ] || fail "screenshot: the text shows only $white white pixels"

xdo windowfocus --sync "$XID"
# click X Y PATTERN WHAT: a left click at (X, Y) logs a line matching PATTERN.
click() {
  local from
  from=$(lines)
  xdo mousemove --window "$XID" "$1" "$2" click 1
  wait_for "$3" "$from" "$4"
}
click "$px" "$py" '^message 3 push$' "the push button"
click "$r3x" "$r3y" '^message 3 radio3 radios off off on$' "the third radio button"
click "$lx" "$ly" '^message 3 push$' "the link to the push button"

click "$ex" "$ey" '^event 1 ' "the entry"
from=$(lines)
xdo type --delay 50 "Hi"
wait_for '^message 7 entry text=Hi$' "$from" "typing into the entry"
xdo key BackSpace
wait_for '^message 7 entry text=H$' "$from" "deleting in the entry"

from=$(lines)
xdo mousemove --window "$XID" "$tx" "$ty" mousedown 1
xdo mousemove --window "$XID" $(((tx + sx) / 2)) "$ty"
xdo mousemove --window "$XID" "$sx" "$ty" mouseup 1
wait_for '^message 10 slider value=1.00$' "$from" "letting the thumb go"
grep -q '^message 9 slider value=1.00$' <(tail -n +"$from" "$LOG") || fail "drag: the value never reached the end"
[ "$(tail -n +"$from" "$LOG" | grep -c '^message 9 slider')" -ge 2 ] || fail "drag: fewer than two value changes"

x11_quit
expect_last_line "shutdown" "widgets"
echo "screenshot: $SHOT"
echo "ok: x11 widgets"
