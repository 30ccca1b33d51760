-- Out of time again: skip the jewel board, or keep playing?
return dofile("scripts/dialogue_contents/yes_no_layout.lua")("jewel_skip", "jewel_skip@dlc@question")
