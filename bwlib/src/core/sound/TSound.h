#pragma once

#include <boost/shared_ptr.hpp>

#include "core/assets/TAsset.h"
#include "core/foundation/str.h"

namespace KS50 {

class TSoundDataSource;
class TSoundInstance;

// The asset of one sound file, shared by name through the asset cache. Names
// are file names (the extension may be left out) optionally followed by "?"
// and options: "group=N" puts the sound in volume group N, "inmemory" keeps
// it in memory instead of streaming it from its file.
class TSound : public TAsset {
public:
    KS50_CLASS_ID

    TSound(const str& file, int group, bool inMemory);

    const char* GetClassName() const override { return "TSound"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    ~TSound() override;
    void Unload() override {}
    void Reload() override {}
    // Makes the data source; on the main thread or the loader's.
    bool DoLoad() override;

    // The sound cached under the whole name, else a new one for the file the
    // name finds, loaded now (waiting) or queued for the loader. Empty when
    // the name is empty or finds no file.
    static boost::shared_ptr<TSound> Get(const str& name, bool loadNow);

    // A new instance, playing (or waiting for the manager to resume) and
    // handed to the manager; empty when the sound did not load.
    boost::shared_ptr<TSoundInstance> Play(bool loop, float fadeIn = 0.0f);
    // Seconds; loads first when the sound is not loaded; 0 when it failed.
    float GetDuration();

    int GetGroup() const { return mGroup; }
    const str& GetFileName() const { return mFileName; }
    bool IsInMemory() const { return mInMemory; }
    // Empty until a successful load.
    boost::shared_ptr<TSoundDataSource> GetDataSource() const;

private:
    static boost::shared_ptr<TSound> FindSound(const str& name);
    static boost::shared_ptr<TSound> CreateSound(const str& name, const str& file, int group, bool inMemory);

    int mGroup;
    str mFileName;
    bool mInMemory;
    boost::shared_ptr<TSoundDataSource> mDataSource;
};

// Makes "ogg" and "spx" names load as sounds through the asset manager.
void RegisterSoundCreators();

}  // namespace KS50
