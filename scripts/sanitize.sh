#!/usr/bin/env bash
# Runs the whole suite under the sanitizers: address+undefined, then thread.
# Not part of CI (two extra builds); run it before landing threaded or low-level work.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export TSAN_OPTIONS="suppressions=$root/tests/sanitizers/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
# GCC 12's leak checker can crash at exit reading the thread-local blocks of
# the software GL driver's worker threads: render on the calling thread.
export LP_NUM_THREADS=0
BUILD_DIR=build-asan CMAKE_ARGS="-DKS50_SANITIZE=address,undefined -DKS50_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug" \
  bash scripts/test.sh
BUILD_DIR=build-tsan CMAKE_ARGS="-DKS50_SANITIZE=thread -DKS50_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug" \
  bash scripts/test.sh
