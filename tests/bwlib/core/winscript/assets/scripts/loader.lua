-- A batch-loader description: the dialog scripts.
dialogs = { "scripts/test_" }
