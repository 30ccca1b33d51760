#!/usr/bin/env bash
# The game's check program offscreen on a throw-away copy of the sample data:
#   game_offscreen_test.sh <check> <gamecheck> <data folder> <screenshot.ppm>
# startup: the start-up in its order, the game window's first frame drawn, a close request and
#          the really-exit window's Yes end it;
# close:   a close request opens the really-exit window, whose Yes quits at once (with a fixed
#          seed);
# focus:   focus changes reach the game, which resumes and pauses its clocks; a close request
#          while paused closes the pause, saves the profile's progress and quits.
# pointer: the pointer over the hall's lamp, off it and a click on it reach the container's set
#          events, and the game cursor is drawn at the pointer, its arrow's tip on it.
# fadein:  the hall fades in: still dark after 6 frames (about 100 ms; its pictures may also still be
#          loading), its own colour after 60 (about 1 s), down to the bottom: the HUD starts hidden
#          and the sample hall, no gameplay screen, does not show it.
# dialog:  a 501 x 301 dialog on the dialogue layer: centred, framed by the border's pieces around
#          (256, 228)-(769, 541) with the Close button at the middle of the bottom edge, and dimmed.
# zoom:    on the sample room (cheat_sample_room), Lua opens the close-up: it zooms out of the
#          cursor and shows inside the border's frame with its Close button; a click on Close
#          closes it and gives the room back its clicks.
# sets:    on the sample room, Lua hides the vase and moves the chest.
# search:  the room's hidden-object round from the map, with a recording HUD: the four objects
#          listed to find; the key picked (its pick effect, 500 points, its entry found, gone from
#          the screen); a click on the floor heard; far-apart clicks cost time once; the last
#          object ends the search (map button off, countdown paused, the win sound) and the map
#          follows.
# timeup:  the chapter's time runs out on the room: with test dialogs the time-out's info window
#          shows on the dialogue layer and its Close restarts the chapter on the map; with the
#          game's own makers (none yet) the same follows at once.
# flow:    started on the hall, Lua switches to the room, which shows and counts one visit once
#          500 ms of game time have passed there;
# doors:   started on the hall, a click on its door to the shore shows the scrolling shore, and a
#          click on the shore's door back (a layer that stands still) shows the hall again;
# state:   a state set by Lua is saved when the game quits from the pause and read back by Lua
#          after a restart.
# pipes:   the pipes sample (cheat_pipes_sample, seeded) played with clicks: the valve on the
#          scrambled board fails (the traced part red) and asks to reset; Yes turns the pieces anew,
#          No (asked again) builds a new board; every path piece clicked into place and the valve win:
#          the path blue, the jewels, the way back and a new board queued; drawn, the inlet, the
#          valve and the blue path.
# jigsaw:  the jigsaw sample (cheat_jigsaw_sample, seeded): each part clicked upright and dragged onto
#          its slot, a click on another part while one turns ignored; the last one completes the
#          picture.
# The really-exit window's Yes button is centred at (412, 464).
set -euo pipefail
[ -n "${KS50_TRACE:-}" ] && set -x
CHECK="$1"
HOST="$2"
DATA="$3"
SHOT="$4"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/../host/host_common.sh"
host_setup
cp -r "$DATA/." "$KS50_RESOURCES/assets/"

# run_game NAME ARGS...: runs the check program to the end; sets LOG, ERR and STATUS.
run_game() {
  local name="$1"
  shift
  LOG="$HOST_TMP/$name.out"
  ERR="$HOST_TMP/$name.err"
  set +e
  timeout "${KS50_RUN_LIMIT:-90}" "$HOST" "$@" >"$LOG" 2>"$ERR"
  STATUS=$?
  set -e
  if [ "$STATUS" -eq 124 ]; then fail "$name: the game did not end within ${KS50_RUN_LIMIT:-90} s"; fi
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

# pixel X Y: "r g b" of the screenshot (a binary PPM with a 16-byte header).
pixel() { od -An -tu1 -j $((16 + ($2 * 1024 + $1) * 3)) -N3 "$SHOT" | tr -s ' ' | sed 's/^ //'; }

case "$CHECK" in
  startup)
    rm -f "$SHOT"
    # Ended by frames, not by time: a slow (sanitized) build draws fewer frames a second.
    run_game startup --seconds=60 --screenshot="$SHOT" --screenshot-draw=5 --inject-close=20 \
      --click=40:412:464
    expect_exit 0 startup
    in_order startup '^title Lantern Works$' '^window-types ' '^mainloop started$' '^window 0 1024 768$' \
      "^screenshot " '^event 0 0 ' '^shutdown$'
    expect_last_line shutdown startup
    [ -s "$SHOT" ] || fail "startup: no screenshot"
    grep -q 'Full-screen mode: 1024 x 768' "$ERR" || fail "startup: the game did not start full screen"
    grep -q 'BasicWindow' "$ERR" || grep -q '^window-types .*BasicWindow' "$LOG" ||
      fail "startup: the game window classes are neither registered nor logged"
    [ -f "$HOME/.local/share/Application Support/"*/user/logfile.txt ] || fail "startup: no user:logfile.txt"
    ;;
  close)
    run_game close --seconds=60 --inject-close=10 --click=30:412:464 --seed=7
    expect_exit 0 close
    ! grep -q '^time up$' "$LOG" || fail "close: the game ran on after the really-exit window's Yes"
    in_order close '^seed 7$' '^mainloop started$' '^event 0 0 0 0 0$' '^event 3 0 412 464 ' '^shutdown$'
    expect_last_line shutdown close
    ;;
  focus)
    # The close request while paused begins the exit: the pause screen closes on it, and the game
    # window saves, fades out and quits.
    # Long enough for a slow (sanitized) build to reach its ninth update.
    # The game starts on the menu without a profile: the default one is made first.
    run_game focus --seconds=20 "--lua=1:NewProfileDialogCancel()" --focus-gain=3 --focus-loss=6 --inject-close=9
    expect_exit 0 focus
    in_order focus '^event 12 1 ' '^running-state 1$' '^event 12 0 ' '^running-state 3$' '^event 0 0 ' \
      '^shutdown$'
    ! grep -q '^time up$' "$LOG" || fail "focus: the game did not quit after the close request while paused"
    ls "$HOME/.local/share/Application Support/"*/user/gamestate_*.dat >/dev/null 2>&1 ||
      fail "focus: the profile's progress was not saved"
    ;;
  pointer)
    rm -f "$SHOT"
    # The lamp (hall_pr_lamp) spans (464, 200)-(560, 360); the hall has faded in by update 100.
    run_game pointer --seconds=60 --move=100:512:280 --move=110:100:600 --click=120:512:280 \
      --screenshot="$SHOT" --screenshot-draw=130 --inject-close=140 --click=160:412:464 cheat_sample_hall
    expect_exit 0 pointer
    in_order pointer '^set entered hall_pr_lamp$' '^set left hall_pr_lamp$' '^set entered hall_pr_lamp$' \
      '^set clicked hall_pr_lamp$' '^screenshot ' '^shutdown$'
    # The arrow's outline just below its tip, then its light fill further in.
    [ "$(pixel 513 283)" = "20 20 20" ] || fail "pointer: no cursor outline at (513, 283): $(pixel 513 283)"
    [ "$(pixel 515 288)" = "250 240 210" ] || fail "pointer: no cursor fill at (515, 288): $(pixel 515 288)"
    ;;
  flow)
    rm -f "$SHOT"
    run_game flow --seconds=60 --lua=20:"PrecacheAndSwitchTo('sample_room')" \
      --lua=25:"print('visits ' .. tostring(sample_room_visits))" \
      --lua=150:"print('visits ' .. tostring(sample_room_visits) .. ' in room ' .. tostring(InScene('sample_room')))" \
      --screenshot="$SHOT" --screenshot-draw=150 --inject-close=160 --click=180:412:464 cheat_sample_hall
    expect_exit 0 flow
    in_order flow '^mainloop started$' '^visits nil$' '^visits 1 in room true$' '^screenshot ' '^shutdown$'
    # The room's top band, not the hall's.
    [ "$(pixel 100 100)" = "60 80 70" ] || fail "flow: the room is not shown: $(pixel 100 100)"
    ;;
  doors)
    # The hall's door at (80, 620), the shore's at (960, 620).
    run_game doors --seconds=60 --move=40:80:620 --click=60:80:620 --click=250:960:620 --inject-close=450 \
      --click=480:412:464 cheat_sample_hall
    expect_exit 0 doors
    in_order doors '^exchanged sample_hall$' '^set clicked hall_pr_door_shore$' '^exchanged sample_shore$' \
      '^exchanged sample_hall$' '^shutdown$'
    grep -q 'Clicked on shore_pr_door_hall' "$ERR" || fail "doors: the shore's door took no click"
    ;;
  state)
    # The close request while paused begins the exit, which saves the progress; the run ends by
    # time.
    run_game state1 --seconds=15 --lua=20:"SetLOState('sample_zoom', 3502)" \
      --lua=21:"print('state ' .. GetLOState('sample_zoom'))" --focus-gain=22 --focus-loss=25 --inject-close=28 \
      cheat_sample_hall
    expect_exit 0 state1
    in_order state1 '^state 3502$' '^shutdown$'
    run_game state2 --seconds=60 --lua=20:"print('state ' .. GetLOState('sample_zoom'))" --inject-close=30 \
      --click=50:412:464 cheat_sample_hall
    expect_exit 0 state2
    in_order state2 '^mainloop started$' '^state 3502$' '^shutdown$'
    ;;
  fadein)
    # The game's clocks move at most 30 ms a frame, so frames count here, not seconds.
    for draw in 6 60; do
      rm -f "$SHOT"
      run_game "fadein$draw" --seconds=60 --screenshot="$SHOT" --screenshot-draw=$draw \
        --inject-close=$((draw + 5)) --click=$((draw + 25)):412:464 cheat_sample_hall
      expect_exit 0 "fadein$draw"
      [ -s "$SHOT" ] || fail "fadein: no screenshot after $draw frames"
      hall[$draw]="$(pixel 100 100)"
      hud[$draw]="$(pixel 512 700)"
    done
    [ "${hall[60]}" = "47 35 58" ] || fail "fadein: the hall is ${hall[60]} after 60 frames, not its own colour"
    [ "${hud[60]}" = "90 70 50" ] || fail "fadein: the hall's bottom is ${hud[60]} after 60 frames, not its own colour"
    read -r red _ <<<"${hall[6]}"
    [ "$red" -lt 24 ] || fail "fadein: the hall is already ${hall[6]} after 6 frames"
    ;;
  dialog)
    rm -f "$SHOT"
    # The dialog fades in over 800 ms of game time, at most 30 ms a frame.
    # The hall comes in from the menu first.
    run_game dialog --seconds=60 --dialog=60:501:301 --screenshot="$SHOT" --screenshot-draw=130 \
      --inject-close=140 --click=160:412:464 cheat_sample_hall
    expect_exit 0 dialog
    in_order dialog '^dialog 262 234 763 535$' '^screenshot ' '^shutdown$'
    gold="200 170 90"
    corner="150 110 50"
    # Each corner piece is centred on its corner: gold in the middle, darker at its rim.
    for at in "256 228" "769 228" "769 541" "256 541"; do
      read -r x y <<<"$at"
      [ "$(pixel "$x" "$y")" = "$gold" ] || fail "dialog: no frame corner at ($x, $y): $(pixel "$x" "$y")"
      [ "$(pixel $((x - 10)) $((y - 10)))" = "$corner" ] ||
        fail "dialog: no corner rim at ($((x - 10)), $((y - 10))): $(pixel $((x - 10)) $((y - 10)))"
    done
    # The edges between them.
    for at in "400 222" "600 546" "250 400" "775 300"; do
      read -r x y <<<"$at"
      [ "$(pixel "$x" "$y")" = "$gold" ] || fail "dialog: no frame edge at ($x, $y): $(pixel "$x" "$y")"
    done
    # The Close button (96 x 32) centred at (513, 541), left of its label.
    [ "$(pixel 470 541)" = "90 60 30" ] || fail "dialog: no Close button at (470, 541): $(pixel 470 541)"
    # Inside the dialog the hall is dimmed; beside it, at the same height, it is not.
    read -r inside _ <<<"$(pixel 300 300)"
    read -r outside _ <<<"$(pixel 100 300)"
    [ "$outside" -gt 0 ] && [ $((inside * 2)) -lt "$outside" ] ||
      fail "dialog: not dimmed: $(pixel 300 300) inside, $(pixel 100 300) beside"
    read -r inside _ <<<"$(pixel 740 520)"
    read -r outside _ <<<"$(pixel 900 520)"
    [ $((inside * 2)) -lt "$outside" ] || fail "dialog: the dimming stops short: $(pixel 740 520)"
    ;;
  zoom)
    # The close-up (212, 142)-(812, 542) zooms for 1.5 s of game time, at most 30 ms a frame.
    rm -f "$SHOT"
    run_game zoom --seconds=60 --move=55:400:300 "--lua=60:EnterZoomin(1,'sample_zoom')" \
      --screenshot="$SHOT" --screenshot-draw=300 --inject-close=310 --click=330:412:464 cheat_sample_room
    expect_exit 0 zoom
    # The zoom's origin stands for the cursor at (400, 300).
    in_order zoom '^exchanged sample_zoom zoom 112 41$' '^screenshot ' '^shutdown$'
    gold="200 170 90"
    # Corner centres; the edges off their middle line.
    for at in "206 136" "818 136" "818 548" "206 548" "500 130" "200 300"; do
      read -r x y <<<"$at"
      [ "$(pixel "$x" "$y")" = "$gold" ] || fail "zoom: no frame at ($x, $y): $(pixel "$x" "$y")"
    done
    [ "$(pixel 470 548)" = "90 60 30" ] || fail "zoom: no Close button at (470, 548): $(pixel 470 548)"
    # A click on the chest while the close-up is open reaches the close-up alone; after Close the
    # room takes it.
    run_game zoomclose --seconds=60 --move=55:400:300 "--lua=60:EnterZoomin(1,'sample_zoom')" \
      --click=250:280:530 --click=300:512:548 --click=420:280:560 --inject-close=440 --click=460:412:464 \
      cheat_sample_room
    expect_exit 0 zoomclose
    in_order zoomclose '^exchanged sample_zoom zoom ' '^event 3 0 280 530 ' '^event 3 0 512 548 ' \
      '^set clicked room_pr_chest$' '^shutdown$'
    [ "$(grep -c '^set clicked' "$LOG")" = 1 ] || fail "zoomclose: the room heard a click through the close-up"
    ;;
  sets)
    rm -f "$SHOT"
    run_game sets --seconds=60 \
      "--lua=30:SetVSEnabled('room_pr_vase', 1, 0) ChangeXYPosition('room_pr_chest', 600, 200, 1)" \
      --screenshot="$SHOT" --screenshot-draw=80 --inject-close=90 --click=110:412:464 cheat_sample_room
    expect_exit 0 sets
    in_order sets '^screenshot ' '^shutdown$'
    chest="120 70 30"
    [ "$(pixel 600 230)" = "$chest" ] || fail "sets: the chest is not at (600, 200): $(pixel 600 230)"
    [ "$(pixel 280 560)" != "$chest" ] || fail "sets: the chest is still at its old place"
    [ "$(pixel 760 500)" != "60 90 160" ] || fail "sets: the vase is still drawn"
    ;;
  search)
    # The objects' centres: key (528, 620), chest (280, 540), vase (760, 490), clock (510, 170).
    rm -f "$SHOT"
    # Ended by frames, late enough for the 6 s the way back waits even at 10 ms a frame.
    run_game search --seconds=85 --hud --seed=7 "--lua=30:PrecacheAndSwitchTo('sample_room')" \
      --click=300:528:620 --click=330:100:300 --click=500:100:300 --click=501:200:300 \
      --click=502:300:300 --click=503:400:300 --screenshot="$SHOT" --screenshot-draw=420 \
      --click=550:280:540 --click=580:760:490 --click=610:510:170 --inject-close=1600 --click=1620:412:464 \
      cheat_map
    expect_exit 0 search
    in_order search '^exchanged sample_room$' \
      '^hud list sample_room_chest:0 sample_room_vase:0 sample_room_key:0 sample_room_clock:0$' \
      '^hud pick room_pr_key$' '^hud score 500$' '^set clicked room_pr_key$' \
      '^hud list sample_room_chest:0 sample_room_vase:0 sample_room_key:1 sample_room_clock:0$' \
      '^sound empty_click$' '^event 3 0 100 300 ' '^hud penalty$' '^hud pick room_pr_clock$' \
      '^hud map-button off$' '^hud countdown paused$' '^sound ho_win$' '^exchanged map$'
    [ "$(grep -c '^hud penalty$' "$LOG")" = 1 ] || fail "search: the penalty came more than once"
    [ "$(pixel 540 620)" != "210 180 60" ] || fail "search: the key is still drawn after its pick"
    ;;
  timeup)
    run_game timeup --seconds=85 --hud --dialogs --seed=7 "--lua=30:PrecacheAndSwitchTo('sample_room')" \
      --time-up=300 --click=400:512:548 --inject-close=700 --click=720:412:464 cheat_map
    expect_exit 0 timeup
    in_order timeup '^made info Time is up$' '^exchanged sample_room$' '^time-up$' '^sound ho_timesup$' \
      '^info shown$' '^event 3 0 512 548 ' '^hud refresh-counters$' '^hud countdown 0$' '^exchanged map$'
    run_game timeup_plain --seconds=85 --hud --no-makers --seed=7 "--lua=30:PrecacheAndSwitchTo('sample_room')" \
      --time-up=300 --inject-close=600 --click=620:412:464 cheat_map
    expect_exit 0 timeup_plain
    ! grep -q '^info shown$' "$LOG" || fail "timeup: a dialog without makers"
    in_order timeup_plain '^exchanged sample_room$' '^time-up$' '^sound ho_timesup$' '^hud refresh-counters$' \
      '^hud countdown 0$' '^exchanged map$'
    ;;
  pipes)
    rm -f "$SHOT"
    run_game pipes --seconds=170 --seed=7 --pipes=60 --screenshot="$SHOT" cheat_pipes_sample
    expect_exit 0 pipes
    in_order pipes '^event 3 0 784 304 ' '^pipes tint 1 0 0$' '^pipes question$' \
      '^pipes scrambled$' '^pipes question$' '^pipes rebuilt$' '^pipes solved$' '^event 3 0 784 304 ' \
      '^pipes tint 0 0 1$' '^pipes finished 1$' '^pipes queued ResetPipes\(\);$' \
      '^pipes queued SpawnParticles\(512.000000,307.000000,1,"particles/message_puzzlecompleted.lua",4500,4500\)$' \
      '^pipes queued LeaveBackFrom\("pipes_sample"\);$' '^pipes jewels 30$' '^screenshot ' '^shutdown$'
    grep -q '^LEAVING BACK FROM PP: pipes_sample$' "$ERR" || fail "pipes: no leaving line in the log"
    grep -q '^pipes_sample solved$' "$LOG" || fail "pipes: the board's end script did not run"
    [ "$(pixel 230 304)" = "184 115 51" ] || fail "pipes: no inlet at (230, 304): $(pixel 230 304)"
    [ "$(pixel 748 304)" = "200 40 40" ] || fail "pipes: no valve at (748, 304): $(pixel 748 304)"
    # Tinted blue: only the blue of the pipe's colour is left.
    read -r r g b <<<"$(pixel 262 304)"
    [ "$r" -lt 20 ] && [ "$g" -lt 20 ] && [ "$b" -gt 30 ] || fail "pipes: the path's first piece is not blue: $r $g $b"
    ;;
  jigsaw)
    rm -f "$SHOT"
    run_game jigsaw --seconds=170 --seed=7 --jigsaw=60 --screenshot="$SHOT" cheat_jigsaw_sample
    expect_exit 0 jigsaw
    in_order jigsaw '^jigsaw turn ' '^jigsaw click while turning ignored$' '^jigsaw drop ' '^jigsaw finished 1$' \
      '^screenshot ' '^shutdown$'
    [ "$(grep -c '^jigsaw drop ' "$LOG")" = 6 ] || fail "jigsaw: not six drops"
    grep -q '^LEAVING BACK FROM JP: jigsaw_sample$' "$ERR" || fail "jigsaw: no leaving line in the log"
    [ "$(grep -c '^SNAP TO SLOT' "$ERR")" = 6 ] || fail "jigsaw: not six parts snapped to their slots"
    # The picture whole: its top band inside the first part.
    [ "$(pixel 300 110)" = "230 190 80" ] || fail "jigsaw: the picture is not whole at (300, 110): $(pixel 300 110)"
    ;;
  *)
    fail "unknown check $CHECK"
    ;;
esac
echo "ok: game $CHECK"
