MakeDialog{
  Text{ name = "label", x = 10, y = 10, w = 200, h = 30, label = "Ready?" },
  Button{ name = "ok", x = 10, y = 50, w = 100, h = 40, close = true,
          command = function() ModalReturn(42) end },
}
