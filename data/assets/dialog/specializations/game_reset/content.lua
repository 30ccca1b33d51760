-- Start the game over? Its buttons have no hover animation.
return dofile("scripts/dialogue_contents/yes_no_layout.lua")("game_reset", "game_reset@dlc@question")
