# Shared by the game's check scripts. Source tests/host/host_common.sh first.

# run_game NAME ARGS...: runs the check program to the end, with GAME_ARGS first;
# sets LOG, ERR and STATUS.
GAME_ARGS=()
run_game() {
  local name="$1"
  shift
  guarded_run "$name" "$HOST" ${GAME_ARGS[@]+"${GAME_ARGS[@]}"} "$@"
}
