-- Out of time once more: skip the jewel board, or play it again with two
-- extra minutes? The buttons say which.
return dofile("scripts/dialogue_contents/yes_no_layout.lua")("jewel_skip", "jewel_skip@dlc@question", nil, nil,
                                                              "jewel_skip@btn@skip", "jewel_skip@btn@play_again")
