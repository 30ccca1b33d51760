#!/usr/bin/env bash
# Shared set-up of test.sh and play.sh: installs what is missing, configures
# and builds. Source it; it leaves $build set to the build folder.
#   BUILD_DIR=build-asan CMAKE_ARGS="-DKS50_SANITIZE=address,undefined" ...
#   ks50_build [target...]
ks50_build() {
  bash scripts/deps.sh
  build="${BUILD_DIR:-build}"
  local generator=()
  if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
  if [ -f "$build/CMakeCache.txt" ]; then generator=(); fi
  # shellcheck disable=SC2086
  cmake -S . -B "$build" "${generator[@]}" ${CMAKE_ARGS:-}
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$build" -j "$(nproc)" "${targets[@]}"
}
