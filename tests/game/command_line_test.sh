#!/usr/bin/env bash
# The real program's arguments, and its start without data, offscreen:
#   command_line_test.sh <lanternworks> <data folder>
# 1. --help prints the usage and ends with 0, before it reads or makes anything; into a full pipe
#    it waits for the reader, and all of it comes.
# 2. With the resources folder empty, or missing, the game's fatal error "Can not read game
#    locations" names the data folder it looked in; an argument the game does not know is
#    named in one log line before that.
# 3. With its output to a pipe whose reader has gone, each of --help and the start without data
#    ends as it does with a reader: the write fails and the program goes on.
# 4. With the sample data and standard input and error closed, the same argument is named once
#    in logfile.txt, the game starts all the same with /dev/null in their place (standard error's
#    behind the console's own pipe), and a quit signal ends it normally with its lock file as it
#    made it.
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
GAME="$1"
DATA="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/../host/host_common.sh"
. "$HERE/game_common.sh"
host_setup
real_program_leaks_unchecked
# A fatal error's alert must not wait for a click on a desktop the check happens to run on.
unset DISPLAY WAYLAND_DISPLAY

# run NAME ARGS...: the program to its end; sets LOG, ERR and STATUS.
run() {
  local name="$1"
  shift
  guarded_run "$name" "$GAME" "$@"
}

run help --help
expect_exit 0 help
for part in 'Usage: ' cheat_SCREEN --cheat=CODE --stringtest KS50_RESOURCES XDG_DATA_HOME; do
  grep -qF -- "$part" "$LOG" || fail "help: the usage does not name $part"
done
[ -z "$(find "$HOME" -mindepth 1)" ] || fail "help: files were made: $(find "$HOME" -mindepth 1 | head -n 3)"

# --help into a pipe that a program before it in a pipeline left full: the usage waits for its reader,
# as a command-line program's does, and comes whole once the reader reads.
mkfifo "$HOST_TMP/help.pipe"
exec 5<>"$HOST_TMP/help.pipe"
dd if=/dev/zero of="$HOST_TMP/help.pipe" bs=4096 count=4096 oflag=nonblock 2>/dev/null || true
dd if=/dev/zero of="$HOST_TMP/help.pipe" bs=1 count=4096 oflag=nonblock 2>/dev/null || true
"$GAME" --help >"$HOST_TMP/help.pipe" 2>"$HOST_TMP/help_full.err" &
PID=$!
# Until the program waits inside its write (the kernel's wait channel, or the system call it is in), or
# has ended without waiting.
writing() {
  local call
  ! kill -0 "$PID" 2>/dev/null && return 0
  [ "$(cat "/proc/$PID/wchan" 2>/dev/null || true)" = pipe_write ] && return 0
  read -r call _ <"/proc/$PID/syscall" 2>/dev/null || return 1
  [ "$call" = 1 ]
}
poll "help: the usage's write to a full pipe" writing
exec 6<"$HOST_TMP/help.pipe" 5<&-
tr -d '\000' <&6 >"$HOST_TMP/help_full.out"
exec 6<&-
set +e
wait "$PID"
STATUS=$?
set -e
expect_exit 0 "help into a full pipe"
cmp -s "$HOST_TMP/help_full.out" "$LOG" ||
  fail "help into a full pipe: $(grep -c . "$HOST_TMP/help_full.out") of $(grep -c . "$LOG") lines came"

mkdir -p "$HOST_TMP/empty"
# A relative resources folder is named from the working folder.
cd "$HOST_TMP"
# name, resources folder, the data folder the message must name
while read -r name resources folder; do
  KS50_RESOURCES="$resources" run "$name" --bogus
  [ "$STATUS" -ne 0 ] || fail "$name: the game ran without its data"
  grep -qxF "Can not read game locations: scripts/game_locations.lua in $folder" "$ERR" ||
    fail "$name: the fatal error does not name $folder"
  [ "$(grep -c '"--bogus"' "$ERR")" -eq 1 ] || fail "$name: the unknown argument is not named in one line"
done <<EOF
empty $HOST_TMP/empty $HOST_TMP/empty/assets
missing $HOST_TMP/missing $HOST_TMP/missing/assets
relative missing $HOST_TMP/missing/assets
EOF

# The reader goes before the program starts: held for reading too while the writer opens, which
# would wait for a reader otherwise. SIGPIPE at its default, as a terminal's job has it.
mkfifo "$HOST_TMP/gone"
exec 3<>"$HOST_TMP/gone" 4>"$HOST_TMP/gone" 3<&-
# name, resources folder, argument
while read -r name resources argument; do
  KS50_RESOURCES="$resources" run "$name" "$argument"
  expected="$STATUS"
  set +e
  KS50_RESOURCES="$resources" timeout "$(hang_guard_seconds)" env --default-signal=PIPE "$GAME" "$argument" >&4 2>&4
  STATUS=$?
  set -e
  expect_exit "$expected" "$name to a pipe without a reader"
done <<END
gone_help $KS50_RESOURCES --help
gone_missing $HOST_TMP/missing --bogus
END
exec 4>&-

cp -r "$DATA/." "$KS50_RESOURCES/assets/"
# No file the game opens may take the closed descriptors' numbers.
env --default-signal=TERM "$GAME" --bogus <&- >"$HOST_TMP/data.out" 2>&- &
PID=$!
user="$HOME/.local/share/Application Support/org.lanternworks.game/user"
log="$user/logfile.txt"
ERR="$log"
game_started "$PID" "$log" data
[ "$(grep -c '"--bogus"' "$log")" -eq 1 ] || fail "data: logfile.txt does not name the unknown argument once"
[ "$(readlink "/proc/$PID/fd/0")" = /dev/null ] || fail "data: descriptor 0 is $(readlink "/proc/$PID/fd/0"), not /dev/null"
# Standard error goes to /dev/null, where the game may have put its console's own pipe in front of it.
case "$(readlink "/proc/$PID/fd/2")" in
  /dev/null | pipe:*) ;;
  *) fail "data: descriptor 2 is $(readlink "/proc/$PID/fd/2"), neither /dev/null nor the console's pipe" ;;
esac
nulls="$(for fd in "/proc/$PID/fd/"*; do readlink "$fd"; done | grep -cx /dev/null || true)"
[ "$nulls" -ge 2 ] || fail "data: standard error does not go to /dev/null"

kill -TERM "$PID"
ended() { ! kill -0 "$PID" 2>/dev/null; }
poll "data: the end after SIGTERM" ended
set +e
wait "$PID"
STATUS=$?
set -e
expect_exit 0 data
[ -e "$user/instance.lock" ] || fail "data: no lock file"
[ ! -s "$user/instance.lock" ] || fail "data: the lock file was written into"
echo "ok: the program's arguments and a start without data"
