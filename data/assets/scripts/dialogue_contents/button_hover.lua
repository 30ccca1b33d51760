-- The hover animation of a dialog button's over picture: it grows while the
-- pointer enters and stops at the midpoint; the second half shrinks it back
-- and ends (one shot), and with it the over picture goes.
--   dofile("scripts/dialogue_contents/button_hover.lua")(over_set, animation_name)
return function(set, animation)
    return { name = set, animation_name = animation, type = "scale", paused = true, one_shot = true, animation_duration = 300,
             { time = 0, x = 1, y = 1 },
             { time = 150, x = 1.1, y = 1.1, action_pause = { animation } },
             { time = 300, x = 1, y = 1 } }
end
