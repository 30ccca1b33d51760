-- A new player: a name field, OK and Cancel. OK makes the player and starts
-- a fresh game for them; an empty or taken name is refused with a message
-- saying why, after which the field takes the keyboard again; a player that
-- could not be stored closes it, so the notice saying why shows.

local parts = dofile("scripts/window/dialog_parts.lua")
local Label, Words = parts.Label, parts.Words

-- Why NewProfileDialogOK refused the name, by its answer.
local function Refusal(answer, name)
  if answer == 1 then return GetString("new_profile@dlc@empty") end
  if answer == 2 then return GetString("new_profile@dlc@taken", LowerCaseName(name)) end
end

MakeDialog{
  name = gDialogTable.name,
  Bitmap{ name = "panel", image = "dialog/panel", x = 312, y = 230 },
  Words("caption", 402, 236, 220, 36, "new_profile@ttl@title"),
  Bitmap{ name = "field", image = "dialog/field", x = 344, y = 334 },
  -- The field says, below it, when it is full and a letter more was refused.
  NameEdit{ name = "name", x = 352, y = 340, w = 320, h = 32, flags = kVAlignCenter,
            font = { "default", 20, { 1, 1, 1, 1 } } },
  Text{ name = "name_limit", x = 352, y = 386, w = 320, h = 28, flags = kHAlignCenter + kVAlignCenter,
        font = { "default", 18, { 1, 0.85, 0.45, 1 } } },
  Button{ name = "ok", x = 352, y = 444, w = 120, h = 40, default = true,
          graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
          command = function()
            local name = GetLabel("name")
            local answer = NewProfileDialogOK(name)
            local refusal = Refusal(answer, name)
            if refusal then
              DisplayDialog{ "scripts/window/message_window.lua", name = "name_refused",
                             title = GetString("new_profile@ttl@title"), body = refusal }
              SetFocus("name")
              return
            end
            if answer == 0 then
              NewProfileDialogOKStartGame()
            end
            if answer == 0 or answer == 3 then
              CloseWindow(0)
            end
          end,
          Label("dialog@btn@ok") },
  Button{ name = "cancel", x = 552, y = 444, w = 120, h = 40, cancel = true,
          graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
          command = function()
            NewProfileDialogCancel()
            CloseWindow(0)
          end,
          Label("dialog@btn@cancel") },
}
-- The name field takes the keyboard at once: a player types before clicking it.
SetFocus("name")
