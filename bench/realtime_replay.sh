#!/usr/bin/env bash
# Replays the play-through's run A (tests/playthrough/run_A.txt) in real time:
# the check program on a throw-away copy of data/assets and a throw-away home,
# seeded, at 60 Hz on the wall clock with the loader running alongside (no
# fixed step), every frame rasterized. Prints the frame-time table and every
# frame over 50 ms with what the engine did in it. Builds nothing; other
# programs on the machine only add to a frame, so pin it to idle cores
# (taskset) and say the load beside its figures. Nothing fails on its times.
# The script's waits were made at a fixed step, where every load is done
# before the next update; in real time a screen's pictures load beside the
# frames and the game's clocks step at most 30 ms an update, so what a click
# needs can come later (the pause's question was still fading in 800 ms after
# Menu): REALTIME_WAIT_SCALE=N stretches every "wait ms" N times (default 3).
#   bench/realtime_replay.sh [BUILD [RUN...]]   (BUILD: default build; RUN: A, or several in order
#                                                 on one user folder, e.g. "A B")
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
shift || true
runs=("${@:-A}")
[ "${#runs[@]}" -gt 0 ] || runs=(A)
gamecheck="$build/tests/game/gamecheck"
[ -x "$gamecheck" ] || { echo "no $gamecheck: build gamecheck first" >&2; exit 1; }
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null
. "$root/tests/host/host_common.sh"
. "$root/tests/game/game_common.sh"
HOST="$gamecheck"
# Hang guard only.
export KS50_RUN_LIMIT="${KS50_RUN_LIMIT:-1200}"
host_setup
cp -r "$root/data/assets/." "$KS50_RESOURCES/assets/"
echo "load before: $(cat /proc/loadavg); \"wait ms\" times ${REALTIME_WAIT_SCALE:-3}"
for run in "${runs[@]}"; do
  [ -f "$root/tests/playthrough/run_$run.txt" ] || fail "no run_$run.txt in tests/playthrough"
  script="$HOST_TMP/run_$run.txt"
  awk -v k="${REALTIME_WAIT_SCALE:-3}" '$1 == "wait" && $2 == "ms" { $3 = int($3 * k) } { print }' \
    "$root/tests/playthrough/run_$run.txt" >"$script"
  started=$(date +%s.%N)
  run_game "realtime_$run" --replay="$script" --seed=7 --frames-over=50 --shots="$HOST_TMP/shots"
  if [ "$STATUS" -ne 0 ] && grep -q '^mainloop failed' "$LOG" && [ -z "${REALTIME_UNDER_X:-}" ] &&
    command -v xvfb-run >/dev/null 2>&1; then
    echo "No offscreen video: the replay runs under a virtual X server."
    export REALTIME_UNDER_X=1 SDL_VIDEODRIVER=x11
    rm -rf "$HOST_TMP"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build" "${runs[@]}"
  fi
  [ "$STATUS" -eq 0 ] || fail "run $run: the replay ended with $STATUS (a click too early? try a larger REALTIME_WAIT_SCALE)"
  echo "--- run $run in real time ---"
  # The table times update and draw calls; the rasterizing and the swap come on top, so the
  # rate says how far the run kept up with 60 Hz.
  draws="$(sed -n 's/^gamecheck: .* \([0-9]*\) draws$/\1/p' "$ERR")"
  awk -v d="${draws:-0}" -v a="$started" -v b="$(date +%s.%N)" \
    'BEGIN { printf "%d frames drawn in %.1f s of wall time, start-up included: %.1f a second\n", d, b - a, d / (b - a) }'
  cat "$HOST_TMP/shots/frame-times.txt"
  rm "$HOST_TMP/shots/frame-times.txt"
done
echo "load after: $(cat /proc/loadavg)"
