-- The game's sounds: music packages, and the named sounds of the sound
-- database (each name lists interchangeable files; one is picked at random).
return {
  music_lists = {
    -- music_periode: the pause between two tracks, in milliseconds.
    { name = "main_menu", music_periode = 3000, music = { "sounds/tone.ogg" } },
    -- Started with the persistent assets, while the first screens load.
    { name = "menu", music_periode = 0, music = { "sounds/menu_loop.ogg" } },
    -- No music at all, as while a cut-scene's movie plays its own.
    { name = "silent", music_periode = 0, music = {} },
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
    strategy_guide_next_image = { "sounds/strategy_guide_next_image.ogg" },
    time_tock = { "sounds/time_tock.ogg" },
    map_click = { "sounds/map_click.ogg" },
    diary_click = { "sounds/diary_click.ogg" },
    jb_gold_transfer = { "sounds/jb_gold_transfer.ogg" },
    bad_click = { "sounds/bad_click.ogg" },
    -- The inventory bar closes.
    inv_out = { "sounds/inv_out.ogg" },
    jb_upgrades_loop = { "sounds/jb_upgrades_loop.ogg" },
    jb_prismatic = { "sounds/jb_prismatic.ogg" },
    coins_converted = { "sounds/coins_converted.ogg" },
    hint_charged = { "sounds/hint_charged.ogg" },
    hint_used = { "sounds/hint_used.ogg" },
    -- The menus and windows: the main menu's clicks, the pause table's hover,
    -- the map's markers, the notebook's pages and the bonus content's unlock.
    button_click = { "sounds/button_click.ogg" },
    button_click4 = { "sounds/button_click4.ogg" },
    paused_window_mouse_over = { "sounds/paused_window_mouse_over.ogg" },
    map_location_mouse_over = { "sounds/map_location_mouse_over.ogg" },
    map_location_enter = { "sounds/map_location_enter.ogg" },
    diary_mouse_over = { "sounds/diary_mouse_over.ogg" },
    diary_click_page = { "sounds/diary_click_page.ogg" },
    page_turn = { "sounds/page_turn.ogg" },
    jb_lastgold = { "sounds/jb_lastgold.ogg" },
    -- The scene's objects: a door that stays shut, any door opening, a
    -- lever grabbed and set down, an inventory item picked up and put back,
    -- a held item placed right (any place without a sound of its own) and
    -- wrongly, and the hall's vase.
    blocked_controller = { "sounds/blocked_controller.ogg" },
    default_AccessController = { "sounds/default_AccessController.ogg" },
    take_metallic = { "sounds/take_metallic.ogg" },
    place_matellic_small = { "sounds/place_matellic_small.ogg" },
    item_pick = { "sounds/item_pick.ogg" },
    item_place = { "sounds/item_place.ogg" },
    default_Placedon = { "sounds/default_Placedon.ogg" },
    default_PlacedOnWrongly = { "sounds/default_PlacedOnWrongly.ogg" },
    sample_hall_vase_Clickable = { "sounds/sample_hall_vase_Clickable.ogg" },
    -- A piece of an inventory item found; the held item taken from the bar
    -- and put back.
    found_adventure_item = { "sounds/found_adventure_item.ogg" },
    hud_item_take = { "sounds/hud_item_take.ogg" },
    hud_item_place = { "sounds/hud_item_place.ogg" },
    -- The jewel board's play: clicks on jewels and covers, a swap that
    -- makes nothing, covers breaking, lines and the powers' groups.
    jb_gemclick = { "sounds/jb_gemclick.ogg" },
    jb_iceclick = { "sounds/jb_iceclick.ogg" },
    jb_rockclick = { "sounds/jb_rockclick.ogg" },
    jb_mismatch = { "sounds/jb_mismatch.ogg" },
    jb_unburry = { "sounds/jb_unburry.ogg" },
    jb_icemelt = { "sounds/jb_icemelt.ogg" },
    jb_match = { "sounds/jb_match.ogg" },
    jb_matchmore = { "sounds/jb_matchmore.ogg" },
    jb_jwin = { "sounds/jb_jwin.ogg" },
    jb_gold_exploded = { "sounds/jb_gold_exploded.ogg" },
    jb_gold_fall = { "sounds/jb_gold_fall.ogg" },
    jb_time_exploded = { "sounds/jb_time_exploded.ogg" },
    jb_fire_exploded = { "sounds/jb_fire_exploded.ogg" },
    jb_fire_fall = { "sounds/jb_fire_fall.ogg" },
    jb_bpearl_exploded = { "sounds/jb_bpearl_exploded.ogg" },
    jb_bpearl_used = { "sounds/jb_bpearl_used.ogg" },
    jb_wpearl_exploded = { "sounds/jb_wpearl_exploded.ogg" },
    jb_wpearl_used = { "sounds/jb_wpearl_used.ogg" },
    jb_beetle_explode = { "sounds/jb_beetle_explode.ogg" },
    jb_beetle_fall = { "sounds/jb_beetle_fall.ogg" },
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
    -- The jewel board's flow.
    ready = { "sounds/ready.ogg" },
    go = { "sounds/go.ogg" },
    jb_startfall = { "sounds/jb_startfall.ogg" },
    jb_fall = { "sounds/jb_fall.ogg" },
    jb_timesup = { "sounds/jb_timesup.ogg" },
    jb_win = { "sounds/jb_win.ogg" },
    jb_zeroswaps = { "sounds/jb_zeroswaps.ogg" },
    jb_hint = { "sounds/jb_hint.ogg" },
    bp_tokens_take = { "sounds/button_click2.ogg" },
    bp_tokens_place = { "sounds/jb_gold_awarded.ogg" },
    -- The counting dialogs and the scrolling puzzle's count-in stand in
    -- with the sample's existing cues.
    count_click = { "sounds/button_click1.ogg" },
    jewel_counter_running = { "sounds/jb_gemclick.ogg" },
    jewel_counter_end = { "sounds/jb_gold_awarded.ogg" },
    score_tick = { "sounds/button_click2.ogg" },
    chapter_finished = { "sounds/scene_complete.ogg" },
    ready = { "sounds/info.ogg" },
    go = { "sounds/board_ready.ogg" },
    -- A bonus bought in the upgrades shop.
    jb_upgrades_buy = { "sounds/jb_upgrades_buy.ogg" },
  },
  reward_sounds = {},
  voiceovers = {},
}
