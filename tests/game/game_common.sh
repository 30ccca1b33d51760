# Shared by the game's check scripts. Source tests/host/host_common.sh first.

# game_setup DATA: a throw-away home and resources folder holding a copy of the data folder.
game_setup() {
  host_setup
  cp -r "$1/." "$KS50_RESOURCES/assets/"
}

# real_program_leaks_unchecked: before the real program (lanternworks) runs under AddressSanitizer.
# SDL unloads the GL driver at the program's end, so what the driver keeps would look like leaks of
# unknown modules; the game's own leaks are checked through gamecheck, which keeps its libraries
# loaded.
real_program_leaks_unchecked() { export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"; }

# run_game NAME ARGS...: runs the check program to the end, with GAME_ARGS first;
# sets LOG, ERR and STATUS.
GAME_ARGS=()
run_game() {
  local name="$1"
  shift
  guarded_run "$name" "$HOST" ${GAME_ARGS[@]+"${GAME_ARGS[@]}"} "$@"
}

# game_started PID LOGFILE WHAT: waits until the game running in the background (PID) has set
# its display mode, as its user:logfile.txt (LOGFILE) shows; fails when the game ends first.
game_started() {
  local pid="$1" log="$2" what="$3"
  poll "$what: the game's start" look_while_running "$pid" "$what: the game ended before its display mode was set" \
    grep -qs 'Full-screen mode' "$log"
}

# in_order WHAT PATTERN...: each pattern matches a line after the previous one's.
in_order() {
  local what="$1" at=0 line
  shift
  for pattern in "$@"; do
    line="$(awk -v p="$pattern" -v from="$at" 'NR > from && $0 ~ p { print NR; exit }' "$LOG")"
    [ -n "$line" ] || fail "$what: no line matching /$pattern/ after line $at"
    at="$line"
  done
}
