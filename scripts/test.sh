#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
#   BUILD_DIR=build-asan CMAKE_ARGS="-DKS50_SANITIZE=address,undefined" scripts/test.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

source scripts/build.sh
build_start=$SECONDS
ks50_build
build_seconds=$((SECONDS - build_start))

# Headless defaults: no display, no sound card.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
# Every core runs a check of its own: the software renderer's drawing threads would
# only take turns with them (the play-through sets its own).
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
status=0
mkdir -p "$build/Testing"
run_log="$build/Testing/ctest-run.log"
# One check more than cores: the checks wait at times, on the loader or an X server.
ctest --test-dir "$build" --output-on-failure -j "$(( $(nproc) + 1 ))" ${CTEST_ARGS:-} 2>&1 | tee "$run_log" || status=$?
# The play-through's frame times per screen, for the log (nothing checks them). Its frames
# between shots are not rasterized: the times are the game's own work and the draw calls.
for table in "$build"/tests/playthrough/out/frame-times-*.txt; do
  [ -f "$table" ] || continue
  echo "--- play-through frame times: $(basename "$table") ---"
  cat "$table"
done
# Last, so that a change that slows the tests shows at once: the run's wall time, the sum of
# the tests' own times and the five slowest.
echo "--- build and test times ---"
echo "Set-up and build: ${build_seconds} sec"
grep -m1 '^Total Test time' "$run_log" || true
times="$build/Testing/test-times.txt"
awk 'match($0, /Test +#[0-9]+: [^ ]+/) {
       name = substr($0, RSTART, RLENGTH); sub(/.*: /, "", name)
       if (match($0, /[0-9.]+ sec *$/)) print substr($0, RSTART) + 0, name
     }' "$run_log" | sort -rn >"$times"
awk '{ sum += $1 } END { printf "Sum of the tests'"'"' times = %.1f sec (%d tests)\n", sum, NR }' "$times"
echo "The five slowest:"
head -n 5 "$times" | awk '{ printf "%9.1f sec  %s\n", $1, $2 }'
exit "$status"
