local f = SetGameCompleted; NewProfileDialogOKStartGame(); f(true)
local g, r = IsGameComplete, RaiseChapter; NewProfileDialogOK('kept'); r(); return g()
