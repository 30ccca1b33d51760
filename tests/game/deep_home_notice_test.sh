#!/usr/bin/env bash
# The game's check program offscreen on a user folder some 3,000 characters
# deep, its first thousand one word and the rest short names with spaces, with
# a folder at the preferences file's name (it is set aside): the notice that
# says so at the main menu fits the screen, the path cut in its middle and
# whole in the log, and a click where its Close button is drawn closes it, so
# that the menu's Play answers next.
#   deep_home_notice_test.sh <gamecheck> <data folder>
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
HOST="$1"
DATA="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/../host/host_common.sh"
. "$HERE/game_common.sh"
game_setup "$DATA"
while [ "${#HOME}" -lt 1000 ]; do HOME="$HOME/$(printf 'd%.0s' $(seq 99))"; done
while [ "${#HOME}" -lt 3000 ]; do HOME="$HOME/a b c"; done
mkdir -p "$HOME"
GAME_ARGS=(--fixed-step)

# A first run makes the user folder.
run_game first --updates=3600 --inject-close=30 --click=60:412:464
expect_exit 0 first
user="$(dirname "$(ls "$HOME/.local/share/Application Support/"*/user/logfile.txt)")"
block() { rm -rf "$user"/prefsdb.dat*; mkdir "$user/prefsdb.dat"; }

# Where the notice's Close button is drawn.
block
run_game shown --updates=120
expect_exit 0 shown
in_order shown '^dialog textual$' '^close -?[0-9]+ -?[0-9]+ -?[0-9]+ -?[0-9]+$'
read -r left top right bottom < <(awk '$1 == "close" { print $2, $3, $4, $5; exit }' "$LOG")
[ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le 1024 ] && [ "$bottom" -le 768 ] ||
  fail "shown: the Close button ($left, $top)-($right, $bottom) is not on the 1024 x 768 screen"
grep -qF "shortened to fit the screen; in full: " "$ERR" || fail "shown: the shortened notice is not logged"
grep -F "shortened to fit the screen; in full: " "$ERR" | grep -qF "$user/prefsdb.dat" ||
  fail "shown: the log does not hold the whole path"

# The click on Close, then Play: with the notice gone the menu asks for a profile.
block
run_game closed --updates=400 --click=120:$(((left + right) / 2)):$(((top + bottom) / 2)) --click=200:512:324
expect_exit 0 closed
in_order closed '^dialog textual$' '^dialog new_profile_dialog$'
echo "ok: game deep home notice"
