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
# fadein:  the hall comes in (a developer start walks in, so it slides in from the right): its right
#          side still dark after 6 frames (about 100 ms; its pictures may also still be loading), its
#          own colour after 60 (about 1 s), down to its bottom band just above the HUD (the hall is a
#          hidden-object scene, which shows the HUD).
# dialog:  a 501 x 301 dialog on the dialogue layer: centred, framed by the border's pieces around
#          (256, 228)-(769, 541) with the Close button at the middle of the bottom edge, and dimmed.
# zoom:    on the sample room (cheat_sample_room), Lua opens the close-up: it zooms out of the
#          cursor and shows inside the border's frame with its Close button; a click on Close
#          closes it and gives the room back its clicks.
# sets:    on the sample room, Lua hides the vase and moves the chest.
# search:  the room's hidden-object round from the map, with a recording HUD: the five objects
#          listed to find; the key's first piece picked (the inventory's cue, 500 points, gone from
#          the screen, its entry still to find); a click on the floor heard; far-apart clicks cost
#          time once; a picked chest's pick effect and its entry found; the second piece completes
#          the key, which flies into the inventory bar; with the room's jewel-board shard picked too,
#          the last object ends the search (map button off, countdown paused, the win sound) and the
#          map follows. The room's door to the hall
#          is visited first: an open door out of the room keeps its search from ending.
# timeup:  the chapter's time runs out on the room: with test dialogs the time-out's info window
#          shows on the dialogue layer and its Close restarts the chapter on the map; with the
#          game's own makers (none yet) the same follows at once.
# flow:    started on the hall, Lua switches to the room, which shows and counts one visit once
#          500 ms of game time have passed there;
# shore:   started on the hall, its door to the shore is drawn as a door (frame and handle) and the
#          pointer resting on it names it beside the pointer; a click on it shows the scrolling shore,
#          whose two doors are drawn as doors with a plaque naming each, and a click on the shore's
#          door back (a layer that stands still) shows the hall again;
# state:   a state set by Lua is saved when the game quits from the pause and read back by Lua
#          after a restart.
# signal:  SIGTERM (a session's log-out) in the room's search (cheat_sample_room) after a find, which is
#          saved only at a screen change or the exit: the game's own exit ends it (not the host's
#          deadline) with status 0 and the next start has the find; the same with the game paused by
#          a focus loss (its clocks stopped), and with the pairs that come together (TERM and HUP,
#          HUP and HUP, INT and INT), after which the next start also has the HUD's time left as the
#          exit took it; and with the game's output piped to a reader that ends before the signal. The
#          first start's name box, with the window focused or not or with its message for an empty name
#          over it, and Players' New end the same way, no script error logged.
# players: Players with two players: Delete asks "Are you sure?", naming the current player, over
#          the profiles window; No keeps both, Yes deletes her and her saves, and the window and the
#          menu show the player left. With her alone, Delete deletes nobody and a message says why.
# keepplayer: Cancel on the first name makes the default player, Emma, whom the menu's players line
#          names at once, before the next Play; she plays the opening and finds the room's first key
#          piece (500 points). A second start makes "tester" from Players: the window lists both,
#          Emma's saves are all still there (her game state, the key piece in her scene's log, her
#          500 points in the score table), and chosen again in that window she goes on at the map.
# played:  a player's first game on a fresh user folder: the menu shows "VER: 1.27", the version the
#          log names, and no profiles button; Play asks for a profile, a typed name and OK lead to the
#          opening scene and then the map with a marker for the room; the marker enters the room;
#          Escape opens the pause window, whose Menu returns to the menu with the profile's name on its
#          profiles button; Quit and Yes end the game, which saved the profile's game state (the
#          opening scene visited, as a second run reads back). The first map's Time box, where no
#          clock has run yet, reads "--:--".
# namerefused: the new-profile dialog's OK on an empty name, then on a name a player has already: each
#          time a message over the dialog says why (its words drawn where the name field was), its OK
#          gives the field the keyboard back, and a name typed then makes the player.
# playerslayout: the players window with one player and with ten: centred and as tall as its rows
#          need, it keeps clear of the menu's banner and players line, its frame closed along its
#          bottom edge; its OK, where it is drawn, closes it.
# sparkles: the hall's markers sparkle on the cabinet and the lamp while something is left there:
#          not on the cabinet once its close-up's gem is set and its shard found, nor on the lamp
#          once the talk is all told. The painting, only looked at, sparkles until a click looks at it
#          and not at the markers' next round, nor in the game started again.
# tooltips: in the hall (cheat_sample_hall), the pointer resting on each sign on the wall and on
#          the door to the map at the screen's right: the words beside the pointer lie on their dark
#          ground, framed by its gold edge, all of it on the screen (the edge's right side too).
# menucover: the main menu's buttons, each pointed at and left, are drawn unlit; Quit clicked asks
#          "Leave the game?", and Quit, not under that window, is drawn unlit with the pointer
#          elsewhere; over the "Not yet" notice, Options and the players window with two players,
#          no button shows in part around the window: each is wholly drawn, unlit, or not at all.
# menuline: the main menu's players line ("Player: NAME") stands clear below the Rules and the
#          Credits windows.
# exitquestion: the really-exit window: framed, its question's words centred on it, its Yes where it
#          is drawn ends the game.
# pausequestion: the pause's Menu in the hall asks in a window over the pause, and no button of
#          the pause shows above or below that window; No and Resume go back to the game.
# name:    a player's first name in Cyrillic: the new-profile dialog's field takes "Ёлка" typed (it
#          takes only letters the font draws) and draws each of its four letters; OK makes the profile,
#          which the menu's profiles line names in lower case ("ёлка"), and the opening follows. An
#          eleventh letter is refused and the note below the field says that a name has 10 at most.
# notice:  a notice over the main menu (a folder where the list of players belongs, set aside) and the
#          map's info window raised there by Lua: below their words, where the menu's Scores button and
#          its label lie behind, every pixel is the window's own ground.
# doors:   on the sample room with a recording HUD: the door to the hall takes a click once the
#          key's first piece is found but does not open (its text in the status bar, the blocked
#          sound); the key is carried from its first piece on, its badge "1/2", the gem's one piece
#          and the key's second make them whole inventory items ("2/2"); the door then leads
#          to the hall and uses the key up. In the hall the door to the map waits for the
#          chapter's end, the vase rings and breaks, the lever dragged along the floor stays at
#          its last point, the painting takes no click and the cabinet opens the close-up, where
#          the gem taken from the inventory bar goes into its socket. The engine logs no error.
# cutscene: from a fresh user folder the menu's Play leads to the opening cut-scene, whose movie
#          cannot play: its substitute runs, the chapter title follows (in the screenshot), then the
#          map.
# boat:    the shore's boat leads to the sample jewel board.
# shells:  a shell picked on the shore (cheat_sample_shore) leaves the sand and Found reads 1; back
#          from the hall, every shell lies on the sand again as at the first visit and Found reads 0;
#          one picked again is saved as picked when the game quits, and the next start shows every
#          shell on the sand and Found at 0, which its own save then holds.
# placewords: the words a place put in the status bar, or the message of the jewel board's power-up
#          the pointer rested on, leave with the place: the hall's painting's words are gone on the
#          shore (its door), on the map (the HUD's Map), in the cabinet's close-up and, the close-up's
#          own words, back in the hall after its Close; the board given up for the map leaves the
#          map's own message in the HUD's box, not the Quartet's.
# guide:   the strategy guide (cheat_strategy_guide) on page 1; Next cross-fades to page 2, whose
#          counter differs from page 1's, and to page 3; each page shows its hints on a sheet,
#          wrapped inside its right margin; the button labelled for the menu leads to the main menu.
# overlay: the hall (cheat_sample_hall) before and after the close-up opens: the overlay darkens the
#          play area around the close-up and leaves rows 683-767 as they were.
# jewelboard: started on the sample jewel board (cheat_jb_sample): its tiles with their border
#          shading, the gap and the outside corners showing the board's ground.
# pipes:   the pipes sample (cheat_pipes_sample, seeded) played with clicks, each turn on a tile's
#          bare ground off the pipe's stroke: the valve on the scrambled board fails (the traced part red) and asks to reset; Yes turns the pieces anew,
#          No (asked again) builds a new board; every path piece clicked into place and the valve win:
#          the path blue, the jewels, the way back and a new board queued; drawn, the inlet, the
#          valve and the blue path.
# jigsaw:  the jigsaw sample (cheat_jigsaw_sample, seeded): the frame found where it is drawn, round
#          the slots; each part clicked upright and dragged into its place in that frame, a click on another part while one turns ignored; the last one completes the
#          picture.
# jigsawoff: the jigsaw sample (cheat_jigsaw_sample, seeded): each part dropped upright 8 pixels off its
#          place is seated there; in a second run each part is dropped there turned and clicked
#          upright where it lies, which seats it, and the last turn ends the puzzle.
# jewelplay: the sample jewel board (cheat_jb_sample, seeded) from its start: once "go" has opened
#          input the board is drawn filled; the cheat window's skip key (S) wins it, which logs the
#          way back. Started again, its time runs out after "go" while the jewels of a refused swap
#          move; the HUD's Map and the question's No keep the clock at 0:00; then the time-up's
#          sound is asked for once, its words "Time is up!" are drawn over the board and the shop
#          follows.
# tokens:  the token sample (cheat_tokens_sample, seeded) drawn with its stacks and cells, then each
#          kind dragged from its stack, open in its full shape once out of the tray (at x 200, off the
#          board), onto its cells: the tokens' completion (log line, particles,
#          the way back, the toggle, the jewels) with input blocked.
# tokendrop: the token sample (cheat_tokens_sample, seeded): a stack dragged out and let go off the
#          board, below its cells where its shape closes toward the bottom, goes back into its stack;
#          taken again it opens in its full shape with the token held under the pointer, and let go
#          in the tray it is back in its stack again.
# atoms:   the atom sample (cheat_atoms_sample) drawn with its floor and atoms, then the bottom right
#          atom pushed up and left by its arrows: the row formed, the word of praise (which says the
#          map follows) drawn whole, the map queued, input blocked.
# similarity: the similarity close-up (cheat_similarity_sample, over the menu) drawn with its items and what to
#          do (click an item, then a drawer's place), then each pair put into a
#          drawer: the close-up goes and "e1chapter2end" is set, with the win sound and the sorted
#          pairs' words in the status bar; a state file that holds the pairs sorted says nothing at
#          the next start.
# codelock: the keypad close-up (cheat_codelock_sample, over the menu) drawn with what to do, then "12345" and the
#          code typed: the lock opens
#          and "fisuspectnamevic1" is 1004. The code clicked on the keys: the win sound, the open
#          lock's words in the status bar, its open padlock where the keys' secret shows, and its
#          plate saying it is open instead of what to do while it is shut. A key the pointer
#          left for a place off the close-up is drawn unlit again.
# hint:    the hall (cheat_sample_hall) once it has shown for 1.5 s of its own time: the guide's
#          balloon beside the lamp; after 10 s it is gone.
# hallhint: the hall (cheat_sample_hall) with its round and its shard found: the Time reads "--:--" and
#          stands; the Hints button points at the lamp, whose talk is still to hear. In the pipes
#          (cheat_pipes_sample) Hints says in the status bar over the puzzle that nothing is there for
#          a hint, and spends none.
# firstclick: a button clicked as its window still comes in takes that first click: the HUD's Notes
#          as the cabinet's close-up zooms in opens the notebook; the Yes of "Leave for the menu?" as
#          the question fades in leads to the menu; but the second click of a double click, aimed at
#          what was there, neither answers the question nor picks the close-up's shard.
# balloonzoom: the hall (cheat_sample_hall) once its guide's balloon at the lamp shows (1.5 s of its own
#          time); the pointer on the cabinet and a click there open its close-up, which takes the
#          balloon away as it comes, long before the balloon's own 8 s; and the hall, back from the
#          close-up, does not show it again.
# roomhint: in the room (cheat_sample_room) a press on the bare wall shows the balloon that names the
#          key's piece on the floor, above the chest; a click on that piece finds it, and the balloon goes
#          with it while the room stays. The next press names the piece up high, which is left, by it; once
#          that is found too a press names none. With the floor's piece found before any press, the
#          first press names the one up high, and its balloon goes by itself 8 s after the press.
# keypiece: a new player in the room (cheat_sample_room) finds only the key's piece up high and rests
#          the pointer on the HUD's strip: the bar opens with the key in its first slot, its badge
#          "1/2". Back in the game later (the same user folder) the bar shows the key so again; the
#          floor's piece found too, the badge reads "2/2".
# hudpress: in the room (cheat_sample_room) presses on the HUD's strip where no button lies (the
#          strip's bare end, the jewels' label, the coin slots, the timer's label) reach no scene:
#          no balloon, no empty click; a press on the hint meter's label uses a hint and shows
#          no balloon; a press on the bare wall then shows the room's balloon.
# scrolling: the sample scrolling puzzle (cheat_sp_shore): its door starts the run, the intro closes,
#          ready-go counts in, three objects in view are picked, the time runs out; the evaluation's
#          bill counts the three picks, Continue pays them, the chapter tally counts and closes; the
#          end script runs and the chapter is raised, also in the saved game state.
# driftrestart: the sample scrolling puzzle (cheat_sp_shore) played as in "scrolling" to its time-out,
#          three objects picked; the evaluation's Restart puts it back as its first start showed it
#          (its door, every object back where the layers start, the HUD without the jewels), and it
#          stands so, no intro and no count-in, until its door is clicked again; then the intro,
#          the count-in and a run on a full clock; its evaluation shows with no button lit.
# bonuses: the sample jewel board (cheat_jb_sample, seeded) with 100 jewels: the shop's buy buttons
#          clicked for one of each bonus and a second quadrant, each purchase checked; the shop
#          closed; the quadrant chosen while the board fills is given back; a gold group's special
#          earned. The HUD's Map and the question's Yes leave the board for the map, and the board is
#          entered again (as the shore's boat does), its shop closed; then each of the six bonuses
#          chosen on the HUD and used on the board, its cells gold and scored. Every HUD button is
#          clicked in the middle of its picture as found on the frame. Drawn: the shop over the board
#          with every button affordable, then the HUD's bonus buttons with the quadrant's count.
# replay:  replay_smoke.txt played with a fixed step and a seed: the menu's Play opens the new-profile
#          dialog, a name is typed and mended with Backspace, the shot is a PNG and the frame-time
#          table lies beside it; a script recorded while it plays (a pointer at rest kept) replays
#          into the same input; an unknown line, a wait that runs out and an engine error each end a
#          run with exit code 1 and the script's line; with a fixed step 60 updates are one second
#          of the host's clock.
# chapterend: the chapter's end from the shore (cheat_sample_shore): its door to the scrolling puzzle
#          is refused while the rounds are open, its words naming the searches to do; Lua picks every object of the room's and the hall's
#          rounds, which sets "Whole_chapter_toggle"; the door then leads to the puzzle, whose run,
#          evaluation and tally end the chapter: it rises, the game is complete and the menu shows,
#          whose Play asks for a restart (No keeps the game).
# lockeddoor: in the room (cheat_sample_room) a click on the door to the hall before the key is found:
#          its message ("The door is locked. ...") is drawn on the status bar, which lies over none of
#          the room's objects to find: the floor's key piece shows beside it.
# driftstart: the shore (cheat_sample_shore) with the chapter's searches done and nothing carried (the
#          key and the gem used up, as they are by then): the drift's door leads to the drift, whose
#          start leaves the empty inventory bar closed, also drawn so 1.5 s in.
# bonus:   with the game complete (cheat_menu, Lua), the menu's Bonus opens the bonus menu with its
#          first puzzle and first board open and the rest locked; the puzzle is the sample pipes as
#          "bp_pipes2", its way back returns to the bonus menu, whose first board is the sample board
#          as "jb_bonus1"; back again, the strategy guide follows from the bonus menu.
# halldoors: the hall's signs (cheat_sample_hall), their writing kept clear of the marking sparkles:
#          the pipes' sign leads to the pipes, whose way back
#          (as their end queues it) returns to the hall, which keeps a use pending; the board's sign
#          leads to the jewel board, won, and back the same way, where the HUD's Menu opens the pause;
#          the pairs' sign zooms into the similarity close-up.
# diary:   in the room (cheat_sample_room) the HUD's diary button opens the notebook, whose first visit
#          shows the "diary" info window; its Close leaves the notebook, and the visit is kept.
# zoomgem: the doors' road with the real HUD: the pointer on the hall's lever shows its tooltip (drag it);
#          in the hall's close-up the empty socket's click shows how to
#          take the gem in the status bar's two lines; the pointer on the HUD's strip
#          opens the inventory bar, drawn over the close-up's darkening; a click on the gem's slot takes
#          the gem, a click on the socket puts it there (state 2), and the gem shows in the socket,
#          with the win sound; that solves the close-up's mini-game, whose Skip button goes.
# shards:  in the hall (cheat_sample_hall) its jewel-board shard by the door to the map, then the
#          one in the cabinet's close-up, are picked with clicks: both are found and the HUD's
#          Shards counts 2 of the chapter's 3.
# talk:    the hall's lamp (cheat_sample_hall) opens the talk, whose four lines come one after the
#          other; a second after the last one it closes by itself, and the lamp then says in the
#          status bar that all is told instead of opening an empty talk.
# talkend: the talk (cheat_sample_hall) ended while its first line comes in, shows or fades, each
#          way it can end: its Close; its Close, then the cabinet's close-up opened and closed; a
#          script's close-up taking its place; the HUD's Map and Notes; the pause's Menu. The line's
#          balloon goes with the talk and is on no screen after, and the talk is not drawn over the
#          screen that follows; the talk opened again says the line again unless it had shown its
#          time, then goes on with the next.
# zoomskip: the hall's close-up opened by Lua before the gem is found: its Skip button (below the
#          frame) skips the close-up's mini-game, which sets the gem in the socket for the player (the
#          gem used up, the mini-game solved) and the Skip button goes.
# inventorybar: in the hall (cheat_sample_hall), then in its cabinet's close-up, the pointer brought
#          down onto the HUD's strip and left at rest: the inventory bar opens anywhere on the place
#          it is drawn open, over the Score, Shards and Time boxes and the first coin slot too, and
#          stays open there, past its own close 1.5 s later; the pointer off the bar closes it. Each
#          edge of that place and one past it. Then, with the gem carried, in the room, the hall and
#          the close-up: the pointer at rest on the strip, its top band too, keeps the bar open, and
#          off the strip and the bar (one jump, or small steps out through the top, left or right
#          edge, or off the game's window; also while the bar still rises) the bar is closed within
#          its closing half, in game time.
# jewelwin: the sample jewel board (cheat_jb_sample, seeded, a fixed step) played with real drags
#          (--jewels) once its shop is closed: the round is won well inside the board's time, its item
#          done (5000), and the way back follows; the engine logs no error.
# jewelrefill: the sample jewel board (cheat_jb_sample, seeded) played as a new player plays it, only
#          swaps that make a line (--jewels --jewels-swaps; a board left without a move played again),
#          with three seeds: each is won before its time runs out, and whenever the board takes input
#          every playable cell holds a jewel (what a match empties, the fall and the refill fill again). Shot half a second and three
#          quarters of a second after the first match's fall, the board is in sight: no more than
#          500 near-white pixels of sparkles over it.
# jewelskip: the sample jewel board (cheat_jb_sample) with its time cut to 3 s, left to run out: each
#          round opens input with the board's time plus a minute for each time-out so far (3, 63, 123
#          s); the first time-out's words "Time is up!" still stand over the board 2.5 s later, before
#          its shop comes. The third time-out asks "Skip" or "Play again" on two buttons alike; Play
#          again runs the board once more with two extra minutes, its time-out asks again, and Skip
#          wins the board (5000) and takes the way back.
# timebox: the HUD's Time box (its ground, its words "--:--" and its label) drawn on the map however
#          the player came: from the jewel board given up (the HUD's Map and Yes), won, and timed out
#          (its shop after "Time is up!" shows the box too), from the hall's close-up by the HUD's
#          Map, by the hall's door once both searches are done, from the drift after its Restart
#          (the drift shows the box again as it starts anew), and from the room by the pause's Menu
#          and the main menu's Play (a game under way: no opening scene between).
# notebookpage: in the hall (cheat_sample_hall) with the room's and the hall's pages found, Notes opens
#          the notebook at the hall's page, the newest; its left arrow turns back to the room's page,
#          and the notebook opens again at that page, the last one read, from Notes and from the map's
#          book; turned to the index, it opens again at the index; a page found after that (the
#          tower's) is the page it opens at next, and its left arrow turns to the hall's page, drawn
#          as the notebook first opened.
# mapmarker: with both searches done (cheat_sample_hall, Lua), the hall's door leads to the map, where
#          the hall's marker stands, its board left to play: pointed at, it is drawn enlarged with
#          its count "0" and the board's sign, and the map's help says what that is: a marker stands
#          where something is left to do, and its number counts the objects still to find there.
# The really-exit window's Yes button is centred at (412, 464).
set -euo pipefail
# What a door that waits for the chapter's end says: which searches are still to do.
unsearched='Search the room and the hall first: find everything on their lists.'
[ -n "${KS50_TRACE:-}" ] && set -x
CHECK="$1"
HOST="$2"
DATA="$3"
SHOT="$4"
HERE="$(cd "$(dirname "$0")" && pwd)"

. "$HERE/../host/host_common.sh"
. "$HERE/game_common.sh"
game_setup "$DATA"
# None of these checks is about the 60 Hz timer: frames follow each other at once (the host's
# clock moves 1/60 s an update), so a run is bound by the processor, not by the clock, and its
# budget (--updates) is game time. Only the frames a check reads are rasterized: the software
# renderer's pixels are most of a run's time, and the others are never looked at.
GAME_ARGS=(--fixed-step --raster-read-only)

# pixel X Y: "r g b" of the screenshot (a binary PPM with a 16-byte header).
pixel() { od -An -tu1 -j $((16 + ($2 * 1024 + $1) * 3)) -N3 "$SHOT" | tr -s ' ' | sed 's/^ //'; }

# zoom_skip_shown CHECK "SHOT 0|1"...: whether the close-up's Skip button's words, below its frame
# at (412, 572)-(612, 610), are in each screenshot, as the 1 or 0 after it says.
zoom_skip_shown() {
  local check="$1" shot shown skip
  shift
  for shot in "$@"; do
    read -r SHOT shown <<<"$shot"
    skip="$(count_pixels 470 578 556 606 'r > 200 && g > 200 && b > 200')"
    [ "$([ "$skip" -gt 40 ] && echo 1 || echo 0)" = "$shown" ] ||
      fail "$check: the Skip button's words ($skip light pixels) in $SHOT, where it should be shown: $shown"
  done
}

# ink LEFT TOP RIGHT BOTTOM "R G B": a 0 or 1 for each pixel of the rectangle, 1 where it is not the
# ground colour.
ink() {
  local y out=""
  for ((y = $2; y < $4; y++)); do
    out+="$(od -An -tu1 -v -j $((16 + (y * 1024 + $1) * 3)) -N $((($3 - $1) * 3)) "$SHOT" |
      tr -s ' \n' '\n\n' | sed '/^$/d' | paste -d' ' - - - | awk -v g="$5" '{ printf "%d", ($0 != g) }')"
  done
  echo "$out"
}

# area_sum LEFT TOP RIGHT BOTTOM: a checksum of the screenshot's pixels in the rectangle.
area_sum() {
  local y
  for ((y = $2; y < $4; y++)); do
    od -An -tu1 -v -j $((16 + (y * 1024 + $1) * 3)) -N $((($3 - $1) * 3)) "$SHOT"
  done | md5sum | cut -d' ' -f1
}

# last_state FILE ITEM: the item's last state in a saved logical-state file ("none" when it has none).
last_state() {
  od -An -v -tu1 "$1" | tr -s ' \n' '\n\n' | sed '/^$/d' | awk -v want="$2" '
    function u32(i) { return b[i] + 256 * b[i + 1] + 65536 * b[i + 2] + 16777216 * b[i + 3] }
    { b[n++] = $1 }
    END {
      count = u32(0); at = 4; last = "none"
      for (e = 0; e < count; e++) {
        length_ = u32(at); at += 4; name = ""
        for (k = 0; k < length_ - 1; k++) name = name sprintf("%c", b[at + k])
        at += length_
        if (name == want) last = u32(at)
        at += 4
      }
      print last
    }'
}

case "$CHECK" in
  startup)
    rm -f "$SHOT"
    # Ended by frames, not by time: a slow (sanitized) build draws fewer frames a second.
    run_game startup --updates=3600 --screenshot="$SHOT" --screenshot-draw=5 --inject-close=20 \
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
    run_game close --updates=3600 --inject-close=10 --click=30:412:464 --seed=7
    expect_exit 0 close
    ! grep -q '^time up$' "$LOG" || fail "close: the game ran on after the really-exit window's Yes"
    in_order close '^seed 7$' '^mainloop started$' '^event 0 0 0 0 0$' '^event 3 0 412 464 ' '^shutdown$'
    expect_last_line shutdown close
    ;;
  focus)
    # The close request while paused begins the exit: the pause screen closes on it, and the game
    # window saves, fades out and quits.
    # The game starts on the menu without a profile: the default one is made first.
    run_game focus --updates=1200 "--lua=1:NewProfileDialogCancel()" --focus-gain=3 --focus-loss=6 --inject-close=9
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
    run_game pointer --updates=3600 --move=100:512:280 --move=110:100:600 --click=120:512:280 \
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
    # The room's pictures come on the loader's wall clock: step 26 waits for them, so the
    # switch is over by step 150 however busy the machine is.
    run_game flow --updates=3600 --lua=20:"PrecacheAndSwitchTo('sample_room')" \
      --lua=25:"print('visits ' .. tostring(sample_room_visits))" --hold=26:loaded \
      --lua=150:"print('visits ' .. tostring(sample_room_visits) .. ' in room ' .. tostring(InScene('sample_room')))" \
      --screenshot="$SHOT" --screenshot-step=151 --inject-close=160 --click=180:412:464 cheat_sample_hall
    expect_exit 0 flow
    in_order flow '^mainloop started$' '^visits nil$' '^visits 1 in room true$' '^screenshot ' '^shutdown$'
    # The room's top band, not the hall's.
    [ "$(pixel 100 100)" = "60 80 70" ] || fail "flow: the room is not shown: $(pixel 100 100)"
    ;;
  shore)
    # The hall's door at (80, 620), the shore's doors to the drifting shore at (860, 620) and back
    # at (960, 620). The pointer rests a second of game time on the hall's door before the shot; the
    # shore, a parallax screen, takes no pointer moves.
    hall_door="$HOST_TMP/hall_door.ppm"
    shore_doors="$HOST_TMP/shore_doors.ppm"
    run_game shore --updates=7200 --hold=30:sample_hall@1500 --move=40:80:620 \
      --lua=41:"DelayedLuaCall('on_door = 1', 1000)" --hold=42:=on_door --step-shot=43:"$hall_door" \
      --click=60:80:620 --hold=150:sample_shore@1500 --step-shot=160:"$shore_doors" \
      --click=250:960:620 --inject-close=450 --click=480:412:464 cheat_sample_hall
    expect_exit 0 shore
    in_order shore "^screenshot $hall_door\$" '^set clicked hall_pr_door_shore$' '^exchanged sample_shore$' \
      "^screenshot $shore_doors\$" '^exchanged sample_hall$' '^shutdown$'
    grep -q 'Clicked on shore_pr_door_hall' "$ERR" || fail "shore: the shore's door took no click"
    # Each door is drawn as one: its dark frame and its handle.
    for door in "$hall_door 40" "$shore_doors 820" "$shore_doors 920"; do
      read -r SHOT left <<<"$door"
      [ "$(pixel "$left" 620)" = "60 40 25" ] || fail "shore: no door frame at ($left, 620) in $SHOT"
      gold="$(count_pixels "$((left + 52))" 632 "$((left + 72))" 648 'r > 200 && g > 170 && b < 120')"
      [ "$gold" -gt 40 ] || fail "shore: no handle on the door at x $left in $SHOT ($gold gold pixels)"
    done
    # The pointer resting on the hall's door names it beside the pointer, as the other doors do.
    SHOT="$hall_door"
    words="$(count_pixels 125 640 365 672 'r > 200 && g > 200 && b > 200')"
    [ "$words" -gt 200 ] || fail "shore: no words beside the pointer on the hall's door ($words light pixels)"
    # On the shore a plaque over each door names it.
    SHOT="$shore_doors"
    for left in 816 916; do
      words="$(count_pixels "$left" 528 "$((left + 88))" 554 'r > 200 && g > 200 && b > 180')"
      [ "$words" -gt 60 ] || fail "shore: no plaque's words over the door at x $left ($words light pixels)"
    done
    ;;
  state)
    # The close request while paused begins the exit, which saves the progress; the run ends by
    # its budget.
    run_game state1 --updates=900 --lua=20:"SetLOState('sample_zoom', 3502)" \
      --lua=21:"print('state ' .. GetLOState('sample_zoom'))" --focus-gain=22 --focus-loss=25 --inject-close=28 \
      cheat_sample_hall
    expect_exit 0 state1
    in_order state1 '^state 3502$' '^shutdown$'
    run_game state2 --updates=3600 --lua=20:"print('state ' .. GetLOState('sample_zoom'))" --inject-close=30 \
      --click=50:412:464 cheat_sample_hall
    expect_exit 0 state2
    in_order state2 '^mainloop started$' '^state 3502$' '^shutdown$'
    ;;
  signal)
    # The kill waits for the game's line after the find; the budget only ends a run that missed it.
    # The chest lies at (280, 540), the vase at (760, 490), the clock at (510, 170), the gem at
    # (644, 324), the key's first piece at (528, 620) and its second at (868, 200).
    signalled() { # NAME LINE SIGNALS ARGS...: runs the game until LINE is logged, then sends it SIGNALS
      # "reader" among the signals ends the reader of the game's output first: both its streams go
      # to that reader through a pipe, as in "lanternworks 2>&1 | tee game.log".
      local name="$1" line="$2" signals="$3" signal piped="" readers=""
      shift 3
      LOG="$HOST_TMP/$name.out"
      ERR="$HOST_TMP/$name.err"
      case " $signals " in *" reader "*) piped=1 ;; esac
      # With the quit signals and SIGPIPE at their defaults, as a terminal's foreground job has them: a
      # script's background job starts with SIGINT ignored, and the game leaves an ignored signal ignored.
      if [ -n "$piped" ]; then
        mkfifo "$HOST_TMP/$name.pipe"
        cat "$HOST_TMP/$name.pipe" >"$LOG" &
        READER=$!
        readers="$READER"
        env --default-signal=HUP,INT,TERM,PIPE "$HOST" "${GAME_ARGS[@]}" "$@" >"$HOST_TMP/$name.pipe" 2>&1 &
      else
        env --default-signal=HUP,INT,TERM,PIPE "$HOST" "${GAME_ARGS[@]}" "$@" >"$LOG" 2>"$ERR" &
      fi
      PID=$!
      poll "$name: /$line/" look_while_running "$PID $readers" "$name: the game ended before /$line/" \
        grep -q "$line" "$LOG"
      # Back to back, as a log-out or a closed terminal sends them: one quit.
      for signal in $signals; do
        if [ "$signal" = reader ]; then
          kill "$READER"
          wait "$READER" || true
        else
          kill -"$signal" "$PID"
        fi
      done
      ended() { ! kill -0 "$PID" 2>/dev/null; }
      poll "$name: the end after $signals" ended
      set +e
      wait "$PID"
      STATUS=$?
      set -e
      expect_exit 0 "$name"
      if [ -n "$piped" ]; then
        # The output ends with its reader; the game's own log file has the rest.
        ERR="$(echo "$HOME/.local/share/Application Support/"*/user/logfile.txt)"
      else
        ! grep -q '^time up$' "$LOG" || fail "$name: the game ran on to its budget"
        expect_last_line shutdown "$name"
      fi
      grep -q 'A quit signal came' "$ERR" || fail "$name: the signal is not logged"
      # The game's own exit ended it, not the host's deadline (counted in updates here). A pair sent
      # back to back may still come further apart than one quit's signals on a busy machine: that
      # ends the exit at once, with the same save.
      ! grep -E 'had not ended 5 s after' "$ERR" || fail "$name: the exit did not end the game"
      ! grep -E 'Lua [Ee]rror|ERROR:' "$ERR" || fail "$name: the scripts logged an error"
    }
    found() { # UPDATE OBJECT [PIECE]
      echo "--lua=$1:print('$2${3:-} ' .. GetLOState('sample_room_$2_${3:-1}'))"
    }
    # A first start: Play (512, 324) opens the name box over the menu, with no player yet.
    signalled signal_namebox '^modal new_profile_dialog$' TERM --updates=36000 --click=60:512:324
    # Again with the window's focus gone, which opens the pause over the name box.
    signalled signal_namebox_unfocused '^modal pause$' TERM --updates=36000 --click=60:512:324 \
      --focus-gain=70 --focus-loss=80
    in_order signal_namebox_unfocused '^modal new_profile_dialog$' '^running-state 3$' '^modal pause$'
    # Again with the name box's OK (412, 464) on an empty name: its message over the name box.
    signalled signal_namerefused '^modal name_refused$' TERM --updates=36000 --click=60:512:324 --click=90:412:464
    signalled signal_play '^chest 3$' TERM --updates=36000 --hold=1:sample_room@1000 --click=5:280:540 \
      "$(found 10 chest)" cheat_sample_room
    signalled signal_paused '^running-state 3$' TERM --updates=36000 --hold=1:sample_room@1000 \
      --click=5:760:490 "$(found 10 vase)" --focus-gain=12 --focus-loss=15 cheat_sample_room
    in_order signal_paused '^vase 3$' '^running-state 3$' '^event 0 1 '
    signalled signal_term_hup '^clock 3$' "TERM HUP" --updates=36000 --hold=1:sample_room@1000 \
      --click=5:510:170 "$(found 10 clock)" cheat_sample_room
    signalled signal_hup_hup '^gem 3$' "HUP HUP" --updates=36000 --hold=1:sample_room@1000 \
      --click=5:644:324 "$(found 10 gem)" cheat_sample_room
    signalled signal_piped '^key2 3$' "reader TERM" --updates=36000 --hold=1:sample_room@1000 \
      --click=5:868:200 "$(found 10 key 2)" cheat_sample_room
    signalled signal_int_int '^key 3$' "INT INT" --updates=36000 --hold=1:sample_room@1000 \
      --click=5:528:620 "$(found 10 key)" cheat_sample_room
    # The HUD's time left as the last exit took it, kept as the menu's Exit keeps it.
    countdown="$(awk '$1 == "countdown" { print $2; exit }' "$LOG")"
    [ -n "$countdown" ] || fail "signal_int_int: no countdown logged"
    run_game signal_after --updates=3600 "$(found 20 chest)" "$(found 20 vase)" "$(found 20 clock)" \
      "$(found 20 gem)" "$(found 20 key)" "$(found 20 key 2)" --inject-close=30 --click=50:412:464
    expect_exit 0 signal_after
    in_order signal_after '^mainloop started$' '^chest 3$' '^vase 3$' '^clock 3$' '^gem 3$' '^key 3$' '^key2 3$' \
      "^chapter-timer $countdown\$" '^shutdown$'
    # Players (512, 684), shown once there is a player, and its New (384, 436): the name box over
    # the profiles window.
    run_game signal_player --updates=1200 "--lua=1:NewProfileDialogCancel()" --inject-close=9 --click=30:412:464
    expect_exit 0 signal_player
    signalled signal_players '^modal new_profile_dialog$' TERM --updates=36000 --click=60:512:684 \
      --click=150:384:436
    in_order signal_players '^modal profile_dialog$' '^modal new_profile_dialog$' '^event 0 1 '
    ;;
  fadein)
    # The game's clocks move at most 30 ms a frame, so frames count here, not seconds.
    # One run, a frame after 6 draws and one after 60.
    base="${SHOT%.ppm}"
    rm -f "${base}_6.ppm" "${base}_60.ppm"
    run_game fadein --updates=3600 --shot=6:"${base}_6.ppm" --shot=60:"${base}_60.ppm" \
      --inject-close=65 --click=85:412:464 cheat_sample_hall
    expect_exit 0 fadein
    for draw in 6 60; do
      SHOT="${base}_$draw.ppm"
      [ -s "$SHOT" ] || fail "fadein: no screenshot after $draw frames"
      hall[$draw]="$(pixel 100 100)"
      right[$draw]="$(pixel 900 100)"
      hud[$draw]="$(pixel 300 678)"
    done
    [ "${hall[60]}" = "47 35 58" ] || fail "fadein: the hall is ${hall[60]} after 60 frames, not its own colour"
    [ "${hud[60]}" = "90 70 50" ] || fail "fadein: the hall's bottom is ${hud[60]} after 60 frames, not its own colour"
    [ "${right[60]}" = "47 35 58" ] || fail "fadein: the hall's right side is ${right[60]} after 60 frames"
    read -r red _ <<<"${right[6]}"
    [ "$red" -lt 24 ] || fail "fadein: the hall's right side is already ${right[6]} after 6 frames"
    ;;
  dialog)
    rm -f "$SHOT"
    # The dialog fades in over 800 ms of game time, at most 30 ms a frame. The hall comes in from
    # the menu first; it stands still under the dialog, so the steps wait for its pictures and
    # for its own clock to pass its fade-in (a busy machine runs many updates before the loader is done).
    run_game dialog --updates=3600 --hold=1:loaded --hold=2:sample_hall@1500 --dialog=60:501:301 \
      --screenshot="$SHOT" --screenshot-step=130 --inject-close=140 --click=160:412:464 cheat_sample_hall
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
    run_game zoom --updates=3600 --move=55:400:300 "--lua=60:EnterZoomin(1,'sample_zoom')" \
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
    run_game zoomclose --updates=3600 --move=55:400:300 "--lua=60:EnterZoomin(1,'sample_zoom')" \
      --click=250:280:530 --click=300:512:548 --click=420:280:560 --inject-close=440 --click=460:412:464 \
      cheat_sample_room
    expect_exit 0 zoomclose
    in_order zoomclose '^exchanged sample_zoom zoom ' '^event 3 0 280 530 ' '^event 3 0 512 548 ' \
      '^set clicked room_pr_chest$' '^shutdown$'
    [ "$(grep -c '^set clicked' "$LOG")" = 1 ] || fail "zoomclose: the room heard a click through the close-up"
    ;;
  jewelboard)
    # Cells are 52 pixels from (330, 228): cell (1, 1) is a plain tile centred at (408, 306).
    rm -f "$SHOT"
    # The board starts under the upgrades shop; its close button (the frame's, at (512, 610)) lets
    # the board go on, and the tiles are drawn before the jewels come.
    run_game jewelboard --updates=3600 --screenshot="$SHOT" --hold=1:dialogue --click=3:512:610 \
      --hold=4:-dialogue --screenshot-step=5 --inject-close=130 --click=150:412:464 cheat_jb_sample
    expect_exit 0 jewelboard
    in_order jewelboard '^screenshot ' '^shutdown$'
    tile="90 70 110"
    ground="50 35 25"
    [ "$(pixel 408 306)" = "$tile" ] || fail "jewelboard: no tile at (408, 306): $(pixel 408 306)"
    [ "$(pixel 564 514)" = "$tile" ] || fail "jewelboard: no tile at (564, 514): $(pixel 564 514)"
    # The top row's border is shaded: darker than the tile, not the ground.
    top="$(pixel 408 230)"
    [ "$top" != "$tile" ] && [ "$top" != "$ground" ] || fail "jewelboard: no shading at (408, 230): $top"
    [ "$(echo "$top" | cut -d' ' -f1)" -lt 90 ] || fail "jewelboard: the shading is not darker: $top"
    # The gap (5, 1) and the outside corner show the ground.
    [ "$(pixel 408 514)" = "$ground" ] || fail "jewelboard: the gap is drawn: $(pixel 408 514)"
    [ "$(pixel 356 254)" = "$ground" ] || fail "jewelboard: the outside corner is drawn: $(pixel 356 254)"
    ;;
  sets)
    rm -f "$SHOT"
    # The room may load slowly on a busy machine: the steps wait for the loader and the room, and
    # the shot for its slide.
    run_game sets --updates=7200 --hold=1:loaded --hold=25:sample_room \
      "--lua=30:SetVSEnabled('room_pr_vase', 1, 0) ChangeXYPosition('room_pr_chest', 600, 200, 1)" \
      --screenshot="$SHOT" --screenshot-step=80 --inject-close=90 --click=110:412:464 cheat_sample_room
    expect_exit 0 sets
    in_order sets '^screenshot ' '^shutdown$'
    chest="120 70 30"
    [ "$(pixel 600 230)" = "$chest" ] || fail "sets: the chest is not at (600, 200): $(pixel 600 230)"
    [ "$(pixel 280 560)" != "$chest" ] || fail "sets: the chest is still at its old place"
    [ "$(pixel 760 500)" != "60 90 160" ] || fail "sets: the vase is still drawn"
    ;;
  search)
    # The objects' centres: key (528, 620) and its second piece (868, 200), chest (280, 540),
    # vase (760, 490), clock (510, 170), gem (644, 324); the room's jewel-board shard (120, 560).
    rm -f "$SHOT"
    # Ended by frames, late enough for the 6 s the way back waits even at 10 ms a frame.
    run_game search --updates=5100 --hud --seed=7 \
      "--lua=30:PrecacheAndSwitchTo('sample_room') SetLOState('sample_room_to_hall', 3001)" \
      --click=300:528:620 --click=330:100:300 --click=500:100:300 --click=501:200:300 \
      --click=502:300:300 --click=503:400:300 --screenshot="$SHOT" --screenshot-draw=420 \
      --click=550:280:540 --click=580:760:490 --click=610:868:200 --click=640:644:324 --click=655:120:560 \
      --click=670:510:170 \
      --inject-close=1600 --click=1620:412:464 cheat_map
    expect_exit 0 search
    list() { echo "^hud list sample_room_chest:$1 sample_room_vase:$2 sample_room_key:$3 sample_room_clock:$4 sample_room_gem:$5\$"; }
    in_order search '^exchanged sample_room$' "$(list 0 0 0 0 0)" \
      '^sound found_adventure_item$' '^hud score 500$' '^set clicked room_pr_key$' \
      '^sound empty_click$' '^event 3 0 100 300 ' '^hud penalty$' \
      '^hud pick room_pr_chest$' '^set clicked room_pr_chest$' "$(list 1 0 0 0 0)" "$(list 1 1 0 0 0)" \
      '^hud to-inventory sample_key$' '^set clicked room_pr_key_2$' "$(list 1 1 1 0 0)" \
      '^hud to-inventory sample_gem$' "$(list 1 1 1 0 1)" '^set clicked room_pr_jbshard$' '^hud pick room_pr_clock$' \
      '^hud map-button off$' '^hud countdown paused$' '^sound ho_win$' '^exchanged map$'
    [ "$(grep -c '^hud penalty$' "$LOG")" = 1 ] || fail "search: the penalty came more than once"
    ! grep -q '^hud pick room_pr_key' "$LOG" || fail "search: a key piece had the pick effect of a found object"
    [ "$(pixel 540 620)" != "210 180 60" ] || fail "search: the key is still drawn after its pick"
    ;;
  timeup)
    run_game timeup --updates=5100 --hud --dialogs --seed=7 "--lua=30:PrecacheAndSwitchTo('sample_room')" \
      --time-up=300 --click=400:512:548 --inject-close=700 --click=720:412:464 cheat_map
    expect_exit 0 timeup
    in_order timeup '^made info Time is up$' '^exchanged sample_room$' '^time-up$' '^sound ho_timesup$' \
      '^info shown$' '^event 3 0 512 548 ' '^hud refresh-counters$' '^hud countdown 0$' '^exchanged map$'
    run_game timeup_plain --updates=5100 --hud --no-makers --seed=7 "--lua=30:PrecacheAndSwitchTo('sample_room')" \
      --time-up=300 --inject-close=600 --click=620:412:464 cheat_map
    expect_exit 0 timeup_plain
    ! grep -q '^info shown$' "$LOG" || fail "timeup: a dialog without makers"
    in_order timeup_plain '^exchanged sample_room$' '^time-up$' '^sound ho_timesup$' '^hud refresh-counters$' \
      '^hud countdown 0$' '^exchanged map$'
    ;;
  played)
    rm -f "$SHOT"
    # Menu buttons: Play (512, 324), Quit (512, 564); the name field (512, 356) and OK (412, 464) of
    # the new-profile dialog; the Close (512, 477) of the map's first info window; the room's marker
    # (730, 465); the pause window's Menu (512, 454) and the Yes (422, 449) of its exit question.
    # The steps stand still at 500 until the map has come in (the opening scene and the chapter's
    # title take 7 s), at 510 until its info window shows, at 640 until it has gone and at 800 until
    # the room has come in; each other step waits out the transitions even at 10 ms a frame.
    first_map="$HOST_TMP/first_map.ppm"
    run_game played --updates=6600 --screenshot="$SHOT" --screenshot-draw=50 \
      --click=60:512:324 --click=90:512:356 --text=100:Ada --click=110:412:464 --hold=500:map \
      --hold=510:dialogue --step-shot=511:"$first_map" --click=620:512:477 --hold=640:-dialogue \
      --move=680:730:465 --click=700:730:465 \
      --hold=800:sample_room --key=900:27 --click=1000:512:454 --click=1100:422:449 \
      --click=1400:512:564 --click=1500:412:464
    expect_exit 0 played
    in_order played '^menu VER: 1\.27 \| profiles 0 ' '^modal new_profile_dialog$' '^modal game$' \
      '^exchanged cutscene1$' '^exchanged map$' '^markers .*sample_room' '^exchanged sample_room$' \
      '^pause 1 1 0 0$' '^exchanged menu$' '^menu VER: 1\.27 \| profiles 1 .*ada' '^modal really_exit' \
      '^visited .*cutscene1' '^shutdown$'
    # The pause's line and its modal window's come in one frame, the pause's first.
    in_order played '^exchanged sample_room$' '^modal pause$' '^exchanged menu$'
    ! grep -q '^time up$' "$LOG" || fail "played: the game did not end on Quit and Yes"
    # The log names the version the menu shows.
    grep -q '^lanternworks, version 1\.27\.$' "$ERR" || fail "played: the log's version is not the menu's: $(grep ', version ' "$ERR")"
    [ -s "$SHOT" ] || fail "played: no screenshot of the menu"
    # The first map's Time box, before any countdown has run, says so ("--:--") instead of nothing.
    SHOT="$first_map"
    words="$(count_pixels 744 700 826 726 'r > 200 && g > 200 && b > 200')"
    [ "$words" -gt 10 ] || fail "played: the first map's Time box is empty ($words light pixels)"
    ls "$HOME/.local/share/Application Support/"*/user/gamestate_*.dat >/dev/null 2>&1 ||
      fail "played: the profile's game state was not saved"
    # A second run reads the saved game state back.
    run_game played_again --updates=3600 --inject-close=30 --click=60:412:464
    expect_exit 0 played_again
    in_order played_again '^menu VER: 1\.27 \| profiles 1 .*ada' '^visited .*cutscene1' '^shutdown$'
    ;;
  players)
    # Players (512, 684) once there is a player; in the profiles window with one row its New
    # (384, 436) and OK (640, 436), with two rows its Delete (512, 454); the name box's OK
    # (412, 464); the question's Yes (422, 449) and No (602, 449), over the profiles window.
    rm -f "$SHOT"
    users() { echo "--lua=$1:print('users ' .. GetNumUsers())"; }
    # A first start makes the default player, whom the first named one replaces.
    run_game players_first --updates=1200 "--lua=1:NewProfileDialogCancel()" --inject-close=9 --click=30:412:464
    expect_exit 0 players_first
    run_game players --updates=3600 --click=60:512:684 --click=100:384:436 --text=120:ann --click=130:412:464 \
      --click=170:384:436 --text=190:eve --click=200:412:464 "$(users 220)" --click=240:512:454 \
      --screenshot="$SHOT" --screenshot-step=330 --click=340:602:449 "$(users 430)" --click=440:512:454 \
      --click=530:422:449 "$(users 620)" --click=630:640:436 --inject-close=670 --click=710:412:464
    expect_exit 0 players
    in_order players '^modal profile_dialog$' '^modal new_profile_dialog$' '^modal profile_dialog$' \
      '^modal new_profile_dialog$' '^modal profile_dialog$' '^menu .*profiles 1 Player: eve$' '^users 2$' \
      '^modal delete_profile_question$' '^modal profile_dialog$' '^users 2$' '^modal delete_profile_question$' \
      '^modal profile_dialog$' '^menu .*profiles 1 Player: ann$' '^users 1$' '^modal game$' '^shutdown$'
    ! grep -E 'Lua [Ee]rror|ERROR:' "$ERR" || fail "players: the scripts logged an error"
    # Eve's saves, written as she was closed for the delete, went with her: ann's are left.
    saves=("$HOME/.local/share/Application Support/"*/user/gamestate_*.dat)
    [ "${#saves[@]}" -eq 1 ] && [ -f "${saves[0]}" ] || fail "players: saves left: ${saves[*]}"
    [ -s "$SHOT" ] || fail "players: no screenshot of the question"
    # Delete with ann alone (the window's Delete at (512, 436) with one row) deletes nobody and
    # says why in a message over the window, whose OK (512, 464) gives the window back.
    rm -f "$SHOT"
    run_game players_only --updates=2400 --click=60:512:684 --click=100:512:436 --step-shot=150:"$SHOT" \
      "--lua=160:print('message ' .. GetLabel('message'))" --click=170:512:464 "$(users 210)" \
      --click=220:640:436 --inject-close=260 --click=300:412:464
    expect_exit 0 players_only
    in_order players_only '^modal profile_dialog$' '^modal delete_refused$' "^screenshot $SHOT\$" \
      '^message The only player cannot be deleted: make another one first\.$' '^modal profile_dialog$' \
      '^users 1$' '^modal game$' '^shutdown$'
    words="$(count_pixels 352 330 672 390 'r > 200 && g > 200 && b > 200')"
    [ "$words" -ge 50 ] || fail "players_only: the message's words show only $words light pixels"
    ! grep -E 'Lua [Ee]rror|ERROR:' "$ERR" || fail "players_only: the scripts logged an error"
    ;;
  keepplayer)
    # The menu's Play (512, 324); the name box's Cancel (612, 464) and OK (412, 464); the map's first
    # info window's Close (512, 477); the room's marker (730, 465); the key's first piece in the room
    # (528, 620); the pause's Menu (512, 454) and its question's Yes (422, 449); Players (512, 684),
    # in its window with one row New (384, 436), with two rows the first row's box (364, 329) and
    # OK (640, 454). The holds as in "played".
    run_game keepplayer --updates=9000 --click=60:512:324 --click=100:612:464 --click=160:512:324 \
      --hold=500:map --hold=510:dialogue --click=620:512:477 --hold=640:-dialogue --move=680:730:465 \
      --click=700:730:465 --hold=800:sample_room --click=950:528:620 --key=1100:27 --click=1200:512:454 \
      --click=1300:422:449 --hold=1310:menu --inject-close=1500 --click=1540:412:464
    expect_exit 0 keepplayer
    # The players line names her before the next Play is clicked.
    in_order keepplayer '^modal new_profile_dialog$' '^modal game$' '^menu .*profiles 1 Player: Emma$' \
      '^event 3 0 512 324 ' '^exchanged cutscene1$' '^exchanged sample_room$' '^exchanged menu$' '^shutdown$'
    grep -q 'Clicked on room_pr_key$' "$ERR" || fail "keepplayer: the key's piece took no click"
    user="$(dirname "$(ls "$HOME/.local/share/Application Support/"*/user/logfile.txt)")"
    states=("$user"/gamestate_*.dat)
    [ "${#states[@]}" -eq 1 ] && [ -f "${states[0]}" ] || fail "keepplayer: Emma's game state: ${states[*]}"
    id="${states[0]##*/gamestate_}"
    id="${id%.dat}"
    # score_lines: the score table's lines, "NAME POINTS" each.
    score_lines() {
      od -An -v -tu1 "$user/score.dat" | tr -s ' \n' '\n\n' | sed '/^$/d' | awk '
        function u32(i) { return b[i] + 256 * b[i + 1] + 65536 * b[i + 2] + 16777216 * b[i + 3] }
        { b[n++] = $1 }
        END {
          count = u32(0); at = 4
          for (e = 0; e < count; e++) {
            length_ = u32(at); at += 4; name = ""
            for (k = 0; k < length_ - 1; k++) name = name sprintf("%c", b[at + k])
            at += length_ + 4
            print name, u32(at); at += 4
          }
        }'
    }
    emma_kept() {
      [ -f "$user/gamestate_$id.dat" ] || fail "keepplayer: $1: Emma's game state is gone"
      [ "$(last_state "$user/${id}_lostate.dat" sample_room_key_1)" = 3 ] ||
        fail "keepplayer: $1: Emma's scene log has not the key's piece found"
      score_lines | grep -qx 'Emma 500' || fail "keepplayer: $1: Emma's points: $(score_lines | tr '\n' ';')"
    }
    emma_kept "after her game"
    rm -f "$SHOT"
    run_game keepplayer_new --updates=3000 --click=60:512:684 --click=100:384:436 --text=120:tester \
      --click=130:412:464 "--lua=200:print('users ' .. GetNumUsers() .. ' ' .. tostring(IsNameInUse('Emma')))" \
      --step-shot=210:"$SHOT" --click=250:364:329 --click=350:640:454 --click=420:512:324 --hold=430:map \
      --inject-close=600 --click=640:412:464
    expect_exit 0 keepplayer_new
    in_order keepplayer_new '^modal profile_dialog$' '^modal new_profile_dialog$' '^modal profile_dialog$' \
      '^menu .*profiles 1 Player: tester$' '^users 2 true$' "^screenshot $SHOT\$" '^menu .*profiles 1 Player: Emma$' \
      '^modal game$' '^exchanged map$' '^visited .*cutscene1' '^shutdown$'
    ! grep -q '^exchanged cutscene1$' "$LOG" || fail "keepplayer: Emma's game started again at the opening"
    ! grep -E 'Lua [Ee]rror|ERROR:' "$ERR" || fail "keepplayer: the scripts logged an error"
    # The window's two rows, each name's words drawn beside its box.
    for row in 318 348; do
      words="$(count_pixels 388 "$row" 560 $((row + 20)) 'r > 200 && g > 200 && b > 200')"
      [ "$words" -ge 30 ] || fail "keepplayer: no name drawn in the players window's row at y $row ($words light pixels)"
    done
    emma_kept "after tester was made"
    ;;
  namerefused)
    # The menu's Play (512, 324); the name box's OK (412, 464) and Cancel (612, 464); the message's
    # OK (512, 464); Players (512, 684), then with one row the window's New (384, 432) and OK
    # (640, 432).
    rm -f "$SHOT"
    run_game namerefused --updates=2400 --click=60:512:324 --click=90:412:464 --step-shot=110:"$SHOT" \
      "--lua=120:print('message ' .. GetLabel('message'))" --click=130:512:464 --text=150:Ada --click=170:412:464 \
      --hold=180:cutscene1
    expect_exit 0 namerefused
    in_order namerefused '^modal new_profile_dialog$' '^modal name_refused$' "^screenshot $SHOT\$" \
      '^message Type a name first\.$' '^modal new_profile_dialog$' '^modal game$' '^menu .*profiles 1 .*ada$' \
      '^exchanged cutscene1$'
    # The message covers the name field (its dark box, 26 32 46) and says why in its middle.
    field="$(count_pixels 344 334 680 378 'r == 26 && g == 32 && b == 46')"
    [ "$field" = 0 ] || fail "namerefused: $field pixels of the name field show through the message"
    words="$(count_pixels 352 330 672 390 'r > 200 && g > 200 && b > 200')"
    [ "$words" -ge 50 ] || fail "namerefused: the message's words show only $words light pixels"
    # The same name typed in capitals, from Players' New: the message names the player there is.
    run_game namerefused_taken --updates=2400 --click=60:512:684 --click=100:384:432 --text=120:ADA \
      --click=130:412:464 "--lua=150:print('message ' .. GetLabel('message'))" --click=160:512:464 \
      "--lua=180:print('users ' .. GetNumUsers())" --click=190:612:464 --click=220:640:432 --inject-close=260 \
      --click=300:412:464
    expect_exit 0 namerefused_taken
    in_order namerefused_taken '^modal profile_dialog$' '^modal new_profile_dialog$' '^modal name_refused$' \
      '^message A player called ada is here already: type another name\.$' '^modal new_profile_dialog$' \
      '^users 1$' '^modal profile_dialog$' '^modal game$' '^modal really_exit' '^shutdown$'
    ! grep -E 'Lua [Ee]rror|ERROR:' "$ERR" || fail "namerefused: the scripts logged an error"
    ;;
  playerslayout)
    # The window with r rows is 216 + 30 (r - 1) high and centred; its OK lies 60 above its bottom
    # edge at x 640. The menu's banner spans rows 60-120 of x 312-711; the players line lies in
    # (362, 664)-(662, 704).
    run_game playerslayout_first --updates=1200 "--lua=1:NewProfileDialogCancel()" --inject-close=9 --click=30:412:464
    expect_exit 0 playerslayout_first
    for rows in 1 10; do
      rm -f "$SHOT"
      height=$((216 + 30 * (rows - 1)))
      top=$(((768 - height) / 2))
      bottom=$((top + height))
      run_game "playerslayout_$rows" --updates=1200 "--lua=20:for i = 2, $rows do CreateNewUser('p' .. i) end" \
        --click=60:512:684 --step-shot=110:"$SHOT" --click=120:640:$((bottom - 60)) --inject-close=160 \
        --click=200:412:464
      expect_exit 0 "playerslayout_$rows"
      in_order "playerslayout_$rows" '^modal profile_dialog$' "^screenshot $SHOT\$" '^modal game$' \
        '^modal really_exit' '^shutdown$'
      pixel_is 320 61 "200 170 90" "$rows rows: the banner's top"
      pixel_is 700 119 "200 170 90" "$rows rows: the banner's bottom"
      [ "$top" -gt 121 ] || fail "$rows rows: the window's top $top reaches the banner"
      for y in $((top + 1)) $((bottom - 2)); do
        pixel_is 512 "$y" "200 170 90" "$rows rows: the window's frame"
      done
      pixel_is 313 $(((top + bottom) / 2)) "200 170 90" "$rows rows: the window's left edge"
      line="$(count_pixels 362 664 662 704 'r > 200 && g > 200 && b > 200')"
      [ "$line" -ge 50 ] || fail "$rows rows: the players line shows only $line light pixels"
    done
    ;;
  sparkles)
    # The hall's markers sparkle (white) 2.5 s into its play: shot at 3.2 s, each run with the
    # hall's close-ups as the row sets them at 0.5 s. The cabinet (650, 400)-(770, 500) leads to a
    # close-up whose socket takes the gem and which hides a shard; the lamp (464, 200)-(560, 360)
    # to the talk, all told in 3001. Each run starts on a fresh user folder.
    while read -r name states cabinet lamp; do
      rm -rf "$SHOT" "$HOME/.local/share"
      run_game "sparkles_$name" --updates=1200 --hold=1:sample_hall@500 --lua=2:"$states" \
        --hold=3:sample_hall@3200 --step-shot=4:"$SHOT" --inject-close=20 --click=40:412:464 cheat_sample_hall
      expect_exit 0 "sparkles_$name"
      for spot in "cabinet 650 400 770 500 $cabinet" "lamp 464 200 560 360 $lamp"; do
        read -r what left top right bottom shown <<<"$spot"
        white="$(count_pixels "$left" "$top" "$right" "$bottom" 'r > 240 && g > 240 && b > 240')"
        [ "$([ "$white" -gt 50 ] && echo 1 || echo 0)" = "$shown" ] ||
          fail "sparkles: $name: the $what's sparkles ($white white pixels), where they should show: $shown"
      done
    done <<'ROWS'
fresh print('fresh') 1 1
gem_set SetLOState('sample_zoom_socket',2) 1 1
talk_told SetLOState('sample_hall_to_talk',3001) 1 0
cabinet_done SetLOState('sample_zoom_socket',2)SetLOState('sample_zoom_jbshard3',3) 0 1
ROWS
    # The painting (200, 120)-(340, 220) holds white of its own: its sparkles are the white added
    # around its middle over a shot before any marker (1.5 s). The markers' next round comes 550
    # updates after the first: shot at 12.4 s, after a click on the painting at 4 s, the pointer
    # then off it. The game started again on the same folder is shot at 3.2 s.
    painting_white() {
      SHOT="$1"
      count_pixels 230 95 310 205 'r > 240 && g > 240 && b > 240'
    }
    plain="$HOST_TMP/painting_plain.ppm"
    first="$HOST_TMP/painting_first.ppm"
    later="$HOST_TMP/painting_later.ppm"
    again_plain="$HOST_TMP/painting_again_plain.ppm"
    again="$HOST_TMP/painting_again.ppm"
    rm -rf "$HOME/.local/share"
    run_game sparkles_painting --updates=3000 --hold=1:sample_hall@1500 --step-shot=2:"$plain" \
      --hold=3:sample_hall@3200 --step-shot=4:"$first" --hold=5:sample_hall@4000 --click=6:270:170 \
      --move=8:560:560 --hold=9:sample_hall@12400 --step-shot=10:"$later" --inject-close=20 --click=40:412:464 \
      cheat_sample_hall
    expect_exit 0 sparkles_painting
    grep -q '^Clicked on hall_pr_painting$' "$ERR" || grep -q '^set clicked hall_pr_painting$' "$LOG" ||
      fail "sparkles: the painting took no click"
    run_game sparkles_painting_again --updates=1200 --hold=1:sample_hall@1500 --step-shot=2:"$again_plain" \
      --hold=3:sample_hall@3200 --step-shot=4:"$again" --inject-close=20 --click=40:412:464 cheat_sample_hall
    expect_exit 0 sparkles_painting_again
    base="$(painting_white "$plain")"
    [ $(($(painting_white "$first") - base)) -gt 50 ] ||
      fail "sparkles: the painting, not looked at yet, did not sparkle ($(painting_white "$first") white pixels, $base without markers)"
    [ $(($(painting_white "$later") - base)) -le 10 ] ||
      fail "sparkles: the painting sparkles after it was looked at ($(painting_white "$later") white pixels, $base without markers)"
    base="$(painting_white "$again_plain")"
    [ $(($(painting_white "$again") - base)) -le 10 ] ||
      fail "sparkles: the painting sparkles in the game started again ($(painting_white "$again") white pixels, $base without markers)"
    # The markers' rounds ran: the cabinet, with things left in its close-up, sparkles in both.
    for SHOT in "$later" "$again"; do
      white="$(count_pixels 650 400 770 500 'r > 240 && g > 240 && b > 240')"
      [ "$white" -gt 50 ] || fail "sparkles: no markers' round in $SHOT (the cabinet's $white white pixels)"
    done
    ;;
  menuline)
    # The menu's Rules (512, 504) and its window's Close (512, 618); Options (512, 384), its
    # Credits (372, 525). Each window's lowest row, its Close plate's, is 635; the players line
    # lies in (362, 664)-(662, 704).
    run_game menuline_first --updates=1200 "--lua=1:NewProfileDialogCancel()" --inject-close=9 --click=30:412:464
    expect_exit 0 menuline_first
    rules="$HOST_TMP/rules.ppm"
    credits="$HOST_TMP/credits.ppm"
    run_game menuline --updates=2400 --hold=1:loaded --click=60:512:504 --hold=61:dialogue \
      --step-shot=120:"$rules" --click=130:512:618 --hold=131:-dialogue --click=160:512:384 --hold=161:dialogue \
      --click=200:372:525 --hold=201:dialogue --step-shot=260:"$credits" --inject-close=300 --click=340:412:464
    expect_exit 0 menuline
    in_order menuline '^menu .*profiles 1 Player: ' "^screenshot $rules\$" "^screenshot $credits\$" '^shutdown$'
    for SHOT in "$rules" "$credits"; do
      # The window ends above the line, and 24 rows of the menu's ground part them.
      pixel_is 512 635 "$(pixel 520 635)" "$SHOT: the window's Close plate"
      [ "$(pixel 512 635)" != "$(pixel 512 637)" ] || fail "menuline: no window ends at row 635 in $SHOT"
      between="$(count_pixels 362 636 662 660 'r > 100 || r - b > 30')"
      words="$(count_pixels 362 660 662 720 'r > 200 && g > 200 && b > 200')"
      [ "$between" = 0 ] && [ "$words" -ge 50 ] ||
        fail "menuline: the players line is not clear of the window in $SHOT ($between pixels between, $words of its words)"
    done
    ;;
  exitquestion)
    # A close request asks; the question comes down from above in 300 ms. Its panel spans
    # (312, 230)-(712, 530), framed 24 pixels wide; Yes (412, 464).
    rm -f "$SHOT"
    run_game exitquestion --updates=1200 --inject-close=60 --step-shot=100:"$SHOT" --click=110:412:464
    expect_exit 0 exitquestion
    in_order exitquestion '^modal really_exit' "^screenshot $SHOT\$" '^event 3 0 412 464 ' '^shutdown$'
    for at in "314 380" "709 380" "512 232" "512 527"; do
      pixel_is $at "200 170 90" "the question's frame"
    done
    # The question's words: light, in the panel's middle, as far from its left edge as from its right.
    read -r left right < <(od -An -v -tu1 -j 16 -w3 "$SHOT" | awk '{ x = (NR - 1) % 1024; y = int((NR - 1) / 1024) }
      x >= 336 && x < 688 && y >= 290 && y < 430 && $1 > 200 && $2 > 200 && $3 > 200 {
        if (!n++ || x < l) l = x; if (x > r) r = x } END { print l + 0, r + 0 }')
    [ "$right" -gt "$left" ] || fail "exitquestion: no words drawn on the panel"
    off=$(((left - 312) - (712 - 1 - right)))
    [ "${off#-}" -le 4 ] || fail "exitquestion: the words span x $left-$right, not centred on the panel"
    ;;
  pausequestion)
    # In the hall, Escape pauses; the pause's Menu (512, 454) asks "Leave for the menu?" in a
    # window over the pause's table (312, 224)-(712, 544), framed from y 255 to 511; No (602, 449)
    # gives the pause back, whose Resume (512, 410) the game.
    rm -f "$SHOT"
    run_game pausequestion --updates=1800 --hold=1:loaded --key=150:27 --click=250:512:454 \
      --step-shot=350:"$SHOT" --click=360:602:449 --click=420:512:410 --inject-close=500 \
      --click=540:412:464 cheat_sample_hall
    expect_exit 0 pausequestion
    in_order pausequestion '^modal pause$' "^screenshot $SHOT\$" '^modal game$' '^shutdown$'
    pixel_is 330 400 "50 80 130" "the question's panel"
    # Above and below the question, where the pause's table shows, no button of the pause
    # peeps out: the table's own ground across the buttons' width.
    peeps="$(count_pixels 412 230 612 540 '(y < 255 || y >= 512) && (r != 70 || g != 50 || b != 30)')"
    [ "$peeps" = 0 ] || fail "pausequestion: the pause's buttons show above or below its question ($peeps pixels)"
    ;;
  name)
    rm -f "$SHOT"
    # The menu's Play (512, 324), the name field (512, 356), then OK (412, 464) after the shot.
    run_game name --updates=2400 --click=60:512:324 --click=90:512:356 --text=100:Ёлка --step-shot=160:"$SHOT" \
      --click=170:412:464 --hold=180:cutscene1
    expect_exit 0 name
    in_order name '^modal new_profile_dialog$' "^screenshot $SHOT\$" '^modal game$' '^menu .*profiles 1 .*ёлка$' \
      '^exchanged cutscene1$'
    # The letters, light on the field's dark ground from its left edge, each in its own columns;
    # nothing after the last but the caret, up to the pointer (512, 356).
    for band in 354:361 363:371 373:381 383:390; do
      letter="$(count_pixels "${band%:*}" 340 "${band#*:}" 374 'r > 150 && g > 150')"
      [ "$letter" -ge 8 ] || fail "name: no letter drawn in columns $band ($letter light pixels)"
    done
    rest="$(count_pixels 397 340 505 374 'r > 150 && g > 150')"
    [ "$rest" = 0 ] || fail "name: $rest light pixels after the name's last letter"
    # Eleven letters typed: the field keeps ten, and the letter refused makes the note below the
    # field say so (its words drawn there, in their yellow); Left (an SDL key code) keeps it, the
    # field still full; Backspace takes a letter out and the note with it.
    rm -f "$SHOT"
    label() { echo "--lua=$1:print('$2 [' .. GetLabel('name') .. '] [' .. GetLabel('name_limit') .. ']')"; }
    # From Players (512, 652) and its New (384, 432) with one row; Cancel (612, 464), the window's
    # OK (640, 432).
    run_game name_limit --updates=2400 --click=60:512:684 --click=100:384:432 --text=120:abcdefghi \
      "$(label 130 nine)" --text=140:j "$(label 150 ten)" --text=160:k --step-shot=190:"$SHOT" "$(label 200 eleven)" \
      --key=205:1073741904 "$(label 208 left)" --key=210:8 "$(label 230 back)" --click=240:612:464 \
      --click=270:640:432 --inject-close=300 --click=340:412:464
    expect_exit 0 name_limit
    in_order name_limit '^modal profile_dialog$' '^modal new_profile_dialog$' '^nine \[abcdefghi\] \[\]$' \
      '^ten \[abcdefghij\] \[\]$' "^screenshot $SHOT\$" \
      '^eleven \[abcdefghij\] \[A name has 10 letters at most\.\]$' \
      '^left \[abcdefghij\] \[A name has 10 letters at most\.\]$' '^back \[abcdefghj\] \[\]$' \
      '^modal profile_dialog$' '^modal game$' '^shutdown$'
    note="$(count_pixels 352 386 672 414 'r > 200 && g > 150 && b < 160')"
    [ "$note" -ge 50 ] || fail "name_limit: the note's words show only $note yellow pixels"
    ! grep -E 'Lua [Ee]rror|ERROR:' "$ERR" || fail "name_limit: the scripts logged an error"
    ;;
  notice)
    # ground WHAT [ROWS]: the band across the menu's buttons (x 400-625) from ROWS (default 30) to 4
    # rows above the window's Close button, below its words however many lines they take, is the
    # window's ground. The info window keeps 30 rows below its words to its own bottom edge, which
    # its Close button straddles: 20 rows above the button are below its words.
    ground() {
      local top rows="${2:-30}"
      read -r _ top _ < <(awk '$1 == "close" { print $2, $3, $4; exit }' "$LOG")
      [ -n "$top" ] || fail "$1: no Close button logged"
      local other
      other="$(count_pixels 400 $((top - rows)) 625 $((top - 4)) 'r != 12 || g != 14 || b != 22')"
      [ "$other" = 0 ] || fail "$1: $other pixels below the words are not the window's ground (12 14 22)"
    }
    rm -f "$SHOT"
    # A first run makes the user folder; then a folder stands where the list of players belongs.
    run_game notice_first --updates=3600 --inject-close=30 --click=60:412:464
    expect_exit 0 notice_first
    user="$(dirname "$(ls "$HOME/.local/share/Application Support/"*/user/logfile.txt)")"
    rm -rf "$user"/prefsdb.dat*
    mkdir "$user/prefsdb.dat"
    run_game notice --updates=240 --screenshot="$SHOT" --screenshot-draw=200
    expect_exit 0 notice
    in_order notice '^dialog textual$' '^close ' "^screenshot $SHOT\$"
    ground notice
    rm -f "$SHOT"
    run_game notice_info --updates=240 --lua=30:"ShowInfoWindow('map_0', false, true, '')" --screenshot="$SHOT" \
      --screenshot-draw=200
    expect_exit 0 notice_info
    in_order notice_info '^dialog info$' '^close ' "^screenshot $SHOT\$"
    ground notice_info 20
    ;;
  doors)
    # Centres: the room's door (940, 370), key pieces (528, 620) and (868, 200), gem (644, 324);
    # the hall's door to the map (920, 370), vase (630, 590), lever (250, 600) on its points at
    # x 250, 350 and 450, painting (270, 170), cabinet (710, 450); the close-up's socket
    # (512, 342). Screens fade and zoom for at most 1.5 s of game time, 10 to 30 ms a frame.
    hall="$HOST_TMP/hall.ppm"
    SHOT="$HOST_TMP/zoom.ppm"
    # The room may still be loading its pictures for a while on a busy machine: the steps wait for
    # the loader, and the first click comes late.
    run_game doors --updates=7200 --hud --seed=7 --hold=1:loaded \
      --click=160:528:620 --click=190:940:370 "--lua=200:print('key ' .. GetLOState('sample_key'))" \
      --click=220:644:324 --click=250:868:200 --click=280:940:370 \
      --step-shot=420:"$hall" --click=430:920:370 --click=450:630:590 \
      --press=470:250:600 --move=480:350:600 --move=490:440:600 --release=500:440:600 \
      "--lua=520:print('lever ' .. GetLOState('sample_hall_lever') .. ' vase ' .. GetLOState('sample_hall_vase'))" \
      --click=530:270:170 --click=550:710:450 --entry=750:sample_gem --click=770:512:342 --step-shot=1000:"$SHOT" \
      "--lua=1010:print('socket ' .. GetLOState('sample_zoom_socket') .. ' gem ' .. GetLOState('sample_gem') .. ' key ' .. GetLOState('sample_key'))" \
      --inject-close=1020 --click=1040:412:464 cheat_sample_room
    expect_exit 0 doors
    in_order doors '^mainloop started$' '^set clicked room_pr_key$' '^inventory sample_key:1/2:0$' \
      '^hud status The door is locked. Its key lies somewhere in the room.$' '^sound blocked_controller$' \
      '^set clicked room_pr_door$' '^key 1002$' '^inventory sample_key:1/2:0 sample_gem:1/1:0$' \
      '^hud to-inventory sample_key$' '^inventory sample_key:2/2:0 sample_gem:1/1:0$' \
      '^sound default_AccessController$' '^set clicked room_pr_door$' '^inventory sample_gem:1/1:0$' \
      '^exchanged sample_hall$' "^screenshot $hall\$" \
      "^hud status $unsearched\$" '^sound blocked_controller$' '^set clicked hall_pr_door_map$' \
      '^sound sample_hall_vase_Clickable$' '^sound take_metallic$' '^sound place_matellic_small$' \
      '^lever 2503 vase 2001$' '^sound default_AccessController$' '^set clicked hall_pr_cabinet$' \
      '^exchanged sample_zoom zoom ' '^sound item_pick$' '^inventory sample_gem:1/1:1$' \
      '^sound default_Placedon$' '^set clicked zoom_pr_socket$' '^inventory$' "^screenshot $SHOT\$" \
      '^socket 2 gem 1000 key 1000$' '^shutdown$'
    # The start screen's own exchange shows when it comes in after the window is followed (a slow start).
    [ "$(grep '^exchanged' "$LOG" | grep -vc '^exchanged sample_room$')" = 2 ] ||
      fail "doors: a screen changed that should have stayed"
    [ "$(grep -c '^Clicked on room_pr_door$' "$ERR")" = 2 ] || fail "doors: the room's door did not take both clicks"
    grep -q '^Clicked on hall_pr_door_map$' "$ERR" || fail "doors: the door to the map did not take its click"
    ! grep -q '^Clicked on hall_pr_painting$' "$ERR" || fail "doors: the painting took a click"
    # The sound library's own complaints without a sound card are not the engine's.
    ! grep -v '^ALSA lib' "$ERR" | grep -i -E 'error|fatal' || fail "doors: the engine logged an error"
    # The hall's door back to the room and its painting (the harbour's night sky); in the close-up the
    # gem sits in its socket, and the lever stands at its last point below.
    SHOT="$hall"
    [ "$(pixel 100 300)" = "100 60 40" ] || fail "doors: the hall is not shown: $(pixel 100 300)"
    [ "$(pixel 270 150)" = "20 28 60" ] || fail "doors: no painting in the hall: $(pixel 270 150)"
    SHOT="$HOST_TMP/zoom.ppm"
    # Taken once the placing sparkles (up to about 2 s of game time) are gone from over it.
    green="$(count_pixels 480 310 546 376 'g > r + 60 && g > b + 30')"
    [ "$green" -gt 100 ] || fail "doors: no gem in the socket ($green green pixels)"
    # Dimmed by the close-up's overlay, the lever's stem still shows lighter than the floor.
    read -r at450 _ <<<"$(pixel 450 620)"
    read -r at350 _ <<<"$(pixel 350 620)"
    read -r at250 _ <<<"$(pixel 250 620)"
    [ "$at450" -gt $((at350 + 8)) ] && [ "$at450" -gt $((at250 + 8)) ] ||
      fail "doors: the lever is not at its last point: red $at250 $at350 $at450 at x 250 350 450"
    ;;
  cutscene)
    rm -f "$SHOT"
    # The menu's Play button is centred at (512, 324). The chapter, faded in, gives way to the map
    # after 5 s of game time: at 16 ms a frame it shows in full from about update 250 to 500, at
    # 30 ms (a slow build) from about 170 to 300.
    run_game cutscene --updates=4800 "--lua=1:NewProfileDialogCancel()" --click=60:512:324 \
      --screenshot="$SHOT" --screenshot-draw=280 --inject-close=800 --click=820:412:464
    expect_exit 0 cutscene
    in_order cutscene '^mainloop started$' '^cut-scene substitute: ' '^exchanged cutscene1$' \
      '^exchanged sample_chapter$' '^screenshot ' '^exchanged map$' '^shutdown$'
    [ "$(grep -c '^cut-scene substitute: ' "$LOG")" = 1 ] || fail "cutscene: the substitute ran more than once"
    # The chapter's title panel, not the cut-scene's sky or the map.
    [ "$(pixel 300 400)" = "30 40 70" ] || fail "cutscene: the chapter is not shown: $(pixel 300 400)"
    ;;
  guide)
    # One run: page 1 drawn, then Next (centred at (924, 724)), the 200 ms fade and page 2, and
    # again to page 3; then the middle button (512, 724), labelled for the menu, leads there. The
    # steps wait for the pictures and the guide's own clock, not for a count of updates.
    base="${SHOT%.ppm}"
    rm -f "${base}_page1.ppm" "${base}_page2.ppm" "${base}_page3.ppm"
    run_game guide --updates=3600 --hold=1:loaded --hold=2:strategy_guide@1500 \
      --step-shot=200:"${base}_page1.ppm" --click=210:924:724 --hold=211:loaded \
      --step-shot=300:"${base}_page2.ppm" --click=310:924:724 --hold=311:loaded \
      --step-shot=400:"${base}_page3.ppm" --click=405:512:724 --hold=406:menu --inject-close=420 \
      --click=440:412:464 cheat_strategy_guide
    expect_exit 0 guide
    in_order guide "^screenshot ${base}_page3.ppm\$" '^exchanged menu$' '^shutdown$'
    for page in 1 2 3; do
      SHOT="${base}_page$page.ppm"
      [ -s "$SHOT" ] || fail "guide: no screenshot of page $page"
      colour[$page]="$(pixel 100 100)"
      counter[$page]="$(ink 420 645 600 675 "${colour[$page]}")"
      # The page's hints: dark words on its light sheet.
      words="$(count_pixels 160 200 864 600 'r < 120 && g < 100 && b < 90')"
      [ "$words" -gt 2000 ] || fail "guide: page $page shows no hints ($words dark pixels on its sheet)"
      # ... wrapped inside it: the sheet's last 30 pixels (836-865), its frame (866-871) and the
      # page beside it hold no ink of the words.
      read -r r g b <<<"${colour[$page]}"
      sheet='x < 866 && (r != 240 || g != 228 || b != 200)'
      frame='x >= 866 && x < 872 && (r != 220 || g != 200 || b != 160)'
      past="$(count_pixels 836 200 1024 600 "($sheet) || ($frame) || (x >= 872 && (r != $r || g != $g || b != $b))")"
      [ "$past" = 0 ] || fail "guide: page $page's words run past the sheet's right margin ($past pixels)"
    done
    [ "${colour[1]}" = "70 40 40" ] || fail "guide: page 1 is not shown: ${colour[1]}"
    [ "${colour[2]}" = "40 70 40" ] || fail "guide: page 2 is not shown: ${colour[2]}"
    [ -n "${counter[1]//0/}" ] && [ -n "${counter[2]//0/}" ] || fail "guide: no page counter"
    [ "${colour[3]}" = "40 40 70" ] || fail "guide: page 3 is not shown: ${colour[3]}"
    [ "${counter[1]}" != "${counter[2]}" ] || fail "guide: the counter did not change with the page"
    ;;
  overlay)
    # With the recording HUD, which stays as it is, the HUD's band is the same in both.
    # One run: the hall drawn, then the close-up opened and drawn once its zoom is over.
    declare -A hall
    base="${SHOT%.ppm}"
    rm -f "${base}_before.ppm" "${base}_after.ppm"
    run_game overlay --updates=3600 --hud --shot=300:"${base}_before.ppm" --move=305:400:300 \
      "--lua=310:EnterZoomin(1,'sample_zoom')" --shot=550:"${base}_after.ppm" --inject-close=560 \
      --click=580:412:464 cheat_sample_hall
    expect_exit 0 overlay
    for step in before after; do
      SHOT="${base}_$step.ppm"
      [ -s "$SHOT" ] || fail "overlay: no screenshot $step"
      read -r hall[$step] _ <<<"$(pixel 100 100)"
      tail -c $((85 * 1024 * 3)) "$SHOT" >"$HOST_TMP/band_$step"
    done
    [ $((hall[after] * 2)) -lt "${hall[before]}" ] ||
      fail "overlay: the play area is not darkened: red ${hall[before]} before, ${hall[after]} after"
    cmp -s "$HOST_TMP/band_before" "$HOST_TMP/band_after" || fail "overlay: rows 683-767 changed"
    ;;
  pipes)
    rm -f "$SHOT"
    run_game pipes --updates=10200 --seed=7 --pipes=60 --screenshot="$SHOT" cheat_pipes_sample
    expect_exit 0 pipes
    in_order pipes '^pipes click off the stroke$' '^event 3 0 784 304 ' '^pipes tint 1 0 0$' '^pipes question$' \
      '^pipes scrambled$' '^pipes question$' '^pipes rebuilt$' '^pipes solved$' '^event 3 0 784 304 ' \
      '^pipes tint 0 0 1$' '^pipes finished 1$' '^pipes queued ResetPipes\(\);$' \
      '^pipes queued SpawnParticles\(512.000000,307.000000,1,"particles/message_puzzlecompleted.lua",4500,4500\)$' \
      '^pipes queued LeaveBackFrom\("pipes_sample"\);$' '^pipes jewels 30$' '^screenshot ' '^shutdown$'
    grep -q '^LEAVING BACK FROM PP: pipes_sample$' "$ERR" || fail "pipes: no leaving line in the log"
    # Every turn clicked on the tile's bare ground, off the pipe's stroke.
    ! grep -q '^pipes click on the stroke$' "$LOG" || fail "pipes: a click meant off the stroke landed on it"
    grep -q '^pipes_sample solved$' "$LOG" || fail "pipes: the board's end script did not run"
    [ "$(pixel 230 304)" = "184 115 51" ] || fail "pipes: no inlet at (230, 304): $(pixel 230 304)"
    [ "$(pixel 748 304)" = "200 40 40" ] || fail "pipes: no valve at (748, 304): $(pixel 748 304)"
    # Tinted blue: only the blue of the pipe's colour is left.
    read -r r g b <<<"$(pixel 262 304)"
    [ "$r" -lt 20 ] && [ "$g" -lt 20 ] && [ "$b" -gt 30 ] || fail "pipes: the path's first piece is not blue: $r $g $b"
    ;;
  jigsaw)
    rm -f "$SHOT"
    run_game jigsaw --updates=10200 --seed=7 --jigsaw=60 --screenshot="$SHOT" cheat_jigsaw_sample
    expect_exit 0 jigsaw
    in_order jigsaw '^jigsaw frame 272 100 752 420$' '^jigsaw turn ' '^jigsaw click while turning ignored$' '^jigsaw drop ' '^jigsaw finished 1$' \
      '^screenshot ' '^shutdown$'
    [ "$(grep -c '^jigsaw drop ' "$LOG")" = 6 ] || fail "jigsaw: not six drops"
    grep -q '^LEAVING BACK FROM JP: jigsaw_sample$' "$ERR" || fail "jigsaw: no leaving line in the log"
    [ "$(grep -c '^SNAP TO SLOT' "$ERR")" = 6 ] || fail "jigsaw: not six parts snapped to their slots"
    # The picture whole: its top band inside the first part.
    [ "$(pixel 300 110)" = "230 190 80" ] || fail "jigsaw: the picture is not whole at (300, 110): $(pixel 300 110)"
    ;;
  jigsawoff)
    # Upright parts dropped 8 pixels right of and below their places are seated there; so are
    # parts dropped there turned and then clicked upright where they lie, the last of which
    # ends the puzzle as its turn ends, with no drop after it.
    rm -f "$SHOT"
    run_game upright --updates=10200 --seed=7 --jigsaw=60 --jigsaw-off=8 cheat_jigsaw_sample
    expect_exit 0 jigsawoff
    in_order jigsawoff '^jigsaw frame 272 100 752 420$' '^jigsaw drop ' '^jigsaw finished 1$' '^shutdown$'
    [ "$(grep -c '^jigsaw drop ' "$LOG")" = 6 ] || fail "jigsawoff: not six upright drops"
    [ "$(grep -c '^SNAP TO SLOT' "$ERR")" = 6 ] || fail "jigsawoff: not six upright parts seated"
    run_game turned --updates=10200 --seed=7 --jigsaw=60 --jigsaw-off=8 --jigsaw-turned --screenshot="$SHOT" \
      cheat_jigsaw_sample
    expect_exit 0 jigsawoff
    [ "$(grep -c '^jigsaw drop .* turned$' "$LOG")" = 6 ] || fail "jigsawoff: not six parts dropped turned"
    ! grep -q '^jigsaw drop .*[^d]$' "$LOG" || fail "jigsawoff: a part upright in its place was dropped again"
    [ "$(grep -c '^SNAP TO SLOT' "$ERR")" = 6 ] || fail "jigsawoff: not six turned parts seated"
    [ "$(grep '^jigsaw ' "$LOG" | tail -n 2 | head -n 1 | cut -d' ' -f2)" = turn ] ||
      fail "jigsawoff: the puzzle did not end on a turn"
    in_order jigsawoff '^jigsaw finished 1$' '^screenshot ' '^shutdown$'
    grep -q '^LEAVING BACK FROM JP: jigsaw_sample$' "$ERR" || fail "jigsawoff: no leaving line in the log"
    [ "$(pixel 300 110)" = "230 190 80" ] || fail "jigsawoff: the picture is not whole at (300, 110): $(pixel 300 110)"
    ;;
  jewelplay)
    # The scene API's "PlayActionSound" is wrapped before the board's time line can reach "go", so
    # the run waits for "go" however fast or slow the host draws.
    rm -f "$SHOT"
    run_game jewelplay --updates=3600 --seed=7 --screenshot="$SHOT" --screenshot-draw=-1 \
      "--hold=1:=PlayActionSound ~= nil" \
      "--lua=2:local play = PlayActionSound PlayActionSound = function(name, ...) if name == 'go' then jb_go = true end return play(name, ...) end" \
      --hold=3:dialogue --click=4:512:610 --hold=5:=jb_go --screenshot-step=6 --key=22:115 \
      --inject-close=62 --click=82:412:464 cheat_jb_sample
    expect_exit 0 jewelplay
    in_order jewelplay '^screenshot ' '^shutdown$'
    grep -q '^LEAVING BACK FROM JB: jb_sample$' "$ERR" || fail "jewelplay: no leaving line in the log"
    tile="90 70 110"
    ground="50 35 25"
    # Jewels lie on the plain tiles (1, 1) and (4, 4).
    for at in "408 306" "564 462"; do
      got="$(pixel $at)"
      [ "$got" != "$tile" ] && [ "$got" != "$ground" ] || fail "jewelplay: no jewel at ($at): $got"
    done
    # The board's time runs out while a refused swap's jewels move, in its last second once "go"
    # has opened input. The HUD's Map and the question's No keep the clock at 0:00 (not the
    # round's start time); when the jewels are back the time-out runs, once: the words rise over
    # the board, the time-up's sound is asked for, and the shop follows.
    rm -f "$SHOT"
    run_game jewelplay_timeup --updates=3600 --seed=7 --sounds --screenshot="$SHOT" --screenshot-draw=-1 \
      "--hold=1:=PlayActionSound ~= nil" \
      "--lua=2:local play = PlayActionSound PlayActionSound = function(name, ...) if name == 'go' then jb_go = true end return play(name, ...) end" \
      --hold=3:dialogue --click=4:512:610 --hold=5:=jb_go --late-swap=6 cheat_jb_sample
    expect_exit 0 jewelplay_timeup
    in_order jewelplay_timeup '^late swap [0-9],[0-9] to [0-9],[0-9] at [0-9]+ ms$' '^sound jb_mismatch$' \
      '^late swap time out while resolving 1$' '^late swap drawn map.png ' '^late swap leave asked$' \
      '^late swap stayed 0:00 0 ms$' '^sound jb_timesup$' '^late swap time-out ran, attempts 1$' \
      '^screenshot ' '^dialog upgrades$' '^late swap shop$' '^shutdown$'
    [ "$(grep -c '^sound jb_timesup$' "$LOG")" = 1 ] || fail "jewelplay: the time-out did not run once"
    # The words' dark red plate lies across the board's second row (tiles and jewels without it).
    plate="$(od -An -tu1 -v -j $((16 + (274 * 1024 + 336) * 3)) -N $((352 * 3)) "$SHOT" |
      tr -s ' \n' '\n\n' | sed '/^$/d' | paste -d' ' - - - |
      awk '{ if ($1 <= 80 && $1 >= $2 + 10 && $2 <= 35 && $3 <= 45) n++ } END { print n + 0 }')"
    [ "$plate" -ge 300 ] || fail "jewelplay: no \"Time is up!\" over the board ($plate of 352 pixels)"
    ;;
  tokens)
    rm -f "$SHOT"
    run_game tokens --updates=10200 --seed=7 --puzzle=20:tokens --screenshot="$SHOT" cheat_tokens_sample
    expect_exit 0 tokens
    in_order tokens '^puzzle tokens ready$' '^screenshot ' '^puzzle tokens kind 0 out of the tray open$' \
      '^puzzle tokens placed kind 0$' '^puzzle tokens kind 1 out of the tray open$' '^puzzle tokens placed kind 1$' \
      '^puzzle tokens kind 2 out of the tray open$' '^puzzle tokens placed kind 2$' '^puzzle tokens won$' \
      '^puzzle tokens blocked 1$' \
      '^puzzle queued SpawnParticles\(512.000000,307.000000,1,"particles/message_puzzlecompleted.lua",4500,4500\)$' \
      '^puzzle queued LeaveBackFrom\("tokens_sample"\);$' '^puzzle state tokens_sample_toggle 5000$' \
      '^puzzle jewels 30$' '^shutdown$'
    grep -q '^LEAVING BACK FROM TP: tokens_sample$' "$ERR" || fail "tokens: no leaving line in the log"
    # Before the win: the red stack at its home and an empty cell.
    [ "$(pixel 80 120)" = "210 50 50" ] || fail "tokens: no red token at (80, 120): $(pixel 80 120)"
    [ "$(pixel 512 232)" = "200 190 160" ] || fail "tokens: no cell at (512, 232): $(pixel 512 232)"
    ;;
  tokendrop)
    # The green stack's home is (80, 160); the tray ends at x 120, the cells lie in (480, 200)-(736, 392).
    rm -f "$SHOT"
    run_game tokendrop --updates=3600 --seed=7 --hold=1:tokens_sample@500 --press=10:80:160 \
      --move=12:150:250 --move=14:300:550 --move=16:450:589 --move=18:600:615 --release=20:600:615 \
      --step-shot=30:"$HOST_TMP/dropped.ppm" --press=40:80:160 --move=42:200:300 --move=44:400:450 \
      --step-shot=46:"$HOST_TMP/held.ppm" --move=50:200:300 --move=52:100:300 --release=54:100:300 \
      --step-shot=60:"$SHOT" --inject-close=70 --click=90:412:464 cheat_tokens_sample
    expect_exit 0 tokendrop
    green='r < 80 && g > 140 && b < 100'
    for shot in "$HOST_TMP/dropped.ppm" "$SHOT"; do
      SHOT="$shot"
      [ "$(pixel 80 160)" = "50 170 70" ] || fail "tokendrop: the green stack is not home in $shot: $(pixel 80 160)"
      [ "$(count_pixels 120 0 1024 683 "$green")" = 0 ] || fail "tokendrop: green tokens lie out of the tray in $shot"
    done
    SHOT="$HOST_TMP/held.ppm"
    # Held: the token under the pointer (left of the cursor's arrow), the stack's place empty.
    [ "$(pixel 386 446)" = "50 170 70" ] || fail "tokendrop: no held token at the pointer: $(pixel 386 446)"
    [ "$(count_pixels 60 140 100 180 "$green")" = 0 ] || fail "tokendrop: the taken stack is still drawn at home"
    ;;
  atoms)
    rm -f "$SHOT"
    run_game atoms --updates=10200 --seed=7 --puzzle=20:atoms --screenshot="$SHOT" cheat_atoms_sample
    expect_exit 0 atoms
    in_order atoms '^puzzle atoms ready$' '^screenshot ' '^puzzle atoms press 4 5$' '^puzzle atoms press 3 5$' \
      '^puzzle atoms press 2 4$' '^puzzle atoms praise drawn 352 520 672 600 with words$' '^puzzle atoms won$' '^puzzle atoms blocked 1$' \
      "^puzzle queued PrecacheAndSwitchTo\\('map'\\)\$" '^shutdown$'
    # Before the win: the red atom on its floor tile, the blue one in the corner.
    [ "$(pixel 416 320)" = "220 60 60" ] || fail "atoms: no red atom at (416, 320): $(pixel 416 320)"
    [ "$(pixel 672 448)" = "60 110 230" ] || fail "atoms: no blue atom at (672, 448): $(pixel 672 448)"
    [ "$(pixel 352 232)" = "170 170 190" ] || fail "atoms: no floor at (352, 232): $(pixel 352 232)"
    ;;
  similarity)
    rm -f "$SHOT"
    run_game similarity --updates=10200 --seed=7 --puzzle=20:similarity --screenshot="$SHOT" cheat_similarity_sample
    expect_exit 0 similarity
    in_order similarity '^puzzle similarity ready$' '^screenshot ' \
      '^puzzle similarity placed pair 1 upper$' '^puzzle similarity placed pair 3 lower$' \
      '^puzzle similarity won, shown 0$' '^puzzle state e1chapter2end 5000$' '^shutdown$'
    [ "$(grep -c '^puzzle similarity placed ' "$LOG")" = 6 ] || fail "similarity: not six items placed"
    # Before the win: the first "a" item loose and the first drawer.
    [ "$(pixel 284 214)" = "230 200 80" ] || fail "similarity: no item at (284, 214): $(pixel 284 214)"
    [ "$(pixel 482 300)" = "140 100 60" ] || fail "similarity: no drawer at (482, 300): $(pixel 482 300)"
    # What to do, written on the plate below the drawers.
    words="$(count_pixels 440 444 788 520 'r > 200 && g > 200 && b > 180')"
    [ "$words" -gt 300 ] || fail "similarity: no instruction below the drawers ($words light pixels)"
    # The same with the game's sounds told: the close-up's end is heard and said, once; the
    # status bar's words (the HUD lies low over the menu) a second (60 updates) later.
    sorted="$HOST_TMP/sorted.ppm"
    run_game sorted --updates=3000 --seed=7 --sounds --lua=5:"DelayedLuaCall('ready = 1', 1500)" --hold=6:=ready \
      --click=10:284:214 --click=20:494:272 --click=30:384:314 --click=40:494:412 --click=50:384:414 \
      --click=60:614:272 --click=70:384:214 --click=80:614:412 --click=90:284:314 --click=100:734:272 \
      --click=110:284:414 --click=120:734:412 --hold=121:"=GetLOState('e1chapter2end') == 5000" \
      --step-shot=181:"$sorted" --inject-close=200 --click=220:412:464 cheat_similarity_sample
    expect_exit 0 sorted
    in_order sorted '^sound bp_win$' '^sound info$' "^screenshot $sorted\$" '^shutdown$'
    [ "$(grep -c '^sound bp_win$' "$LOG")" = 1 ] || fail "similarity: the end was heard more than once"
    SHOT="$sorted"
    words="$(count_pixels 262 4 762 60 'r > 180 && g > 180 && b > 180')"
    [ "$words" -gt 200 ] || fail "similarity: no words of the sorted pairs in the status bar ($words light pixels)"
    # The next start on the same user folder (its saves hold the pairs sorted) is silent.
    run_game sorted_again --updates=900 --sounds --lua=100:"print('sorted ' .. GetLOState('e1chapter2end'))" \
      --inject-close=200 --click=220:412:464 cheat_sample_hall
    expect_exit 0 sorted_again
    in_order sorted_again '^sorted 5000$' '^shutdown$'
    ! grep -q '^sound bp_win$' "$LOG" || fail "similarity: a start that reads the sorted pairs said so again"
    ;;
  codelock)
    rm -f "$SHOT"
    run_game codelock --updates=10200 --seed=7 --puzzle=20:codelock --screenshot="$SHOT" cheat_codelock_sample
    expect_exit 0 codelock
    in_order codelock '^puzzle codelock ready$' '^screenshot ' '^puzzle codelock open 1 stars 5$' \
      '^puzzle state fisuspectnamevic1 1004$' '^shutdown$'
    # Before the code: the key "1" unlit, and what to do written on the plate left of the keys.
    [ "$(pixel 450 282)" = "120 110 100" ] || fail "codelock: no key at (450, 282): $(pixel 450 282)"
    words="$(count_pixels 228 238 390 396 'r > 200 && g > 200 && b > 180')"
    [ "$words" -gt 300 ] || fail "codelock: no instruction left of the keys ($words light pixels)"
    # The code clicked on its keys (3 at (584, 264), 8 at (508, 416), 6 at (584, 340), 1 at
    # (432, 264), 7 at (432, 416)): heard and said once the lock opens, a second of game time
    # before the shot; the secret shows the open padlock (gold) at (652, 302)-(772, 382).
    opened="$HOST_TMP/opened.ppm"
    run_game opened --updates=3000 --seed=7 --sounds --lua=5:"DelayedLuaCall('ready = 1', 1500)" --hold=6:=ready \
      --click=20:584:264 --click=40:508:416 --click=60:584:340 --click=80:432:264 --click=100:432:416 \
      --hold=101:"=GetLOState('fisuspectnamevic1') == 1004" --lua=102:"DelayedLuaCall('told = 1', 1000)" \
      --hold=103:=told --step-shot=104:"$opened" --inject-close=120 --click=140:412:464 cheat_codelock_sample
    expect_exit 0 opened
    in_order opened '^sound bp_win$' '^sound info$' "^screenshot $opened\$" '^shutdown$'
    SHOT="$opened"
    words="$(count_pixels 262 4 762 60 'r > 180 && g > 180 && b > 180')"
    [ "$words" -gt 200 ] || fail "codelock: no words of the open lock in the status bar ($words light pixels)"
    gold="$(count_pixels 652 302 700 382 'r > 180 && g > 140 && b < 100')"
    [ "$gold" -gt 300 ] || fail "codelock: no open padlock beside the keys ($gold gold pixels)"
    # The plate left of the keys (228, 238)-(390, 396) says the lock is open, in green, and no
    # longer what to do while it is shut.
    shut="$(count_pixels 228 238 390 396 'r > 200 && g > 200 && b > 180')"
    open="$(count_pixels 228 238 390 396 'g > 180 && r < 190 && b < 190')"
    [ "$shut" = 0 ] && [ "$open" -gt 300 ] ||
      fail "codelock: the open lock's plate does not say so ($shut light, $open green pixels)"
    # The key "5" (508, 340) pointed at, then the pointer off the close-up (700, 640): the key is
    # unlit again, its face the normal one at (450, 358).
    left="$HOST_TMP/left.ppm"
    run_game codelock_left --updates=3000 --seed=7 --lua=5:"DelayedLuaCall('ready = 1', 1500)" --hold=6:=ready \
      --move=20:508:340 --lua=21:"DelayedLuaCall('lit = 1', 500)" --hold=22:=lit --step-shot=23:"$left.lit" \
      --move=30:700:640 --lua=31:"DelayedLuaCall('off = 1', 1000)" --hold=32:=off --step-shot=33:"$left" \
      --inject-close=60 --click=80:412:464 cheat_codelock_sample
    expect_exit 0 codelock_left
    SHOT="$left.lit"
    [ "$(pixel 526 358)" != "120 110 100" ] || fail "codelock: the key pointed at is not lit"
    SHOT="$left"
    [ "$(pixel 526 358)" = "120 110 100" ] || fail "codelock: the key the pointer left is still lit: $(pixel 526 358)"
    ;;
  tooltips)
    # The signs' middles on the wall, then the door to the map at the screen's right edge.
    spots=("631 128" "701 128" "771 128" "841 128" "631 180" "701 180" "771 180" "841 180" "960 400")
    args=(--hold=30:sample_hall@1500)
    step=40
    for i in "${!spots[@]}"; do
      read -r x y <<<"${spots[$i]}"
      args+=(--move=$step:$((x - 6)):$((y - 4)) --move=$((step + 2)):"$x":"$y"
        --lua=$((step + 3)):"DelayedLuaCall('tip$i = 1', 600)" --hold=$((step + 4)):=tip$i
        --step-shot=$((step + 5)):"$HOST_TMP/tip$i.ppm")
      step=$((step + 10))
    done
    run_game tooltips --updates=7200 "${args[@]}" --inject-close=$((step + 10)) --click=$((step + 40)):412:464 \
      cheat_sample_hall
    expect_exit 0 tooltips
    for i in "${!spots[@]}"; do
      read -r x y <<<"${spots[$i]}"
      SHOT="$HOST_TMP/tip$i.ppm"
      # Below and right of the pointer, as far as the screen's edge: the ground (15 15 20), its
      # words on it, and the gold edge (200 170 90) just right of the ground's last column.
      read -r ground words right row < <(od -An -v -tu1 -j 16 -w3 "$SHOT" | awk -v x0=$((x - 300)) -v y0="$y" \
        -v y1=$((y + 90)) '{ x = (NR - 1) % 1024; y = int((NR - 1) / 1024) }
        x >= x0 && y >= y0 && y < y1 && $1 == 15 && $2 == 15 && $3 == 20 { g++; if (x > r) { r = x; ry = y } }
        x >= x0 && y >= y0 && y < y1 && $1 > 200 && $2 > 200 && $3 > 200 { w++ }
        END { print g + 0, w + 0, r + 0, ry + 0 }')
      [ "$ground" -gt 600 ] && [ "$words" -gt 60 ] ||
        fail "tooltips: at ($x, $y) the words ($words light pixels) have no ground ($ground pixels)"
      [ "$right" -le 1021 ] && [ "$(pixel $((right + 1)) "$row")" = "200 170 90" ] &&
        [ "$(pixel $((right + 2)) "$row")" = "200 170 90" ] ||
        fail "tooltips: at ($x, $y) the ground ends at x $right without its edge on the screen"
    done
    ;;
  menucover)
    # The menu's buttons (392-632 wide): Play at y 300, Options 360, Scores 420, Rules 480, Quit
    # 540, each 48 high; unlit (120 90 40), lit (170 130 60) or pressed (80 60 30) at x 400.
    face='(r == 120 && g == 90 && b == 40) || (r == 170 && g == 130 && b == 60) || (r == 80 && g == 60 && b == 30)'
    run_game menucover_first --updates=1200 "--lua=1:NewProfileDialogCancel()" --inject-close=9 --click=30:412:464
    expect_exit 0 menucover_first
    left="$HOST_TMP/left.ppm" quit="$HOST_TMP/quit.ppm" notyet="$HOST_TMP/notyet.ppm"
    options="$HOST_TMP/options.ppm" players="$HOST_TMP/players.ppm"
    # Each button pointed at and left; Quit (512, 564) clicked and the pointer taken away; the
    # question's No (602, 449); Bonus (919, 704) and its notice's Close (512, 448); Options (512,
    # 384) and its Close (512, 569); Players (512, 684), New (384, 436), a name, OK (412, 464),
    # and the window's OK with two rows (640, 447).
    run_game menucover --updates=4800 --hold=1:loaded --move=20:512:324 --move=30:512:384 --move=40:512:444 \
      --move=50:512:504 --move=60:512:564 --move=70:100:150 --step-shot=100:"$left" --move=110:512:564 --click=120:512:564 --move=130:900:200 \
      --step-shot=160:"$quit" --click=170:602:449 --move=200:919:704 --click=210:919:704 --hold=211:dialogue \
      --move=230:150:150 --step-shot=260:"$notyet" --click=270:512:448 --hold=271:-dialogue \
      --click=300:512:384 --hold=301:dialogue --move=320:100:100 --step-shot=350:"$options" \
      --click=360:512:569 --hold=361:-dialogue --click=400:512:684 --click=440:384:436 --text=460:eve \
      --click=470:412:464 --move=520:900:150 --step-shot=560:"$players" --click=570:640:447 \
      --inject-close=620 --click=660:412:464
    expect_exit 0 menucover
    in_order menucover "^screenshot $left\$" '^modal really_exit' "^screenshot $quit\$" \
      "^screenshot $notyet\$" "^screenshot $options\$" '^modal new_profile_dialog$' "^screenshot $players\$" \
      '^shutdown$'
    SHOT="$left"
    for y in 320 380 440 500 560; do pixel_is 400 $y "120 90 40" "a button left by the pointer"; done
    SHOT="$quit"
    pixel_is 400 560 "120 90 40" "Quit under the question, the pointer elsewhere"
    # Each button wholly drawn or not at all: no face shows in the rows just past a window's edge
    # where a button lies half under it: the notice spans rows 307-461 (Play and Scores cut),
    # Options 186-581 (Quit), the players window with two rows 261-507 (Rules).
    for band in "$notyet 300 305" "$notyet 463 468" "$options 583 588" "$players 509 528"; do
      read -r SHOT top bottom <<<"$band"
      peeks="$(count_pixels 392 "$top" 632 "$bottom" "$face")"
      [ "$peeks" = 0 ] || fail "menucover: a button shows in part in rows $top-$bottom of $SHOT ($peeks pixels)"
    done
    # Rules and Quit lie clear of the notice, and stay.
    SHOT="$notyet"
    pixel_is 400 500 "120 90 40" "Rules beside the notice"
    pixel_is 400 560 "120 90 40" "Quit beside the notice"
    ;;
  hint)
    # Held on the hall's own clock, not counted in updates (the game's time is not frames): the
    # balloon starts at 1 s of the hall's time and its entry finishes 8 s after the hall's guide list
    # was loaded, as the hall came in.
    shown="$HOST_TMP/hint_shown.ppm"
    later="$SHOT"
    rm -f "$later" "$shown"
    run_game hint --updates=4800 --hold=1:sample_hall@1500 --step-shot=2:"$shown" --hold=2:sample_hall@10000 \
      --step-shot=3:"$later" --inject-close=10 --click=30:412:464 cheat_sample_hall
    expect_exit 0 hint
    in_order hint '^mainloop started$' "^screenshot $shown\$" "^screenshot $later\$" '^shutdown$'
    # The balloon's cream pieces left of the lamp, its top and bottom edges (still fading in on a slow
    # build, so lighter than the hall by a margin, not exactly cream); then the hall's own bands there.
    gone=("61 47 55" "61 47 55" "61 47 55" "61 47 55")
    at=(200:320 400:320 200:380 400:380)
    for i in "${!at[@]}"; do
      x="${at[$i]%:*}"
      y="${at[$i]#*:}"
      SHOT="$shown"
      read -r r g b <<<"$(pixel "$x" "$y")"
      SHOT="$later"
      [ "$(pixel "$x" "$y")" = "${gone[$i]}" ] || fail "hint: the balloon is still at ($x, $y) after 10 s: $(pixel "$x" "$y")"
      read -r r2 g2 b2 <<<"${gone[$i]}"
      [ "$r" -gt $((r2 + 40)) ] && [ "$g" -gt $((g2 + 40)) ] && [ "$b" -gt $((b2 + 40)) ] ||
        fail "hint: no balloon at ($x, $y) after 1.5 s: $r $g $b"
    done
    ;;
  hallhint)
    # The hall (cheat_sample_hall) with its round and its shard found (Lua): the Time box
    # (744, 700)-(826, 726) reads "--:--" and stands, as the first map's does; the HUD's Hints
    # (983, 748) then points at the lamp (432, 180)-(592, 340), whose talk is still to hear.
    running="$HOST_TMP/hallhint_running.ppm"
    searched="$HOST_TMP/hallhint_searched.ppm"
    later="$HOST_TMP/hallhint_later.ppm"
    pointed="$HOST_TMP/hallhint_pointed.ppm"
    rm -f "$running" "$searched" "$later" "$pointed" "$SHOT"
    run_game hallhint --sounds --updates=4000 --hold=1:sample_hall@1500 --step-shot=2:"$running" \
      "--lua=3:for _, n in ipairs({'sample_hall_candle_1', 'sample_hall_book_1', 'sample_hall_coin_1', 'sample_hall_jbshard2'}) do SetLOState(n, 3) end" \
      --hold=4:sample_hall@2500 --step-shot=5:"$searched" --hold=6:sample_hall@4500 --step-shot=7:"$later" \
      "--lua=8:print('mark hint')" --click=9:983:748 --hold=10:sample_hall@5000 --step-shot=11:"$pointed" \
      --inject-close=30 --click=50:412:464 cheat_sample_hall
    expect_exit 0 hallhint
    in_order hallhint "^screenshot $running\$" "^screenshot $searched\$" "^screenshot $later\$" \
      '^mark hint$' '^sound hint_used$' "^screenshot $pointed\$" '^shutdown$'
    ! grep -q '^status-bar ' "$LOG" || fail "hallhint: the hint in the searched hall found nothing: $(grep '^status-bar ' "$LOG")"
    box() { SHOT="$1" count_pixels 744 700 826 726 'r > 200 && g > 200 && b > 200'; }
    lamp() { SHOT="$1" count_pixels 432 180 592 340 'r > 240 && g > 240 && b > 240'; }
    # "--:--" draws a quarter of the light pixels a running time does (18 against some 70).
    read -r ran stood still <<<"$(box "$running") $(box "$searched") $(box "$later")"
    [ "$stood" -gt 10 ] && [ $((stood * 2)) -lt "$ran" ] ||
      fail "hallhint: the Time box does not read --:-- once the hall is searched ($stood light pixels, $ran running)"
    [ "$still" = "$stood" ] || fail "hallhint: the Time box changed 2 s after the search ($stood, then $still light pixels)"
    [ "$(lamp "$later")" -lt 200 ] && [ "$(lamp "$pointed")" -gt 1000 ] ||
      fail "hallhint: the hint's sparkle is not on the lamp ($(lamp "$later") white pixels before, $(lamp "$pointed") after)"
    # In the pipes (cheat_pipes_sample) nothing is there for a hint: the status bar over the puzzle
    # says so (its words in (262, 4)-(762, 60)) and the hint is kept.
    run_game pipeshint --sounds --updates=3000 --hold=1:pipes_sample@2000 "--lua=2:print('mark hint')" \
      --click=3:983:748 --hold=4:pipes_sample@3000 --step-shot=5:"$SHOT" --inject-close=30 --click=50:412:464 \
      cheat_pipes_sample
    expect_exit 0 pipeshint
    in_order pipeshint '^mark hint$' '^sound info$' '^status-bar There is nothing here for a hint to point at\.$' \
      "^screenshot $SHOT\$" '^shutdown$'
    ! grep -q '^sound hint_used$' "$LOG" || fail "hallhint: the pipes spent a hint on nothing"
    words="$(count_pixels 262 4 762 60 'r > 200 && g > 200 && b > 200')"
    [ "$words" -gt 200 ] || fail "hallhint: the pipes' status bar shows no words ($words light pixels)"
    ;;
  firstclick)
    # A button clicked as soon as it is drawn, while its window still comes in, answers that first
    # click: the HUD's Notes (141, 722) 0.4 s after the cabinet (710, 450) was clicked, as its
    # close-up zooms in; the pause's Menu (512, 454) then asks "Leave for the menu?", whose Yes
    # (422, 449) is clicked 0.4 s after, as the question fades in.
    run_game firstclick_yes --updates=1800 --hold=1:sample_hall@1500 --key=5:27 --click=100:512:454 \
      --click=124:422:449 "--lua=300:print('mark asked')" --inject-close=320 --click=340:412:464 cheat_sample_hall
    expect_exit 0 firstclick_yes
    in_order firstclick_yes '^modal pause$' '^exchanged menu$' '^mark asked$' '^shutdown$'
    run_game firstclick_notes --updates=3000 --hold=1:sample_hall@1500 --click=4:710:450 --click=28:141:722 \
      "--lua=200:print('mark notes ' .. tostring(ZoominActive('sample_zoom')))" --inject-close=220 \
      --click=240:412:464 cheat_sample_hall
    expect_exit 0 firstclick_notes
    in_order firstclick_notes '^set clicked hall_pr_cabinet$' '^exchanged notebook$' '^mark notes ' '^shutdown$'
    # A double click is aimed at what was there: its second click, 150 ms after the pause's Menu
    # (430, 469), where the question's Yes comes in, leaves the question asked; one 33, 117 or 300 ms
    # after the cabinet's (712, 470) does not pick the close-up's shard coming in under it.
    run_game firstclick_double --updates=1800 --hold=1:sample_hall@1500 --key=5:27 --click=100:430:469 \
      --click=109:430:469 "--lua=300:print('mark asked')" --inject-close=320 --click=340:412:464 cheat_sample_hall
    expect_exit 0 firstclick_double
    in_order firstclick_double '^modal pause$' '^mark asked$'
    ! grep -q '^exchanged menu$' "$LOG" || fail "firstclick_double: the double click's second click left for the menu"
    for gap in 2 7 18; do
      run_game "firstclick_shard$gap" --updates=1800 --hold=1:sample_hall@1500 --click=4:712:470 \
        --click=$((4 + gap)):712:470 "--lua=200:print('mark zoomed')" --inject-close=220 --click=240:412:464 \
        cheat_sample_hall
      expect_exit 0 "firstclick_shard$gap"
      in_order "firstclick_shard$gap" '^set clicked hall_pr_cabinet$' '^mark zoomed$'
      ! grep -q '^set clicked zoom_pr_jbshard' "$LOG" || fail "firstclick_shard$gap: the second click picked the close-up's shard"
    done
    ;;
  balloonzoom)
    # The cabinet at (710, 450); the close-up's Close at (512, 548), the middle of its frame's bottom edge.
    zoomed="$SHOT"
    rm -f "$zoomed"
    run_game balloonzoom --updates=3600 --hold=1:sample_hall@1500 --move=2:700:430 --click=4:710:450 \
      --hold=5:sample_zoom "--lua=6:DelayedLuaCall('zoomed = 1', 1000)" --hold=7:=zoomed \
      "--lua=8:print('mark zoomed')" --step-shot=8:"$zoomed" --click=20:512:548 "--hold=21:=not ZoominActive('sample_zoom')" \
      "--lua=22:DelayedLuaCall('back = 1', 2000)" --hold=23:=back "--lua=24:print('mark back')" \
      --inject-close=30 --click=50:412:464 cheat_sample_hall
    expect_exit 0 balloonzoom
    in_order balloonzoom '^balloons The lamp lights the way. Try clicking it.$' '^set clicked hall_pr_cabinet$' \
      '^exchanged sample_zoom zoom ' '^balloons -$' '^mark zoomed$' '^event 3 0 512 548 ' '^mark back$' '^shutdown$'
    shown="$(awk '/^balloons / { b = $0 } /^mark / { print $2 ": " b }' "$LOG")"
    [ "$shown" = "zoomed: balloons -
back: balloons -" ] || fail "balloonzoom: the hall's balloon over the close-up or back in the hall:
$shown"
    ;;
  roomhint)
    # Held on the room's own clock: the press on the wall (100, 100) at 1 s, the shots 1.5 s after it
    # and after the key's piece (480, 600)-(576, 640) is clicked at (540, 620).
    shown="$HOST_TMP/roomhint_shown.ppm"
    rm -f "$SHOT" "$shown"
    # Then the press again at 6.5 s, the shot of what it shows, the piece up high (820, 180)-(916, 220)
    # clicked at (860, 200) and a last press at 9.5 s.
    top="$HOST_TMP/roomhint_top.ppm"
    run_game roomhint --updates=7200 --hold=1:sample_room@1000 --click=5:100:100 --hold=10:sample_room@2500 \
      --step-shot=11:"$shown" --click=15:540:620 --hold=20:sample_room@5000 --step-shot=21:"$SHOT" \
      --click=25:100:100 --hold=30:sample_room@6500 --step-shot=31:"$top" --click=35:860:200 \
      --hold=40:sample_room@8000 --click=45:100:100 --hold=50:sample_room@9500 \
      --inject-close=60 --click=80:412:464 cheat_sample_room
    expect_exit 0 roomhint
    in_order roomhint '^mainloop started$' '^balloons A piece of the key lies on the floor\.$' "^screenshot $shown\$" \
      '^balloons -$' "^screenshot $SHOT\$" '^balloons A piece of the key hangs up high\.$' "^screenshot $top\$" \
      '^balloons -$' '^shutdown$'
    [ "$(grep -c '^balloons ' "$LOG")" = 4 ] || fail "roomhint: the last press, with no piece left, showed a balloon"
    grep -q '^Clicked on room_pr_key$' "$ERR" || fail "roomhint: the key's piece took no click"
    grep -q '^Clicked on room_pr_key_2$' "$ERR" || fail "roomhint: the key's piece up high took no click"
    later="$SHOT"
    # The balloon's body above the chest; after the find, the room's band there.
    ground="90 86 64"
    for at in 240:430 500:430 240:470 500:470; do
      x="${at%:*}"
      y="${at#*:}"
      SHOT="$shown"
      read -r r g b <<<"$(pixel "$x" "$y")"
      read -r r2 g2 b2 <<<"$ground"
      [ "$r" -gt $((r2 + 40)) ] && [ "$g" -gt $((g2 + 40)) ] && [ "$b" -gt $((b2 + 40)) ] ||
        fail "roomhint: no balloon at ($x, $y) after the press: $r $g $b"
      SHOT="$later"
      [ "$(pixel "$x" "$y")" = "$ground" ] || fail "roomhint: the balloon is still at ($x, $y) after the find: $(pixel "$x" "$y")"
    done
    # Left of the pointer, which stays where it clicked.
    SHOT="$later"
    [ "$(pixel 520 620)" = "100 88 62" ] || fail "roomhint: the key's piece still lies at (520, 620): $(pixel 520 620)"
    # The balloon of the piece up high, between the clock and the gem.
    SHOT="$top"
    for at in 540:240 800:240 540:280 800:280; do
      read -r r g b <<<"$(pixel "${at%:*}" "${at#*:}")"
      [ "$r" -gt 200 ] && [ "$g" -gt 200 ] && [ "$b" -gt 160 ] || fail "roomhint: no balloon at $at by the piece up high"
    done
    # The floor's piece found first: the first press names the one up high (a new user folder: the
    # run before saved both pieces found).
    rm -rf "$HOME/.local/share/Application Support"
    # The press comes at about 2.58 s of the room's time; its balloon is still up 7.3 s later and gone
    # 8.7 s later, the room's time held on either side of the balloon's 8 s.
    run_game roomhint_found --updates=9000 --hold=1:sample_room@1000 --click=5:540:620 --hold=10:sample_room@2500 \
      --click=15:100:100 --hold=20:sample_room@9900 --lua=21:"print('mark 7.3 s')" \
      --hold=30:sample_room@11300 --lua=31:"print('mark 8.7 s')" --inject-close=40 --click=60:412:464 \
      cheat_sample_room
    expect_exit 0 roomhint_found
    in_order roomhint_found '^mainloop started$' '^balloons A piece of the key hangs up high\.$' '^mark 7\.3 s$' \
      '^balloons -$' '^mark 8\.7 s$' '^shutdown$'
    ! grep -q '^balloons .*floor' "$LOG" || fail "roomhint: the found piece on the floor was named"
    ;;
  keypiece)
    # The key's first slot: its icon right of x 296, its red badge with the counts over
    # (262, 690)-(300, 722), the found count over (270, 700)-(278, 710).
    one="$HOST_TMP/keypiece_one.ppm"
    back="$HOST_TMP/keypiece_back.ppm"
    whole="$HOST_TMP/keypiece_whole.ppm"
    rm -f "$one" "$back" "$whole"
    # strip STEP NAME SHOT: from STEP the pointer comes down onto the strip at (512, 700) as a player
    # brings it, rests there 150 updates (past the bar's own close), "mark NAME" and the shot.
    strip() {
      steps+=("--move=$1:512:560" "--move=$(($1 + 1)):512:620" "--move=$(($1 + 2)):512:700"
        "--lua=$(($1 + 152)):print('mark $2')" "--step-shot=$(($1 + 152)):$3")
    }
    # The piece up high, its find given 3.5 s of game time to settle.
    steps=(--hold=1:sample_room@1000 --click=5:860:200 "--lua=6:DelayedLuaCall('found = 1', 3500)" --hold=7:=found)
    strip 8 one "$one"
    run_game keypiece --updates=3000 "${steps[@]}" --move=170:512:420 --inject-close=175 --click=195:412:464 \
      cheat_sample_room
    expect_exit 0 keypiece
    in_order keypiece '^mainloop started$' '^inventory-bar open$' '^mark one$' "^screenshot $one\$" '^shutdown$'
    grep -q '^Clicked on room_pr_key_2$' "$ERR" || fail "keypiece: the key's piece up high took no click"
    # The game again: the piece carried before, then the floor's piece.
    steps=(--hold=1:sample_room@1000)
    strip 2 back "$back"
    steps+=(--move=160:512:420 --click=165:540:620 "--lua=166:DelayedLuaCall('whole = 1', 3500)" --hold=167:=whole)
    strip 168 whole "$whole"
    run_game keypiece_back --updates=4000 "${steps[@]}" --move=330:512:420 --inject-close=335 --click=355:412:464 \
      cheat_sample_room
    expect_exit 0 keypiece_back
    in_order keypiece_back '^mainloop started$' '^mark back$' "^screenshot $back\$" '^mark whole$' \
      "^screenshot $whole\$" '^shutdown$'
    grep -q '^Clicked on room_pr_key$' "$ERR" || fail "keypiece: the key's floor piece took no click"
    for run in keypiece:one keypiece_back:back keypiece_back:whole; do
      [ "$(awk -v m="^mark ${run#*:}\$" '/^inventory-bar / { bar = $2 } $0 ~ m { print bar }' \
        "$HOST_TMP/${run%:*}.out")" = open ] || fail "keypiece: the bar is not open at rest on the strip (${run#*:})"
    done
    declare -A badge upright
    for name in one back whole; do
      SHOT="$HOST_TMP/keypiece_$name.ppm"
      [ "$(pixel 700 760)" = "70 60 50" ] || fail "keypiece: no open bar at (700, 760) ($name): $(pixel 700 760)"
      key="$(count_pixels 296 690 340 730 'r > 180 && g > 140 && b < 120 && r > b + 80')"
      red="$(count_pixels 262 690 300 722 'r > 120 && g < 50 && b < 50')"
      [ "$key" -gt 100 ] && [ "$red" -gt 200 ] ||
        fail "keypiece: no key with its badge in the bar's first slot ($name: $key key, $red badge pixels)"
      badge[$name]="$(area_sum 262 690 300 722)"
      # The found count's tallest column of light pixels: a "1" is one upright stroke.
      upright[$name]="$(od -An -v -tu1 -j 16 -w3 "$SHOT" | awk '{ x = (NR - 1) % 1024; y = int((NR - 1) / 1024) }
        x >= 270 && x < 278 && y >= 700 && y < 710 && $1 > 170 && $2 > 170 && $3 > 170 { n[x]++ }
        END { m = 0; for (x in n) if (n[x] > m) m = n[x]; print m }')"
    done
    # "1/2" with one piece, and so again when the game was taken up again; with the second piece
    # the found count is a "2".
    [ "${upright[one]}" -ge 6 ] || fail "keypiece: the badge's found count is no 1 with one piece (${upright[one]})"
    [ "${badge[back]}" = "${badge[one]}" ] || fail "keypiece: the badge changed when the game was taken up again"
    [ "${upright[whole]}" -le 4 ] || fail "keypiece: the badge's found count is still a 1 with both pieces"
    ;;
  hudpress)
    # Held on the room's own clock, the presses 1.2 s apart (the room's rule against wild clicking
    # looks at clicks within a second): the strip's bare end, the jewels' label, the middle coin
    # slot, the timer's label, then the hint meter's label, then the bare wall.
    run_game hudpress --sounds --updates=6000 --hold=1:sample_room@1000 --click=2:1020:765 \
      --hold=3:sample_room@2200 --click=4:275:752 --hold=5:sample_room@3400 --click=6:879:714 \
      --hold=7:sample_room@4600 --click=8:780:750 --hold=9:sample_room@5800 --lua=10:"print('mark strip')" \
      --click=11:983:748 --hold=12:sample_room@7000 --lua=13:"print('mark hint')" \
      --click=15:100:100 --hold=16:sample_room@8200 --inject-close=20 --click=40:412:464 cheat_sample_room
    expect_exit 0 hudpress
    in_order hudpress '^mainloop started$' '^mark strip$' '^sound hint_used$' '^mark hint$' \
      '^balloons A piece of the key lies on the floor\.$' '^shutdown$'
    before="$(awk '/^mark hint$/ { exit } { print }' "$LOG")"
    ! grep -q '^balloons ' <<<"$before" || fail "hudpress: a press on the HUD showed the room's balloon"
    ! grep -q '^sound empty_click$' <<<"$before" || fail "hudpress: a press on the HUD was an empty click in the room"
    ! grep -q '^sound bad_click$' "$LOG" || fail "hudpress: the presses cost time"
    [ "$(grep -c '^sound hint_used$' "$LOG")" = 1 ] || fail "hudpress: not one hint used"
    ;;
  scrolling)
    # The door (512, 400) starts the run: it fades, the intro shows (its Close at (512, 477)),
    # "ready" and "go" count in; three objects in view are picked, then the time runs out. The
    # evaluation's Continue (382, 536) jumps to the bill and pays; the tally follows, clicks skip
    # its lines, and its Close (512, 584) ends the chapter, which a second run reads back. The shore
    # may still be loading its pictures on a busy machine: the steps wait for the loader.
    rm -f "$SHOT"
    run_game scrolling --updates=13800 --hold=1:loaded --lua=50:"print('chapter before ' .. GetChapter())" --click=60:512:400 --hold=70:dialogue --click=90:512:477 \
      --hold=100:-dialogue --hold=110:scrolling --step-shot=111:"$HOST_TMP/run.ppm" --click=112:44:354 \
      --click=116:128:354 --click=120:212:354 --time-up=130 --hold=140:dialogue --click=150:382:536 \
      --step-shot=152:"$HOST_TMP/bill.ppm" --hold=160:-dialogue --hold=170:dialogue --click=175:512:384 \
      --click=180:512:384 --click=185:512:384 --click=190:512:384 --click=195:512:384 --hold=200:tally \
      --step-shot=201:"$SHOT" --click=210:512:584 --hold=220:-dialogue --lua=230:"print('chapter ' .. GetChapter())" \
      --inject-close=240 --click=260:412:464 cheat_sp_shore
    expect_exit 0 scrolling
    in_order scrolling '^chapter before ' '^set clicked sp_pr_door$' '^time-up$' '^evaluation 3 1 3$' '^tally 6 ' \
      '^chapter ' '^shutdown$'
    before="$(sed -n 's/^chapter before //p' "$LOG")"
    after="$(sed -n 's/^chapter \([0-9]*\)$/\1/p' "$LOG")"
    [ "$after" = $((before + 1)) ] || fail "scrolling: the chapter went from $before to $after"
    [ "$(grep -c '^Clicked on sp_pr_object' "$ERR")" = 3 ] || fail "scrolling: not three picks"
    grep -q '^sp_shore ended$' "$LOG" || fail "scrolling: the puzzle's end script did not run"
    shot="$SHOT"
    # The run: the door faded away, the near strip where it stood.
    SHOT="$HOST_TMP/run.ppm"
    [ "$(pixel 500 420)" = "$(pixel 700 420)" ] || fail "scrolling: the door still shows: $(pixel 500 420)"
    # The bill at its end: the rule above the total, the Continue and Restart buttons gone.
    SHOT="$HOST_TMP/bill.ppm"
    [ "$(pixel 512 407)" = "60 60 50" ] || fail "scrolling: no rule on the bill at (512, 407): $(pixel 512 407)"
    # The finished tally on its pale panel.
    SHOT="$shot"
    [ "$(pixel 282 300)" = "235 225 200" ] || fail "scrolling: no tally panel at (282, 300): $(pixel 282 300)"
    # The raised chapter is in the saved game state.
    run_game scrolling_again --updates=3600 --lua=20:"print('chapter ' .. GetChapter())" --inject-close=30 \
      --click=50:412:464 cheat_sample_hall
    expect_exit 0 scrolling_again
    in_order scrolling_again "^chapter $after\$" '^shutdown$'
    ;;
  shells)
    # The shore's first shell (230, 596)-(294, 660) lies still on the sand; the still shells lie
    # in the band (200, 590)-(780, 662). The HUD's Found counter shows in (300, 716)-(380, 746).
    # The doors: the shore's back to the hall (960, 620), the hall's down to the shore (80, 620).
    # The shore's own clock runs on while it is away: back there, the shot waits 1.5 s of game time.
    fresh="$HOST_TMP/shells_fresh.ppm"
    picked="$HOST_TMP/shells_picked.ppm"
    back="$HOST_TMP/shells_back.ppm"
    again="$HOST_TMP/shells_again.ppm"
    restarted="$HOST_TMP/shells_restarted.ppm"
    rm -rf "$HOME/.local/share"
    run_game shells --updates=6000 --hold=1:sample_shore@1500 --step-shot=2:"$fresh" --click=3:262:625 \
      --hold=4:sample_shore@2500 --step-shot=5:"$picked" --click=6:960:620 --hold=7:sample_hall@1000 \
      --click=8:80:620 --hold=9:sample_shore --lua=10:"DelayedLuaCall('shore_again = 1', 1500)" \
      --hold=11:=shore_again --step-shot=12:"$back" --click=13:262:625 \
      --lua=14:"DelayedLuaCall('picked_again = 1', 1000)" --hold=15:=picked_again --step-shot=16:"$again" \
      --inject-close=17 --click=37:412:464 cheat_sample_shore
    expect_exit 0 shells
    in_order shells "^screenshot $fresh\$" "^screenshot $picked\$" '^exchanged sample_hall$' \
      '^exchanged sample_shore$' "^screenshot $back\$" "^screenshot $again\$" '^shutdown$'
    saved="$(ls -t "$HOME/.local/share/Application Support/"*/user/*_lostate.dat | head -n 1)"
    [ "$(last_state "$saved" sample_shore_shell1)" = 3 ] ||
      fail "shells: the shell picked last is saved as $(last_state "$saved" sample_shore_shell1), not picked (3)"
    run_game shells_restarted --updates=1200 --hold=1:sample_shore@1500 --step-shot=2:"$restarted" \
      --inject-close=3 --click=23:412:464 cheat_sample_shore
    expect_exit 0 shells_restarted
    [ "$(last_state "$saved" sample_shore_shell1)" = 1 ] ||
      fail "shells: the start that shows the shell on the sand saved it as $(last_state "$saved" sample_shore_shell1)"
    red() { SHOT="$1"; count_pixels 230 596 294 660 'r > 200 && g < 90 && b < 90'; }
    counter() { SHOT="$1"; area_sum 300 716 380 746; }
    sand() { SHOT="$1"; area_sum 200 590 780 662; }
    [ "$(red "$fresh")" -gt 300 ] || fail "shells: the first shell is not on the sand at the start"
    [ "$(red "$picked")" -lt 20 ] || fail "shells: the picked shell still lies on the sand"
    [ "$(counter "$picked")" != "$(counter "$fresh")" ] || fail "shells: Found did not count the picked shell"
    for shot in "$back back from the hall" "$restarted in the game started again"; do
      read -r path what <<<"$shot"
      [ "$(sand "$path")" = "$(sand "$fresh")" ] || fail "shells: the shells on the sand $what are not those of the first visit"
      [ "$(counter "$path")" = "$(counter "$fresh")" ] || fail "shells: Found $what does not read 0 as at the first visit"
    done
    [ "$(red "$again")" -lt 20 ] && [ "$(counter "$again")" = "$(counter "$picked")" ] ||
      fail "shells: the shell picked again is not counted as the first pick was"
    ;;
  placewords)
    # The status bar's words show in (262, 4)-(762, 60), over the place's own top band, one colour
    # wherever no words are, as at (100, 30) (a channel off by 8 at most while a close-up's shade
    # fades). The painting (270, 170) puts its words there for 3.5 s;
    # each shot after leaving is taken well inside that time, some 0.7 s of game time after the
    # place left for has come in (or the close-up was closed). The hall's doors: to the shore (80, 620), the cabinet's close-up (710,
    # 450); the HUD's Map (87, 722); the close-up's socket (512, 342), its Close (512, 540).
    bar_marks() {
      SHOT="$1"
      local gr gg gb
      read -r gr gg gb <<<"$(pixel 100 30)"
      count_pixels 262 4 762 60 "(r - $gr) ^ 2 > 64 || (g - $gg) ^ 2 > 64 || (b - $gb) ^ 2 > 64"
    }
    said="$HOST_TMP/words_said.ppm"
    said_there="$HOST_TMP/words_said_there.ppm"
    while read -r route steps; do
      shot="$HOST_TMP/words_$route.ppm"
      rm -rf "$HOME/.local/share" "$said_there"
      # shellcheck disable=SC2086 # the row's steps are words of the command line
      run_game "placewords_$route" --updates=3000 --hold=1:sample_hall@1500 --click=2:270:170 \
        --step-shot=12:"$said" ${steps//SAID/$said_there} --step-shot=70:"$shot" --inject-close=71 \
        --click=91:412:464 cheat_sample_hall
      expect_exit 0 "placewords_$route"
      [ "$(bar_marks "$said")" -gt 200 ] || fail "placewords: $route: the painting's words did not show in the hall"
      if [ -e "$said_there" ]; then
        [ "$(bar_marks "$said_there")" -gt 200 ] || fail "placewords: $route: the close-up's words did not show"
      fi
      [ "$(bar_marks "$shot")" = 0 ] ||
        fail "placewords: $route: words stand in the status bar after the place was left ($(bar_marks "$shot") pixels)"
    done <<'ROWS'
door --click=13:80:620 --hold=14:sample_shore
map --click=13:87:722 --hold=14:map
closeup --click=13:710:450 --hold=14:sample_zoom --move=15:900:650
closeupclose --click=13:710:450 --hold=14:sample_zoom --lua=15:DelayedLuaCall('zoom_in=1',1500) --hold=16:=zoom_in --click=17:512:342 --step-shot=25:SAID --click=26:512:540 --move=27:900:650
ROWS
    # The board (cheat_jb_sample) with 100 jewels (the developer key J): its shop's Buy of the
    # Quartet (737, 479), the shop's close (512, 610); the Quartet's button on the HUD (860, 745),
    # then the HUD's Map and the question's Yes (422, 448). The HUD's message box (375, 688)-(735,
    # 762) on the map then shows what it shows on the map reached from the hall.
    board_map="$HOST_TMP/words_board_map.ppm"
    hovered="$HOST_TMP/words_hovered.ppm"
    rm -rf "$HOME/.local/share"
    run_game placewords_board --updates=6000 --hold=1:dialogue --key=2:106 --click=5:737:479 --click=10:512:610 \
      --hold=11:-dialogue --lua=12:"DelayedLuaCall('shop_shut = 1', 1000)" --hold=13:=shop_shut --move=14:860:745 \
      --lua=15:"DelayedLuaCall('hovered = 1', 800)" --hold=16:=hovered --step-shot=17:"$hovered" --move=18:87:722 \
      --click=19:87:722 --hold=20:dialogue --click=30:422:448 --hold=31:map \
      --lua=32:"DelayedLuaCall('on_map = 1', 1000)" --hold=33:=on_map --step-shot=34:"$board_map" \
      --inject-close=35 --click=55:412:464 cheat_jb_sample
    expect_exit 0 placewords_board
    in_order placewords_board "^screenshot $hovered\$" '^exchanged map$' "^screenshot $board_map\$" '^shutdown$'
    SHOT="$HOST_TMP/words_map.ppm"
    own="$(area_sum 375 688 735 762)"
    SHOT="$hovered"
    [ "$(area_sum 375 688 735 762)" != "$own" ] || fail "placewords: board: the Quartet's message did not show"
    SHOT="$board_map"
    [ "$(area_sum 375 688 735 762)" = "$own" ] ||
      fail "placewords: board: the map's message box does not show the map's own message"
    ;;
  boat)
    # The shore's boat (its picture spans (60, 540)-(180, 600)) takes the player out to the sample
    # jewel board once the shore has shown for half a second.
    run_game boat --updates=3600 --hold=1:sample_shore@500 --click=10:120:570 --hold=20:jb_sample \
      --inject-close=60 --click=80:412:464 cheat_sample_shore
    expect_exit 0 boat
    in_order boat '^exchanged jb_sample$' '^shutdown$'
    grep -q '^Clicked on shore_pr_boat$' "$ERR" || fail "boat: the boat did not take the click"
    ;;
  bonuses)
    rm -f "$SHOT" "${SHOT%.ppm}_hud.ppm"
    run_game bonuses --updates=9000 --seed=7 --bonuses=1:"$SHOT" cheat_jb_sample
    expect_exit 0 bonuses
    # The sixth count also rises by the gold groups the bonuses make.
    drawn='[0-9]+ [0-9]+ [0-9]+ [0-9]+$'
    in_order bonuses '^bonuses shop 100 11111$' \
      '^bonuses bought 5 65 0,0,0,0,1,0 11111$' '^bonuses bought 1 40 1,0,0,0,1,0 11111$' \
      '^bonuses bought 2 28 1,1,0,0,1,0 11110$' '^bonuses bought 4 18 1,1,0,1,1,0 01110$' \
      '^bonuses bought 3 11 1,1,1,1,1,0 00110$' '^bonuses bought 4 1 1,1,1,2,1,0 00000$' \
      "^bonuses drawn jbbonus4.png $drawn" '^bonuses early quadrant 1,1,1,2,1,0 armed 0 marks 0$' \
      '^bonuses granted 6 1,1,1,2,1,1$' "^bonuses drawn map.png $drawn" '^bonuses leave asked$' \
      '^exchanged map$' '^bonuses away 1,1,1,2,1,1$' '^exchanged jb_sample$' '^bonuses back 1,1,1,2,1,1 00000$' \
      "^bonuses drawn jbbonus1.png $drawn" '^bonuses armed 1 0,1,1,2,1,[0-9]+ pattern 1$' \
      '^bonuses used 1 ok 0,1,1,2,1,' \
      "^bonuses drawn jbbonus2.png $drawn" '^bonuses armed 2 0,0,1,2,1,[0-9]+ pattern 2$' \
      '^bonuses used 2 ok 0,0,1,2,1,' \
      "^bonuses drawn jbbonus3.png $drawn" '^bonuses armed 3 0,0,0,2,1,[0-9]+ pattern 3$' \
      '^bonuses used 3 ok 0,0,0,2,1,' \
      "^bonuses drawn jbbonus4.png $drawn" '^bonuses used 4 ok [0-9]+ 0,0,0,1,1,' \
      "^bonuses drawn jbbonus5.png $drawn" '^bonuses armed 5 0,0,0,1,0,[0-9]+ pattern 3$' \
      '^bonuses used 5 ok 0,0,0,1,0,' \
      "^bonuses drawn jbbonus6.png $drawn" '^bonuses armed 6 0,0,0,1,0,[0-9]+ pattern 3$' \
      '^bonuses used 6 ok 0,0,0,1,0,' \
      '^bonuses done 1 0,0,0,1,0,[0-9]+$' '^shutdown$'
    ! grep '^bonuses not drawn' "$LOG" || fail "bonuses: a HUD picture was not found on the frame"
    # Six places, one for each button, each of its picture's 40 x 36.
    places="$(sed -n 's/^bonuses drawn jbbonus[1-6].png //p' "$LOG" | sort -u)"
    [ "$(wc -l <<<"$places")" = 6 ] || fail "bonuses: the buttons were not found at six places: $places"
    while read -r left top right bottom; do
      [ $((right - left)) = 40 ] && [ $((bottom - top)) = 36 ] || fail "bonuses: a button found at $left $top $right $bottom"
    done <<<"$places"
    if grep -q '^bonuses used [0-9] fail' "$LOG"; then fail "bonuses: $(grep '^bonuses used [0-9] fail' "$LOG")"; fi
    # The shop over the board: its panel, every buy button green (affordable).
    [ "$(pixel 300 180)" = "45 35 30" ] || fail "bonuses: no shop panel at (300, 180): $(pixel 300 180)"
    for n in 0 1 2 3 4; do
      y=$((164 + 60 + n * 74 + 16))
      [ "$(pixel 690 $y)" = "40 130 60" ] || fail "bonuses: buy button $((n + 1)) not affordable: $(pixel 690 $y)"
    done
    # In play: the HUD's buttons 1 to 5 on their ground, the sixth grayed.
    SHOT="${SHOT%.ppm}_hud.ppm"
    for x in 842 902 962; do
      [ "$(pixel $x 690)" = "40 40 55" ] || fail "bonuses: no bonus button at ($x, 690): $(pixel $x 690)"
    done
    [ "$(pixel 842 730)" = "40 40 55" ] || fail "bonuses: no bonus button at (842, 730): $(pixel 842 730)"
    [ "$(pixel 902 730)" = "40 40 55" ] || fail "bonuses: no bonus button at (902, 730): $(pixel 902 730)"
    [ "$(pixel 962 730)" = "40 40 40" ] || fail "bonuses: the sixth is not grayed: $(pixel 962 730)"
    ;;
  replay)
    shots="$HOST_TMP/out/shots"
    run_game replay --replay="$HERE/replay_smoke.txt" --shots="$shots" --fixed-step --seed=5 \
      --record="$HOST_TMP/recorded.txt"
    expect_exit 0 replay
    in_order replay '^screen |^menu ' '^dialog new_profile_dialog$' "^shot $shots/new_profile.png\$" '^replay done$' \
      '^frame times per screen' '^menu  *[0-9]' '^shutdown$'
    # A 1024 x 768 PNG: its signature, then the header's width and height.
    [ "$(od -An -tx1 -N8 "$shots/new_profile.png" | tr -d ' ')" = 89504e470d0a1a0a ] || fail "replay: the shot is no PNG"
    [ "$(od -An -tu1 -j16 -N8 "$shots/new_profile.png" | tr -s ' ')" = " 0 0 4 0 0 0 3 0" ] ||
      fail "replay: the shot is not 1024 x 768"
    grep -q '^menu  *[0-9]' "$shots/frame-times.txt" || fail "replay: no frame-time table beside the shots"
    # The recording: the player's input with the waits that find the game where it was.
    rec="$HOST_TMP/recorded.txt"
    grep -v '^wait ms \|^#' "$rec" >"$HOST_TMP/recorded.steps"
    printf '%s\n' 'wait screen menu' 'move 512 444  # menu' 'click 512 324  # menu' 'wait dialog new_profile_dialog' \
      'click 512 356  # menu, dialog new_profile_dialog' 'type Adam  # menu, dialog new_profile_dialog' \
      'key Backspace  # menu, dialog new_profile_dialog' >"$HOST_TMP/expected.steps"
    diff "$HOST_TMP/expected.steps" "$HOST_TMP/recorded.steps" >&2 || fail "replay: the recording differs"
    # Played back (and recorded again), it gives the same input; the game is left to quit after it.
    run_game replay_recorded --replay="$rec" --fixed-step --seed=5 --record="$HOST_TMP/again.txt"
    expect_exit 0 replay_recorded
    in_order replay_recorded '^dialog new_profile_dialog$' '^replay done$' '^shutdown$'
    grep -v '^wait ms \|^#' "$HOST_TMP/again.txt" | diff "$HOST_TMP/recorded.steps" - >&2 ||
      fail "replay: the replayed recording records differently"
    # Failures name the script's line.
    printf '%s\n' '# bad' 'wait screen menu' 'jump 1 2' >"$HOST_TMP/bad.txt"
    run_game replay_bad --replay="$HOST_TMP/bad.txt"
    expect_exit 1 replay_bad
    grep -q '^replay failed: line 3: unknown line "jump 1 2"$' "$LOG" || fail "replay: the unknown line is not named"
    printf '%s\n' 'wait screen menu' 'wait screen nowhere 500' >"$HOST_TMP/late.txt"
    run_game replay_late --replay="$HOST_TMP/late.txt" --fixed-step
    expect_exit 1 replay_late
    in_order replay_late '^replay failed: line 2: no screen nowhere within 500 ms \(screen menu\)$' '^shutdown$'
    printf '%s\n' 'wait screen menu' 'wait ms 100' 'wait ms 100' >"$HOST_TMP/error.txt"
    run_game replay_error --replay="$HOST_TMP/error.txt" --fixed-step --lua=5:"DoesNotExist()"
    expect_exit 1 replay_error
    grep -q '^replay failed: line [12]: the engine logged ".*Lua Error: .*"$' "$LOG" || fail "replay: the Lua error did not end the run"
    # A fixed step: 60 updates are one second of the host's clock, and "wait ms" counts that clock.
    printf '%s\n' 'wait screen menu' 'wait ms 1500' >"$HOST_TMP/clock.txt"
    run_game replay_clock --replay="$HOST_TMP/clock.txt" --fixed-step --lua=10:"print('clock ' .. GetTimer())" \
      --lua=70:"print('clock ' .. GetTimer())"
    expect_exit 0 replay_clock
    clocks=($(sed -n 's/^clock //p' "$LOG"))
    [ "${#clocks[@]}" = 2 ] && [ $((clocks[1] - clocks[0])) = 1000 ] ||
      fail "replay: 60 fixed steps took ${clocks[*]} on the host's clock"
    ;;
  lockeddoor)
    # The door at (940, 370); the floor's key piece (480, 600)-(576, 640); the status bar's ground
    # (30, 30, 30) and its light words, shot 1 s after the click (faded in at 0.3 s, out from 3 s).
    before="$HOST_TMP/before_door.ppm"
    rm -f "$SHOT" "$before"
    run_game lockeddoor --updates=3600 --hold=1:sample_room@1000 --move=2:930:380 --step-shot=4:"$before" \
      --click=6:940:370 --lua=7:"DelayedLuaCall('told = 1', 1000)" --hold=8:=told --step-shot=9:"$SHOT" \
      --inject-close=20 --click=40:412:464 cheat_sample_room
    expect_exit 0 lockeddoor
    in_order lockeddoor "^screenshot $before\$" '^status-bar The door is locked\. Its key lies somewhere in the room\.$' \
      "^screenshot $SHOT\$"
    grep -q '^Clicked on room_pr_door$' "$ERR" || fail "lockeddoor: the door took no click"
    # Told: the bar's ground and words where it stands, none of its ground on the key piece, whose
    # gold shows (its sparkles cover some of it, now more, now less).
    ground="r == 30 && g == 30 && b == 30"
    [ "$(count_pixels 262 4 762 60 "$ground")" -gt 20000 ] || fail "lockeddoor: no status bar drawn"
    words="$(count_pixels 262 4 762 60 'r > 180 && g > 180 && b > 180')"
    [ "$words" -gt 200 ] || fail "lockeddoor: no words on the status bar ($words light pixels)"
    covered="$(count_pixels 480 600 576 640 "$ground")"
    [ "$covered" = 0 ] || fail "lockeddoor: the message lies over the floor's key piece ($covered pixels)"
    gold="$(count_pixels 480 600 576 640 'r > 150 && g > 110 && b < 90')"
    [ "$gold" -gt 300 ] || fail "lockeddoor: no key piece on the floor beside the message ($gold gold pixels)"
    SHOT="$before"
    [ "$(count_pixels 262 4 762 60 'r > 180 && g > 180 && b > 180')" -lt 20 ] ||
      fail "lockeddoor: words on the status bar before the click"
    ;;
  driftrestart)
    # As in "scrolling": the door (512, 400), the intro's Close (512, 477), three picks on the run; the
    # evaluation's Restart at (641, 535). The pointer rests at (900, 600), off what the shots compare.
    rm -f "$SHOT"
    run_game driftrestart --updates=13800 --hold=1:loaded --move=50:900:600 --step-shot=55:"$HOST_TMP/first.ppm" \
      --click=60:512:400 --hold=70:dialogue --click=90:512:477 --hold=100:-dialogue --hold=110:scrolling \
      --click=112:44:354 --click=116:128:354 --click=120:212:354 --time-up=130 --hold=140:dialogue \
      --click=150:641:535 --hold=160:-dialogue --move=165:900:600 --step-shot=200:"$HOST_TMP/restart.ppm" \
      --step-shot=500:"$HOST_TMP/still.ppm" --click=510:512:400 --hold=520:dialogue --click=540:512:477 \
      --hold=550:-dialogue --hold=560:scrolling --time-up=620 --hold=630:dialogue \
      --step-shot=631:"$HOST_TMP/again.ppm" --inject-close=640 --click=660:412:464 cheat_sp_shore
    expect_exit 0 driftrestart
    in_order driftrestart '^set clicked sp_pr_door$' '^time-up$' '^evaluation ' '^set clicked sp_pr_door$' \
      '^countdown ' '^time-up$' '^shutdown$'
    [ "$(grep -c '^Clicked on sp_pr_object' "$ERR")" = 3 ] || fail "driftrestart: not three picks"
    # The clock full: 60 updates (1 s) of the restarted run off the scene timer's 30 s, give or take one.
    left="$(awk '$1 == "countdown" { c = $2 } $0 == "time-up" { t = c } END { print t }' "$LOG")"
    [ "$left" -le 29020 ] && [ "$left" -ge 28950 ] || fail "driftrestart: the restarted run's clock: $left ms"
    # The second evaluation's Restart unlit, the pointer on neither button.
    SHOT="$HOST_TMP/again.ppm"
    [ "$(pixel 600 525)" = "120 90 40" ] || fail "driftrestart: the Restart button is drawn lit: $(pixel 600 525)"
    # The first start's play area and HUD, the pointer's place aside, again after the Restart, and
    # again 300 updates on: the door, the objects where the layers start, no jewels on the HUD.
    SHOT="$HOST_TMP/first.ppm"
    first="$(area_sum 0 0 1024 560) $(area_sum 0 683 1024 768)"
    [ "$(pixel 500 420)" = "150 100 60" ] || fail "driftrestart: no door at the first start: $(pixel 500 420)"
    for shot in restart still; do
      SHOT="$HOST_TMP/$shot.ppm"
      [ "$(pixel 500 420)" = "150 100 60" ] || fail "driftrestart: no door after the Restart ($shot): $(pixel 500 420)"
      [ "$(pixel 44 354)" = "242 109 109" ] || fail "driftrestart: the first object is not back ($shot): $(pixel 44 354)"
      [ "$(area_sum 0 0 1024 560) $(area_sum 0 683 1024 768)" = "$first" ] ||
        fail "driftrestart: the puzzle after the Restart ($shot) is not as at its first start"
    done
    ;;
  driftstart)
    # The shore's door to the drift at (860, 620); the open bar's ground would lie at (700, 760).
    rm -f "$SHOT"
    run_game driftstart --updates=3600 --lua=1:"NewProfileDialogCancel()" --hold=1:sample_shore@500 \
      "--lua=5:SetLOState('Whole_chapter_toggle', 5000)" --move=10:860:600 --click=12:860:620 \
      --hold=13:sp_shore@1500 "--lua=14:print('mark drift')" --step-shot=14:"$SHOT" --inject-close=30 \
      --click=50:412:464 cheat_sample_shore
    expect_exit 0 driftstart
    grep -q '^Clicked on shore_pr_door_sp$' "$ERR" || fail "driftstart: the door to the drift took no click"
    in_order driftstart '^exchanged sp_shore$' '^mark drift$' "^screenshot $SHOT\$"
    ! grep -q '^inventory-bar open$' "$LOG" || fail "driftstart: the empty inventory bar opened"
    [ "$(pixel 700 760)" != "70 60 50" ] || fail "driftstart: the inventory bar is drawn open at (700, 760)"
    ;;
  chapterend)
    # The shore's door to the puzzle spans (820, 560)-(900, 680); the puzzle's door, the intro's
    # Close, the evaluation's Continue and the tally's Close as in "scrolling"; the menu's Play
    # (512, 324), pressed once the menu has faded in (1.5 s of game time, its own clock ran before),
    # and the restart question's No (602, 449). A cheat start has no profile: the first one is made.
    picks="for _, n in ipairs({'sample_room_chest_1', 'sample_room_vase_1', 'sample_room_key_1',
      'sample_room_key_2', 'sample_room_clock_1', 'sample_room_gem_1', 'sample_hall_candle_1',
      'sample_hall_book_1', 'sample_hall_coin_1'}) do SetLOState(n, 3) end"
    rm -f "$SHOT"
    run_game chapterend --updates=18000 --lua=1:"NewProfileDialogCancel()" --hold=1:sample_shore@500 --click=10:860:620 \
      --lua=30:"print('toggle ' .. GetLOState('Whole_chapter_toggle') .. ' chapter ' .. GetChapter())" \
      --lua=31:"$picks" \
      --lua=32:"print('rounds ' .. GetLOState('sample_room_timekeeper') .. ' ' .. GetLOState('sample_hall_timekeeper') .. ' toggle ' .. GetLOState('Whole_chapter_toggle'))" \
      --click=40:860:620 --hold=50:sp_shore@500 --click=60:512:400 --hold=70:dialogue --click=90:512:477 \
      --hold=100:-dialogue --hold=110:scrolling --time-up=130 --hold=140:dialogue --click=150:382:536 \
      --hold=160:-dialogue --hold=170:dialogue --click=175:512:384 --click=180:512:384 --click=185:512:384 \
      --hold=200:tally --click=210:512:584 --hold=220:-dialogue --hold=230:menu \
      --lua=240:"print('complete ' .. tostring(IsGameComplete()) .. ' chapter ' .. GetChapter())" \
      --lua=241:"DelayedLuaCall('menu_in = true', 1500)" --hold=242:=menu_in \
      --click=250:512:324 --hold=260:dialogue --step-shot=261:"$SHOT" --click=270:602:449 --hold=280:-dialogue \
      --lua=290:"print('still complete ' .. tostring(IsGameComplete()))" --inject-close=300 --click=320:412:464 \
      cheat_sample_shore
    expect_exit 0 chapterend
    in_order chapterend '^mainloop started$' "^status-bar $unsearched\$" '^toggle 4002 chapter 0$' \
      '^rounds 5000 5000 toggle 5000$' \
      '^exchanged sp_shore$' '^set clicked sp_pr_door$' '^time-up$' '^evaluation ' '^tally 6 ' \
      '^sp_shore ended$' '^exchanged menu$' '^complete true chapter 1$' "^screenshot $SHOT\$" \
      '^still complete true$' '^shutdown$'
    # The first click on the shore's door was refused: one way into the puzzle, after the rounds.
    [ "$(grep -c '^Clicked on shore_pr_door_sp$' "$ERR")" = 2 ] || fail "chapterend: the door did not take both clicks"
    [ "$(grep -c '^exchanged sp_shore$' "$LOG")" = 1 ] || fail "chapterend: the puzzle came in more than once"
    ! grep -E 'Lua [Ee]rror|ERROR:' "$ERR" || fail "chapterend: the scripts logged an error"
    # The restart question on its panel, not a new game.
    ! grep -q '^exchanged \(cutscene1\|map\)$' "$LOG" || fail "chapterend: Play started a new game"
    [ "$(pixel 360 430)" = "40 160 60" ] && [ "$(pixel 545 430)" = "170 50 50" ] ||
      fail "chapterend: no restart question's Yes and No: $(pixel 360 430), $(pixel 545 430)"
    ;;
  bonus)
    # The menu's Bonus (920, 704); the board's shop closes at (512, 610); on the bonus menu, centred, the first puzzle (352, 229), the
    # first board (692, 229) and the strategy guide (342, 616); the locks of the second entries at
    # (213, 265) and (553, 265), none beside the first ones at (213, 229) and (553, 229). The menu's
    # own clock starts with the game: 1.5 s of it have it faded in.
    rm -f "$SHOT"
    run_game bonus --updates=12000 --seed=7 --lua=1:"NewProfileDialogCancel()" --lua=2:"SetGameCompleted(true)" \
      --hold=3:menu@1500 --click=5:920:704 --hold=6:dialogue --step-shot=7:"$SHOT" --click=10:352:229 \
      --hold=11:bp_pipes2 --hold=12:bp_pipes2@1000 --lua=13:"LeaveBackFrom('bp_pipes2')" --hold=14:menu \
      --hold=15:dialogue --click=20:692:229 --hold=21:jb_bonus1 --hold=22:dialogue --click=23:512:610 \
      --hold=24:-dialogue --hold=25:jb_bonus1@1000 --lua=26:"LeaveBackFrom('jb_bonus1')" --hold=27:menu \
      --hold=28:dialogue --click=33:342:616 --hold=34:strategy_guide \
      --lua=35:"print('bonus ' .. tostring(IsGameComplete()))" --inject-close=43 --click=63:412:464 cheat_menu
    expect_exit 0 bonus
    in_order bonus "^screenshot $SHOT\$" '^exchanged bp_pipes2$' '^exchanged menu$' '^exchanged jb_bonus1$' \
      '^exchanged menu$' '^exchanged strategy_guide$' '^bonus true$' '^shutdown$'
    ! grep -E 'Lua [Ee]rror|ERROR:' "$ERR" || fail "bonus: the scripts logged an error"
    lock="150 40 40"
    [ "$(pixel 213 265)" = "$lock" ] && [ "$(pixel 553 265)" = "$lock" ] ||
      fail "bonus: the second puzzle or board is not locked: $(pixel 213 265), $(pixel 553 265)"
    [ "$(pixel 213 229)" != "$lock" ] && [ "$(pixel 553 229)" != "$lock" ] ||
      fail "bonus: the first puzzle or board is locked"
    ;;
  halldoors)
    # The signs: pipes (632, 130), board (772, 130), pairs (702, 180); the board's shop closes at
    # (512, 610), the cheat window's S wins it; the HUD's Menu (34, 724), the pause's Resume
    # (512, 403). Each screen is held on for
    # 1.5 s of game time after it came in (its own clock ran before when it had shown already).
    # The signs' writing is shot before the hall's first marking sparkles (2.5 s of play) and while
    # they would show (to about 5.5 s).
    plain="$HOST_TMP/signs_plain.ppm"
    later="$HOST_TMP/signs_later.ppm"
    run_game halldoors --updates=7200 --hold=1:sample_hall@1500 --step-shot=2:"$plain" \
      --hold=3:sample_hall@4000 --step-shot=4:"$later" --click=5:632:130 --hold=10:pipes_sample@500 \
      --lua=11:"LeaveBackFrom('pipes_sample')" --hold=12:sample_hall --lua=13:"DelayedLuaCall('hall_in = 1', 1500)" \
      --hold=14:=hall_in --click=15:772:130 --hold=20:jb_sample --hold=21:dialogue --click=22:512:610 \
      --hold=23:-dialogue --hold=24:jb_sample@3000 --key=25:115 \
      --hold=26:sample_hall --lua=27:"DelayedLuaCall('hall_in = 2', 1500)" --hold=28:"=hall_in == 2" \
      --click=29:34:724 --click=60:512:403 --click=90:702:180 --hold=95:similarity_sample --inject-close=105 \
      --click=125:412:464 cheat_sample_hall
    expect_exit 0 halldoors
    in_order halldoors '^set clicked hall_pr_sign_pipes$' '^exchanged pipes_sample$' '^exchanged sample_hall$' \
      '^set clicked hall_pr_sign_board$' '^exchanged jb_sample$' '^exchanged sample_hall$' '^modal pause$' \
      '^set clicked hall_pr_sign_pairs$' '^exchanged similarity_sample zoom ' '^shutdown$'
    grep -q '^LEAVING BACK FROM JB: jb_sample$' "$ERR" || fail "halldoors: the board was not won"
    ! grep -q '^exchanged map$' "$LOG" || fail "halldoors: a way back led to the map"
    # The second row's signs (pairs, lock, shelf at (670, 160)-(874, 200)) read the same: no
    # sparkles over their writing.
    SHOT="$plain"
    white="$(count_pixels 666 156 880 204 'r > 200 && g > 200 && b > 200')"
    SHOT="$later"
    [ "$(count_pixels 666 156 880 204 'r > 200 && g > 200 && b > 200')" = "$white" ] ||
      fail "halldoors: sparkles over the signs' writing"
    ;;
  diary)
    # The HUD's diary button (118, 700)-(166, 748); the info window's Close (512, 477).
    rm -f "$SHOT"
    run_game diary --updates=4800 --hold=1:sample_room@1000 --click=5:142:724 --hold=10:notebook --hold=20:dialogue \
      --step-shot=21:"$SHOT" --click=30:512:477 --hold=40:-dialogue --inject-close=60 --click=80:412:464 \
      cheat_sample_room
    expect_exit 0 diary
    in_order diary '^exchanged notebook$' "^screenshot $SHOT\$" '^visited .*diary' '^shutdown$'
    # The window's Close button on its frame.
    [ "$(pixel 470 477)" = "90 60 30" ] || fail "diary: no info window's Close at (470, 477): $(pixel 470 477)"
    ;;
  zoomgem)
    # The real HUD's inventory bar over the close-up: the pointer on the strip's bar region
    # (330, 730) opens it, the gem's slot (302, 706) and the socket (512, 342) take a click
    # each. The room's and the hall's clicks are the doors check's; each wait is game time. The
    # empty socket is clicked once the painting's text (3.5 s) has left the status bar.
    lever="$HOST_TMP/lever.ppm"
    said="$HOST_TMP/said.ppm"
    bar="$HOST_TMP/bar.ppm"
    tip="$HOST_TMP/tip.ppm"
    placed="$SHOT"
    rm -f "$placed" "$tip" "$bar" "$said" "$lever"
    run_game zoomgem --updates=7200 --seed=7 --sounds --hold=1:sample_room@1000 \
      --click=5:644:324 --click=35:528:620 --click=65:868:200 --click=125:940:370 \
      --hold=130:sample_hall --hold=131:sample_hall@1500 --click=135:630:590 --move=140:250:600 \
      --lua=141:"DelayedLuaCall('on_lever = 1', 1000)" --hold=142:=on_lever --step-shot=143:"$lever" \
      --press=155:250:600 --move=165:350:600 --move=175:440:600 --release=185:440:600 \
      --click=215:270:170 --click=235:710:450 --hold=240:sample_zoom \
      --lua=241:"DelayedLuaCall('zoom_in = 1', 3500)" --hold=242:=zoom_in --click=243:512:342 \
      --lua=244:"DelayedLuaCall('said = 1', 1000)" --hold=245:=said --step-shot=246:"$said" --move=253:330:730 \
      --lua=254:"DelayedLuaCall('bar_open = 1', 600)" --hold=255:=bar_open --step-shot=256:"$bar" \
      --move=257:302:706 --lua=257:"DelayedLuaCall('tip = 1', 1200)" --hold=257:=tip --step-shot=258:"$tip" \
      --click=260:302:706 --click=270:512:342 --hold=271:"=GetLOState('sample_zoom_socket') == 2" \
      --lua=272:"DelayedLuaCall('placed = 1', 3000)" --hold=273:=placed --step-shot=274:"$placed" \
      "--lua=280:print('socket ' .. GetLOState('sample_zoom_socket') .. ' gem ' .. GetLOState('sample_gem') .. ' puzzle ' .. GetLOState('sample_zoom_puzzle'))" \
      --inject-close=290 --click=310:412:464 cheat_sample_room
    expect_exit 0 zoomgem
    in_order zoomgem '^exchanged sample_hall$' "^screenshot $lever\$" '^set clicked hall_pr_cabinet$' \
      '^exchanged sample_zoom zoom ' \
      "^screenshot $said\$" '^set entered hud_rg_advcontainer$' "^screenshot $bar\$" "^screenshot $tip\$" \
      '^set clicked zoom_pr_socket$' '^sound bp_win$' "^screenshot $placed\$" '^socket 2 gem 1000 puzzle 5000$' \
      '^shutdown$'
    ! grep -v '^ALSA lib' "$ERR" | grep -i -E 'error|fatal' || fail "zoomgem: the engine logged an error"
    # The pointer resting on the lever: its tooltip (how to move it) right of the pointer.
    SHOT="$lever"
    words="$(count_pixels 260 612 480 656 'r > 200 && g > 200 && b > 200')"
    [ "$words" -gt 200 ] || fail "zoomgem: no tooltip beside the lever ($words light pixels)"
    # The empty socket's text, how to take the gem, in both lines of the status bar (272, 8)-(752, 56).
    SHOT="$said"
    for band in "10 30" "34 54"; do
      read -r top bottom <<<"$band"
      [ "$(count_pixels 272 "$top" 752 "$bottom" 'r > 200 && g > 200 && b > 200')" -gt 200 ] ||
        fail "zoomgem: no line of the socket's text at rows $top to $bottom"
    done
    # The open bar over the darkening: its background and the (green) gem in its first slot in
    # their own colours.
    SHOT="$bar"
    [ "$(pixel 700 760)" = "70 60 50" ] || fail "zoomgem: the open bar is not drawn over the close-up: $(pixel 700 760)"
    gem="$(count_pixels 272 676 332 736 'g > r + 60 && g > b + 30')"
    [ "$gem" -gt 300 ] || fail "zoomgem: no gem in the bar's first slot ($gem green pixels)"
    # The pointer at rest on the gem: its tooltip under it, on the bar, which covers the strip's own
    # words beside it (the jewels' count and label, light on the strip, from x 206).
    SHOT="$tip"
    words="$(count_pixels 173 748 432 768 'r != 70 || g != 60 || b != 50')"
    [ "$words" -gt 100 ] || fail "zoomgem: no tooltip under the gem ($words pixels off the bar's ground)"
    light="$(count_pixels 168 740 262 768 'r > 200 && g > 200 && b > 200')"
    [ "$light" = 0 ] || fail "zoomgem: the strip's words show beside the gem's tooltip ($light light pixels)"
    SHOT="$placed"
    green="$(count_pixels 480 310 546 376 'g > r + 60 && g > b + 30')"
    [ "$green" -gt 100 ] || fail "zoomgem: no gem in the socket ($green green pixels)"
    # The close-up's Skip, below its frame at (412, 572)-(612, 610), is there while the socket
    # waits and gone once the gem is set.
    zoom_skip_shown zoomgem "$said 1" "$placed 0"
    ;;
  shards)
    # The hall's shard at (900, 500), the cabinet at (710, 450), the close-up's shard at (712, 472).
    run_game shards --updates=3600 --hold=1:sample_hall@1500 --click=5:900:500 --hold=6:sample_hall@3000 \
      --click=10:710:450 --hold=15:sample_zoom --click=120:712:472 \
      "--lua=200:print('shards ' .. GetShardStatus() .. ' hall ' .. GetLOState('sample_hall_jbshard2') .. ' zoom ' .. GetLOState('sample_zoom_jbshard3'))" \
      --inject-close=220 --click=240:412:464 cheat_sample_hall
    expect_exit 0 shards
    in_order shards '^set clicked hall_pr_jbshard$' '^exchanged sample_zoom zoom ' '^set clicked zoom_pr_jbshard$' \
      '^shards <b>2/3</b> hall 3 zoom 3$' '^shutdown$'
    ;;
  talk)
    # The lamp at (512, 280); the talk's last line starts 13 s into it and shows 3.5 s; the talk is
    # looked at 21 s (1300 updates) after the click, the lamp's words a second after the next.
    told="$HOST_TMP/told.ppm"
    rm -f "$SHOT"
    run_game talk --updates=4000 --seed=7 --sounds --hold=1:sample_hall@1000 --click=5:512:280 \
      --hold=10:sample_talk --step-shot=1300:"$SHOT" "--lua=1301:print('lamp ' .. GetLOState('sample_hall_to_talk'))" \
      --click=1310:512:280 --step-shot=1370:"$told" --inject-close=1400 --click=1420:412:464 cheat_sample_hall
    expect_exit 0 talk
    in_order talk '^exchanged sample_talk zoom ' '^balloons .*So you came after all' '^balloons .*Where is the keeper' \
      '^balloons .*Even the code of the lock' '^balloons .*The map will show me the way back' \
      "^screenshot $SHOT\$" '^lamp 3001$' '^sound info$' "^screenshot $told\$" '^shutdown$'
    [ "$(grep -c '^exchanged sample_talk' "$LOG")" = 1 ] || fail "talk: the talk opened again once all was told"
    # Closed: no left edge of the close-up's gold frame at (196, 230)-(216, 530).
    frame="$(count_pixels 196 230 216 530 'r > 180 && g > 150 && b < 120')"
    [ "$frame" -lt 200 ] || fail "talk: the close-up's frame is still drawn after the last line ($frame gold pixels)"
    SHOT="$told"
    words="$(count_pixels 262 4 762 60 'r > 200 && g > 200 && b > 200')"
    [ "$words" -gt 200 ] || fail "talk: no words from the lamp once all was told ($words light pixels)"
    ;;
  talkend)
    # The lamp at (512, 280); the talk's lines start 1, 5, 9 and 13 s into the talk and show 3.5 s
    # each, fading in and out over 0.5 s. A line is cut 0.15 s (coming in), 1.5 s (shown), 3 s (late)
    # or 3.7 s (fading, after its time) after its start, on the talk's own time. The talk's Close and
    # the close-up's at (512, 548), the cabinet at (710, 450), the HUD's Map at (87, 722) and Notes at
    # (141, 722), the notebook's first info window's Close at (512, 477), its left arrow at (100, 674),
    # its index at (512, 34) and its way back at (960, 34), the pause's Resume at (512, 410) and Menu at
    # (512, 454), and its question's Yes at (412, 449).
    lines=('So you came after all. Nobody has lit the lantern for years.'
      'The notebook led me here. Where is the keeper?'
      'Gone, but he wrote everything down. Even the code of the lock is in his notebook.'
      'Then I will read it. The map will show me the way back.')
    # said PATTERN...: the talk's balloons once lines matching the patterns have come, in order, one
    # a line: "<start> <end> <close-up's visibility at the start> <when it last came in> <words>",
    # times in game ms ("-" for an end not seen), visibility 1 for shown (come in).
    said() {
      awk -v from="$(printf '%s\n' "$@")" '
        BEGIN { n = split(from, want, "\n"); at = 1 }
        at <= n { if ($0 ~ want[at]) at++; next }
        /^zoomin sample_talk / { vis = $3; if ($3 == 1) came = $5; next }
        /^zoomin / { vis = -1; next }
        /^balloons-at / { t = $2; next }
        /^balloons / { w = substr($0, 10)
          if (cur != "") { print start, t, svis, scame, cur; cur = "" }
          if (w != "-") { cur = w; start = t; svis = vis; scame = came == "" ? "-" : came } }
        END { if (cur != "") print start, "-", svis, scame, cur }' "$LOG"
    }
    # told_from WHAT FIRST COME SAID: SAID is the talk's lines from line FIRST to the last, in order,
    # each shown its full 3.5 s of game time (a frame less at most) and once; with COME, the first
    # starts once the talk has come in, and within 1.5 s of it.
    told_from() {
      local what="$1" first="$2" come="$3" n="$2" start end vis came words
      while read -r start end vis came words; do
        [ "$n" -le 4 ] || fail "$what: said \"$words\" after the last line:
$4"
        [ "$words" = "${lines[n - 1]}" ] || fail "$what: said \"$words\" where line $n was due:
$4"
        [ "$end" != - ] && [ $((end - start)) -ge 3480 ] ||
          fail "$what: line $n shown from $start to $end ms of game time, not its 3.5 s:
$4"
        if [ "$n" = "$first" ] && [ -n "$come" ]; then
          [ "$vis" = 1 ] || fail "$what: line $n said while the talk came in or went (visibility $vis)"
          [ $((start - came)) -le 1500 ] || fail "$what: line $n said $((start - came)) ms after the talk came in"
        fi
        n=$((n + 1))
      done <<<"$4"
      [ "$n" = 5 ] || fail "$what: the talk stopped before its line $n:
$4"
    }
    while read -r name line moment route; do
      case "$moment" in
        appearing) cut=150 ;;
        shown) cut=1500 ;;
        late) cut=3000 ;;
        fading) cut=3700 ;;
      esac
      # Each route ends or holds the talk from step 15 on. An ending's "gone" is marked once the talk
      # has had time to go (it fades out over 0.8 s); then, where the hall is left to it, the lamp
      # opens the talk again. A hold (the pause's Escape, the window's focus lost) is ended by the
      # pause's Resume 11 s of play later.
      kind=end budget=2200
      case "$route" in
        close)
          steps=(--click=15:512:548 "--lua=120:print('mark gone')" --click=130:512:280 --hold=135:sample_talk) ;;
        cabinet)
          steps=(--click=15:512:548 --click=130:710:450 --hold=135:sample_zoom "--lua=136:DelayedLuaCall('zoomed = 1', 1000)"
            --hold=137:=zoomed "--lua=138:print('mark gone')" --click=140:512:548 "--hold=141:=not ZoominActive('sample_zoom')"
            "--lua=142:DelayedLuaCall('back = 1', 1000)" --hold=143:=back --click=150:512:280 --hold=155:sample_talk) ;;
        script)
          steps=("--lua=15:EnterZoomin(1, 'sample_zoom')" --hold=16:sample_zoom "--lua=17:DelayedLuaCall('zoomed = 1', 1000)"
            --hold=18:=zoomed "--lua=19:print('mark gone')" --click=20:512:548 "--hold=21:=not ZoominActive('sample_zoom')"
            "--lua=22:DelayedLuaCall('back = 1', 1000)" --hold=23:=back --click=30:512:280 --hold=35:sample_talk) ;;
        map) kind=leave budget=900 steps=(--click=15:87:722 --hold=16:map --step-shot=100:"$SHOT" "--lua=101:print('mark gone')") ;;
        notes) kind=leave budget=900 steps=(--click=15:141:722 --hold=16:notebook --step-shot=100:"$SHOT" "--lua=101:print('mark gone')") ;;
        menu) kind=leave budget=900 steps=(--key=15:27 --click=115:512:454 --click=165:412:449 --hold=170:menu --step-shot=260:"$SHOT"
          "--lua=261:print('mark gone')") ;;
        # The notebook's pages turned, then its way back to the hall.
        notesback)
          steps=(--click=15:141:722 --hold=16:notebook "--lua=17:print('mark gone')" --hold=18:dialogue --click=20:512:477
            --hold=21:-dialogue --click=100:100:674 --click=200:512:34 --click=300:960:34 --hold=301:sample_hall
            --click=400:512:280 --hold=401:sample_talk) ;;
        pause) kind=hold steps=(--key=15:27 --click=700:512:410) ;;
        focus) kind=hold steps=(--focus-gain=14 --focus-loss=15 --focus-gain=500 --click=600:512:410) ;;
        # The pause's close request saves and quits; the next start opens the talk again.
        restart) kind=restart budget=1200 steps=(--key=15:27 --inject-close=40) ;;
      esac
      # Each case on a user folder of its own: no save of another case's talk.
      rm -rf "$HOME" "$SHOT"
      mkdir -p "$HOME"
      run_game "talkend_$name" --updates="$budget" --hold=1:sample_hall@1000 --click=5:512:280 --hold=10:sample_talk \
        "--hold=11:=GetLOState('sample_talk_line$line') == 5000" "--lua=12:DelayedLuaCall('cut = 1', $cut)" --hold=13:=cut \
        "--lua=14:print('mark cut')" "${steps[@]}" cheat_sample_hall
      expect_exit 0 "talkend $name"
      # The cut line's balloon as a pattern.
      cutline="^balloons $(printf '%s' "${lines[line - 1]}" | sed 's/[][\\.*^$?+(){}|/]/\\&/g')\$"
      # The line said again after an ending: the one cut, or the next when it had shown its time.
      again="$line"
      [ "$moment" = fading ] && again=$((line + 1))
      case "$kind" in
        hold)
          in_order "talkend $name" "$cutline" '^mark cut$' '^modal pause$' '^modal game$' '^time up$'
          # Held, the talk goes on where it stood: no line lost or cut short, none started in a burst.
          told_from "talkend $name" 1 "" "$(said '^exchanged sample_talk ')"
          ;;
        restart)
          in_order "talkend $name" "$cutline" '^mark cut$' '^shutdown$'
          run_game "talkend_${name}_again" --updates=1500 \
            "--lua=1:print('saved ' .. GetLOState('sample_talk_line$line') .. ' ' .. GetLOState('sample_talk_told$line'))" \
            --hold=2:sample_hall@1000 --click=5:512:280 --hold=10:sample_talk cheat_sample_hall
          expect_exit 0 "talkend $name again"
          # The save holds the line as started and not told.
          in_order "talkend $name again" '^saved 5000 4001$' '^exchanged sample_talk ' '^time up$'
          told_from "talkend $name again" "$again" come "$(said '^exchanged sample_talk ')"
          ;;
        *)
          in_order "talkend $name" "$cutline" '^mark cut$' '^mark gone$' '^time up$'
          # The balloons once the talk has gone: none, and none after until the talk is exchanged in again.
          left="$(awk '/^balloons / { b = substr($0, 10) } /^mark gone$/ { gone = 1; print "gone: " b }
            gone && /^exchanged sample_talk / { exit } gone && /^balloons / && b != "-" { print "after: " b }' "$LOG")"
          [ "$left" = "gone: -" ] || fail "talkend $name: a balloon of the talk left behind:
$left"
          if [ "$kind" = leave ]; then
            # The talk's frame, gold along its top edge at y 126-146, is not drawn over the next screen.
            frame="$(count_pixels 220 128 800 146 'r > 180 && g > 150 && b < 120')"
            [ "$frame" -lt 200 ] || fail "talkend $name: the talk is still drawn over the next screen ($frame gold pixels)"
          else
            # Open again: the line cut while it still showed is said again, in full, once the talk has come
            # in; then the talk goes on to its end.
            told_from "talkend $name" "$again" come "$(said '^mark gone$' '^exchanged sample_talk ')"
          fi
          ;;
      esac
    done <<'CASES'
close-appearing 1 appearing close
close-shown 1 shown close
close-fading 1 fading close
close-late3 3 late close
cabinet 1 shown cabinet
script 1 shown script
map-appearing 1 appearing map
map-shown 1 shown map
notes 1 shown notes
notesback 2 shown notesback
menu 1 shown menu
pause-appearing 1 appearing pause
pause-shown 1 shown pause
pause-late 2 late pause
pause-fading 1 fading pause
focus-shown 1 shown focus
focus-late 3 late focus
restart-shown 3 shown restart
restart-appearing 2 appearing restart
CASES
    # lamp_told_after NAME WHAT LUA: a game whose save LUA has made, ended from the hall; the next
    # game clicks the lamp: the talk opened closes by itself and the lamp says all is told.
    lamp_told_after() {
      local name="$1" what="$2"
      rm -rf "$HOME"
      mkdir -p "$HOME"
      run_game "$name" --updates=600 --hold=1:sample_hall@1000 "--lua=5:$3" --key=15:27 --inject-close=40 \
        cheat_sample_hall
      expect_exit 0 "$what"
      run_game "${name}_again" --updates=2100 --hold=2:sample_hall@1000 --click=5:512:280 --hold=10:sample_talk \
        "--hold=11:=not ZoominActive('sample_talk')" "--lua=12:print('lamp ' .. GetLOState('sample_hall_to_talk'))" \
        --click=100:512:280 cheat_sample_hall
      expect_exit 0 "$what again"
      in_order "$what" '^lamp 3001$'
      in_order "$what" '^status-bar The keeper has told all'
    }
    # A save from before the "told" toggles, made in the talk's third line (the first three started):
    # the talk says the third line in full, then the fourth, and not the first two again.
    lamp_told_after talkend_old "talkend old save" "for l = 1, 3 do SetLOState('sample_talk_line' .. l, 5000) end"
    told_from "talkend old save" 3 come "$(said '^exchanged sample_talk ')"
    # The game ended within the second after the last line was told, before the talk closed.
    lamp_told_after talkend_lastsecond "talkend last second" \
      "for l = 1, 4 do SetLOState('sample_talk_line' .. l, 5000) SetLOState('sample_talk_told' .. l, 5000) end"
    ;;
  zoomskip)
    # Skip's words at (470, 578)-(556, 606), its middle (512, 591); the pointer moved off it before
    # the second shot, 3 s (180 updates) after the click.
    waiting="$HOST_TMP/waiting.ppm"
    skipped="$SHOT"
    rm -f "$skipped"
    run_game zoomskip --updates=3600 --hold=1:sample_hall@1000 "--lua=5:EnterZoomin(1,'sample_zoom')" \
      --hold=10:sample_zoom --step-shot=100:"$waiting" --click=110:512:591 --move=120:300:450 \
      --step-shot=300:"$skipped" \
      "--lua=310:print('socket ' .. GetLOState('sample_zoom_socket') .. ' gem ' .. GetLOState('sample_gem') .. ' puzzle ' .. GetLOState('sample_zoom_puzzle'))" \
      --inject-close=320 --click=340:412:464 cheat_sample_hall
    expect_exit 0 zoomskip
    in_order zoomskip "^screenshot $waiting\$" '^sample_zoom_puzzle skipped$' "^screenshot $skipped\$" \
      '^socket 2 gem 1000 puzzle 5000$' '^shutdown$'
    zoom_skip_shown zoomskip "$waiting 1" "$skipped 0"
    SHOT="$skipped"
    green="$(count_pixels 480 310 546 376 'g > r + 60 && g > b + 30')"
    [ "$green" -gt 100 ] || fail "zoomskip: no gem in the socket ($green green pixels)"
    ;;
  inventorybar)
    # Each case brings the pointer down from the play area onto a point as a player would (a few
    # moves, a step apart) and leaves it there at rest for 2.5 s, past the 1.5 s after which the
    # bar's own close looks for the pointer on it; "mark <case>" is printed then, and the bar's
    # state at that line is the last "inventory-bar" line before it. The pointer then goes up to
    # (512, 420) and the bar is given 1 s to close. The bar opens and stays open wherever it is
    # drawn open, (168, 658)-(856, 768): each edge and one past it, and the strip's boxes, in the
    # hall and in its cabinet's close-up.
    steps=()
    at=2
    move() { steps+=("--move=$at:$1:$2"); at=$((at + 1)); }
    mark() { steps+=("--lua=$at:print('mark $1')"); }
    rest() { at=$((at + $1)); }
    leave() {
      move 512 420
      rest 60
    }
    # opens NAME X Y: down at X onto (X, Y), at rest.
    opens() {
      move "$2" 560
      move "$2" 620
      move "$2" "$3"
      rest 150
      mark "$1"
      leave
    }
    # stays NAME X Y: onto (512, 720), which opens the bar, then along the bar to (X, Y), at rest.
    stays() {
      move 512 620
      move 512 720
      rest 40
      move $(((512 + $2) / 2)) $(((720 + $3) / 2))
      move "$2" "$3"
      rest 150
      mark "$1"
      leave
    }
    hall_shot="${SHOT%.ppm}_hall.ppm"
    zoom_shot="$SHOT"
    rm -f "$hall_shot" "$zoom_shot"
    # At rest, the bar still open just before and just after the forced close's 1.5 s.
    move 512 560
    move 512 620
    move 512 720
    rest 84
    mark hall_1.4s
    rest 12
    mark hall_1.6s
    steps+=("--step-shot=$at:$hall_shot")
    rest 54
    mark hall_rest
    leave
    opens hall_open_top 512 658
    opens hall_open_above 512 657
    opens hall_open_left 168 720
    opens hall_open_left_past 167 720
    opens hall_open_right 856 720
    opens hall_open_right_past 857 720
    opens hall_open_bottom_left 168 767
    opens hall_open_score 240 720
    opens hall_open_shards 338 712
    opens hall_open_time 785 714
    opens hall_open_coin 846 714
    stays hall_stay_top 512 658
    stays hall_stay_top_past 512 657
    stays hall_stay_left 168 720
    stays hall_stay_left_past 167 720
    stays hall_stay_right 856 720
    stays hall_stay_right_past 857 720
    # The cabinet's close-up, once its zoom is over; the pointer where the README says.
    steps+=("--click=$at:710:450" "--hold=$((at + 1)):sample_zoom"
      "--lua=$((at + 2)):DelayedLuaCall('zoomed = 1', 1500)" "--hold=$((at + 3)):=zoomed")
    at=$((at + 4))
    move 330 600
    move 330 680
    move 330 730
    rest 150
    mark zoom_rest
    steps+=("--step-shot=$at:$zoom_shot")
    rest 10
    leave
    opens zoom_open_top 512 658
    opens zoom_open_above 512 657
    opens zoom_open_score 240 720
    opens zoom_open_time 785 714
    stays zoom_stay_top 512 658
    stays zoom_stay_top_past 512 657
    run_game inventorybar --updates=12000 --seed=7 --hold=1:sample_hall@1500 "${steps[@]}" \
      --inject-close=$at --click=$((at + 20)):412:464 cheat_sample_hall
    expect_exit 0 inventorybar
    in_order inventorybar "^screenshot $hall_shot\$" '^mark hall_rest$' '^exchanged sample_zoom zoom ' \
      '^mark zoom_rest$' "^screenshot $zoom_shot\$" '^shutdown$'
    states="$(awk '/^inventory-bar / { bar = $2 } /^mark / { print $2, (bar == "" ? "closed" : bar) }' "$LOG")"
    expected="hall_1.4s open
hall_1.6s open
hall_rest open
hall_open_top open
hall_open_above closed
hall_open_left open
hall_open_left_past closed
hall_open_right open
hall_open_right_past closed
hall_open_bottom_left open
hall_open_score open
hall_open_shards open
hall_open_time open
hall_open_coin open
hall_stay_top open
hall_stay_top_past closed
hall_stay_left open
hall_stay_left_past closed
hall_stay_right open
hall_stay_right_past closed
zoom_rest open
zoom_open_top open
zoom_open_above closed
zoom_open_score open
zoom_open_time open
zoom_stay_top open
zoom_stay_top_past closed"
    [ "$states" = "$expected" ] || fail "inventorybar: the bar's states at rest differ:
$(diff <(echo "$expected") <(echo "$states"))"
    # Drawn open under the pointer at rest: the bar's background beside it.
    for SHOT in "$hall_shot" "$zoom_shot"; do
      [ "$(pixel 700 760)" = "70 60 50" ] || fail "inventorybar: no open bar at (700, 760) in $SHOT: $(pixel 700 760)"
    done
    # With the gem carried, in the room, then in the hall its key opens, then in the cabinet's
    # close-up: the pointer at rest on the strip (the band at its top, y 658 to 665, too) keeps the
    # bar open ("mark NAME_rest"), and off the strip and the bar, in one jump or in steps of 2
    # pixels (one an update) up to one past the edge it goes out through, or off the game's window
    # from the open bar, the bar is closed 0.4 s of game time later, its closing half (0.3 s) and a
    # frame or so ("mark NAME"); also when the pointer goes while the bar still rises (6 updates
    # after it came).
    steps=()
    at=2
    # leaves NAME X Y TO_X TO_Y jump|steps|window [UPDATES [SHOT]]: onto (X, Y) as opens does, at rest
    # there 150 updates (or UPDATES; SHOT then), then off to (TO_X, TO_Y), or off the game's window
    # (the window system's leave; once a run).
    leaves() {
      local name="$1" x="$2" y="$3" tx="$4" ty="$5" way="$6" still="${7:-150}" dx dy n i
      move "$x" 560
      move "$x" 620
      move "$x" "$y"
      rest "$still"
      [ "$still" -lt 150 ] || mark "${name}_rest"
      [ -z "${8:-}" ] || steps+=("--step-shot=$at:$8")
      if [ "$way" = steps ]; then
        dx=$((tx - x))
        dy=$((ty - y))
        n=$(((${dx#-} > ${dy#-} ? ${dx#-} : ${dy#-}) / 2))
        for ((i = 1; i < n; i++)); do move $((x + dx * i / n)) $((y + dy * i / n)); done
      fi
      if [ "$way" = window ]; then
        steps+=("--leave-window=$at")
        at=$((at + 1))
      else
        move "$tx" "$ty"
      fi
      steps+=("--lua=$at:DelayedLuaCall('off_$name = 1', 400)" "--hold=$((at + 1)):=off_$name")
      at=$((at + 2))
      mark "$name"
      leave
    }
    # The gem, then its flight into the bar and the bar's own close, as game time.
    steps+=("--hold=1:sample_room@1000" "--click=$at:644:324" "--lua=$((at + 1)):DelayedLuaCall('carried = 1', 3500)"
      "--hold=$((at + 2)):=carried")
    at=$((at + 3))
    leaves room_top 512 660 512 420 jump
    leaves room_top_steps 512 665 512 657 steps
    leaves room_rising 512 660 512 420 jump 6
    # The key's two pieces, the door to the hall.
    steps+=("--click=$at:528:620" "--click=$((at + 30)):868:200" "--click=$((at + 90)):940:370"
      "--hold=$((at + 95)):sample_hall" "--hold=$((at + 96)):sample_hall@1500")
    at=$((at + 97))
    rest_shot="${SHOT%.ppm}_rest.ppm"
    rm -f "$rest_shot"
    leaves hall_top 512 660 512 420 jump 150 "$rest_shot"
    leaves hall_top_past 512 658 512 657 jump
    leaves hall_top_steps 512 665 512 657 steps
    leaves hall_top_left_steps 172 660 166 660 steps
    leaves hall_top_right_steps 852 663 858 663 steps
    leaves hall_top_past_left 300 662 167 662 jump
    leaves hall_top_past_right 700 659 857 659 jump
    leaves hall_gem 302 706 302 500 jump
    leaves hall_low 512 700 512 420 jump
    leaves hall_window 600 720 0 0 window
    leaves hall_rising 512 660 512 420 jump 6
    steps+=("--click=$at:710:450" "--hold=$((at + 1)):sample_zoom"
      "--lua=$((at + 2)):DelayedLuaCall('zoomed = 1', 1500)" "--hold=$((at + 3)):=zoomed")
    at=$((at + 4))
    leaves zoom_top 512 660 512 420 jump
    leaves zoom_top_steps 512 665 512 657 steps
    leaves zoom_top_left_steps 172 660 166 660 steps
    leaves zoom_rising 512 660 512 420 jump 6
    run_game inventorybar_leave --updates=12000 --seed=7 "${steps[@]}" --inject-close=$at \
      --click=$((at + 20)):412:464 cheat_sample_room
    expect_exit 0 inventorybar_leave
    in_order inventorybar_leave '^mark room_rising$' '^exchanged sample_hall$' '^mark hall_top_rest$' \
      "^screenshot $rest_shot\$" '^mark hall_rising$' '^exchanged sample_zoom zoom ' '^mark zoom_rising$' '^shutdown$'
    states="$(awk '/^inventory-bar / { bar = $2 } /^mark / { print $2, (bar == "" ? "closed" : bar) }' "$LOG")"
    expected=""
    for name in room_top room_top_steps room_rising hall_top hall_top_past hall_top_steps hall_top_left_steps \
      hall_top_right_steps hall_top_past_left hall_top_past_right hall_gem hall_low hall_window hall_rising zoom_top \
      zoom_top_steps zoom_top_left_steps zoom_rising; do
      case "$name" in *_rising) ;; *) expected+="${name}_rest open"$'\n' ;; esac
      expected+="$name closed"$'\n'
    done
    [ "$states" = "${expected%$'\n'}" ] || fail "inventorybar: the bar's states on and off the strip differ:
$(diff <(echo "${expected%$'\n'}") <(echo "$states"))"
    # At rest in the top band of the strip: the open bar, the (green) gem in its first slot.
    SHOT="$rest_shot"
    [ "$(pixel 700 760)" = "70 60 50" ] || fail "inventorybar: no open bar at (700, 760) in $SHOT: $(pixel 700 760)"
    gem="$(count_pixels 272 676 332 736 'g > r + 60 && g > b + 30')"
    [ "$gem" -gt 300 ] || fail "inventorybar: no gem carried in the bar's first slot ($gem green pixels)"
    ;;
  jewelwin)
    # The shop's close button (512, 610); the board is played from step 4, held or not, until it is won.
    run_game jewelwin --updates=18000 --seed=7 --hold=1:dialogue --click=2:512:610 --hold=3:-dialogue \
      --jewels=4 "--hold=5:=GetLOState('jb_sample_minigame') == 5000" --inject-close=6 --click=26:412:464 \
      cheat_jb_sample
    expect_exit 0 jewelwin
    in_order jewelwin '^dialog upgrades$' '^jewels move [0-9],[0-9] to [0-9],[0-9] score ' \
      '^jewels won after [0-9]+ moves, [0-9]+ ms, jb_sample_minigame 5000$' '^shutdown$'
    grep -q '^LEAVING BACK FROM JB: jb_sample$' "$ERR" || fail "jewelwin: no way back in the log"
    ! grep -E 'Lua [Ee]rror|ERROR:' "$ERR" || fail "jewelwin: the engine logged an error"
    # Won by the board's own clock well inside its 150 s (under 90 s), and only once.
    won_ms="$(sed -n 's/^jewels won after [0-9]* moves, \([0-9]*\) ms, .*/\1/p' "$LOG")"
    [ "$won_ms" -lt 90000 ] || fail "jewelwin: won after $won_ms ms of the board's time"
    [ "$(grep -c '^jewels won' "$LOG")" = 1 ] || fail "jewelwin: not won exactly once"
    ;;
  jewelrefill)
    # The shop's close button (512, 610); the board is played from step 4 until it is won. The
    # board's "DoFall" is wrapped once it is bound, so the shots follow the first match's fall.
    for seed in 7 3 11; do
      # A new user folder each time: the round before saved the board won.
      rm -rf "$HOME/.local/share/Application Support"
      rm -f "$SHOT" "$HOST_TMP/fall_late.ppm"
      run_game "jewelrefill_$seed" --updates=18000 --seed=$seed --sounds --hold=1:dialogue --click=2:512:610 \
        --hold=3:-dialogue --jewels=4 --jewels-swaps \
        "--lua=4:local fall = DoFall DoFall = function(...) jb_falls = (jb_falls or 0) + 1 return fall(...) end" \
        "--hold=5:=(jb_falls or 0) > 0" --step-shot=35:"$SHOT" --step-shot=50:"$HOST_TMP/fall_late.ppm" \
        "--hold=60:=GetLOState('jb_sample_minigame') == 5000" --inject-close=61 --click=81:412:464 cheat_jb_sample
      expect_exit 0 "jewelrefill_$seed"
      in_order "jewelrefill_$seed" '^dialog upgrades$' '^jewels move [0-9],[0-9] to [0-9],[0-9] score ' \
        "^screenshot $SHOT\$" '^jewels won after [0-9]+ moves, [0-9]+ ms, jb_sample_minigame 5000$' '^shutdown$'
      ! grep '^jewels empty' "$LOG" || fail "jewelrefill: seed $seed: the board took input with empty cells"
      ! grep -q '^sound jb_timesup$' "$LOG" || fail "jewelrefill: seed $seed: the board's time ran out"
      for shot in "$SHOT" "$HOST_TMP/fall_late.ppm"; do
        white="$(SHOT="$shot" count_pixels 330 228 694 540 'r > 225 && g > 225 && b > 225')"
        [ "$white" -le 500 ] || fail "jewelrefill: seed $seed: $white near-white pixels over the board after a match"
      done
    done
    ;;
  mapmarker)
    # The hall's door to the map (960, 400); the map's info window's Close (512, 477); the hall's
    # marker centred on (300, 300), its picture 48 pixels wide, enlarged to 64; the pointer rests on
    # it at (318, 312), clear of its count, whose 30 x 30 box is centred on the marker; the board's
    # sign (220, 60, 200) above it.
    picks="for _, n in ipairs({'sample_room_chest_1', 'sample_room_vase_1', 'sample_room_key_1',
      'sample_room_key_2', 'sample_room_clock_1', 'sample_room_gem_1', 'sample_hall_candle_1',
      'sample_hall_book_1', 'sample_hall_coin_1'}) do SetLOState(n, 3) end"
    rm -f "$SHOT"
    run_game mapmarker --updates=3600 --hold=1:sample_hall@1000 --lua=2:"$picks" \
      --lua=3:"DelayedLuaCall('done = 1', 1000)" --hold=4:=done --click=5:960:400 --hold=10:map \
      --hold=11:dialogue --lua=12:"print('help ' .. Localize('dialogue@cnt@map_0', '', '', ''))" \
      --click=20:512:477 --hold=21:-dialogue --move=60:290:330 --move=62:318:312 \
      --lua=63:"DelayedLuaCall('rested = 1', 1000)" --hold=64:=rested --step-shot=65:"$SHOT" \
      --inject-close=66 --click=86:412:464 cheat_sample_hall
    expect_exit 0 mapmarker
    in_order mapmarker '^exchanged map$' '^markers .*sample_hall' '^help ' "^screenshot $SHOT\$" '^shutdown$'
    count="$(count_pixels 285 285 315 315 'r > 200 && g > 200 && b > 200')"
    [ "$count" -gt 10 ] || fail "mapmarker: no count drawn on the hall's marker ($count light pixels)"
    sign="$(count_pixels 270 230 330 290 'r == 220 && g == 60 && b == 200')"
    [ "$sign" -gt 100 ] || fail "mapmarker: no board's sign on the hall's marker ($sign pixels)"
    help="$(sed -n 's/^help //p' "$LOG")"
    [[ "$help" == *"something left to do"* ]] && [[ "$help" == *"objects still to find"* ]] ||
      fail "mapmarker: the map's help does not say what a marker and its count are: $help"
    ;;
  notebookpage)
    # The HUD's Notes (141, 722) and Map (87, 722); the notebook's left arrow (120, 675), its Index
    # (512, 33) and its Back (958, 33); the map's book (960, 50); the first visits' info windows
    # (the notebook's, the map's) close at (512, 477). A click waits 1.5 s of game time for the screen
    # that came in; each shot is taken a second after the notebook came in, two after a page was
    # turned (the turn and the page's fade-in take less), with the pointer off the pages, which are
    # compared in (90, 70)-(930, 640).
    page() {
      od -An -v -tu1 -j 16 -w3 "$HOST_TMP/page_$1.ppm" |
        awk '{ x = (NR - 1) % 1024; y = int((NR - 1) / 1024) } x >= 90 && x < 930 && y >= 70 && y < 640' | md5sum
    }
    rm -f "$HOST_TMP"/page_*.ppm
    run_game notebookpage --updates=6000 --hold=1:sample_hall@1000 --click=5:141:722 --hold=6:notebook \
      --hold=7:dialogue --click=20:512:477 --hold=21:-dialogue --click=40:958:33 --hold=41:sample_hall \
      --lua=60:"SetNotebookSectionAvailable('1_room') SetNotebookSectionAvailable('2_hall')" \
      --click=130:141:722 --hold=131:notebook --step-shot=191:"$HOST_TMP/page_newest.ppm" \
      --click=192:120:675 --step-shot=312:"$HOST_TMP/page_back.ppm" \
      --click=313:958:33 --hold=314:sample_hall --click=410:141:722 --hold=411:notebook \
      --step-shot=471:"$HOST_TMP/page_notes.ppm" --click=472:958:33 --hold=473:sample_hall \
      --click=570:87:722 --hold=571:map --hold=572:dialogue --click=590:512:477 --hold=591:-dialogue \
      --click=680:960:50 --hold=681:notebook --step-shot=741:"$HOST_TMP/page_book.ppm" \
      --click=742:512:33 --step-shot=862:"$HOST_TMP/page_index.ppm" --click=863:958:33 --hold=864:map \
      --click=960:960:50 --hold=961:notebook --step-shot=1021:"$HOST_TMP/page_index_again.ppm" \
      --click=1022:958:33 --hold=1023:map --lua=1030:"SetNotebookSectionAvailable('3_tower')" \
      --click=1120:960:50 --hold=1121:notebook --step-shot=1181:"$HOST_TMP/page_found.ppm" \
      --click=1182:120:675 --step-shot=1302:"$HOST_TMP/page_hall.ppm" --inject-close=1303 \
      --click=1323:412:464 cheat_sample_hall
    expect_exit 0 notebookpage
    in_order notebookpage "^screenshot $HOST_TMP/page_newest.ppm\$" "^screenshot $HOST_TMP/page_back.ppm\$" \
      "^screenshot $HOST_TMP/page_notes.ppm\$" '^exchanged map$' "^screenshot $HOST_TMP/page_book.ppm\$" \
      "^screenshot $HOST_TMP/page_index_again.ppm\$" "^screenshot $HOST_TMP/page_found.ppm\$" \
      "^screenshot $HOST_TMP/page_hall.ppm\$" '^shutdown$'
    newest="$(page newest)"
    # The hall's page, turned to from the tower's at the end, is the newest page the notebook first
    # opened at.
    [ "$newest" = "$(page hall)" ] || fail "notebookpage: Notes did not open the notebook at the newest page"
    back="$(page back)"
    index="$(page index)"
    [ "$back" != "$newest" ] || fail "notebookpage: the left arrow did not turn the page"
    [ "$index" != "$back" ] && [ "$index" != "$newest" ] || fail "notebookpage: the Index did not turn to the index"
    [ "$(page notes)" = "$back" ] || fail "notebookpage: Notes did not open the notebook at the page last read"
    [ "$(page book)" = "$back" ] || fail "notebookpage: the map's book did not open the notebook at the page last read"
    [ "$(page index_again)" = "$index" ] || fail "notebookpage: the notebook left on its index opened elsewhere"
    found="$(page found)"
    [ "$found" != "$back" ] && [ "$found" != "$newest" ] && [ "$found" != "$index" ] ||
      fail "notebookpage: a page found did not open the notebook at it"
    ;;
  timebox)
    # The box's ground (200, 80, 40) over (740, 696)-(830, 732), its words inside it and the label
    # "Time" below it (750, 740)-(810, 760), both light. The HUD's Map (87, 722) and its question's Yes
    # (422, 448); the board's shop closes at (512, 610); the hall's close-up (710, 450), its door to
    # the map (960, 400); the drift's door (512, 400), its intro's Close (512, 477) and its
    # evaluation's Restart (642, 536); the pause's Menu (512, 454) and its Yes (412, 449), the menu's
    # Play (512, 324). The map's first visit ("info") shows its info window (its Close at (512, 477)),
    # which its clock stands still under; the shot is taken once the map has shown for 2.5 s of its
    # own time, the window closed, long after the box's fade-in of 50 updates.
    box_drawn() {
      SHOT="$1"
      local ground words label
      ground="$(count_pixels 740 696 830 732 'r == 200 && g == 80 && b == 40')"
      words="$(count_pixels 744 700 826 726 'r > 200 && g > 200 && b > 200')"
      label="$(count_pixels 750 740 810 760 'r > 200 && g > 200 && b > 200')"
      [ "$ground" -gt 2000 ] && [ "$words" -gt 10 ] && [ "$label" -gt 20 ] ||
        fail "timebox: $2: no Time box drawn (ground $ground, words $words, label $label pixels)"
    }
    # Lua for the rows: "go" heard on the board (its input open), and every object of both searches
    # picked, which opens the hall's door to the map.
    helpers="function wrap_go() local play = PlayActionSound PlayActionSound = function(name, ...)
        if name == 'go' then jb_go = true end return play(name, ...) end end
      function pick_all() for _, n in ipairs({'sample_room_chest_1', 'sample_room_vase_1', 'sample_room_key_1',
        'sample_room_key_2', 'sample_room_clock_1', 'sample_room_gem_1', 'sample_hall_candle_1',
        'sample_hall_book_1', 'sample_hall_coin_1'}) do SetLOState(n, 3) end end"
    board="$KS50_RESOURCES/assets/surfaces/jb_sample/board.lua"
    cp "$board" "$HOST_TMP/board.lua"
    while read -r route start info steps; do
      shot="$HOST_TMP/timebox_$route.ppm"
      mid="$HOST_TMP/timebox_${route}_mid.ppm"
      rm -rf "$HOME/.local/share" "$shot" "$mid"
      cp "$HOST_TMP/board.lua" "$board"
      # Three seconds on the board's clock, for the time-out.
      [ "$route" = boardtimeout ] && sed -i 's/board_time = 150000/board_time = 3000/' "$board"
      # The row's last step waits for the map; on a first visit its info window is closed first.
      at="${steps##*--hold=}"
      at="${at%%:*}"
      tail=()
      [ "$info" = info ] &&
        tail=(--hold=$((at + 1)):dialogue --click=$((at + 10)):512:477 --hold=$((at + 11)):-dialogue)
      tail+=(--hold=$((at + 12)):map@2500 --step-shot=$((at + 13)):"$shot" --inject-close=$((at + 14))
        --click=$((at + 34)):412:464)
      [ "$start" = none ] && start=() || start=("$start")
      # shellcheck disable=SC2086 # the row's steps are words of the command line
      run_game "timebox_$route" --updates=9000 --seed=7 "--lua=1:NewProfileDialogCancel() $helpers" \
        ${steps//MID/$mid} "${tail[@]}" ${start[@]+"${start[@]}"}
      expect_exit 0 "timebox_$route"
      in_order "timebox_$route" '^exchanged map$' "^screenshot $shot\$" '^shutdown$'
      [ ! -e "$mid" ] || box_drawn "$mid" "$route, before the map"
      box_drawn "$shot" "$route, on the map"
    done <<'ROWS'
boardgiveup cheat_jb_sample info --hold=2:=PlayActionSound~=nil --lua=3:wrap_go() --hold=4:dialogue --click=5:512:610 --hold=10:-dialogue --hold=11:=jb_go --click=19:87:722 --hold=20:dialogue --click=30:422:448 --hold=31:map
boardwon cheat_jb_sample info --hold=2:=PlayActionSound~=nil --lua=3:wrap_go() --hold=4:dialogue --click=5:512:610 --hold=10:-dialogue --hold=11:=jb_go --key=20:115 --hold=31:map
boardtimeout cheat_jb_sample info --hold=2:=PlayActionSound~=nil --lua=3:wrap_go() --hold=4:dialogue --click=5:512:610 --hold=10:-dialogue --hold=11:=jb_go --hold=12:dialogue --step-shot=15:MID --click=16:512:610 --hold=20:-dialogue --click=25:87:722 --hold=26:dialogue --click=36:422:448 --hold=37:map
closeup cheat_sample_hall info --hold=3:sample_hall@1000 --click=5:710:450 --hold=6:sample_zoom --lua=7:DelayedLuaCall('zoomed=1',1000) --hold=8:=zoomed --click=9:87:722 --hold=10:map
halldoor cheat_sample_hall info --hold=3:sample_hall@1000 --lua=4:pick_all() --lua=5:DelayedLuaCall('done=1',1000) --hold=6:=done --click=7:960:400 --hold=10:map
driftrestart cheat_sp_shore info --hold=3:loaded --click=5:512:400 --hold=6:dialogue --click=20:512:477 --hold=21:-dialogue --hold=22:scrolling --time-up=40 --hold=41:dialogue --click=50:642:536 --step-shot=110:MID --click=111:512:477 --hold=112:-dialogue --click=120:87:722 --hold=121:dialogue --click=131:422:448 --hold=132:map
menu none again --hold=3:menu@1500 --click=5:512:324 --hold=10:map --hold=11:dialogue --click=20:512:477 --hold=21:-dialogue --move=40:730:465 --click=60:730:465 --hold=70:sample_room --key=170:27 --click=270:512:454 --click=320:412:449 --hold=325:menu --click=425:512:324 --hold=430:map
ROWS
    cp "$HOST_TMP/board.lua" "$board"
    ;;
  jewelskip)
    # Three seconds a round; each round's length is taken from its input's opening ("StartPlayerInput")
    # to its time-out's clearing ("ClearBoard", 200 ms after it) or to the question shown.
    sed -i 's/board_time = 150000/board_time = 3000/' "$KS50_RESOURCES/assets/surfaces/jb_sample/board.lua"
    grep -q 'board_time = 3000' "$KS50_RESOURCES/assets/surfaces/jb_sample/board.lua" ||
      fail "jewelskip: the board's time was not cut"
    words="$HOST_TMP/time_is_up.ppm"
    asked="$HOST_TMP/asked.ppm"
    rm -f "$words" "$asked"
    clock="local input, clear = StartPlayerInput, ClearBoard
      StartPlayerInput = function(...) jb_open = GetActualTime() return input(...) end
      ClearBoard = function(...) if jb_open then print('round ' .. (GetActualTime() - jb_open)) jb_open = nil end
        jb_cleared = (jb_cleared or 0) + 1 return clear(...) end"
    run_game jewelskip --updates=30000 --hold=1:dialogue --click=2:512:610 --hold=3:-dialogue --lua=4:"$clock" \
      "--hold=5:=(jb_cleared or 0) >= 1" --step-shot=143:"$words" \
      --hold=150:dialogue --click=151:512:610 --hold=152:-dialogue \
      "--hold=153:=(jb_cleared or 0) >= 2" --hold=154:dialogue --click=155:512:610 --hold=156:-dialogue \
      --hold=157:dialogue "--lua=158:print('asked after ' .. (GetActualTime() - jb_open)) jb_open = nil" \
      --step-shot=159:"$asked" --click=170:602:449 --hold=171:-dialogue \
      --hold=172:dialogue --click=173:512:610 --hold=174:-dialogue \
      --hold=175:dialogue "--lua=176:print('asked after ' .. (GetActualTime() - jb_open))" --click=186:422:449 \
      "--hold=187:=GetLOState('jb_sample_minigame') == 5000" --inject-close=188 --click=208:412:464 cheat_jb_sample
    expect_exit 0 jewelskip
    in_order jewelskip '^dialog upgrades$' '^round ' "^screenshot $words\$" '^dialog upgrades$' '^round ' \
      '^dialog upgrades$' '^dialog jewel_skip$' '^buttons Skip \| Play again$' '^asked after ' \
      "^screenshot $asked\$" '^dialog upgrades$' '^dialog jewel_skip$' '^buttons Skip \| Play again$' \
      '^asked after ' '^shutdown$'
    grep -q '^LEAVING BACK FROM JB: jb_sample$' "$ERR" || fail "jewelskip: no way back in the log"
    # The rounds by the board's clock: 3 s, then a minute more for each time-out (the time-out's
    # clearing comes 200 ms after it, the question once it has faded in), and after Play again two
    # minutes more: its clock starts as the question closes, a few seconds before input opens.
    lengths=($(sed -n 's/^round \([0-9]*\)$/\1/p; s/^asked after \([0-9]*\)$/\1/p' "$LOG"))
    [ "${#lengths[@]}" = 4 ] || fail "jewelskip: expected four rounds, got ${lengths[*]}"
    least=(3000 63000 123000 119000)
    most=(3600 63600 124000 124000)
    for i in 0 1 2 3; do
      [ "${lengths[$i]}" -ge "${least[$i]}" ] && [ "${lengths[$i]}" -le "${most[$i]}" ] ||
        fail "jewelskip: round $((i + 1)) lasted ${lengths[$i]} ms, not ${least[$i]} to ${most[$i]} ms"
    done
    # "Time is up!" 2.5 s after the time-out, risen 30 pixels: its dark plate under the words.
    plate="$(SHOT="$words" count_pixels 340 300 684 301 'r <= 80 && r >= g + 10 && g <= 35 && b <= 45')"
    [ "$plate" -ge 300 ] || fail "jewelskip: no \"Time is up!\" 2.5 s after the time-out ($plate of 344 pixels)"
    # The question's two buttons alike, each with its word on it.
    SHOT="$asked"
    for x in 382 562; do
      [ "$(pixel $x 440)" = "60 100 150" ] || fail "jewelskip: no answer button at ($x, 440): $(pixel $x 440)"
    done
    for x in 352 532; do
      ink_pixels="$(count_pixels $x 424 $((x + 140)) 474 'r > 200 && g > 200 && b > 200')"
      [ "$ink_pixels" -gt 40 ] || fail "jewelskip: no word on the button at x $x ($ink_pixels light pixels)"
    done
    ;;
  *)
    fail "unknown check $CHECK"
    ;;
esac
echo "ok: game $CHECK"
