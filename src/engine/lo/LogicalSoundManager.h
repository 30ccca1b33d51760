#pragma once
// The looped sounds of a location heard per screen: scene items remember the
// instances they play, the location's "SoundDistances" table says which
// sounds each screen (sound area) hears and how loud, and entering a screen
// silences every remembered sound and raises the ones the screen lists. A
// music-like sound heard there fades the music package out.

#include <boost/shared_ptr.hpp>
#include <map>
#include <memory>
#include <vector>

#include "core/foundation/str.h"

namespace KS50 {
class TLuaTable;
}

namespace lantern_works {

class ExtendedSoundInstance;

class LogicalSoundManager {
public:
    struct SoundPiece {
        KS50::str soundName;
        float volume = 1.0f;
        bool musicLike = false;
    };
    typedef std::vector<SoundPiece> SoundVolumeCell;

    // Made with empty maps on first use.
    static LogicalSoundManager& GetInstance();
    static void Destroy();

    // Keeps the table until LoadPendingDefinitions reads it.
    void SetPendingDefinitions(std::unique_ptr<KS50::TLuaTable> table);
    // Reads a pending table once; nothing without one.
    void LoadPendingDefinitions();
    // Replaces an instance kept under the name.
    void RememberSound(const KS50::str& name, const boost::shared_ptr<ExtendedSoundInstance>& instance);
    void ForgetSound(const KS50::str& name);
    void EnterArea(const KS50::str& area);

    const std::map<KS50::str, SoundVolumeCell>& GetAreas() const { return mAreas; }
    bool IsRemembered(const KS50::str& name) const { return mSounds.count(name) != 0; }
    // The area entered last.
    const KS50::str& GetCurrentArea() const { return mCurrentArea; }

private:
    LogicalSoundManager();
    ~LogicalSoundManager();
    void ReadSoundEntry(KS50::TLuaTable& entry);

    std::map<KS50::str, SoundVolumeCell> mAreas;
    std::unique_ptr<KS50::TLuaTable> mPending;
    KS50::str mCurrentArea;
    std::map<KS50::str, boost::shared_ptr<ExtendedSoundInstance>> mSounds;
};

}  // namespace lantern_works
