#!/usr/bin/env bash
# Engine host checks on SDL's offscreen video driver (no X server needed):
#   offscreen_test.sh <check> <enginehost> [<helper: metricslistener or wavprobe>]
set -euo pipefail
CHECK="$1"
HOST="$2"
HELPER="${3:-}"
. "$(dirname "$0")/host_common.sh"
host_setup

check_ticks() {
  run_host ticks --ticks=30 --probe
  expect_exit 0 "ticks"
  [ "$(first_line '^init ')" -eq 1 ] || fail "ticks: the first line is not the init callback"
  local updates first_update first_draw
  updates="$(count_lines '^update ')"
  [ "$updates" -eq 30 ] || fail "ticks: $updates updates, expected exactly 30 (the tick after the quit must not update)"
  first_update="$(first_line '^update ')"
  first_draw="$(first_line '^draw$')"
  [ "$first_draw" -gt 0 ] || fail "ticks: the draw callback never ran"
  [ "$first_draw" -gt "$first_update" ] || fail "ticks: the draw callback ran before the first update"
  # The game's colour (0.2, 0.4, 0.6) reached the frame.
  awk '/^pixel / { ok = ($2 >= 49 && $2 <= 53 && $3 >= 100 && $3 <= 104 && $4 >= 151 && $4 <= 155) }
       END { exit ok ? 0 : 1 }' "$LOG" || fail "ticks: the drawn pixel is not the game's clear colour"
  # The elapsed times cover the run: at least the span from init to the last
  # update (the first one also counts the launch), at most the whole process.
  awk '/^update / { sum += $2 } /^wall / { low = $2; high = $3 }
       END { if (sum < low - 0.1 || sum > high + 0.1) { printf "sum %.3f outside [%.3f, %.3f]\n", sum, low, high; exit 1 } }' \
    "$LOG" || fail "ticks: the elapsed times do not add up to the wall time"
  awk '/^update / && $2 < 0 { exit 1 }' "$LOG" || fail "ticks: a negative elapsed time"
  expect_last_line "shutdown" "ticks"
}

check_nowindow() {
  # "1" from the settings file: init runs alone, then the normal teardown.
  printf '<settings><gamename>HostCheck</gamename><nowindow>1</nowindow></settings>\n' \
    >"$KS50_RESOURCES/assets/settings.xml"
  run_host nowindow1 --ticks=5
  expect_exit 0 "nowindow=1"
  [ "$(first_line '^init ')" -eq 1 ] || fail "nowindow=1: init did not run first"
  [ "$(count_lines '^(update|draw|event) ')" -eq 0 ] || fail "nowindow=1: the run went on after init"
  [ "$(count_lines '^draw$')" -eq 0 ] || fail "nowindow=1: something was drawn"
  expect_last_line "shutdown" "nowindow=1"

  # Another non-zero value: no view, no drawing, but the game runs.
  printf '<settings><gamename>HostCheck</gamename></settings>\n' >"$KS50_RESOURCES/assets/settings.xml"
  run_host nowindow2 --nowindow=2 --ticks=10
  expect_exit 0 "nowindow=2"
  [ "$(count_lines '^update ')" -eq 10 ] || fail "nowindow=2: expected 10 updates"
  [ "$(count_lines '^draw$')" -eq 0 ] || fail "nowindow=2: drawn without a view"
  expect_last_line "shutdown" "nowindow=2"
}

check_cheat() {
  run_host cheat --ticks=1 --cheat=XYZ
  expect_exit 0 "cheat"
  grep -qx 'cheatcode XYZ' "$LOG" || fail "cheat: \"--cheat=XYZ\" did not store cheatcode XYZ"
  grep -q '^init .*enginehost --trace-frames --ticks=1 --cheat=XYZ$' "$LOG" || fail "cheat: the command line is not the joined arguments"

  run_host cheatbare --ticks=1 --cheat
  expect_exit 0 "bare --cheat"
  [ "$(count_lines '^cheatcode ')" -eq 0 ] || fail "bare --cheat: a cheat code was stored"
}

check_init_fails() {
  run_host initfails --init-fails --ticks=5
  expect_exit 0 "init false"
  [ "$(first_line '^init ')" -eq 1 ] || fail "init false: init did not run first"
  [ "$(count_lines '^(update|draw|event) ')" -eq 0 ] || fail "init false: the run went on after init"
  expect_last_line "shutdown" "init false"
}

check_exception() {
  run_host exception --throw-in-update=3 --ticks=50
  expect_exit 255 "exception"
  grep -qx 'Kestrel threw an unhandled exception.  Terminating.' "$ERR" ||
    fail "exception: the unhandled-exception message is missing"
  [ "$(count_lines '^update ')" -eq 3 ] || fail "exception: the run did not stop at the throwing update"
  [ "$(count_lines '^shutdown$')" -eq 0 ] || fail "exception: the game's shutdown ran after the exception"
}

check_close() {
  # A close request while the game runs becomes kind 0 and the window stays.
  run_host close --inject-close=3 --inject-quit=5 --ticks=12
  expect_exit 0 "close"
  [ "$(count_lines '^event 0 0 0 0 0$')" -eq 2 ] || fail "close: expected one close event per request"
  [ "$(count_lines '^update ')" -eq 12 ] || fail "close: the run did not go on after the close requests"
  [ "$(last_line '^event 0 ')" -lt "$(last_line '^update ')" ] || fail "close: no update after the close request"
  expect_last_line "shutdown" "close"

  # The game answers a close request with a quit: the next tick ends the run.
  run_host closequit --inject-close=3 --quit-on-close
  expect_exit 0 "close then quit"
  [ "$(count_lines '^event 0 0 0 0 0$')" -eq 1 ] || fail "close then quit: no close event"
  [ "$(count_lines '^update ')" -eq 3 ] || fail "close then quit: an update ran after the quit"
  expect_last_line "shutdown" "close then quit"

  # With the quit flag already set a close request ends the run without an event.
  run_host closeafterquit --ticks=3 --inject-close=3
  expect_exit 0 "close after quit"
  [ "$(count_lines '^event 0 ')" -eq 0 ] || fail "close after quit: a close event was sent"
  [ "$(count_lines '^update ')" -eq 3 ] || fail "close after quit: an update ran after the quit"
  expect_last_line "shutdown" "close after quit"
}

check_signal() {
  # A quit signal is a close request of its own kind (1) at the loop's next pass; a game that
  # quits on it ends the run at the next tick, with its shutdown.
  run_host signal --fixed-step --quit-on-close --signal=10 --ticks=2000
  expect_exit 0 "signal"
  [ "$(count_lines '^event 0 1 0 0 0$')" -eq 1 ] || fail "signal: no close request of the signal's kind"
  [ "$(count_lines '^update ')" -eq 10 ] || fail "signal: updates ran after the game quit"
  grep -q 'A quit signal came' "$ERR" || fail "signal: not logged"
  expect_last_line "shutdown" "signal"

  # A game that goes on: 5 s of the host's clock (300 fixed steps) later, a last close request (2)
  # and the host ends the run itself, with the game's shutdown and status 0.
  run_host signal_deadline --fixed-step --signal=10 --ticks=2000
  expect_exit 0 "signal deadline"
  local first last
  first="$(first_line '^event 0 1 ')"
  last="$(first_line '^event 0 2 ')"
  [ "$first" -gt 0 ] && [ "$last" -gt "$first" ] || fail "signal deadline: no close requests 1 and then 2"
  [ "$(awk -v a="$first" -v b="$last" 'NR > a && NR < b && /^update /' "$LOG" | wc -l)" -eq 300 ] ||
    fail "signal deadline: the end did not come 300 updates after the signal"
  [ "$(count_lines '^update ')" -eq 310 ] || fail "signal deadline: updates ran after the end"
  expect_last_line "shutdown" "signal deadline"

  # Signals that come together are one quit: sent back to back (a log-out's pair, a hang-up's
  # repeats), or 500 ms apart on the handler's clock (here 30 updates), the run goes on to the
  # deadline as with one. One a step later moves the exit to its end at the loop's next pass.
  local second
  for second in 10 40 41; do
    run_host "signal_$second" --fixed-step --signal-clock --signal=10 --signal="$second" --ticks=2000
    expect_exit 0 "signals at 10 and $second"
    [ "$(count_lines '^event 0 1 ')" -eq 1 ] || fail "signals at 10 and $second: not one close request 1"
    [ "$(count_lines '^event 0 2 ')" -eq 1 ] || fail "signals at 10 and $second: not one close request 2"
    if [ "$second" -le 40 ]; then
      [ "$(count_lines '^update ')" -eq 310 ] || fail "signals at 10 and $second: the end came before the deadline"
      grep -q 'had not ended 5 s after' "$ERR" || fail "signals at 10 and $second: the deadline is not logged"
    else
      [ "$(count_lines '^update ')" -eq "$second" ] || fail "signals at 10 and $second: the end did not come at once"
      grep -q 'Another quit signal came' "$ERR" || fail "signals at 10 and $second: the later signal is not logged"
    fi
    expect_last_line "shutdown" "signals at 10 and $second"
  done
}

check_demo() {
  # Fills and textured quads through the renderer's OpenGL back end, and two
  # images read from a pack in the data folder.
  cp "$(dirname "$0")/../../data/assets/demo.bwp" "$KS50_RESOURCES/assets/"
  run_host demo --demo --ticks=12 --screenshot="$HOST_TMP/demo.ppm"
  expect_exit 0 "demo"
  [ -s "$HOST_TMP/demo.ppm" ] || fail "demo: no screenshot was written"
  near "$(ppm_pixel "$HOST_TMP/demo.ppm" 100 90)" "229 76 51" || fail "demo: the red fill is missing"
  near "$(ppm_pixel "$HOST_TMP/demo.ppm" 360 90)" "51 178 76" || fail "demo: the green fill is missing"
  near "$(ppm_pixel "$HOST_TMP/demo.ppm" 900 700)" "30 35 51" || fail "demo: the background fill is missing"
  # The first quad (64 x 64 at (120, 400)) covers its centre row with its quarters.
  local quad
  quad="$(ppm_pixel "$HOST_TMP/demo.ppm" 120 385)"
  near "$quad" "30 35 51" && fail "demo: the textured quad is missing"
  # The PNG panel (64 x 64 centred on (200, 600)): magenta over cyan.
  near "$(ppm_pixel "$HOST_TMP/demo.ppm" 200 584)" "255 0 255" || fail "demo: the PNG's top half is missing"
  near "$(ppm_pixel "$HOST_TMP/demo.ppm" 200 616)" "0 255 255" || fail "demo: the PNG's bottom half is missing"
  # The masked JPEG lamp (centred on (600, 600)): lit in the middle of its
  # round mask, the background showing through its corners.
  near "$(ppm_pixel "$HOST_TMP/demo.ppm" 600 600)" "240 200 40" || fail "demo: the JPEG lamp is missing"
  near "$(ppm_pixel "$HOST_TMP/demo.ppm" 572 572)" "30 35 51" || fail "demo: the lamp's mask is not transparent"
  grep -q '^demo pack images missing$' "$LOG" && fail "demo: the pack's images were not found"
  expect_last_line "shutdown" "demo"
}

check_items() {
  # The sample visual items through a manager, with their animations and
  # parallax layers, their textures loaded in init.
  mkdir -p "$KS50_RESOURCES/assets/samples"
  cp -r "$(dirname "$0")/../../data/assets/samples/visualitems" "$KS50_RESOURCES/assets/samples/"
  run_host items --items=sample_items --ticks=12 --screenshot="$HOST_TMP/items.ppm"
  expect_exit 0 "items"
  grep -qx 'items 18' "$LOG" || fail "items: the eighteen sample items were not read"
  [ -s "$HOST_TMP/items.ppm" ] || fail "items: no screenshot was written"
  local background="51 102 153" picture="200 120 40" border="60 30 10" white="255 255 255"
  local shot="$HOST_TMP/items.ppm"
  # The opaque panel (128 x 96 from (100, 100)) and its dark border.
  near "$(ppm_pixel "$shot" 164 148)" "$picture" || fail "items: the opaque picture is missing"
  near "$(ppm_pixel "$shot" 101 101)" "$border" || fail "items: the picture's border is missing"
  # The badge, read later, covers the panel's corner with its white disc; the
  # shadow, read later too but placed under the panel, shows only beside it.
  near "$(ppm_pixel "$shot" 215 130)" "$white" || fail "items: the later badge is not over the panel"
  near "$(ppm_pixel "$shot" 120 170)" "$picture" || fail "items: the shadow is not under the panel"
  near "$(ppm_pixel "$shot" 90 176)" "$background" && fail "items: the shadow is missing beside the panel"
  # The porthole (96 x 96 from (400, 100)): the fill where the mask is opaque,
  # the picture in its corners.
  near "$(ppm_pixel "$shot" 448 148)" "$background" || fail "items: the mask did not hide the picture"
  near "$(ppm_pixel "$shot" 410 110)" "$picture" || fail "items: the picture is missing around the mask"
  # The strip, 512 wide from x 100, clipped at x 400.
  near "$(ppm_pixel "$shot" 390 448)" "$picture" || fail "items: the strip is missing inside its clip"
  near "$(ppm_pixel "$shot" 410 448)" "$background" || fail "items: the strip shows past its clip"
  # The tiled band (128 wide, loaded at x 300) half a width on: one copy
  # from about 364 and the other from about 236.
  near "$(ppm_pixel "$shot" 250 740)" "$picture" || fail "items: the band's second copy is missing"
  near "$(ppm_pixel "$shot" 480 740)" "$picture" || fail "items: the band's first copy is missing"
  near "$(ppm_pixel "$shot" 520 740)" "$background" || fail "items: the band reaches too far"
  near "$(ppm_pixel "$shot" 220 740)" "$background" || fail "items: the band starts too early"
  expect_last_line "shutdown" "items"
}

check_effects() {
  # The game's effects over a grey fill: the fade from black on the left half
  # has hardly begun and the white flash on the right half hardly faded after
  # the 10th draw. The sparkles of the sample trail are checked by eye.
  mkdir -p "$KS50_RESOURCES/assets"
  cp -r "$(dirname "$0")/../../data/assets/particles" "$KS50_RESOURCES/assets/"
  run_host effects --effects --ticks=12 --screenshot="$HOST_TMP/effects.ppm"
  expect_exit 0 "effects"
  [ -s "$HOST_TMP/effects.ppm" ] || fail "effects: no screenshot was written"
  local x y
  for x in 40 256 470; do
    for y in 60 384 700; do
      near "$(ppm_pixel "$HOST_TMP/effects.ppm" "$x" "$y")" "0 0 0" || fail "effects: the left half at $x $y is not black"
    done
  done
  for x in 560 768 1000; do
    for y in 60 384 700; do
      near "$(ppm_pixel "$HOST_TMP/effects.ppm" "$x" "$y")" "255 255 255" ||
        fail "effects: the right half at $x $y is not white"
    done
  done
  grep -q '^TLuaParticleSystem' "$LOG" && fail "effects: the sample trail did not load"
  expect_last_line "shutdown" "effects"
}

check_dialogs() {
  # The sample dialog contents in the sample dialogue surface over a grey fill:
  # the window centred on (512, 384) with the fill around it, the question's
  # panel and its Yes and No pictures at their places, then the info window's
  # panel and the notebook portrait at the centre its layout computed. Then
  # the menu dialogs, each at the points it logs with the colour the sample
  # data gives them: the options' check boxes and slider on their regions,
  # the ten score rows on alternating backgrounds with the rule under them,
  # the rules book's first picture and the bonus menu's locks.
  mkdir -p "$KS50_RESOURCES/assets"
  local assets
  assets="$(dirname "$0")/../../data/assets"
  cp -r "$assets/dialog" "$assets/images" "$assets/fonts" "$assets/scripts" "$assets/surfaces" \
    "$assets/buttons" "$assets/strings.xml" "$KS50_RESOURCES/assets/"
  local fill="102 102 102" name shot rect l t r b
  for name in yesno info options rules score credits bonus; do
    shot="$HOST_TMP/dialogs-$name.ppm"
    run_host "dialogs-$name" --dialogs="$name" --ticks=12 --screenshot="$shot"
    expect_exit 0 "dialogs $name"
    [ -s "$shot" ] || fail "dialogs $name: no screenshot was written"
    rect="$(grep "^dialogs $name " "$LOG" | head -n 1)"
    [ -n "$rect" ] || fail "dialogs $name: the dialog was not shown"
    read -r _ _ l t r b <<<"$rect"
    [ $((l + r)) -eq 1024 ] && [ $((t + b)) -eq 768 ] || fail "dialogs $name: $l $t $r $b is not centred on (512, 384)"
    near "$(ppm_pixel "$shot" $((l - 4)) $((t - 4)))" "$fill" || fail "dialogs $name: no fill above the window"
    near "$(ppm_pixel "$shot" $((r + 4)) $((b + 4)))" "$fill" || fail "dialogs $name: no fill below the window"
    expect_last_line "shutdown" "dialogs $name"
    local what x y red green blue points=0
    while read -r _ _ what x y red green blue; do
      near "$(ppm_pixel "$shot" "$x" "$y")" "$red $green $blue" ||
        fail "dialogs $name: $what at ($x, $y) is $(ppm_pixel "$shot" "$x" "$y"), not $red $green $blue"
      points=$((points + 1))
    done < <(grep "^dialogs at " "$LOG")
    case "$name" in
      options) [ "$points" -eq 4 ] || fail "dialogs options: $points points logged" ;;
      score) [ "$points" -eq 11 ] || fail "dialogs score: $points points logged" ;;
      rules) [ "$points" -eq 1 ] || fail "dialogs rules: $points points logged" ;;
      bonus) [ "$points" -eq 2 ] || fail "dialogs bonus: $points points logged" ;;
    esac
    if [ "$name" = credits ]; then
      near "$(ppm_pixel "$shot" $((l + 4)) $((t + 4)))" "70 50 80" || fail "dialogs: the credits' panel is missing"
    elif [ "$name" = yesno ]; then
      near "$(ppm_pixel "$shot" $((l + 4)) $((t + 4)))" "50 80 130" || fail "dialogs: the question's panel is missing"
      near "$(ppm_pixel "$shot" $((r - 4)) $((b - 4)))" "50 80 130" || fail "dialogs: the panel does not fill the window"
      near "$(ppm_pixel "$shot" $((l + 48)) $((t + 156)))" "40 160 60" || fail "dialogs: the Yes picture is not in place"
      near "$(ppm_pixel "$shot" $((l + 228)) $((t + 156)))" "170 50 50" || fail "dialogs: the No picture is not in place"
    elif [ "$name" = info ]; then
      near "$(ppm_pixel "$shot" $((l + 4)) $((t + 4)))" "70 70 100" || fail "dialogs: the info window's panel is missing"
      local x y
      read -r _ _ x y <<<"$(grep '^dialogs portrait ' "$LOG" | head -n 1)"
      [ -n "$y" ] || fail "dialogs: the portrait's place was not logged"
      # The notebook's page at the portrait's centre.
      near "$(ppm_pixel "$shot" "$x" "$y")" "240 230 200" || fail "dialogs: the portrait is not at ($x, $y)"
    fi
  done
}

check_hud() {
  # The sample HUD over a known game state: in the scene mode the score's and
  # the timer's backgrounds and the hint meter; in the jewel-board mode the
  # specials' title (light text on the strip) and no hint meter; then the info
  # window of "island_museum_0" centred, with that location's portrait at the
  # centre its layout computed.
  mkdir -p "$KS50_RESOURCES/assets"
  local assets
  assets="$(dirname "$0")/../../data/assets"
  cp -r "$assets/dialog" "$assets/images" "$assets/fonts" "$assets/scripts" "$assets/surfaces" \
    "$assets/particles" "$assets/icons" "$assets/cursors" "$assets/strings.xml" "$KS50_RESOURCES/assets/"
  local name shot
  for name in scene board info inventory list; do
    shot="$HOST_TMP/hud-$name.ppm"
    run_host "hud-$name" --hud="$name" --ticks=12 --screenshot="$shot"
    expect_exit 0 "hud $name"
    [ -s "$shot" ] || fail "hud $name: no screenshot was written"
    grep -q "^hud $name " "$LOG" || fail "hud $name: the HUD was not shown"
    expect_last_line "shutdown" "hud $name"
  done
  # The open inventory bar: each icon's colour at its slot, the bag's and the
  # item's colour inside the composed icon, the badge under "2/5".
  shot="$HOST_TMP/hud-inventory.ppm"
  local what x w h want samples=0
  while read -r what x y; do
    case "$what" in
      lantern) want="240 200 40" ;;
      amulet) want="170 60 190" ;;
      badge) want="150 20 20" ;;
      bag) want="150 100 50" ;;
      seeds) want="60 170 60" ;;
      *) fail "hud inventory: unknown sample $what" ;;
    esac
    near "$(ppm_pixel "$shot" "$x" "$y")" "$want" ||
      fail "hud inventory: $what shows $(ppm_pixel "$shot" "$x" "$y") at $x $y, not $want"
    samples=$((samples + 1))
  done < <(sed -n 's/^hud sample //p' "$HOST_TMP/hud-inventory.out")
  [ "$samples" -eq 5 ] || fail "hud inventory: $samples sample points, not 5"
  # The collect list in the scene mode: dark text in each entry's cell on the
  # light grid.
  shot="$HOST_TMP/hud-list.ppm"
  local cell cells=0
  while read -r cell x y w h; do
    local found=0
    for ((row = y; row < y + h; row++)); do
      if od -An -tu1 -v -w3 -j $((((row * 1024) + x) * 3 + 16)) -N $((w * 3)) "$shot" |
        awk '$1 < 110 && $2 < 110 && $3 < 110 { found = 1 } END { exit !found }'; then
        found=1
        break
      fi
    done
    [ "$found" -eq 1 ] || fail "hud list: no text in the cell of entry $cell"
    cells=$((cells + 1))
  done < <(sed -n 's/^hud cell //p' "$HOST_TMP/hud-list.out")
  [ "$cells" -eq 4 ] || fail "hud list: $cells cells, not 4"
  shot="$HOST_TMP/hud-scene.ppm"
  near "$(ppm_pixel "$shot" 184 728)" "40 120 200" || fail "hud: no score background in the scene mode"
  near "$(ppm_pixel "$shot" 744 728)" "200 80 40" || fail "hud: no timer background in the scene mode"
  # The hint meter is the hint button: its face under the count.
  near "$(ppm_pixel "$shot" 955 740)" "50 130 70" || fail "hud: no hint meter in the scene mode"
  shot="$HOST_TMP/hud-board.ppm"
  near "$(ppm_pixel "$shot" 951 690)" "30 30 40" || fail "hud: the hint meter shows in the jewel-board mode"
  near "$(ppm_pixel "$shot" 184 728)" "40 120 200" || fail "hud: no score background in the jewel-board mode"
  local y light=0
  for y in $(seq 700 718); do
    # One row of the specials' title: some pixel much lighter than the strip.
    if od -An -tu1 -v -w3 -j $((((y * 1024) + 300) * 3 + 16)) -N $((70 * 3)) "$shot" |
      awk '$1 > 150 && $2 > 150 && $3 > 150 { found = 1 } END { exit !found }'; then
      light=1
      break
    fi
  done
  [ "$light" -eq 1 ] || fail "hud: no specials' title in the jewel-board mode"
  shot="$HOST_TMP/hud-info.ppm"
  local l t r b x
  read -r _ _ l t r b <<<"$(grep '^hud window ' "$HOST_TMP/hud-info.out" | head -n 1)"
  [ -n "$b" ] || fail "hud: the info window was not shown"
  [ $((l + r)) -eq 1024 ] && [ $((t + b)) -eq 768 ] || fail "hud: the info window $l $t $r $b is not centred"
  read -r _ _ x y <<<"$(grep '^hud portrait ' "$HOST_TMP/hud-info.out" | head -n 1)"
  [ -n "$y" ] || fail "hud: the portrait's place was not logged"
  # The face covers the centre; the happy portrait's ground shows left of it.
  near "$(ppm_pixel "$shot" $((x - 40)) "$y")" "240 200 40" || fail "hud: the location's portrait is not at ($x, $y)"
}

check_model() {
  # The sample column at rest and fully bent, from the ".p3d" file and from
  # its COLLADA twin: the fill at the corners, the column's warm colour at its
  # foot in both, and the tip's place covered only when bent.
  mkdir -p "$KS50_RESOURCES/assets/samples"
  cp -r "$(dirname "$0")/../../data/assets/samples/models" "$KS50_RESOURCES/assets/samples/"
  local t shot file warm='$1 > 180 && $2 > 80 && $2 < 140 && $3 < 60'
  for file in column.p3d column.dae; do
    for t in 0 1; do
      shot="$HOST_TMP/model-$file-$t.ppm"
      run_host "model$t" --model=samples/models/$file --model-time=$t --ticks=12 --screenshot="$shot"
      expect_exit 0 "model $file at $t"
      [ -s "$shot" ] || fail "model: no screenshot of $file at $t"
      grep -q "^model samples/models/$file at $t" "$ERR" || fail "model: $file did not load at $t"
      local corner
      for corner in "2 2" "1021 2" "2 765" "1021 765"; do
        near "$(ppm_pixel "$shot" $corner)" "26 31 51" || fail "model: the corner $corner of $file at $t is not the fill"
      done
      echo "$(ppm_pixel "$shot" 512 530)" | awk "{ exit !($warm) }" ||
        fail "model: the foot of $file at $t is $(ppm_pixel "$shot" 512 530), not the column's colour"
    done
    near "$(ppm_pixel "$HOST_TMP/model-$file-0.ppm" 640 320)" "26 31 51" ||
      fail "model: the tip's place of $file is covered at rest"
    echo "$(ppm_pixel "$HOST_TMP/model-$file-1.ppm" 640 320)" | awk "{ exit !($warm) }" ||
      fail "model: the tip's place of $file is not covered when bent"
  done
  # The outlined column: a dark band a few pixels wide at each side of the
  # column, its colour between them, the fill outside.
  shot="$HOST_TMP/model-inked.ppm"
  run_host model-inked --model=samples/models/column_inked.p3d --model-time=0 --ticks=12 --screenshot="$shot"
  expect_exit 0 "model inked"
  local y band
  for y in 400 530; do
    # Dark pixels of x 400..620 left and right of the middle, from one read of the row.
    band="$(od -An -tu1 -v -j $((((y * 1024) + 400) * 3 + 16)) -N $((221 * 3)) "$shot" |
      awk '{ for (i = 1; i <= NF; i++) v[n++] = $i }
           END { for (p = 0; p < n / 3; p++) if (v[3*p] < 40 && v[3*p+1] < 40 && v[3*p+2] < 40) {
                   if (p < 112) l++; else r++ }
                 print l + 0, r + 0 }')"
    echo "$band" | awk '{ exit !($1 >= 1 && $1 <= 6 && $2 >= 1 && $2 <= 6) }' ||
      fail "model: the outline on row $y is $band pixels wide"
  done
  echo "$(ppm_pixel "$shot" 512 530)" | awk "{ exit !($warm) }" || fail "model: the inked column lost its colour"
  near "$(ppm_pixel "$shot" 2 2)" "26 31 51" || fail "model: the inked column's corner is not the fill"
  expect_last_line "shutdown" "model"
}

check_metrics() {
  [ -n "$HELPER" ] || fail "metrics: no listener program was given"
  local port_file="$HOST_TMP/port" requests="$HOST_TMP/requests.log" reply="$HOST_TMP/switch.xml"
  printf '<settings/>\n' >"$reply"
  "$HELPER" "$port_file" "$requests" "$reply" &
  LISTENER_PID=$!
  # It writes its port once it listens: from then on it answers.
  poll "metrics: the listener did not start" look_while_running "$LISTENER_PID" \
    "metrics: harness: the listener ended before it listened" test -s "$port_file"
  # A listener that went away fails the check as the harness's fault, not the host's.
  listening() { kill -0 "$LISTENER_PID" 2>/dev/null || fail "metrics: harness: the listener went away during $1"; }
  local port
  port="$(cat "$port_file")"
  printf '<settings><gamename>HostCheck</gamename><publisher>Tests</publisher><postmetrics>1</postmetrics><site>127.0.0.1:%s</site><bwgamehandle>hostgame</bwgamehandle><portalname>hosttests</portalname></settings>\n' \
    "$port" >"$KS50_RESOURCES/assets/settings.xml"

  # Posting allowed: the recorder runs, and at exit the switch is fetched, then
  # the metrics are posted. A session block is written only when the game
  # state is torn down, so finding it in the post shows the post came after.
  run_host metrics1 --ticks=3 --state=begin-session=hostsession --state=add-value=42 \
    --state=add-value='a&b=c' --state=end-=
  listening metrics1
  expect_exit 0 "metrics"
  expect_last_line "shutdown" "metrics"
  [ "$(wc -l <"$requests")" -eq 2 ] || fail "metrics: expected the switch fetch and the post, got: $(cat "$requests")"
  grep -Eqx '1 GET /servlet/postSettings\?game=[^ ]+' "$requests" || fail "metrics: the switch was not fetched first"
  grep -qx '2 POST /servlet/exitStats' "$requests" || fail "metrics: the metrics were not posted second"
  local body
  body="$(cat "$requests.2.body")"
  case "$body" in
    game=hostgame\&game_version=*\&game_variant=macintosh\&portalname=hosttests\&guid=?*\&game_data=hostsession%2C*) ;;
    *) fail "metrics: unexpected form fields: ${body:0:200}" ;;
  esac
  # The values 42 and "a&b=c", encoded: the form stays intact.
  grep -q '%2C42%2C%22a%26b%3Dc%22' "$requests.2.body" || fail "metrics: the recorded values are missing from the post"
  local user_dir
  user_dir="$(dirname "$(find "$HOME" -name postsettings.xml | head -n 1)")"
  [ -f "$user_dir/postsettings.xml" ] || fail "metrics: the fetched switch was not stored"
  [ "$(wc -c <"$user_dir/time.dat")" -eq 4 ] || fail "metrics: time.dat was not written"
  grep -q '^PostMetrics{ game = .hostgame.' "$ERR" || fail "metrics: the post was not logged"

  # The server turns posting off: fetched at exit, that same exit posts nothing.
  printf '<settings><disablepostmetrics until="-1"/></settings>\n' >"$reply"
  run_host metrics2 --ticks=3 --state=begin-session=second --state=end-=
  listening metrics2
  expect_exit 0 "metrics off"
  [ "$(wc -l <"$requests")" -eq 3 ] || fail "metrics off: expected one more request, got: $(cat "$requests")"
  grep -Eqx '3 GET /servlet/postSettings\?game=[^ ]+' "$requests" || fail "metrics off: the switch was not fetched"
  grep -q 'until="-1"' "$user_dir/postsettings.xml" || fail "metrics off: the fetched switch was not stored"

  # Stored off: no recorder, nothing fetched, nothing posted.
  local before
  before="$(cksum <"$user_dir/metrics.txt")"
  run_host metrics3 --ticks=3 --state=begin-session=third --state=end-=
  listening metrics3
  expect_exit 0 "metrics stored off"
  [ "$(wc -l <"$requests")" -eq 3 ] || fail "metrics stored off: the server was asked again"
  [ "$(cksum <"$user_dir/metrics.txt")" = "$before" ] || fail "metrics stored off: metrics were still recorded"
}

check_sound() {
  [ -n "$HELPER" ] || fail "sound: no WAV probe was given"
  mkdir -p "$KS50_RESOURCES/assets/sounds"
  cp "$(dirname "$0")/../../data/assets/sounds/tone.ogg" "$KS50_RESOURCES/assets/sounds/"

  # OpenAL's wave writer takes the place of a sound card: the mix lands in a file.
  local wav="$HOST_TMP/mix.wav"
  printf '[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\nsample-type = int16\n[wave]\nfile = %s\n' \
    "$wav" >"$HOST_TMP/alsoft.conf"
  export ALSOFT_CONF="$HOST_TMP/alsoft.conf" ALSOFT_DRIVERS=wave
  run_host sound --sound=sounds/tone --quit-after-sound=0.3
  expect_exit 0 "sound"
  grep -qx 'sound 1.000' "$LOG" || fail "sound: the one-second tone was not played"
  [ "$(count_lines '^sound event 1$')" -eq 1 ] || fail "sound: the end of the sound was not heard once"
  expect_last_line "shutdown" "sound"
  [ -s "$wav" ] || fail "sound: nothing was mixed"
  local probe
  probe="$("$HELPER" "$wav")" || fail "sound: the mix is not a 16-bit WAV file"
  # rate R channels C sound FIRST LAST peak P freq F
  echo "$probe" | awk '{ len = ($7 - $6) / $2
       if ($2 != 44100 || $9 < 5000 || $11 < 437 || $11 > 443 || len < 0.9 || len > 1.1) exit 1 }' ||
    fail "sound: the mix does not hold one second of A at 440 Hz: $probe"

  # No device at all: one line in the log, silence, and the end still heard on time.
  export ALSOFT_DRIVERS=no-such-driver
  run_host nosound --sound=sounds/tone --quit-after-sound=0
  unset ALSOFT_CONF ALSOFT_DRIVERS
  expect_exit 0 "no sound device"
  [ "$(grep -c '^OpenSoundDevice: ' "$ERR")" -eq 1 ] || fail "no sound device: not exactly one log line about it"
  grep -qx 'sound 1.000' "$LOG" || fail "no sound device: the sound did not load"
  [ "$(count_lines '^sound event 1$')" -eq 1 ] || fail "no sound device: the end of the sound was not heard once"
  expect_last_line "shutdown" "no sound device"
}

case "$CHECK" in
  ticks | nowindow | cheat | init_fails | exception | close | signal | demo | items | effects | dialogs | hud | model | metrics | sound) "check_$CHECK" ;;
  *) fail "unknown check $CHECK" ;;
esac
echo "ok: $CHECK"
