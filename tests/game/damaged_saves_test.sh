#!/usr/bin/env bash
# The game's check program offscreen on a user folder whose saves a bit flip
# damaged: the hall's lever off its path (states 1 and 2504 between two good
# ones) in the logical-state file, and a resume location that is no screen in
# the game state. The game logs each refused entry and the location once,
# keeps the good entries and reaches the main menu; its next save no longer
# carries the refused entries.
#   damaged_saves_test.sh <gamecheck> <data folder>
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
HOST="$1"
DATA="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/../host/host_common.sh"
. "$HERE/game_common.sh"
game_setup "$DATA"

# A first run makes the user folder.
run_game first --updates=3600 --inject-close=30 --click=60:412:464
expect_exit 0 first
user="$(dirname "$(ls "$HOME/.local/share/Application Support/"*/user/logfile.txt)")"

# u32 little-endian; a string is its length with the zero, then its bytes.
u32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
lever() { u32 18; printf 'sample_hall_lever\0'; u32 "$1"; }
{ u32 3; lever 2502; lever 1; lever 2504; } >"$user/default_lostate.dat"
# No round items, the location "nowhere", then every count and value 0.
{ u32 0; u32 8; printf 'nowhere\0'; head -c 84 /dev/zero; } >"$user/gamestate_default.dat"

run_game damaged --updates=3600 --lua=40:"print('lever ' .. GetLOState('sample_hall_lever'))" \
  --inject-close=50 --click=70:412:464
expect_exit 0 damaged
grep -q '^menu VER' "$LOG" || fail "damaged: the menu did not show"
grep -q '^lever 2502$' "$LOG" || fail "damaged: the lever is not on its saved point"
for line in 'The saved logical state 1 of sample_hall_lever ' 'The saved logical state 2504 of sample_hall_lever ' \
  'The saved location nowhere names no area'; do
  [ "$(grep -c "$line" "$ERR")" = 1 ] || fail "damaged: \"$line\" not logged once"
done
# The exit's save keeps the lever's one good entry: a count, a name and a state.
[ "$(stat -c %s "$user/default_lostate.dat")" = 30 ] || fail "damaged: the saved log still holds the refused entries"
echo "ok: game damaged saves"

# A home so deep that the preferences file's path passes 600 characters (the
# database library keeps paths in 512 bytes): a profile made there is listed
# at the next start, and nothing is told or logged as not kept.
deep="$HOST_TMP/deep"
while [ "${#deep}" -lt 560 ]; do deep="$deep/$(printf 'd%.0s' $(seq 1 100))"; done
mkdir -p "$deep"
HOME="$deep" run_game deep_made --updates=3600 --lua=40:"CreateNewUser('deep ann')" --inject-close=50 \
  --click=70:412:464
expect_exit 0 deep_made
prefs="$(ls -d "$deep/.local/share/Application Support/"*/user/prefsdb.dat)"
[ "${#prefs}" -gt 600 ] || fail "deep: the preferences file's path is only ${#prefs} characters"
HOME="$deep" run_game deep_again --updates=3600 \
  --lua=40:"print('users ' .. GetNumUsers() .. ' ' .. tostring(IsNameInUse('deep ann')))" --inject-close=50 \
  --click=70:412:464
expect_exit 0 deep_again
grep -q '^users 1 true$' "$LOG" || fail "deep: the profile made at the first start is not listed"
! grep -h 'preferences' "$deep/.local/share/Application Support/"*/user/logfile.txt | grep -q 'ERROR' ||
  fail "deep: the preferences were not kept"
echo "ok: game deep user folder"
