#!/usr/bin/env bash
# Runs the whole suite under the sanitizers: address+undefined, then thread.
# Not part of CI (two extra builds); run it before landing threaded or low-level work.
#   scripts/sanitize.sh [all|asan|tsan]   (default all; asan = address+undefined)
# With "all" the thread run still runs when the address run fails; the exit
# status is the first failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
which="${1:-all}"
case "$which" in
  all|asan|tsan) ;;
  *) echo "usage: $0 [all|asan|tsan]" >&2; exit 2 ;;
esac
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Only our own code's accesses are checked: the software GL driver clears and copies whole
# frames through memset and memcpy each frame, and checking those ranges made a sanitized run
# of the long checks several times slower while it could report nothing of ours.
export TSAN_OPTIONS="suppressions=$root/tests/sanitizers/tsan.supp:ignore_noninstrumented_modules=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
# GCC 12's leak checker can crash at exit reading the thread-local blocks of
# the software GL driver's worker threads: render on the calling thread.
export LP_NUM_THREADS=0
status=0
if [ "$which" != tsan ]; then
  BUILD_DIR=build-asan CMAKE_ARGS="-DKS50_SANITIZE=address,undefined -DKS50_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug" \
    bash scripts/test.sh || status=$?
fi
if [ "$which" != asan ]; then
  BUILD_DIR=build-tsan CMAKE_ARGS="-DKS50_SANITIZE=thread -DKS50_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug" \
    bash scripts/test.sh || [ "$status" -ne 0 ] || status=$?
fi
exit "$status"
