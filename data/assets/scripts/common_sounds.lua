-- The game's sounds: music packages, and the named sounds of the sound
-- database (each name lists interchangeable files; one is picked at random).
return {
  music_lists = {
    -- music_periode: the pause between two tracks, in milliseconds.
    { name = "main_menu", music_periode = 3000, music = { "sounds/tone.ogg" } },
    -- Started with the persistent assets, while the first screens load.
    { name = "menu", music_periode = 0, music = { "sounds/menu_loop.ogg" } },
  },
  action_sounds = {
    click = { "sounds/tone.ogg" },
    button_click2 = { "sounds/button_click2.ogg" },
    dialog_in = { "sounds/dialog_in.ogg" },
    dialog_out = { "sounds/dialog_out.ogg" },
    button_click3 = { "sounds/button_click3.ogg" },
    jb_gold_awarded = { "sounds/jb_gold_awarded.ogg" },
    board_ready = { "sounds/board_ready.ogg" },
    -- Looped by the sample location's scene items; heard per screen.
    sample_hum = { "sounds/sample_hum.ogg" },
    -- The sample close-up's mini-game skipped.
    minigame_skipped = { "sounds/tone.ogg" },
    -- A block of a location completed: any but the last, the last.
    scene_complete_small = { "sounds/scene_complete_small.ogg" },
    scene_complete = { "sounds/scene_complete.ogg" },
    -- The hidden-object search: a click on nothing, an object picked (any
    -- object without a sound of its own), the search won, its time up.
    empty_click = { "sounds/empty_click.ogg" },
    default_Misplaced = { "sounds/default_Misplaced.ogg" },
    ho_win = { "sounds/ho_win.ogg" },
    ho_timesup = { "sounds/ho_timesup.ogg" },
    -- The HUD's cues.
    hud_appear = { "sounds/hud_appear.ogg" },
    hud_disppear = { "sounds/hud_disppear.ogg" },
    requester_appear = { "sounds/requester_appear.ogg" },
    info = { "sounds/info.ogg" },
    button_click1 = { "sounds/button_click1.ogg" },
    menu_mouse_over = { "sounds/menu_mouse_over.ogg" },
    time_tock = { "sounds/time_tock.ogg" },
    map_click = { "sounds/map_click.ogg" },
    diary_click = { "sounds/diary_click.ogg" },
    jb_gold_transfer = { "sounds/jb_gold_transfer.ogg" },
    bad_click = { "sounds/bad_click.ogg" },
    jb_upgrades_loop = { "sounds/jb_upgrades_loop.ogg" },
    jb_prismatic = { "sounds/jb_prismatic.ogg" },
    coins_converted = { "sounds/coins_converted.ogg" },
    hint_charged = { "sounds/hint_charged.ogg" },
    hint_used = { "sounds/hint_used.ogg" },
    -- The board puzzles: a solved board, a pipe or the valve turned, and the
    -- jigsaw's take, turn, place and wrong drop; the jigsaw sample's own
    -- place sound stands in for the shared one.
    bp_win = { "sounds/scene_complete.ogg" },
    bp_pipes_turn_pipe = { "sounds/button_click2.ogg" },
    bp_pipes_turn_valve = { "sounds/board_ready.ogg" },
    bp_jigsawmap_take = { "sounds/button_click1.ogg" },
    bp_jigsawmap_rotate = { "sounds/button_click2.ogg" },
    bp_jigsawmap_place = { "sounds/button_click3.ogg" },
    bp_jigsawmap_wrong = { "sounds/bad_click.ogg" },
    jigsaw_sample_place = { "sounds/jb_gold_awarded.ogg" },
  },
  reward_sounds = {},
  voiceovers = {},
}
