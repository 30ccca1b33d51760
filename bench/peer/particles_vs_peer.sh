#!/usr/bin/env bash
# The sample fountain's update CPU per frame at 10,000 and 50,000 live
# particles, ours and the peer's (LÖVE 11.4, Debian's "love", on
# bench/peer/fountain), in interleaved rounds pinned to the same cores;
# software OpenGL, offscreen. Two ways each:
#   tight:    updates back to back (ours: BM_FountainFrame, CPU column)
#   in-frame: each update inside a 60 Hz frame that also draws the particles
#             and presents (ours: BM_FountainInFrame), main-thread CPU of the
#             update alone
# Every round prints the load; the end prints the medians and ours / peer.
#   bench/peer/particles_vs_peer.sh [rounds] [cores]     (after building bench_particles_bench)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
rounds="${1:-7}"
cores="${2:-5,6,7}"
bench="$root/${BUILD_DIR:-build}/bench/bench_particles_bench"
export SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1
results="$(mktemp)"
trap 'rm -f "$results"' EXIT
peer() { # n frames [frame]
  (cd "$root/bench/peer/fountain" && taskset -c "$cores" love . "$@" 2>&1 | grep '^peer')
}
for r in $(seq 1 "$rounds"); do
  echo "round $r load $(cut -d' ' -f1-3 /proc/loadavg)"
  taskset -c "$cores" "$bench" --benchmark_filter='BM_FountainFrame/' --benchmark_min_time=1 2>&1 |
    awk '/^BM_/ { split($1, a, "/"); print "ours tight", a[2], $4 }' | tee -a "$results"
  for n in 10000 50000; do
    peer "$n" 600 | awk -v n="$n" '{ print "peer tight", n, $(NF-1) }' | tee -a "$results"
  done
  taskset -c "$cores" "$bench" --benchmark_filter='BM_FountainInFrame/' 2>&1 |
    awk '/^BM_/ { split($1, a, "/"); print "ours in-frame", a[2], $4 }' | tee -a "$results"
  for n in 10000 50000; do
    peer "$n" 300 frame | awk -v n="$n" '{ print "peer in-frame", n, $(NF-1) }' | tee -a "$results"
  done
done
echo "medians over $rounds rounds, ms of update CPU per frame (load $(cut -d' ' -f1-3 /proc/loadavg))"
for way in tight in-frame; do
  for n in 10000 50000; do
    median() { grep "^$1 $way $n " "$results" | awk '{ print $NF }' | sort -g |
      awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
    ours="$(median ours)"
    theirs="$(median peer)"
    awk -v w="$way" -v n="$n" -v o="$ours" -v p="$theirs" \
      'BEGIN { printf "%-9s %6d  ours %.3f  peer %.3f  ours/peer %.2f\n", w, n, o, p, (p > 0 ? o / p : 0) }'
  done
done
