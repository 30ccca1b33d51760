#!/usr/bin/env bash
# The cold start: the game's "First menu frame N ms after start" log line, from
# five starts of each given program (interleaved, each on a fresh user folder,
# offscreen on software OpenGL), and the median of each.
#   scripts/coldstart.sh build/src/lanternworks [other build of it ...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null KS50_RESOURCES="$root/data"
declare -A runs
for _ in 1 2 3 4 5; do
  for program in "$@"; do
    home="$(mktemp -d)"
    HOME="$home" "$program" >"$home/log" 2>&1 &
    pid=$!
    # Hang guard: a start that has not reached the menu after 20 s counts as no figure.
    for _ in $(seq 1 100); do
      grep -q '^First menu frame' "$home/log" && break
      sleep 0.2
    done
    # Only while it runs: once ended and reaped, its id may be another program's.
    if jobs -pr | grep -qx "$pid"; then kill "$pid" 2>/dev/null || true; fi
    wait "$pid" 2>/dev/null || true
    ms="$(sed -n 's/^First menu frame \([0-9]*\) ms after start$/\1/p' "$home/log" | head -n 1)"
    rm -rf "$home"
    runs[$program]="${runs[$program]:-} ${ms:-none}"
  done
done
for program in "$@"; do
  echo "$program:${runs[$program]} median $(echo ${runs[$program]} | tr ' ' '\n' | sort -n | sed -n 3p)"
done
