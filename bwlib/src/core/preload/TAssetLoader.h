#pragma once

#include <boost/shared_ptr.hpp>
#include <map>
#include <set>
#include <vector>

#include "core/foundation/str.h"

namespace KS50 {

class TAsset;
class TTextureAtlas;

// Preloads a group of assets that a script describes as a table of file
// masks, and keeps them, and the atlases built from them, alive until it is
// deleted. RunScript runs the description in a Lua state of its own and only
// collects names; Start creates the assets, which the loader thread then
// loads. Main thread only.
class TAssetLoader {
public:
    using TNameSet = std::set<str>;

    TAssetLoader() = default;
    virtual ~TAssetLoader();
    TAssetLoader(const TAssetLoader&) = delete;
    TAssetLoader& operator=(const TAssetLoader&) = delete;

    // Runs the loader script, then, unless tableName is empty, "Load" on the
    // global of that name. False when the script fails or the global is not
    // a table; an error inside the description ends it, keeping the names
    // collected so far.
    bool RunScript(const str& fileName, const str& tableName);
    // Closes one atlas level left open, then creates the queued assets.
    void Start();

    // The next resource-map name after current under prefix, or "" at the
    // end.
    virtual str GetNextFile(const str& prefix, const str& current, bool recursive);

    // Queues (or, with exclude, drops again) the names under name; into the
    // atlas members while an atlas group is open. A queued name carries the
    // options of the flags that apply to it. Always 0.
    int AddFiles(const str& name, bool exclude, bool recursive);
    // Names under prefix get options from now on.
    void SetFlags(const str& prefix, const str& options);
    // Opens an atlas group; the first name given to the outermost one names it.
    void StartAtlas(const str& name);
    // Closes an atlas group; closing the outermost one builds its atlas.
    void EndAtlas();

    // name with the options of every flag prefix that begins it, the longest
    // prefix first.
    str WithOptions(const str& name) const;
    // An animation description loads its frames itself: every name that
    // begins like a name ending in ".xml" (less that ending) is dropped.
    static void PruneAnimationFrames(TNameSet& names);

    const TNameSet& GetQueuedNames() const { return mQueued; }
    const TNameSet& GetAtlasMembers() const { return mAtlasMembers; }
    int GetAtlasDepth() const { return mAtlasDepth; }
    const std::vector<boost::shared_ptr<TTextureAtlas>>& GetAtlases() const { return mAtlases; }
    const std::vector<boost::shared_ptr<TAsset>>& GetAssets() const { return mAssets; }

private:
    std::map<str, str> mFlags;
    TNameSet mQueued;
    TNameSet mAtlasMembers;
    int mAtlasDepth = 0;
    str mAtlasName;
    std::vector<boost::shared_ptr<TTextureAtlas>> mAtlases;
    std::vector<boost::shared_ptr<TAsset>> mAssets;
};

}  // namespace KS50
