#!/usr/bin/env bash
# Installs what is missing, configures, builds and starts the game
# (lanternworks) on the project's sample data (data/). The game's own exit, or
# closing the window and answering Yes, ends it.
#   scripts/play.sh                        # the game, from its main menu
#   scripts/play.sh cheat_sample_hall      # the game on a screen, developer keys on
#   PLAY_SECONDS=20 scripts/play.sh        # end by itself after 20 s
#   scripts/play.sh --host [--items=sample_items]   # the engine host's demos instead
# Without a display it runs under a virtual X server (or offscreen) for
# PLAY_SECONDS (default 5) and then ends.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

source scripts/build.sh

# The game itself: the window's close button asks whether to leave, and Yes
# ends it. With PLAY_SECONDS, or without a display, the window is closed after
# that time the way a window manager closes it and the question is answered
# Yes (its button is centred at (412, 464)).
if [ "${1:-}" != --host ]; then
  ks50_build lanternworks
  game="$build/src/lanternworks"
  # Closes the window from outside; only built where the X headers are.
  cmake --build "$build" --target wmclose >/dev/null 2>&1 || true
  wmclose="$build/tests/host/wmclose"
  export KS50_RESOURCES="$root/data"
  run_for() { # run_for SECONDS ARGS...
    local seconds="$1" pid window=""
    shift
    "$game" "$@" &
    pid=$!
    sleep "$seconds"
    if [ -x "$wmclose" ] && command -v xdotool >/dev/null 2>&1; then
      window="$(xdotool search --name 'Lantern Works' 2>/dev/null | head -n 1 || true)"
    fi
    if [ -n "$window" ]; then
      "$wmclose" "$window" || true
      for _ in $(seq 1 40); do
        kill -0 "$pid" 2>/dev/null || break
        xdotool mousemove --window "$window" 412 464 click 1 >/dev/null 2>&1 || true
        sleep 0.25
      done
    fi
    # Only while it runs: once ended and reaped, its id may be another program's.
    if jobs -pr | grep -qx "$pid"; then kill "$pid" 2>/dev/null || true; fi
    wait "$pid"
  }
  if [ -n "${DISPLAY:-}" ]; then
    if [ "${SDL_VIDEODRIVER:-}" = offscreen ]; then unset SDL_VIDEODRIVER; fi
    if [ -z "${PLAY_SECONDS:-}" ]; then exec "$game" "$@"; fi
    run_for "$PLAY_SECONDS" "$@"
    exit
  fi
  if command -v xvfb-run >/dev/null 2>&1; then
    echo "No display: running ${PLAY_SECONDS:-5} s under a virtual X server."
    export SDL_VIDEODRIVER=x11 PLAY_SECONDS="${PLAY_SECONDS:-5}"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
  fi
  echo "No display and no xvfb-run: running ${PLAY_SECONDS:-5} s offscreen."
  export SDL_VIDEODRIVER=offscreen
  run_for "${PLAY_SECONDS:-5}" "$@"
  exit
fi

shift # --host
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
