#!/usr/bin/env bash
# Exchanges into the jewel board and into the main menu in the running game
# (the check program on the sample data, offscreen, seeded, at a fixed step),
# RUNS times (default 3). For each of the two it prints every run's worst
# frame of the exchange, the exchange's time (from the request until the new
# screen has come in) and the place of its worst frame, then the minimum of
# the runs' worst frames: other programs on the machine only add to a frame.
#   bench/exchange_bench.sh [RUNS]      (builds gamecheck first)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
runs="${1:-3}"
source scripts/build.sh
ks50_build gamecheck >/dev/null
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null
. tests/host/host_common.sh
. tests/game/game_common.sh
HOST="$root/$build/tests/game/gamecheck"
# Hang guard only: one run takes well under a minute.
export KS50_RUN_LIMIT=300
results=()
for ((i = 1; i <= runs; ++i)); do
  [ -n "${HOST_TMP:-}" ] && rm -rf "$HOST_TMP"
  host_setup
  cp -r data/assets/. "$KS50_RESOURCES/assets/"
  # Some seconds on the map (the steps stand still until it has come in), then the board.
  run_game "exchange_$i" --replay="$root/bench/exchange_bench.txt" --seed=7 --fixed-step \
    --hold=1:map "--lua=400:PrecacheAndSwitchTo('jb_sample')"
  [ "$STATUS" -eq 0 ] || fail "run $i ended with $STATUS (log: $LOG)"
  for target in jb_sample menu; do
    # The exchange that led into the screen from another one (the first start-up menu has none).
    line="$(grep -E "^  exchange [0-9]+ \([a-z_0-9]+ > $target\)" "$LOG" | grep -v "($target > $target)" | tail -1)"
    [ -n "$line" ] || fail "run $i: no exchange into $target"
    echo "run $i: ${line#  }"
    results+=("$target $(sed -E 's/.*: ([0-9]+) frames, ([0-9.]+) ms, worst ([0-9.]+) ms at frame ([0-9]+)/\3 \2/' <<<"$line")")
  done
done
for target in jb_sample menu; do
  printf '%s\n' "${results[@]}" | awk -v t="$target" '$1 == t {
      if (n == 0 || $2 < worst) worst = $2; if (n == 0 || $3 < total) total = $3; ++n }
    END { printf "exchange into %s: worst frame %.2f ms, exchange %.2f ms (minimum of %d runs)\n", t, worst, total, n }'
done
