#!/usr/bin/env bash
# Builds the game's check program and replays the recorded play-through
# (tests/playthrough) on the sample data, offscreen. Its shots, logs and
# frame-time tables land in build/playthrough.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
source scripts/build.sh
ks50_build gamecheck playcheck
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null
exec bash tests/playthrough/playthrough.sh "$build/tests/game/gamecheck" "$build/tests/playthrough/playcheck" \
  "$root/data/assets" "$build/playthrough"
