#pragma once

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <map>

#include "core/foundation/str.h"

namespace KS50 {

class TAsset;
class TLoader;
class TMutex;

class TAssetManagerBase {
public:
    TAssetManagerBase() = default;
    TAssetManagerBase(const TAssetManagerBase&) = delete;
    TAssetManagerBase& operator=(const TAssetManagerBase&) = delete;

    virtual void ReloadAll() = 0;
    virtual void UnloadAll() = 0;
    virtual void QueueLoad(const boost::shared_ptr<TAsset>& asset, bool wait) = 0;
    virtual void DeferRelease(const boost::shared_ptr<TAsset>& asset) = 0;
    virtual ~TAssetManagerBase() = default;
};

// Turns names into shared assets and keeps a cache of weak references to
// them, so an asset lives exactly as long as someone holds it. The cache may
// be used from any thread.
class TAssetManager : public TAssetManagerBase {
public:
    // Makes an asset of one kind from a name whose file was found; empty when
    // the kind cannot make one.
    using TAssetCreator = boost::shared_ptr<TAsset> (*)(const str& name);

    // Becomes the instance that GetInstance returns until it is destroyed.
    TAssetManager();
    ~TAssetManager() override;

    static TAssetManager* GetInstance();

    // Asset kinds make themselves known by file extension ("png", compared
    // case-sensitively); a null creator removes the entry. Returns the
    // creator the extension had before.
    static TAssetCreator RegisterCreator(const str& extension, TAssetCreator creator);

    // The cached asset of that name, or a new one of the kind its file's
    // extension names (loaded at once with loadNow). Empty when the file is
    // missing (logged unless quiet) or no kind takes the extension.
    boost::shared_ptr<TAsset> LoadAsset(const str& name, bool loadNow, bool quiet);
    boost::shared_ptr<TAsset> FindAsset(const str& name);
    // With aliases, also under the name without options and that without
    // extension (unless it ends with "]").
    void RegisterAsset(const str& name, const boost::shared_ptr<TAsset>& asset, bool aliases);
    void UnregisterAsset(const str& name);
    // Starts the loader on the first call; releases on the calling thread the
    // assets the loader has finished with.
    void ServiceLoader();
    TLoader* GetLoader() const { return mLoader.load(); }
    // Entries in the cache, dead ones included.
    int GetCacheSize();

    void ReloadAll() override;
    void UnloadAll() override;
    void QueueLoad(const boost::shared_ptr<TAsset>& asset, bool wait) override;
    void DeferRelease(const boost::shared_ptr<TAsset>& asset) override;

private:
    static TMutex& CacheMutex();

    std::map<str, boost::weak_ptr<TAsset>> mCache;
    // Created by the first ServiceLoader on the owning thread; read anywhere.
    std::atomic<TLoader*> mLoader{nullptr};
};

}  // namespace KS50
