-- Named after itself, so a button can destroy the dialog by name.
MakeDialog{
  name = "doomed",
  Button{ name = "bye", x = 10, y = 10, w = 100, h = 40, command = function() DestroyWindow("doomed") end },
  Button{ name = "five", x = 10, y = 60, w = 100, h = 40, command = function() CloseWindow(5) end },
  Button{ name = "seven", x = 10, y = 110, w = 100, h = 40,
          command = function() ModalReturn(7) DestroyWindow("doomed") end },
}
