# Shared by the engine host checks that run in a real X window under a
# virtual X server, with real input from xdotool. Source host_common.sh first.

# x11_enter ARGS...: runs the calling script again under its own virtual X
# server (the arguments passed on), of X11_SCREEN's size (default 1280x1024);
# exits 77 (skipped) when xvfb-run, xauth or xdotool is missing. The server is
# up once it answers a client. A failure while it no longer answers is the
# harness's, not the program's: it says so, and the script runs again on a new
# server, X11_ROUNDS times in all (default 3).
X11_LOST=75
# xvfb-run -a takes the first display whose lock it does not see, so two checks starting at once
# can take the same one: the second's server fails and its script talks to the first's. A check
# holds the start lock (on file descriptor 8) from before its server is chosen until it answers.
x11_start_lock() {
  exec 8>>/tmp/ks50-x11-start.lock
  flock -w "$(hang_guard_seconds)" 8 || { echo "FAIL: harness: the X servers' start lock was held too long (hang guard)" >&2; exit 1; }
}
x11_start_unlock() { flock -u 8 2>/dev/null || true; }
# An X server resets when its last client leaves, and refuses clients while it resets: a check's
# look (one xdotool run) would make the program it starts next fail to open its display.
x11_server_args() { echo "-noreset"; }
x11_enter() {
  if [ -n "${KS50_IN_XVFB:-}" ]; then
    X11_DISPLAY="$DISPLAY"
    trap 'x11_judge_end $?' EXIT
    poll "the virtual X server $X11_DISPLAY did not answer a client" x11_up
    x11_start_unlock
    exec 8>&-
    return 0
  fi
  for tool in xvfb-run xauth xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
      exit 77
    fi
  done
  export KS50_IN_XVFB=1
  # The round's lost server is told through a file: xvfb-run ends with a status of its own when
  # its server has gone.
  local round status rounds="${X11_ROUNDS:-3}"
  X11_LOST_MARK="$(mktemp /tmp/ks50-x11-lost-XXXXXX)"
  export X11_LOST_MARK
  trap 'rm -f "$X11_LOST_MARK"' EXIT
  for ((round = 1; round <= rounds; round++)); do
    rm -f "$X11_LOST_MARK"
    x11_start_lock
    set +e
    xvfb-run -a -s "$(x11_server_args) -screen 0 ${X11_SCREEN:-1280x1024}x24" bash "$0" "$@"
    status=$?
    set -e
    x11_start_unlock
    if [ ! -e "$X11_LOST_MARK" ]; then
      exit "$status"
    fi
    echo "harness: round $round of $rounds lost its virtual X server" >&2
  done
  echo "FAIL: harness: the virtual X server went away in each of $rounds rounds" >&2
  exit 1
}

# x11_answers DISPLAY: a client connects to the X server there and is answered.
x11_answers() {
  DISPLAY="$1" timeout "$(hang_guard_seconds)" xdotool getdisplaygeometry >/dev/null 2>&1
}
# x11_server_runs DISPLAY: the process that holds the display's lock still runs.
x11_server_runs() {
  local number="${1#:}" holder
  number="${number%%.*}"
  read -r holder 2>/dev/null <"/tmp/.X$number-lock" || return 1
  kill -0 "$holder" 2>/dev/null
}
x11_up() {
  x11_answers "$X11_DISPLAY" && return 0
  x11_server_runs "$X11_DISPLAY" || x11_lost "the virtual X server $X11_DISPLAY ended before it answered a client"
  return 1
}
# x11_lost WHAT: an X server of the harness failed the check; the round runs again.
x11_lost() {
  echo "harness: $1: the check's failure is the harness's, not the program's" >&2
  [ -z "${X11_LOST_MARK:-}" ] || : >"$X11_LOST_MARK"
  exit "$X11_LOST"
}
# x11_judge_end STATUS: at the script's end, a failure while an X server the check relies on (the
# harness's, and X11_OWN: one the check started itself, while it is meant to run) no longer answers
# is the harness's.
x11_judge_end() {
  local display
  [ "$1" -ne 0 ] && [ "$1" -ne "$X11_LOST" ] && [ -n "${X11_DISPLAY:-}" ] || return 0
  for display in "$X11_DISPLAY" ${X11_OWN:-}; do
    x11_answers "$display" || x11_lost "the X server $display no longer answers"
  done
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
}

# wait_for PATTERN FROM WHAT: waits for a line matching the awk pattern after
# line FROM (the hang guard aside, until the host ends).
wait_for() {
  poll "$3: no line matching /$1/" logged_after "$@"
}
logged_after() {
  look_while_running "$PID" "$3: the host ended early" \
    awk -v p="$1" -v from="$2" 'NR > from && $0 ~ p { found = 1 } END { exit found ? 0 : 1 }' "$LOG"
}
# x11_cursor PROBE REGEX WHAT: waits for the cursor the X server shows (as the
# probe reads it) to match the regex; sets CURSOR.
x11_cursor() {
  CURSOR=""
  poll "$3: the X server shows no cursor matching /$2/" cursor_matches "$1" "$2" "$3"
}
cursor_matches() {
  CURSOR="$("$1")" || fail "$3: the probe failed"
  [[ "$CURSOR" =~ $2 ]]
}
host_ended() { ! kill -0 "$PID" 2>/dev/null; }
# titled: the game's window, found by its title; sets XID.
titled() {
  XID="$(xdotool search --name 'Lantern Works' 2>/dev/null | head -n 1 || true)"
  [ -n "$XID" ]
}
lines() { wc -l <"$LOG"; }
xdo() { timeout "$(hang_guard_seconds)" xdotool "$@" || fail "xdotool $* failed (or the hang guard ended it)"; }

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
  poll "close: the really-exit window's Yes did not end the host" yes_clicked
  x11_wait_end close "the window manager's close and the really-exit window's Yes"
}
yes_clicked() {
  kill -0 "$PID" 2>/dev/null || return 0
  timeout "$(hang_guard_seconds)" xdotool mousemove --window "$XID" 412 464 click 1 >/dev/null 2>&1 || true
  sleep 0.2
  ! kill -0 "$PID" 2>/dev/null
}

# x11_wait_end WHAT CAUSE [EXPECTED]: the host ends (the hang guard aside) with
# status EXPECTED (default 0); sets STATUS.
x11_wait_end() {
  local expected="${3:-0}"
  poll "$1: the host is still running after $2" host_ended
  set +e
  wait "$PID"
  STATUS=$?
  set -e
  [ "$STATUS" -eq "$expected" ] || fail "$1: the host exited with $STATUS, expected $expected"
}
