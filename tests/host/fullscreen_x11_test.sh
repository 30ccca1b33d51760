#!/usr/bin/env bash
# A full-screen switch the X server cannot make: its one screen mode is
# 1280 x 1024, so the host's windows start in a 1024 x 768 window although
# init asks for full screen, as the game does. After the 5th update the host
# asks again, as Options' box does. The switch is answered as refused, the
# window stays a 1024 x 768 window, and the three frames drawn after it show
# the screen window's new colour: the host goes on drawing.
#   fullscreen_x11_test.sh <enginehost>
# Exits 77 (skipped) when xvfb-run, xauth or xdotool is missing.
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
HOST="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/host_common.sh"
. "$HERE/x11_common.sh"
x11_enter "$@"
host_setup
x11_env

run_host refused --windows --fullscreen-switch=5 --ticks=30
expect_exit 0 refused
refusals="$(grep -c 'No 1024 x 768 screen mode' "$ERR" || true)"
[ "$refusals" -eq 2 ] || fail "refused: the display logged $refusals refusals, expected 2 (init and the switch)"
grep -qx 'fullscreen switch 0 now 0' "$LOG" || fail "refused: the switch was not answered as refused"
[ "$(grep '^window ' "$LOG" | tail -n 1 | cut -d' ' -f3-)" = "1024 768" ] ||
  fail "refused: the window is not 1024 x 768 after the switch"

# The screen's new colour (0.8, 0.6, 0.2) at (50, 50), the red window at (150, 150).
frames=0
while read -r _ r g b r2 g2 b2; do
  frames=$((frames + 1))
  near "$r $g $b" "204 153 51" || fail "frame $frames after the switch: the screen is $r $g $b, expected 204 153 51"
  near "$r2 $g2 $b2" "255 0 0" || fail "frame $frames after the switch: the red window is $r2 $g2 $b2"
done < <(grep '^frame ' "$LOG")
[ "$frames" -eq 3 ] || fail "refused: $frames frames were read back after the switch, expected 3"
echo "ok: a refused full-screen switch leaves the window drawing"
