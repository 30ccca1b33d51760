#!/usr/bin/env bash
# Installs what is missing, configures, builds and starts the engine host on
# the project's sample data (data/). Closing the window ends it.
#   PLAY_SECONDS=20 scripts/play.sh    # end by itself after 20 s
#   scripts/play.sh --items=sample_items   # the sample visual items instead of the demo
# Without a display it runs under a virtual X server for PLAY_SECONDS
# (default 5) and then ends.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

source scripts/build.sh
ks50_build enginehost

host="$build/tests/host/enginehost"
export KS50_RESOURCES="$root/data"
args=(--quit-on-close --demo --sound=sounds/tone)
for arg in "$@"; do
  case "$arg" in --items=*) args=(--quit-on-close --sound=sounds/tone) ;; esac
done

if [ -n "${DISPLAY:-}" ]; then
  if [ "${SDL_VIDEODRIVER:-}" = offscreen ]; then unset SDL_VIDEODRIVER; fi
  if [ -n "${PLAY_SECONDS:-}" ]; then args+=(--seconds="$PLAY_SECONDS"); fi
  exec "$host" "${args[@]}" "$@"
fi

args+=(--seconds="${PLAY_SECONDS:-5}")
if command -v xvfb-run >/dev/null 2>&1; then
  echo "No display: running ${PLAY_SECONDS:-5} s under a virtual X server."
  export SDL_VIDEODRIVER=x11
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$host" "${args[@]}" "$@"
fi
echo "No display and no xvfb-run: running ${PLAY_SECONDS:-5} s offscreen."
export SDL_VIDEODRIVER=offscreen
exec "$host" "${args[@]}" "$@"
