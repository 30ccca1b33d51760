-- The players: ten rows, each a toggle with the player's name beside it,
-- over a background of a top, middle pieces and a bottom, and the buttons
-- to make, delete and confirm. The window shows the rows of the players
-- there are and fits the background and buttons below the last one: it is
-- as tall as the last row's top plus 160 and centred on the screen, so the
-- rows are close enough that ten stay clear of the main menu's banner and
-- its players line.
local Face = dofile("scripts/window/dialog_parts.lua").Label

local window = {
  name = "profiles_window", x = 312, y = 0, w = 400, h = 600,
  Bitmap{ name = "background_top", image = "dialog/profiles_top", x = 0, y = 0 },
  Text{ name = "title", x = 20, y = 16, w = 360, h = 36, label = "profiles@ttl@title",
        font = { "default", 20, { 1, 1, 1, 1 } }, flags = kHAlignCenter },
}
for piece = 1, 4 do
  table.insert(window, Bitmap{ name = "background_middle_" .. piece, image = "dialog/profiles_middle",
                               x = 0, y = 60 + 144 * (piece - 1) })
end
table.insert(window, Bitmap{ name = "background_bottom", image = "dialog/profiles_bottom", x = 0, y = 440 })
for row = 0, 9 do
  local top = 56 + 30 * row
  table.insert(window, Button{ name = "check_" .. row, x = 40, y = top, w = 24, h = 24, type = 1,
                               graphics = { "buttons/checkup", "buttons/checkdown", "buttons/checkover",
                                            "buttons/checkdownover" } })
  table.insert(window, Text{ name = "label_" .. row, x = 76, y = top, w = 280, h = 24, flags = kVAlignCenter,
                             font = { "default", 18, { 1, 1, 1, 1 } } })
end
table.insert(window, Button{ name = "button_new", x = 12, y = 480, w = 120, h = 40,
                             graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
                             command = function()
                               if not ProfilesDialogNew() then
                                 -- Taken before the wait: the game's exit may close this window
                                 -- meanwhile, and a closed window's function does nothing.
                                 local updateView = ProfilesDialogUpdateView
                                 DisplayDialog{ "scripts/new_profile_special.lua", name = "new_profile_dialog" }
                                 updateView()
                               end
                             end,
                             Face("profiles@btn@new") })
table.insert(window, Button{ name = "button_delete", x = 140, y = 480, w = 120, h = 40,
                             graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
                             command = function()
                               -- Asked by name first; the only player is kept, and the
                               -- player told why.
                               local question = ProfilesDialogDeleteQuestion()
                               if not question then
                                 DisplayDialog{ "scripts/window/message_window.lua", name = "delete_refused",
                                                title = GetString("profiles@ttl@title"),
                                                body = GetString("profiles@dlc@only_player") }
                                 return
                               end
                               -- Taken before the wait, as New's: a closed window's do nothing.
                               local remember, delete = ProfilesDialogDeleteRememberYesNo, ProfilesDialogDelete
                               local answer = DisplayDialog{ "scripts/window/question_window.lua",
                                                             name = "delete_profile_question",
                                                             title = GetString("jb@dlg@title"), body = question }
                               remember(answer == "1" and 1 or 0)
                               delete()
                               remember(0)
                             end,
                             Face("profiles@btn@delete") })
table.insert(window, Button{ name = "button_ok", x = 268, y = 480, w = 120, h = 40,
                             graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
                             command = function() StartFadeout() end,
                             Face("profiles@btn@ok") })

MakeDialog{
  name = "profile_dialog",
  ProfilesWindow(window),
}
