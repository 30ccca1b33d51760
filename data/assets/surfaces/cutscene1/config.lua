-- The movie of the opening (the project ships none), the screen after it and
-- what runs where the movie cannot play.
return {
    flash_movie = "surfaces/cutscene1/opening.swf",
    next_scene = "sample_chapter",
    flash_substitute = "print('cut-scene substitute: the keeper lights the lantern')",
}
