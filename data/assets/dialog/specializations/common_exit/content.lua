-- Leave to the main menu?
return dofile("scripts/dialogue_contents/yes_no_layout.lua")("common_exit", "common_exit@dlc@question",
                                                            "commonyes_button_anim", "commonno_button_anim")
