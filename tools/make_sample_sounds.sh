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

# The dialogs' clicks and their opening and closing sweeps: short, so that
# every dialog sound is a few kilobytes.
sox -n -r 44100 -c 2 -b 16 "$tmp/button_click2.wav" synth 0.06 sine 880 gain -8 fade 0.005 0.06 0.03
oggenc -Q -q 3 -o button_click2.ogg "$tmp/button_click2.wav"
sox -n -r 44100 -c 2 -b 16 "$tmp/button_click3.wav" synth 0.06 sine 660 gain -8 fade 0.005 0.06 0.03
oggenc -Q -q 3 -o button_click3.ogg "$tmp/button_click3.wav"
sox -n -r 44100 -c 2 -b 16 "$tmp/dialog_in.wav" synth 0.25 sine 300-600 gain -10 fade 0.02 0.25 0.05
oggenc -Q -q 3 -o dialog_in.ogg "$tmp/dialog_in.wav"
sox -n -r 44100 -c 2 -b 16 "$tmp/dialog_out.wav" synth 0.25 sine 600-300 gain -10 fade 0.02 0.25 0.05
oggenc -Q -q 3 -o dialog_out.ogg "$tmp/dialog_out.wav"
