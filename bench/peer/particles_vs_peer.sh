#!/usr/bin/env bash
# The sample fountain's update CPU per frame at 10,000 and 50,000 live
# particles, ours (bench_particles_bench's BM_FountainFrame, CPU column) and
# the peer's (LÖVE 11.4, Debian's "love", on bench/peer/fountain), in
# interleaved rounds pinned to the same cores; software OpenGL, offscreen.
#   bench/peer/particles_vs_peer.sh [rounds] [cores]     (after building bench_particles_bench)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
rounds="${1:-3}"
cores="${2:-5,6,7}"
bench="$root/${BUILD_DIR:-build}/bench/bench_particles_bench"
export SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1
for r in $(seq 1 "$rounds"); do
  for n in 10000 50000; do
    echo "round $r $(cd "$root/bench/peer/fountain" && taskset -c "$cores" love . "$n" 600 2>&1 | grep '^peer')"
  done
  taskset -c "$cores" "$bench" --benchmark_filter='BM_FountainFrame/' --benchmark_min_time=1 2>&1 |
    grep '^BM_' | sed "s/^/round $r ours /"
done
