# Shared by the engine host checks that run in a real X window under a
# virtual X server, with real input from xdotool. Source host_common.sh first.

# x11_enter ARGS...: runs the calling script again under its own virtual X
# server (the arguments passed on); exits 77 (skipped) when xvfb-run, xauth
# or xdotool is missing.
x11_enter() {
  [ -n "${KS50_IN_XVFB:-}" ] && return 0
  for tool in xvfb-run xauth xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
      exit 77
    fi
  done
  export KS50_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
}

# x11_env: the host draws through SDL's X11 driver with software OpenGL.
x11_env() {
  export SDL_VIDEODRIVER=x11
  export LIBGL_ALWAYS_SOFTWARE=1
}

# x11_start_host NAME ARGS...: starts the host in the background on SDL's X11
# driver, after host_setup; sets LOG, ERR and PID.
x11_start_host() {
  local name="$1"
  shift
  x11_env
  LOG="$HOST_TMP/$name.out"
  ERR="$HOST_TMP/$name.err"
  "$HOST" "$@" >"$LOG" 2>"$ERR" &
  PID=$!
  trap 'kill "$PID" 2>/dev/null || true; rm -rf "$HOST_TMP"' EXIT
}

# wait_for PATTERN FROM WHAT: waits (up to 10 s) for a line matching the awk
# pattern after line FROM.
wait_for() {
  local pattern="$1" from="$2" what="$3"
  for _ in $(seq 1 200); do
    if awk -v p="$pattern" -v from="$from" 'NR > from && $0 ~ p { found = 1 } END { exit found ? 0 : 1 }' "$LOG"; then
      return 0
    fi
    kill -0 "$PID" 2>/dev/null || fail "$what: the host ended early"
    sleep 0.05
  done
  fail "$what: no line matching /$pattern/ within 10 s"
}
lines() { wc -l <"$LOG"; }
xdo() { timeout 10 xdotool "$@" || fail "xdotool $* failed"; }

# x11_window: waits for the host's window and checks it is a shown 1024x768
# X window; sets XID.
x11_window() {
  local width height geometry
  wait_for '^window ' 0 "window"
  read -r _ XID width height < <(grep -m1 '^window ' "$LOG")
  [ "$XID" != "0" ] || fail "window: the view is not an X11 window"
  [ "$width" = 1024 ] && [ "$height" = 768 ] || fail "window: the host sees ${width}x${height}, expected 1024x768"
  geometry="$(xdo getwindowgeometry "$XID")"
  grep -q 'Geometry: 1024x768' <<<"$geometry" || fail "window: the X server does not show a 1024x768 window: $geometry"
  shown || fail "window: the window is not shown"
}
shown() { xdo search --onlyvisible --name '' | grep -qx "$XID"; }

# x11_quit: the host's quit key ends the run through the quit flag; sets STATUS.
x11_quit() {
  xdo key q
  x11_wait_end quit "the quit key"
}

# x11_close_with_yes WMCLOSE: the window manager's close opens the really-exit
# window, whose Yes (centred at (412, 464)) ends the game; sets STATUS.
x11_close_with_yes() {
  "$1" "$XID" || fail "close: wmclose failed"
  # The dialog needs a few frames to open; clicking again where nothing is yet does no harm.
  for _ in $(seq 1 40); do
    kill -0 "$PID" 2>/dev/null || break
    timeout 10 xdotool mousemove --window "$XID" 412 464 click 1 >/dev/null 2>&1 || true
    sleep 0.25
  done
  x11_wait_end close "the window manager's close and the really-exit window's Yes"
}

# x11_wait_end WHAT CAUSE: the host ends within 10 s with status 0; sets STATUS.
x11_wait_end() {
  for _ in $(seq 1 200); do
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$PID" 2>/dev/null && fail "$1: the host is still running 10 s after $2"
  set +e
  wait "$PID"
  STATUS=$?
  set -e
  [ "$STATUS" -eq 0 ] || fail "$1: the host exited with $STATUS"
}
