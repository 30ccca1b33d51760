#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
#   BUILD_DIR=build-asan CMAKE_ARGS="-DKS50_SANITIZE=address,undefined" scripts/test.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

source scripts/build.sh
ks50_build

# Headless defaults: no display, no sound card.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" ${CTEST_ARGS:-} || status=$?
# The play-through's frame times per screen, for the log (nothing checks them).
for table in "$build"/tests/playthrough/out/frame-times-*.txt; do
  [ -f "$table" ] || continue
  echo "--- play-through frame times: $(basename "$table") ---"
  cat "$table"
done
exit "$status"
