-- The game's yes/no question over a dialog: the title and question come in
-- the DisplayDialog table ("title", "body"). DisplayDialog answers "1" for
-- Yes and "0" for No; the window goes with its question.
MakeDialog{
  name = gDialogTable.name,
  QuestionWindow{
    name = "question_window", x = 0, y = 0, w = 1024, h = 768,
    title = gDialogTable.title, question = gDialogTable.body,
    surface_list = { Surfaces = { "dialogue" }, ActiveSurface = 10 },
  },
}
