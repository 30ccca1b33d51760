SaveGame('slot'); SaveGame('../x'); SaveBugReport('report'); SaveBugReport('logfile')
SetGameCompleted(true); RaiseChapter(); RaiseChapter()
