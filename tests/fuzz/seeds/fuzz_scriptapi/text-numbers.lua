GetRequesterTextHeight('<tab pos="600000000">x<font size="-2000000000">W</fo', 1e9, -1e9, 12, '', 1e9)
GetRequesterLocalizedTextHeight('a<br pad="-2000000000">b<outline size="1e9">W', 300, 200, 0, '', -2e9)
PushModal('d') MakeDialog{ Text{ name = 't', w = 1e9, h = -1e9, label = '<font size="2000000000">W' } }
SetLabel('t', '<tab pos="2147483647">x<font size="-2000000000">W</fo')
