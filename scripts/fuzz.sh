#!/usr/bin/env bash
# Fuzzes the engine's readers (every tests/fuzz/fuzz_*.cpp: its own formats and
# the image codecs) with libFuzzer and AddressSanitizer in a separate clang
# build, starting from the committed seeds. Not part of CI, which replays the
# seeds through ctest instead.
#   scripts/fuzz.sh                          # 60 s per target, one at a time
#   FUZZ_SECONDS=300 FUZZ_JOBS=2 scripts/fuzz.sh
#   scripts/fuzz.sh 30 fuzz_png fuzz_xml     # 30 s, these targets
# New corpus entries go to $FUZZ_BUILD_DIR/corpus/<target>, crashes to
# $FUZZ_BUILD_DIR/artifacts/, each run's output to $FUZZ_BUILD_DIR/logs/.
# Ends with runs and seconds per target; exits non-zero when any target found
# a crash. A crash, once mended, is committed as a seed beside its target.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

seconds="${1:-${FUZZ_SECONDS:-60}}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
jobs="${FUZZ_JOBS:-1}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
fixtures="$root/tests/bwlib/core/texture/fixtures"

bash scripts/deps.sh

# clang with its libFuzzer runtime: try a one-line fuzzer, install when it does not link.
probe_dir="$(mktemp -d)"
trap 'rm -rf "$probe_dir"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
  > "$probe_dir/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address "$probe_dir/probe.cpp" -o "$probe_dir/probe" >/dev/null 2>&1; then
  echo "Installing clang and its libFuzzer runtime"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi

# The engine is built with coverage hooks so the fuzzer sees its own branches;
# the system's libraries are not instrumented.
flags="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer"
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
CC=clang CXX=clang++ cmake -S . -B "$build" "${generator[@]}" \
  -DKS50_FUZZ=ON -DKS50_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags"
build_targets=()
for t in "${targets[@]}"; do build_targets+=(--target "$t"); done
cmake --build "$build" -j "$(nproc)" "${build_targets[@]}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# The animated texture target draws into a real context without a screen.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export LIBGL_ALWAYS_SOFTWARE=1
mkdir -p "$build/artifacts" "$build/logs"
rm -f "$build/logs/"*.rc

run_target() {
  local t="$1"
  local seeds=()
  case "$t" in
    fuzz_png) seeds=("$fixtures"/*.png) ;;
    fuzz_jpeg) seeds=("$fixtures"/*.jpg) ;;
    fuzz_jpeg2000) seeds=("$fixtures"/*.jp2 "$fixtures"/*.j2k) ;;
    fuzz_mvec) seeds=(tests/bwlib/core/text/fixtures/*.mvec data/assets/fonts/default.mvec) ;;
    fuzz_ogg) seeds=(tests/bwlib/core/sound/fixtures/*.ogg) ;;
    fuzz_particles) seeds=(data/assets/particles/*.lua) ;;
    fuzz_gamestate) seeds=(tests/engine/core/fixtures/saves/*.dat) ;;
    fuzz_lostate) seeds=(tests/engine/lo/fixtures/*.dat) ;;
  esac
  if [ -d "tests/fuzz/seeds/$t" ]; then seeds+=("tests/fuzz/seeds/$t"/*); fi
  local corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  if [ ${#seeds[@]} -gt 0 ]; then cp -n "${seeds[@]}" "$corpus/" 2>/dev/null || true; fi
  # Headers may ask for 16384 x 16384 images: allow the gigabyte that takes.
  local rc=0
  "$build/tests/fuzz/$t" "$corpus" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
    > "$build/logs/$t.log" 2>&1 || rc=$?
  echo "$rc" > "$build/logs/$t.rc"
}

echo "== ${targets[*]}: ${seconds} s each, ${jobs} at a time"
declare -A status
pending=("${targets[@]}")
running=()
while [ ${#pending[@]} -gt 0 ] || [ ${#running[@]} -gt 0 ]; do
  while [ ${#pending[@]} -gt 0 ] && [ ${#running[@]} -lt "$jobs" ]; do
    t="${pending[0]}"
    pending=("${pending[@]:1}")
    run_target "$t" &
    status[$t]=$!
    running+=("$t")
  done
  wait -n || true
  still=()
  for t in "${running[@]}"; do
    if kill -0 "${status[$t]}" 2>/dev/null; then still+=("$t"); fi
  done
  running=("${still[@]+"${still[@]}"}")
done

failed=()
printf '%-20s %12s %8s  %s\n' target runs seconds result
for t in "${targets[@]}"; do
  log="$build/logs/$t.log"
  runs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}')"
  took="$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -1 | awk '{print $5}')"
  if [ "$(cat "$build/logs/$t.rc" 2>/dev/null)" = 0 ]; then
    result=ok
  else
    result="crash (see $log)"
    failed+=("$t")
  fi
  printf '%-20s %12s %8s  %s\n' "$t" "${runs:--}" "${took:--}" "$result"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Crashes found by: ${failed[*]} (inputs in $build/artifacts)"
  exit 1
fi
echo "No crash in ${targets[*]}"
