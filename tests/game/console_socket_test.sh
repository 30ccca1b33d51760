#!/usr/bin/env bash
# The real game with its standard output and error on a stream socket that is full and never read (a
# desktop session's launcher hands a program's output to the system journal, whose reader stalled):
#   console_socket_test.sh <lanternworks> <fullsocket> <data folder>
# With OpenAL left to find the system's sound (no ALSOFT_DRIVERS), a machine without a sound card has
# ALSA's library write its messages straight to standard error as the game starts. The game starts all
# the same, a TERM ends it by its own exit with status 0, and its log file counts the lines the socket
# did not take.
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
GAME="$1"
FULLSOCKET="$2"
DATA="$3"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/../host/host_common.sh"
. "$HERE/game_common.sh"
game_setup "$DATA"
real_program_leaks_unchecked
unset ALSOFT_DRIVERS DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=offscreen

log="$HOME/.local/share/Application Support/org.lanternworks.game/user/logfile.txt"
ERR="$log"
# With the quit signals at their defaults, as a session's programs have them.
env --default-signal=HUP,INT,TERM "$FULLSOCKET" "$GAME" &
PID=$!
game_started "$PID" "$log" socket
kill -TERM "$PID"
ended() { ! kill -0 "$PID" 2>/dev/null; }
poll "socket: the end after SIGTERM" ended
set +e
wait "$PID"
STATUS=$?
set -e
expect_exit 0 socket
grep -q 'A quit signal came' "$log" || fail "socket: the signal is not logged"
grep -q 'Standard output and error left out' "$log" || fail "socket: the lines left out are not counted"
echo "ok: a console on a socket nobody reads"
