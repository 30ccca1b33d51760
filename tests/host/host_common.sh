# Shared by the engine host checks: a throw-away home and resources folder,
# a guarded run of the host, and readers for its log.

host_setup() {
  HOST_TMP="$(mktemp -d /tmp/ks50-host-XXXXXX)"
  trap host_cleanup EXIT
  mkdir -p "$HOST_TMP/home" "$HOST_TMP/res/assets"
  export HOME="$HOST_TMP/home"
  unset XDG_CONFIG_HOME XDG_DATA_HOME
  export KS50_RESOURCES="$HOST_TMP/res"
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<settings>\n  <gamename>HostCheck</gamename>\n  <publisher>Tests</publisher>\n</settings>\n' \
    >"$KS50_RESOURCES/assets/settings.xml"
}

# end_jobs: ends the programs this script started in the background that still run, by the ids
# the shell still holds for them. One that has ended is left alone: once reaped, its id may be
# another program's (another check's game or X server) by now.
end_jobs() {
  local ids
  ids="$(jobs -pr)"
  [ -z "$ids" ] || kill -9 $ids 2>/dev/null || true
}

# At the script's end: what it started goes, and its folder unless KS50_KEEP_TMP is set. Under a
# virtual X server, a failure while that server no longer answers is the harness's (x11_common.sh).
host_cleanup() {
  local status=$?
  end_jobs
  [ -n "${KS50_KEEP_TMP:-}" ] || rm -rf "$HOST_TMP"
  if declare -F x11_judge_end >/dev/null; then x11_judge_end "$status"; fi
}

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${LOG:-}" ] && [ -f "$LOG" ]; then
    echo "--- host output (last 40 lines) ---" >&2
    tail -n 40 "$LOG" >&2
  fi
  if [ -n "${ERR:-}" ] && [ -f "$ERR" ]; then
    echo "--- host log (stderr, last 20 lines) ---" >&2
    tail -n 20 "$ERR" >&2
  fi
  exit 1
}

# Runs end by what the program counts (updates, steps, game time); wall time only
# guards against a hang, and generously (KS50_RUN_LIMIT seconds), so that a slow
# or busy machine is never taken for a wrong result.
hang_guard_seconds() { echo "${KS50_RUN_LIMIT:-600}"; }

# guarded_run NAME PROGRAM ARGS...: runs the program to the end, its output in
# LOG and ERR; sets STATUS. Only the hang guard ends it early, and says so.
guarded_run() {
  local name="$1"
  shift
  LOG="$HOST_TMP/$name.out"
  ERR="$HOST_TMP/$name.err"
  set +e
  timeout "$(hang_guard_seconds)" "$@" >"$LOG" 2>"$ERR"
  STATUS=$?
  set -e
  if [ "$STATUS" -eq 124 ]; then
    fail "hang guard: $name was still running after $(hang_guard_seconds) s of wall time"
  fi
}

# poll WHAT COMMAND...: runs the command every 0.05 s until it succeeds; only the
# hang guard ends the wait.
poll() {
  local what="$1" until=$((SECONDS + $(hang_guard_seconds)))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$until" ] || fail "hang guard: $what: not within $(hang_guard_seconds) s of wall time"
    sleep 0.05
  done
}

# look_while_running IDS MESSAGE LOOK...: one look (the command LOOK, at what a program started in
# the background wrote) for poll: 0 when it sees what it looks for, 1 while the program (the first
# of IDS) runs. A program may write its last lines between a look and the test of whether it still
# runs: once it has ended, the look reads all it wrote once more, and only then fails with
# MESSAGE. The other IDS are readers its output goes through to the file looked at (a pipe's
# reader): the output is all there once they have ended too.
look_while_running() {
  local ids=($1) message="$2" reader
  shift 2
  "$@" && return 0
  kill -0 "${ids[0]}" 2>/dev/null && return 1
  for reader in "${ids[@]:1}"; do
    poll "$message (its output's reader did not end)" ended_by_itself "$reader"
  done
  "$@" && return 0
  fail "$message"
}
ended_by_itself() { ! kill -0 "$1" 2>/dev/null; }

# run_host NAME ARGS...: runs the host to the end, every frame logged; sets LOG, ERR and STATUS.
run_host() {
  local name="$1"
  shift
  guarded_run "$name" "$HOST" --trace-frames "$@"
}

# Line number of the first line matching the pattern (awk regex), or 0.
first_line() { awk -v p="$1" '!found && $0 ~ p { print NR; found = 1 } END { if (!found) print 0 }' "$LOG"; }
last_line() { awk -v p="$1" '$0 ~ p { n = NR } END { print n + 0 }' "$LOG"; }
count_lines() { awk -v p="$1" '$0 ~ p { n++ } END { print n + 0 }' "$LOG"; }

expect_exit() {
  [ "$STATUS" -eq "$1" ] || fail "$2: the host exited with $STATUS, expected $1"
}

expect_last_line() {
  local last
  last="$(tail -n 1 "$LOG")"
  [ "$last" = "$1" ] || fail "$2: the last line is \"$last\", expected \"$1\""
}

# Red, green and blue of one pixel of the 1024-wide PPM the host writes (16-byte header).
ppm_pixel() {
  local offset=$(((($3 * 1024) + $2) * 3 + 16))
  od -An -tu1 -j "$offset" -N3 "$1" | tr -s ' ' | sed 's/^ //'
}

near() { # near "r g b" "R G B": every channel within 3
  local a=($1) b=($2) i
  for i in 0 1 2; do
    local d=$((a[i] - b[i]))
    [ "${d#-}" -le 3 ] || return 1
  done
}

# at NAME: the screen point the host logged for a window ("at NAME X Y").
at() { awk -v w="$1" '$1 == "at" && $2 == w { print $3, $4; exit }' "$LOG"; }

pixel_is() { # pixel_is X Y "R G B" WHAT: the pixel of the screenshot $SHOT
  near "$(ppm_pixel "$SHOT" "$1" "$2")" "$3" || fail "screenshot: $4 at ($1, $2) is $(ppm_pixel "$SHOT" "$1" "$2"), expected $3"
}

# count_pixels X0 Y0 X1 Y1 AWK-CONDITION: pixels of the rectangle of the
# 1024-wide PPM "$SHOT" whose (r, g, b) meet the condition.
count_pixels() {
  local x0=$1 y0=$2 x1=$3 y1=$4 condition=$5
  od -An -v -tu1 -j 16 -w3 "$SHOT" |
    awk -v x0="$x0" -v y0="$y0" -v x1="$x1" -v y1="$y1" \
      "{ x = (NR - 1) % 1024; y = int((NR - 1) / 1024); r = \$1; g = \$2; b = \$3 }
       x >= x0 && x < x1 && y >= y0 && y < y1 && ($condition) { n++ } END { print n + 0 }"
}
