#!/usr/bin/env bash
# Fuzzes the image decoders (PNG, JPEG, JPEG-2000) with libFuzzer and
# AddressSanitizer in a separate clang build, seeded with the committed codec
# fixtures. Not part of CI.
#   scripts/fuzz.sh                 # 60 s per target
#   FUZZ_SECONDS=300 scripts/fuzz.sh
#   scripts/fuzz.sh 30 fuzz_png     # 30 s, one target
# New corpus entries go to $FUZZ_BUILD_DIR/corpus/<target>, crashes to
# $FUZZ_BUILD_DIR/artifacts/. Exits non-zero when any target found a crash.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

seconds="${1:-${FUZZ_SECONDS:-60}}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(fuzz_png fuzz_jpeg fuzz_jpeg2000); fi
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
# the system's codec libraries are not instrumented.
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
mkdir -p "$build/artifacts"
failed=()
for t in "${targets[@]}"; do
  case "$t" in
    fuzz_png) seeds=("$fixtures"/*.png) ;;
    fuzz_jpeg) seeds=("$fixtures"/*.jpg) ;;
    fuzz_jpeg2000) seeds=("$fixtures"/*.jp2 "$fixtures"/*.j2k) ;;
    *) seeds=() ;;
  esac
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  if [ ${#seeds[@]} -gt 0 ]; then cp -n "${seeds[@]}" "$corpus/" 2>/dev/null || true; fi
  echo "== $t for ${seconds} s"
  # Headers may ask for 16384 x 16384 images: allow the gigabyte that takes.
  if ! "$build/tests/fuzz/$t" "$corpus" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-"; then
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Crashes found by: ${failed[*]} (inputs in $build/artifacts)"
  exit 1
fi
echo "No crash in ${targets[*]}"
