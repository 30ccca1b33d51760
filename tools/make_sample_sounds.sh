#!/usr/bin/env bash
# Makes the sample sounds of data/assets/sounds. Needs sox and oggenc
# (Debian: sox vorbis-tools).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../data/assets/sounds"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# One second of A (440 Hz) in stereo, faded in and out so it starts and ends softly.
sox -n -r 44100 -c 2 -b 16 "$tmp/tone.wav" synth 1.0 sine 440 gain -6 fade 0.02 1.0 0.05
oggenc -Q -q 3 -o tone.ogg "$tmp/tone.wav"

# The menu's music: two seconds of a soft third (E left, G right), faded at
# both ends so that it loops without a click.
sox -n -r 44100 -c 2 -b 16 "$tmp/menu_loop.wav" synth 2.0 sine 330 sine 392 gain -12 fade 0.05 2.0 0.05
oggenc -Q -q 3 -o menu_loop.ogg "$tmp/menu_loop.wav"

# Short cues of the dialogs and buttons: a rising and a falling sweep for a
# dialog opening and closing, a click, a bright two-note chime for gold and a
# soft three-note arpeggio when the jewel board is ready.
sox -n -r 44100 -c 2 -b 16 "$tmp/dialog_in.wav" synth 0.25 sine 440-880 gain -9 fade 0.01 0.25 0.05
oggenc -Q -q 3 -o dialog_in.ogg "$tmp/dialog_in.wav"
sox -n -r 44100 -c 2 -b 16 "$tmp/dialog_out.wav" synth 0.25 sine 880-440 gain -9 fade 0.01 0.25 0.05
oggenc -Q -q 3 -o dialog_out.ogg "$tmp/dialog_out.wav"
sox -n -r 44100 -c 2 -b 16 "$tmp/button_click3.wav" synth 0.05 square 1200 gain -15 fade 0.002 0.05 0.02
oggenc -Q -q 3 -o button_click3.ogg "$tmp/button_click3.wav"
sox -n -r 44100 -c 2 -b 16 "$tmp/gold_a.wav" synth 0.15 sine 1319 gain -9 fade 0.005 0.15 0.05
sox -n -r 44100 -c 2 -b 16 "$tmp/gold_b.wav" synth 0.3 sine 1760 gain -9 fade 0.005 0.3 0.1
sox "$tmp/gold_a.wav" "$tmp/gold_b.wav" "$tmp/jb_gold_awarded.wav"
oggenc -Q -q 3 -o jb_gold_awarded.ogg "$tmp/jb_gold_awarded.wav"
for note in 523 659 784; do
  sox -n -r 44100 -c 2 -b 16 "$tmp/board_$note.wav" synth 0.15 sine "$note" gain -12 fade 0.005 0.15 0.05
done
sox "$tmp/board_523.wav" "$tmp/board_659.wav" "$tmp/board_784.wav" "$tmp/board_ready.wav"
oggenc -Q -q 3 -o board_ready.ogg "$tmp/board_ready.wav"

# A location's looped hum: one second of a low tone (110 Hz with its octave),
# faded at both ends so that it loops softly.
sox -n -r 44100 -c 1 -b 16 "$tmp/sample_hum.wav" synth 1.0 sine 110 sine 220 gain -14 fade 0.05 1.0 0.05
oggenc -Q -q 3 -o sample_hum.ogg "$tmp/sample_hum.wav"

# A block completed: a short rising pair for a stage, a rising triad for the
# last one.
sox -n -r 44100 -c 2 -b 16 "$tmp/a.wav" synth 0.15 sine 523 gain -8 fade 0.01 0.15 0.03
sox -n -r 44100 -c 2 -b 16 "$tmp/b.wav" synth 0.25 sine 659 gain -8 fade 0.01 0.25 0.08
sox "$tmp/a.wav" "$tmp/b.wav" "$tmp/scene_complete_small.wav"
oggenc -Q -q 3 -o scene_complete_small.ogg "$tmp/scene_complete_small.wav"
sox -n -r 44100 -c 2 -b 16 "$tmp/c.wav" synth 0.5 sine 784 gain -8 fade 0.01 0.5 0.2
sox "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav" "$tmp/scene_complete.wav"
oggenc -Q -q 3 -o scene_complete.ogg "$tmp/scene_complete.wav"

# The other dialogs' click.
sox -n -r 44100 -c 2 -b 16 "$tmp/button_click2.wav" synth 0.06 sine 880 gain -8 fade 0.005 0.06 0.03
oggenc -Q -q 3 -o button_click2.ogg "$tmp/button_click2.wav"

# The HUD's cues: sweeps as it comes and goes, short ticks and clicks for the
# countdown and the buttons, chimes for hints and coins, a low buzz for a bad
# click and a soft hum looped while a jewel-board bonus is armed.
hud_cue() {
  local name="$1"; shift
  sox -n -r 44100 -c 2 -b 16 "$tmp/$name.wav" "$@"
  oggenc -Q -q 3 -o "$name.ogg" "$tmp/$name.wav"
}
hud_cue hud_appear synth 0.2 sine 330-660 gain -10 fade 0.01 0.2 0.05
hud_cue hud_disppear synth 0.2 sine 660-330 gain -10 fade 0.01 0.2 0.05
hud_cue requester_appear synth 0.15 sine 500-1000 gain -10 fade 0.01 0.15 0.04
hud_cue info synth 0.2 sine 988 gain -10 fade 0.005 0.2 0.1
hud_cue button_click1 synth 0.05 square 1000 gain -15 fade 0.002 0.05 0.02
hud_cue menu_mouse_over synth 0.03 sine 1500 gain -18 fade 0.002 0.03 0.01
hud_cue time_tock synth 0.04 square 800 gain -16 fade 0.002 0.04 0.02
hud_cue map_click synth 0.1 sine 600-400 gain -10 fade 0.005 0.1 0.03
hud_cue diary_click synth 0.12 pinknoise gain -18 fade 0.005 0.12 0.05
hud_cue jb_gold_transfer synth 0.3 sine 1200-1800 gain -12 fade 0.01 0.3 0.1
hud_cue bad_click synth 0.3 sawtooth 110 gain -14 fade 0.01 0.3 0.1
# Whole periods of both tones in the second and no fade: it loops without a
# seam.
hud_cue jb_upgrades_loop synth 1.0 sine 220 sine 330 gain -18
hud_cue jb_prismatic synth 0.25 sine 1568 gain -12 fade 0.005 0.25 0.1
hud_cue coins_converted synth 0.3 sine 784-1568 gain -10 fade 0.01 0.3 0.1
hud_cue hint_charged synth 0.3 sine 659 sine 988 gain -12 fade 0.01 0.3 0.1
hud_cue hint_used synth 0.2 sine 1046-523 gain -12 fade 0.01 0.2 0.08
hud_cue inv_out synth 0.15 sine 700-350 gain -12 fade 0.005 0.15 0.05

# The hidden-object search: a dull thud for a click on nothing, a picked
# object's sparkle (the default for every object), a bright rising run when
# the search is won and a falling pair when its time is up.
sox -n -r 44100 -c 2 -b 16 "$tmp/empty_click.wav" synth 0.08 sine 180 gain -8 fade 0.002 0.08 0.05
oggenc -Q -q 3 -o empty_click.ogg "$tmp/empty_click.wav"
sox -n -r 44100 -c 2 -b 16 "$tmp/default_Misplaced.wav" synth 0.2 sine 1568-2093 gain -10 fade 0.005 0.2 0.08
oggenc -Q -q 3 -o default_Misplaced.ogg "$tmp/default_Misplaced.wav"
for note in 523 659 784 1047; do
  sox -n -r 44100 -c 2 -b 16 "$tmp/win_$note.wav" synth 0.12 sine "$note" gain -9 fade 0.005 0.12 0.04
done
sox "$tmp/win_523.wav" "$tmp/win_659.wav" "$tmp/win_784.wav" "$tmp/win_1047.wav" "$tmp/ho_win.wav"
oggenc -Q -q 3 -o ho_win.ogg "$tmp/ho_win.wav"
sox -n -r 44100 -c 2 -b 16 "$tmp/up_a.wav" synth 0.25 sine 392 gain -8 fade 0.01 0.25 0.05
sox -n -r 44100 -c 2 -b 16 "$tmp/up_b.wav" synth 0.4 sine 262 gain -8 fade 0.01 0.4 0.2
sox "$tmp/up_a.wav" "$tmp/up_b.wav" "$tmp/ho_timesup.wav"
oggenc -Q -q 3 -o ho_timesup.ogg "$tmp/ho_timesup.wav"
# The other dialogs' click.
sox -n -r 44100 -c 2 -b 16 "$tmp/button_click2.wav" synth 0.06 sine 880 gain -8 fade 0.005 0.06 0.03
oggenc -Q -q 3 -o button_click2.ogg "$tmp/button_click2.wav"

# The menus, the pause window, the map and the notebook: a plain click and a
# firmer one, the pause table's soft hover, a marker's hover blip and the
# step into a location, the notebook's hover, a page's click and the rustle
# of a turning page, and the unlock chime of the bonus content.
hud_cue button_click synth 0.05 sine 700 gain -10 fade 0.005 0.05 0.02
hud_cue button_click4 synth 0.07 square 600 gain -16 fade 0.003 0.07 0.03
hud_cue paused_window_mouse_over synth 0.04 sine 1200 gain -18 fade 0.002 0.04 0.015
hud_cue map_location_mouse_over synth 0.05 sine 1000-1400 gain -16 fade 0.003 0.05 0.02
hud_cue map_location_enter synth 0.3 sine 440-880 gain -10 fade 0.01 0.3 0.1
hud_cue diary_mouse_over synth 0.04 sine 1300 gain -18 fade 0.002 0.04 0.015
hud_cue diary_click_page synth 0.06 pinknoise gain -16 fade 0.003 0.06 0.03
hud_cue page_turn synth 0.4 brownnoise gain -14 fade 0.05 0.4 0.2
hud_cue jb_lastgold synth 0.4 sine 1568 sine 2093 gain -12 fade 0.01 0.4 0.15
# The scene's objects: a low double knock at a door that stays shut, a door
# opening, a metallic grab and set-down of a dragged lever, a soft pick and
# place of an inventory item, a used item placed right and a buzz when it
# does not fit, and the hall's vase ringing.
object_cue() {
  local name="$1"; shift
  sox -n -r 44100 -c 2 -b 16 "$tmp/$name.wav" "$@"
  oggenc -Q -q 3 -o "$name.ogg" "$tmp/$name.wav"
}
object_cue blocked_controller synth 0.3 sine 150 sine 155 gain -8 tremolo 7 90 fade 0.005 0.3 0.1
object_cue default_AccessController synth 0.4 pinknoise band 400 200 gain -10 fade 0.05 0.4 0.15
object_cue take_metallic synth 0.12 square 1800 sine 2400 gain -16 fade 0.002 0.12 0.08
object_cue place_matellic_small synth 0.1 square 900 sine 1300 gain -16 fade 0.002 0.1 0.07
object_cue item_pick synth 0.1 sine 700-1100 gain -12 fade 0.005 0.1 0.04
object_cue item_place synth 0.1 sine 1100-700 gain -12 fade 0.005 0.1 0.04
object_cue default_Placedon synth 0.3 sine 880 sine 1320 gain -12 fade 0.005 0.3 0.15
object_cue default_PlacedOnWrongly synth 0.2 sawtooth 160 gain -14 fade 0.005 0.2 0.08
object_cue sample_hall_vase_Clickable synth 0.6 sine 1760 sine 2637 gain -14 fade 0.002 0.6 0.5
# A piece of an inventory item found, and the held item taken from the bar
# and put back.
object_cue found_adventure_item synth 0.35 sine 784-1568 sine 1175 gain -12 fade 0.005 0.35 0.15
object_cue hud_item_take synth 0.08 sine 600-900 gain -14 fade 0.005 0.08 0.03
object_cue hud_item_place synth 0.08 sine 900-600 gain -14 fade 0.005 0.08 0.03
# The strategy guide's page turn: a short falling hiss of noise.
sox -n -r 44100 -c 2 -b 16 "$tmp/strategy_guide_next_image.wav" synth 0.2 pinknoise gain -18 fade 0.01 0.2 0.12
oggenc -Q -q 3 -o strategy_guide_next_image.ogg "$tmp/strategy_guide_next_image.wav"
# The jewel board's play: ticks for clicks on jewels, ice and rock, a low
# buzz for a swap that makes nothing, a crack and a drip for covers breaking,
# chimes for lines (higher for a cascade) and a cue for each power.
hud_cue jb_gemclick synth 0.04 sine 1200 gain -14 fade 0.002 0.04 0.02
hud_cue jb_iceclick synth 0.05 sine 2400 gain -16 fade 0.002 0.05 0.02
hud_cue jb_rockclick synth 0.05 brownnoise gain -12 fade 0.002 0.05 0.02
hud_cue jb_mismatch synth 0.2 sawtooth 140 gain -14 fade 0.01 0.2 0.08
hud_cue jb_unburry synth 0.2 brownnoise gain -10 fade 0.005 0.2 0.1
hud_cue jb_icemelt synth 0.3 sine 1800-900 gain -14 fade 0.01 0.3 0.1
hud_cue jb_match synth 0.15 sine 784 gain -10 fade 0.005 0.15 0.05
hud_cue jb_matchmore synth 0.15 sine 1047 gain -10 fade 0.005 0.15 0.05
hud_cue jb_jwin synth 0.2 sine 1319 sine 1568 gain -14 fade 0.005 0.2 0.08
hud_cue jb_gold_exploded synth 0.25 sine 1568-2093 gain -12 fade 0.005 0.25 0.1
hud_cue jb_gold_fall synth 0.3 sine 1568-784 gain -12 fade 0.005 0.3 0.1
hud_cue jb_time_exploded synth 0.25 square 660 gain -18 fade 0.005 0.25 0.1
hud_cue jb_fire_exploded synth 0.3 pinknoise gain -12 fade 0.01 0.3 0.15
hud_cue jb_fire_fall synth 0.3 pinknoise gain -16 fade 0.01 0.3 0.15
hud_cue jb_bpearl_exploded synth 0.25 sine 330 gain -10 fade 0.005 0.25 0.1
hud_cue jb_bpearl_used synth 0.4 sine 330-110 gain -10 fade 0.01 0.4 0.15
hud_cue jb_wpearl_exploded synth 0.25 sine 1320 gain -12 fade 0.005 0.25 0.1
hud_cue jb_wpearl_used synth 0.4 sine 440-1320 gain -12 fade 0.01 0.4 0.15
hud_cue jb_beetle_explode synth 0.2 square 220 gain -16 fade 0.005 0.2 0.08
hud_cue jb_beetle_fall synth 0.4 square 440-110 gain -16 fade 0.01 0.4 0.15
# The jewel board's flow: "ready" and "go", the fill's patter and the fall's
# thud, the time running out, the win, the board without moves and the hint.
hud_cue ready synth 0.3 sine 523 gain -10 fade 0.01 0.3 0.1
hud_cue go synth 0.3 sine 784 sine 1047 gain -10 fade 0.01 0.3 0.1
hud_cue jb_startfall synth 0.08 sine 900-600 gain -16 fade 0.005 0.08 0.03
hud_cue jb_fall synth 0.12 brownnoise gain -14 fade 0.005 0.12 0.06
hud_cue jb_timesup synth 0.6 sawtooth 330-165 gain -14 fade 0.01 0.6 0.2
hud_cue jb_win synth 0.6 sine 523-1047 gain -10 fade 0.01 0.6 0.2
hud_cue jb_zeroswaps synth 0.4 square 196 gain -18 fade 0.01 0.4 0.15
hud_cue jb_hint synth 0.15 sine 1760 gain -16 fade 0.005 0.15 0.05
# The upgrades shop's purchase: a coin-like double chime.
hud_cue jb_upgrades_buy synth 0.3 sine 1319 sine 1760 gain -12 fade 0.005 0.3 0.12
