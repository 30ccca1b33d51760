/*
 * Sets the volume of area sounds as the player moves between areas. Definitions arrive as a Lua
 * table through SetPendingDefinitions and are turned into per-area lists by
 * LoadPendingDefinitions, which must run before EnterArea can find them. Sound instances are
 * registered separately by name, and EnterArea joins the two by sound name.
 */
#include "engine/lo/LogicalSoundManager.h"

#include "core/lua/TLuaTable.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/core/LuaReaders.h"

using KS50::str;
using KS50::TLuaTable;

namespace lantern_works {

namespace {

const char kSource[] = "src/engine/lo/logical_sound_manager";

LogicalSoundManager* gInstance = nullptr;

void SuspendMusic(bool suspend) {
    if (ExtendedSoundManager* manager = ExtendedSoundManager::Instance()) manager->SuspendMusic(suspend);
}

}  // namespace

LogicalSoundManager::LogicalSoundManager() = default;
LogicalSoundManager::~LogicalSoundManager() = default;

LogicalSoundManager& LogicalSoundManager::GetInstance() {
    if (!gInstance) gInstance = new LogicalSoundManager();
    return *gInstance;
}

// A later GetInstance builds a new, empty manager, and references obtained earlier are no longer
// valid.
void LogicalSoundManager::Destroy() {
    delete gInstance;
    gInstance = nullptr;
}

void LogicalSoundManager::SetPendingDefinitions(std::unique_ptr<TLuaTable> table) {
    mPending = std::move(table);
}

// The table is dropped after reading, so a second call does not append the same pieces again.
void LogicalSoundManager::LoadPendingDefinitions() {
    if (!mPending) return;
    ForEachSubtable(*mPending, *this, &LogicalSoundManager::ReadSoundEntry);
    mPending.reset();
}

// Turns one sound with many areas into one piece per area: a sound listed for two areas adds a
// piece to each list. A missing volume means 1.0, and an entry without "areas" adds nothing.
void LogicalSoundManager::ReadSoundEntry(TLuaTable& entry) {
    const str name = entry.GetString("sound_name", str());
    const bool musicLike = entry.GetBool("music_like", false);
    std::unique_ptr<TLuaTable> areas(GetSubtable(entry, "areas"));
    if (!areas) return;
    const str broken = str::getFormatted("something is wrong in the sound tables at key %s", name);
    const unsigned length = areas->GetLength();
    for (unsigned i = 1; i <= length; ++i) {
        std::unique_ptr<TLuaTable> area(areas->GetTable(static_cast<double>(i)));
        if (!area) RaiseFatalError(broken);
        const str areaName = area->GetString("area_name", str());
        if (areaName.length() == 0) RaiseFatalError(broken);
        SoundPiece piece;
        piece.soundName = name;
        piece.volume = static_cast<float>(area->GetNumber("sound_volume", 1.0));
        piece.musicLike = musicLike;
        mAreas[areaName].push_back(piece);
    }
}

// A new instance under a known name replaces the old one.
void LogicalSoundManager::RememberSound(const str& name,
                                        const boost::shared_ptr<ExtendedSoundInstance>& instance) {
    mSounds[name] = instance;
}

void LogicalSoundManager::ForgetSound(const str& name) {
    if (mSounds.erase(name) == 0) DebugTrace("Remembered sound not found in the DB.", kSource, 5);
}

// Silences everything first and then raises only the sounds listed for the area, so a sound that
// the new area does not list stays at 0.
void LogicalSoundManager::EnterArea(const str& area) {
    mCurrentArea = area;
    for (auto& sound : mSounds)
        if (sound.second) sound.second->SetVolume(0.0f);
    SuspendMusic(false);
    const auto found = mAreas.find(area);
    if (found == mAreas.end()) {
        DebugTrace(
            "Trying to enter a nonexistend sound area or area with undefined sounds, dropping all the "
            "volumes.",
            kSource, 7);
        return;
    }
    for (const SoundPiece& piece : found->second) {
        const auto sound = mSounds.find(piece.soundName);
        // A listed sound that is not registered, or whose instance is null, is skipped and has no
        // say over the music.
        if (sound == mSounds.end() || !sound->second) continue;
        sound->second->SetVolume(piece.volume);
        SuspendMusic(piece.musicLike);
    }
}

}  // namespace lantern_works
