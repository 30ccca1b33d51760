#!/usr/bin/env bash
# The game's check program offscreen on user folders it cannot save in.
# A user folder 4,084 characters deep, where no save's path fits the system's
# limit: the first save, the new profile's, tells the player, over the first
# screen after the menu; once it is closed the saves up to the map tell nothing
# more, the game plays on, and nothing is written outside the user folder. A home past the limit, which leaves no user folder at all:
# the player is told at the start, Close and Play lead to a game on the map
# without another notice, and nothing is written anywhere.
#   unsaved_progress_test.sh <gamecheck> <data folder> <game identifier>
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
HOST="$1"
DATA="$2"
GAME="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/../host/host_common.sh"
. "$HERE/game_common.sh"
game_setup "$DATA"
GAME_ARGS=(--fixed-step --raster-read-only)
throwaway="$HOME"
suffix="/.local/share/Application Support/$GAME/user"

# home_of_length N: HOME made N characters long below the throw-away home.
home_of_length() {
  HOME="$throwaway"
  while [ $(($1 - ${#HOME})) -gt 150 ]; do HOME="$HOME/$(printf 'd%.0s' $(seq 99))"; done
  HOME="$HOME/$(printf 'e%.0s' $(seq $(($1 - ${#HOME} - 1))))"
}

# written WHAT FOLDER: fails when a file outside FOLDER, other than the runs' output, changed
# since the marker.
written() {
  local found
  found="$(find "$HOST_TMP" -newer "$HOST_TMP/marker" -type f ! -name '*.out' ! -name '*.err' \
    ! -path "$2/*" | head -3)"
  [ -z "$found" ] || fail "$1: written outside the user folder: $found"
}

# close_of RUN: the notice's Close button in RUN's log, as "x y".
close_of() {
  awk '$1 == "close" { print int(($2 + $4) / 2), int(($3 + $5) / 2); exit }' "$HOST_TMP/$1.out"
}

# Menu buttons: Play (512, 324); the name field (512, 356) and OK (412, 464) of the
# new-profile dialog. A step that holds stands still until the notice is shown
# in full, or the map has come in.
deep() {
  home_of_length $((4084 - ${#suffix}))
  local user="$HOME$suffix" profile=(--click=60:512:324 --click=90:512:356 --text=100:Ada --click=110:412:464)
  mkdir -p "$HOME"
  run_game told --updates=400 "${profile[@]}" --hold=120:dialogue
  expect_exit 0 told
  local x y
  read -r x y < <(close_of told)
  rm -rf "$HOME/.local"
  touch "$HOST_TMP/marker"
  run_game deep --updates=1000 "${profile[@]}" --hold=120:dialogue --click=121:$x:$y --hold=500:map
  expect_exit 0 deep
  in_order deep '^modal new_profile_dialog$' '^exchanged cutscene1$' '^dialog textual$' '^event 4 0 '"$x $y"' 0$' \
    '^exchanged sample_chapter$' '^exchanged map$'
  [ "$(count_lines '^dialog textual$')" -eq 1 ] || fail "deep: the player was told more than once"
  grep -qF "in full: Your progress could not be saved in $user: the folder's path is too long" "$ERR" ||
    fail "deep: the notice does not say what was not saved, where and why"
  [ "$(grep -c '^Could not save "user:gamestate_' "$ERR")" -ge 2 ] || fail "deep: fewer than two failed saves"
  # The file's own path is past the limit: it is looked at from its folder.
  (cd "$user" && [ -f prefsdb.dat ]) || fail "deep: the profile was not kept"
  written deep "$user"
}

none() {
  home_of_length 4200
  touch "$HOST_TMP/marker"
  run_game shown --updates=60
  expect_exit 0 shown
  in_order shown '^dialog textual$' '^close -?[0-9]+ -?[0-9]+ -?[0-9]+ -?[0-9]+$'
  local left top right bottom
  read -r left top right bottom < <(awk '$1 == "close" { print $2, $3, $4, $5; exit }' "$LOG")
  run_game none --updates=1000 --click=120:$(((left + right) / 2)):$(((top + bottom) / 2)) \
    --click=200:512:324 --click=230:512:356 --text=240:Ada --click=250:412:464 --hold=600:map
  expect_exit 0 none
  in_order none '^dialog textual$' '^modal new_profile_dialog$' '^exchanged sample_chapter$' '^exchanged map$'
  [ "$(count_lines '^dialog textual$')" -eq 1 ] || fail "none: the player was told more than once"
  written none "$HOST_TMP/nowhere"
}

deep
none
echo "ok: game unsaved progress"
