#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
#   BUILD_DIR=build-asan CMAKE_ARGS="-DKS50_SANITIZE=address,undefined" scripts/test.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/deps.sh

build="${BUILD_DIR:-build}"
jobs="$(nproc)"
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if [ -f "$build/CMakeCache.txt" ]; then generator=(); fi

# shellcheck disable=SC2086
cmake -S . -B "$build" "${generator[@]}" ${CMAKE_ARGS:-}
cmake --build "$build" -j "$jobs"

# Headless defaults: no display, no sound card.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
ctest --test-dir "$build" --output-on-failure -j "$jobs" ${CTEST_ARGS:-}
