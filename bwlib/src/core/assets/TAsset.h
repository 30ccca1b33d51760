#pragma once

#include <atomic>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "core/foundation/TClassId.h"
#include "core/foundation/str.h"

namespace KS50 {

// A loadable resource shared through shared pointers and known by name (each
// kind keeps its own name). Names read base?options<sub: the options are
// tokens separated by "," or "?", the part from "<" names a sub-asset.
//
// A kind overrides both IsKindOf slots as
//     return id == ClassIdOf<TMyKind>() || TBase::IsKindOf(id);
// Assets may be created and released on any thread; only the last reference
// of an asset the loader has finished with is kept for the main thread.
class TAsset : public boost::enable_shared_from_this<TAsset> {
public:
    KS50_CLASS_ID

    enum LoadState {
        kNotLoaded = 0,
        kLoaded = 1,
        kLoadFailed = 2,
    };

    TAsset() = default;
    TAsset(const TAsset&) = delete;
    TAsset& operator=(const TAsset&) = delete;

    virtual const char* GetClassName() const { return "TAsset"; }
    virtual bool IsKindOf(TClassIdFn id) const;
    virtual bool IsKindOf(TClassIdInt id) const;
    virtual ~TAsset();
    // Releases the loaded contents.
    virtual void Unload() {}
    // Loads the contents again.
    virtual void Reload() {}
    // Loads the contents; true on success. Runs on the loader thread, or on a
    // waiting thread when there is no usable loader.
    virtual bool DoLoad() { return false; }
    // A part of this asset named by a "<sub" name part, "<" included. Only
    // containers have parts.
    virtual boost::shared_ptr<TAsset> FindSubAsset(const str& subName);

    // Resets the state to kNotLoaded and hands the asset to the manager's
    // loader, waiting for the result when wait is set.
    void QueueLoad(bool wait);
    // Loads (again) and returns once the state has left kNotLoaded. On the
    // loader thread itself it only resets the state: the loader never waits
    // for itself.
    void Load();

    int GetLoadState() const { return mLoadState.load(); }
    void SetLoadState(int state) { mLoadState.store(state); }

    // The name without its option part.
    static str StripOptions(const str& name);
    // The base of the name with the union of its options and the given
    // comma-separated options, sorted and each once.
    static str AddOptions(const str& name, const str& options);
    static str RemoveOptions(const str& name, const str& options);

    // The asset as a T when it is one (or derives from one), sharing ownership;
    // empty otherwise.
    template <class T>
    static boost::shared_ptr<T> GetCast(const boost::shared_ptr<TAsset>& asset) {
        if (!asset || !asset->IsKindOf(ClassIdOf<T>())) return boost::shared_ptr<T>();
        return boost::static_pointer_cast<T>(asset);
    }

private:
    std::atomic<int> mLoadState{kNotLoaded};
};

}  // namespace KS50
