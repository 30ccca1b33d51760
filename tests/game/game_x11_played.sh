#!/usr/bin/env bash
# The "played" check of game_offscreen_test.sh (a profile made, the game played, paused, left for
# the menu and quit) on SDL's X11 driver in a real window under a virtual X server:
#   game_x11_played.sh <gamecheck> <data folder> <screenshot.ppm>
# Exits 77 (skipped) when xvfb-run, xauth or xdotool is missing.
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/../host/host_common.sh"
. "$HERE/../host/x11_common.sh"
x11_enter "$@"
x11_env
bash "$HERE/game_offscreen_test.sh" played "$1" "$2" "$3"
