#!/usr/bin/env bash
# The recorded play-through: the runs of this folder (run_A.txt, run_B.txt,
# ...) replayed into the game's check program in order, on one throw-away user
# folder, seeded and at a fixed step. A run that shows the scrolling puzzle's
# bill must count the shells it picked. After a run with an expect_<run>.txt the
# saves are read back; at the end the shots are compared with the reviewed
# references in expected/, and, once the last run (C) is there, the traces must
# cover every screen and every dialog the sample uses.
#   playthrough.sh GAMECHECK PLAYCHECK ASSETS OUT
# OUT gets the runs' logs, the shots (OUT/shots), the frame-time tables and,
# for a shot that failed or has no reference, its actual and difference images
# (OUT/diff).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
gamecheck="$1" playcheck="$2" assets="$3" out="$4"
# A shot passes when at most this many pixels have a channel off by more than
# the tolerance (software drawing repeats itself; this absorbs rounding only).
channel_tolerance=8
max_pixels=2000

. "$here/../host/host_common.sh"
. "$here/../game/game_common.sh"
host_setup
cp -r "$assets/." "$KS50_RESOURCES/assets/"
rm -rf "$out"
mkdir -p "$out/shots"
HOST="$gamecheck"
export KS50_RUN_LIMIT="${KS50_RUN_LIMIT:-2400}"

runs=()
for script in "$here"/run_?.txt; do
  run="${script##*/run_}"
  runs+=("${run%.txt}")
done
[ "${#runs[@]}" -gt 0 ] || fail "no run scripts in $here"
for run in "${runs[@]}"; do
  # Only the shots' frames are rasterized: the others are never looked at.
  run_game "run_$run" --replay="$here/run_$run.txt" --seed=7 --fixed-step --raster-read-only --shots="$out/shots"
  cp "$LOG" "$out/run_$run.log"
  cp "$ERR" "$out/run_$run.err"
  if [ "$run" = A ] && [ "$STATUS" -ne 0 ] && grep -q '^mainloop failed' "$LOG" &&
    [ -z "${PLAYTHROUGH_UNDER_X:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    echo "No offscreen video: the play-through runs under a virtual X server."
    export PLAYTHROUGH_UNDER_X=1 SDL_VIDEODRIVER=x11
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
  fi
  [ "$STATUS" -eq 0 ] || fail "run $run: the replay ended with $STATUS"
  if [ -f "$out/shots/frame-times.txt" ]; then
    mv "$out/shots/frame-times.txt" "$out/frame-times-$run.txt"
    echo "--- frame times of run $run ---"
    cat "$out/frame-times-$run.txt"
  fi
  # A run that reaches the scrolling puzzle's bill: its count is the shells the run picked.
  if grep -q '^evaluation [0-9]* 1 ' "$LOG"; then
    picked="$(grep -c '^Clicked on sp_pr_object' "$ERR" || true)"
    bill="$(grep '^evaluation [0-9]* 1 ' "$LOG" | tail -n 1)"
    [ "$picked" -gt 0 ] && [[ "$bill" == "evaluation $picked 1 "* ]] ||
      fail "run $run: $picked shells picked, the evaluation's bill says \"$bill\""
  fi
  if [ -f "$here/expect_$run.txt" ]; then
    user="$(ls -d "$HOME/.local/share/Application Support/"*/user)"
    "$playcheck" saves "$user" "$here/expect_$run.txt" || fail "run $run: the saves are not as expected"
  fi
done

"$playcheck" shots "$here/expected" "$out/shots" "$out/diff" "$channel_tolerance" "$max_pixels" ||
  fail "the shots differ from their references; see $out/diff"
if [ -f "$here/run_C.txt" ]; then
  mapfile -t dialogs < <(sed -e 's/#.*//' -e '/^ *$/d' "$here/dialogs.txt")
  "$playcheck" coverage "$assets/scripts/surfaces.lua" "$out"/run_?.log -- "${dialogs[@]}" ||
    fail "the play-through missed a screen or a dialog"
fi
echo "play-through passed; shots, logs and frame times in $out"
