// The scene API's music and looped-sound functions.

#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/lo/LogicalItem.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSoundManager.h"
#include "engine/lo/SceneBindings.h"

using KS50::str;

namespace lantern_works {

namespace {

// Does nothing while a saved block is replayed, so a replay leaves the music as it is.
void StopAmbientMusic(ScriptHelper& helper) {
    if (helper.IsRestoring()) return;
    if (ExtendedSoundManager* manager = ExtendedSoundManager::Instance()) manager->StopMusic(1);
}

// Has no restoring guard, unlike the other two functions here, so it takes effect during a replay
// as well.
void SetMusicPackage(ScriptHelper&, const str& name) {
    DebugTrace(str::getFormatted("SetMusicPackage: %s", name), "src/engine/lo/lo_script_helper", 0);
    if (ExtendedSoundManager* manager = ExtendedSoundManager::Instance()) manager->SetMusicPackage(name);
}

// The item's looped sound goes silent and is no longer raised by the sound
// areas; it keeps playing.
void MuteLoopedSound(ScriptHelper& helper, const str& name) {
    if (helper.IsRestoring()) return;
    LogicalItem* item = helper.FindLogicalItem(name);
    // A name that finds no item, or an item without a looped sound, ends the call here.
    if (!item || !item->GetLoopedSound()) return;
    item->GetLoopedSound()->SetVolume(0.0f);
    const LogicalItemComponent* component = item->GetCurrentComponent();
    // The sound is forgotten by the name in the item's current component; an item without one
    // passes an empty name.
    LogicalSoundManager::GetInstance().ForgetSound(component ? component->loopedSound : str());
}

}  // namespace

// The strings are the global names that scripts call, so renaming one breaks its callers.
void AddSoundBindings(ScriptHelper::Table& table) {
    table.Add("StopAmbientMusic", &StopAmbientMusic);
    table.Add("SetMusicPackage", &SetMusicPackage);
    table.Add("MuteLoopedSound", &MuteLoopedSound);
}

}  // namespace lantern_works
