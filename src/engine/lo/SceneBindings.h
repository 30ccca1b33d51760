#pragma once
// The families of the scene API. Each adds its rows to the table in its own
// source; ScriptHelper::CollectBindings calls them in the order listed in
// kSceneBindingFamilies (ScriptHelper.cpp). A new family declares its adder
// here and appends one line to that list.

#include "engine/lo/ScriptHelper.h"

namespace lantern_works {

typedef void (*SceneBindingFamily)(ScriptHelper::Table& table);

// Item states, script values, flags, registrations and small helpers.
void AddItemBindings(ScriptHelper::Table& table);
// Screen switches, zoom-ins and the scrolling puzzle's requests.
void AddScreenBindings(ScriptHelper::Table& table);
// Delayed statements.
void AddDelayBindings(ScriptHelper::Table& table);
// Music and looped sounds.
void AddSoundBindings(ScriptHelper::Table& table);
// Keyed animations, particles, screen effects and the info window.
void AddEffectBindings(ScriptHelper::Table& table);

// The HUD, the guide, the dialogs and the player's progress.
void AddHudBindings(ScriptHelper::Table& table);
// Visual item sets, the pointer and the game clock.
void AddVisualSetBindings(ScriptHelper::Table& table);

}  // namespace lantern_works
