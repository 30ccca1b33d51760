-- Give up the jewel board and leave?
return dofile("scripts/dialogue_contents/yes_no_layout.lua")("jewel_exit", "jewel_exit@dlc@question",
                                                            "jewelyes_button_anim", "jewelno_button_anim")
