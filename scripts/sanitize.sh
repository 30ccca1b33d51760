#!/usr/bin/env bash
# Runs the whole suite under the sanitizers: address+undefined, then thread.
# Not part of CI (two extra builds); run it before landing threaded or low-level work.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
BUILD_DIR=build-asan CMAKE_ARGS="-DKS50_SANITIZE=address,undefined -DKS50_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug" \
  bash scripts/test.sh
TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1}" \
BUILD_DIR=build-tsan CMAKE_ARGS="-DKS50_SANITIZE=thread -DKS50_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug" \
  bash scripts/test.sh
