-- The script side of the window system, run once by every window script:
-- the names scripts use, dialogs built from tables, waiting for messages and
-- commands inside the script's coroutine, modal dialogs, splash screens and
-- movies.

-- Text alignment bits and flags.
kHAlignLeft, kHAlignCenter, kHAlignRight = 0, 1, 2
kVAlignTop, kVAlignCenter, kVAlignBottom = 0, 4, 8
kNoWrap = 16
kPushButtonAlignment = kHAlignCenter + kVAlignCenter
kRadioButtonAlignment = kHAlignLeft + kVAlignCenter
kToggleButtonAlignment = kHAlignCenter + kVAlignCenter

-- Button kinds, layers, layout values and timeline times.
kPush, kToggle, kRadio = 0, 1, 2
kAllLayers = -1
kCenter = 80000
kMax = 160000
kDefault = 128
kTimePause, kTimeDefault = -1, -2

-- Message types, each one more than the previous.
kGeneric = 0
kCloseWindow = kGeneric + 1
kDefaultAction = kCloseWindow + 1
kButtonPress = kDefaultAction + 1
kPressAnyKey = kButtonPress + 1
kQuitNow = kPressAnyKey + 1
kModalClosed = kQuitNow + 1
kTextEditChanged = kModalClosed + 1
kCommandOnly = kTextEditChanged + 1
kSliderValChanged = kCommandOnly + 1
kSliderMouseUp = kSliderValChanged + 1
kSliderPageUp = kSliderMouseUp + 1
kSliderPageDown = kSliderPageUp + 1
kLowMemoryWarning = kSliderPageDown + 1
kUserMessageBase = 1000

-- Game-state keys.
kCmdLine = "cmdline"
kLevel = "level"
kSubLevel = "sublevel"
kPause = "pause"
kMute = "mute"
kBreakNow = "breaknow"
kScore = "score"
kGameMode = "gamemode"
kGameOver = "gameover"
kRestartButton = "restartbutton"
kSystemMode = "systemmode"
kMaxLevel = "maxlevel"

-- Setting keys.
kCheatMode = "cheatmode"
kComputerId = "computerid"
kGameName = "gamename"
kGameVersion = "version"
kEncryptionKey = "encryptionkey"
kHiscoreLocalOnly = "hiscorelocal"
kHiscoreAnonymous = "hiscoreanon"

gDeferredCommand = nil
gReturnValue = nil
idtable = {}
gParent = {}
gCurrentDefaultStyle = {}
gCurID = 100
gBeginGroup = 0
gClosedWindows = {}
gCommandQueue = {}
gMessageQueue = {}
gDialogTable = {}
gAnimData = {}

-------------------------------------------------------------------------------
-- Building dialogs

function DoWindow(window)
  window.beginGroup = gBeginGroup
  gBeginGroup = 0
  GenericCreate(window)
  MakeDialog(window)
  PopWindow()
end

function MakeDialog(dialogcommands)
  local savedStyle = gCurrentDefaultStyle
  if dialogcommands.name and dialogcommands.name ~= "" then
    SetWindowName(dialogcommands.name)
  end
  for _, command in ipairs(dialogcommands) do
    command()
  end
  typename = dialogcommands.typename
  gCurrentDefaultStyle = savedStyle
  if typename then
    PostCreate(dialogcommands, typename)
  end
end

-- Hooks a game may redefine.
function Creating(type, table) end
function CustomCreator(s) end

function Group(t)
  return function() MakeDialog(t) end
end

function FitToChildren()
  return function() DoFitToChildren() end
end

function SelectLayer(layer)
  return function() DoSelectLayer(layer) end
end

function SetBeginGroup()
  gBeginGroup = 1
end

function BeginGroup()
  return function() SetBeginGroup() end
end

function SetDefault(default)
  return function() end
end

function SetDefaultStyle(style)
  gCurrentDefaultStyle = style
end

function SetStyle(style)
  return function() gCurrentDefaultStyle = style end
end

function AppendStyle(style)
  return function()
    style.parent = gCurrentDefaultStyle
    gCurrentDefaultStyle = style
  end
end

function ModifyStyle(style)
  return function()
    for key, value in pairs(style) do
      gCurrentDefaultStyle[key] = value
    end
  end
end

function PopStyle()
  return function()
    if gCurrentDefaultStyle.parent then
      gCurrentDefaultStyle = gCurrentDefaultStyle.parent
    end
  end
end

function GetTag(tab, tag, traverseParents)
  local value = tab[tag]
  if value ~= nil and value ~= false then
    return value
  end
  if not traverseParents then
    return GetTag(gCurrentDefaultStyle, tag, true)
  end
  if tab.parent then
    return GetTag(tab.parent, tag, true)
  end
  return nil
end

function Push(window)
  table.insert(gParent, 1, window)
end

function Pop()
  table.remove(gParent, 1)
end

function Color(r, g, b, a)
  return { r / 255, g / 255, b / 255, (a or 255) / 255 }
end

function FColor(r, g, b, a)
  return { r, g, b, a or 1 }
end

-- Leaves divisor and d as globals, as scripts may read them.
local function Distribute(number, extent)
  divisor = number + 1
  d = {}
  for i = 1, number do
    d[i] = i / divisor * extent
  end
  return d
end

function DistributeX(number)
  return Distribute(number, gDialogWidth)
end

function DistributeY(number)
  return Distribute(number, gDialogHeight)
end

-------------------------------------------------------------------------------
-- Messages and waiting (inside the window script's coroutine)

-- Queued messages and commands come newest first.
function WaitForMessage(delay, deferQueue)
  if not deferQueue and #gMessageQueue > 0 then
    message = table.remove(gMessageQueue)
    return message
  end
  local received, command = HandleGetMessage(delay)
  if command then
    gYieldResult = command()
    if received ~= nil then
      table.insert(gMessageQueue, received)
    end
    return WaitForMessage(delay, deferQueue)
  end
  if #gCommandQueue > 0 then
    local queued = table.remove(gCommandQueue)
    gYieldResult = queued()
    if received ~= nil then
      table.insert(gMessageQueue, received)
    end
    return WaitForMessage(delay, deferQueue)
  end
  return received
end

function FlushMessages()
  while HandleGetMessage(1) do
  end
  gCommandQueue = {}
  gMessageQueue = {}
end

Yield = coroutine.yield

function ReadFile(fileToRead)
  return dofile(fileToRead)
end

function Pause(time, waitForKey)
  local endTime = GetTimer() + time
  while GetTimer() < endTime do
    local received = WaitForMessage(endTime - GetTimer(), true)
    if received ~= nil then
      if waitForKey and received.type == kPressAnyKey then
        return
      end
      table.insert(gMessageQueue, received)
    end
  end
end

function WaitForCloseMessage(id)
  while true do
    local received = WaitForMessage()
    if received ~= nil then
      gLastMessage = received
      if received.type == kModalClosed then
        if received.name == id then
          return
        end
        gClosedWindows[received.name] = true
      end
    end
    if gClosedWindows[id] then
      gClosedWindows[id] = nil
      return
    end
  end
end

function CloseWindow(param)
  PostMessage(CreateCloseMessage())
  if param ~= nil then
    ModalReturn(param)
  end
end

function ModalReturn(value)
  gReturnValue = value
end

-------------------------------------------------------------------------------
-- Modal dialogs

local function TakeReturnValue()
  local value = gReturnValue
  gReturnValue = nil
  return value
end

function DoModal(fileToRead)
  local id = PushModal(fileToRead)
  ReadFile(fileToRead)
  DoFitToChildren()
  WaitForCloseMessage(id)
  return TakeReturnValue()
end

function DoMainWindow(fileToRead)
  PushModal(fileToRead)
  local depth = GetWindowDepth()
  ReadFile(fileToRead)
  DoFitToChildren()
  repeat
    gLastMessage = WaitForMessage()
  until GetWindowDepth() < depth
end

function DisplayDialog(t)
  local script = t[1]
  if script == nil or script == "" then
    DebugOut("DisplayDialog called with empty script; aborting")
    return
  end
  local id = PushModal(script)
  gDialogTable = t
  ReadFile(script)
  WaitForCloseMessage(id)
  return TakeReturnValue()
end

function PopModal(r)
  DoPopModal(r)
end

function SwapToModal(name)
  ClearModalChildren()
  ReadFile(name)
  DoFitToChildren()
end

function GetString(id, p1, p2, p3, p4, p5)
  local function text(p)
    if p == nil then return "" end
    return tostring(p)
  end
  return _GetString(id, text(p1), text(p2), text(p3), text(p4), text(p5))
end

function SetBitmap(name, image, scale)
  _SetBitmap(name, image, scale or 1)
end

function SetFocus(name)
  RealSetFocus(name)
end

function RegisterHotkey(hotkey, buttonName)
  if hotkey and buttonName then
    _RegisterHotkey(hotkey, buttonName)
  end
end

function SetState(key, value)
  if type(value) == "boolean" then
    value = value and 1 or 0
  end
  _SetState(tostring(key), tostring(value))
end

-- Nil arguments are kept: the count travels with them.
do
  local select, unpack = select, unpack
  function GetClosure(f, ...)
    local count = select('#', ...)
    local arguments = { ... }
    return function() return f(unpack(arguments, 1, count)) end
  end
end

-------------------------------------------------------------------------------
-- Loading

function Load(script, t)
  _Load(script, t or "")
end

function Unload(script, t)
  _Unload(script, t or "")
end

do
  local delayedUnloads = {}

  function DelayedUnload(script, t)
    table.insert(delayedUnloads, { script, t })
  end

  function Flush()
    local entries = delayedUnloads
    delayedUnloads = {}
    for _, entry in ipairs(entries) do
      Unload(entry[1], entry[2])
    end
  end
end

-------------------------------------------------------------------------------
-- Movies: the host calls run outside the coroutine, after it yielded.

function StartMovie(movie, translate, allowinput)
  DebugOut("StartMovie " .. tostring(movie) .. " translate " .. tostring(translate) ..
           " allowinput " .. tostring(allowinput))
  gDeferredCommand = function() return _StartMovie(movie, translate, allowinput) end
  local result = Yield()
  DebugOut("StartMovie result " .. tostring(result))
  return result
end

function IsMoviePlaying()
  gDeferredCommand = function() return _IsMoviePlaying() end
  return Yield()
end

function SetMovieVariable(varName, varValue)
  gDeferredCommand = function() return _SetMovieVariable(varName, varValue) end
  return Yield()
end

function GetMovieVariable(varName, varDefault)
  gDeferredCommand = function() return _GetMovieVariable(varName, varDefault) end
  return Yield()
end

function DisplaySplash(splashMovie, splashGraphic, time)
  local id = PushModal("DisplaySplash")
  local translate = GetTag({}, "translate") or false
  local allowInput = GetTag({}, "allowInput") or false
  inMovie = StartMovie(splashMovie, translate, allowInput)
  local endTime = GetTimer() + time
  local disableAbort = GetTag({}, "disableAbort") or false
  if not inMovie then
    local overlay = GetTag({}, "splashoverlay") or Group({})
    if not splashGraphic then
      PopModal(id)
      return
    end
    MakeDialog{ Bitmap{ name = "splashimage", image = splashGraphic, autoscale = true, overlay } }
    UpdateWindow()
    Pause(50)
    UpdateWindow()
    Pause(50)
  end
  if inMovie or ImageLoaded("splashimage") then
    while true do
      local received = WaitForMessage(1)
      if not inMovie and GetTimer() > endTime then
        DebugOut("timeout!")
        break
      end
      if received ~= nil then
        if received.type == kCloseWindow then
          break
        elseif received.type == kModalClosed then
          if received.name == id then
            break
          end
          gClosedWindows[received.name] = true
        elseif received.type == kPressAnyKey and not disableAbort then
          break
        end
      end
      if inMovie and not IsMoviePlaying() then
        break
      end
    end
  end
  if inMovie then
    StopMovie()
  end
  PopModal(id)
end

-------------------------------------------------------------------------------
-- Timeline commands of animated textures (thisAnim is the playing animation)

function Gosub(timeline, keyframe)
  table.insert(thisAnim.stack, thisAnim.current)
  thisAnim.switchtotimeline = timeline
  if keyframe then
    thisAnim.jumpto = keyframe
  end
end

function Returnsub()
  local r = table.remove(thisAnim.stack)
  if r == nil then
    _ALERT("Error! Animation stack empty, but Returnsub() was called!")
    return
  end
  thisAnim.switchtotimeline = r.a
  thisAnim.jumpto = r.kf + 1
end

function GotoFrame(keyframe)
  thisAnim.jumpto = keyframe
end

function GotoTimeline(timeline, keyframe)
  thisAnim.timeline = timeline
  if keyframe then
    thisAnim.jumpto = keyframe
  end
end

-------------------------------------------------------------------------------
-- Services other platforms have; here they do nothing or answer a fixed value.

local function nothing() end
for _, name in ipairs{ "FB_SetState", "FBPauseAudio", "Facebook_PostNewsStream", "Facebook_PostPhoto",
                       "Facebook_FriendList", "Facebook_TriggerMedalPopup", "Facebook_StartLogin",
                       "Facebook_UpdateLogin", "Facebook_StopLogin", "Facebook_StartLogout",
                       "Facebook_UpdateLogout", "Facebook_StopLogout", "Facebook_IsLoggedIn",
                       "Facebook_SaveCurrentUser", "Facebook_LogoutCurrentUser", "Facebook_RemoveRequest",
                       "SetGlobalIntPreference", "CommitQueuedSaves" } do
  _G[name] = nothing
end

function FB_GetScreenWidth() return 0 end
function FB_GetScreenHeight() return 0 end
function FB_GetTopModalWindow() return "" end
function IsModalWindowOpen() return false end
function GetModalWindowTime() return 0 end
function Facebook_IsVersionTwo() return false end
function GetGlobalIntPreference() return 0 end
