-- The dialog DisplayDialog opens: its texts come in gDialogTable.
gShownBody = gDialogTable.body
gShownTitle = gDialogTable.title
MakeDialog{
  name = gDialogTable.name,
  Text{ name = "body", x = 10, y = 10, w = 300, h = 100, label = gDialogTable.body },
  Button{ name = "ok", x = 10, y = 120, w = 100, h = 40, close = true },
}
