-- Leave the scrolling puzzle? The question is the string table's, set by the dialog.
return dofile("scripts/dialogue_contents/yes_no_layout.lua")("scrolling_exit", "", "scrollingyes_button_anim",
                                                            "scrollingno_button_anim")
