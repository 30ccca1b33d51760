#pragma once

#include "core/foundation/str.h"

namespace lantern_works {

// Binds the game's global functions into the window script's Lua state, in
// this order: EarlyQuit, StartFadeout, ceil, move_to_front,
// set_cursor_visible, refresh_cursor_settings, GetRequesterTextHeight,
// GetRequesterLocalizedTextHeight, NewProfileDialogOK,
// NewProfileDialogCancel, NewProfileDialogOKStartGame, FileExists,
// PlayActionSound, SaveBugReport, SaveGame, SkipCurrentTopMinigame.
// Nothing without a window script.
void RegisterGameFunctions();

// The process-wide early-quit flag; false until the game's entry sets it.
bool EarlyQuit();
void SetEarlyQuit(bool quit);

// The fade-out request of "StartFadeout", which the game's windows read and clear.
void StartFadeout();
void ClearFadeoutRequest();
bool IsFadeoutRequested();

// Keeps the flag for the pause window's first look, then opens the dialog
// "pause" of "scripts/window/pause_window.lua".
void OpenPauseWindow(bool visible);
bool IsPauseWindowVisible();

void UpdateMainMenuProfilesButton();

// Saves the current progress and destroys the game state, when there is one.
// False when the save failed (it is logged; the previous save stays whole).
bool CloseCurrentGame();

// Empties "user:logfile.txt" and copies every later log line into it; the
// game's start-up calls it first. False when the file cannot be made.
bool OpenLogFile();

// The bodies of the script functions of the same names.
float Ceil(float value);
void MoveToFront(const KS50::str& name);
unsigned GetRequesterTextHeight(const KS50::str& text, int width, int height, unsigned flags, const KS50::str& font,
                                int size);
// 0 done, 1 empty name, 2 name taken, 3 the profile could not be stored (the player is told).
int NewProfileDialogOK(const KS50::str& name);
void NewProfileDialogCancel();
void NewProfileDialogOKStartGame();
void PlayActionSound(const KS50::str& name, float volume);
// The name must be one plain file-name part; otherwise nothing is written.
// Both answer whether everything was written.
bool SaveBugReport(const KS50::str& name);
bool SaveGame(const KS50::str& name);
void SkipCurrentTopMinigame();

}  // namespace lantern_works
