/*
 * Resolves asset names to files, builds each asset through the creator registered for the file's
 * extension and remembers it in a weak cache. LoadAsset asks the cache first, then the disk, and
 * registers what it makes so that later calls share it. The cache lock covers only work on the
 * map; loading, unloading and reloading run with it released. Creators have a separate lock and
 * outlive any one manager. Loads go to the loader, which exists only after the first
 * ServiceLoader; until then they take the path without a loader.
 */
#include "core/assets/TAssetManager.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/assets/TAsset.h"
#include "core/assets/TLoader.h"
#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TMutex.h"

namespace KS50 {

namespace {

// The one manager. Kept here until the platform record owns it.
std::atomic<TAssetManager*> gInstance{nullptr};

// Tried in this order, and the first file that exists wins: "bg" finds bg.jpg even when bg.png is
// there too.
const char* const kSearchExtensions[] = {".xml", ".anm",  ".jpg", ".jp2", ".png", ".spx",
                                         ".ogg", ".mesh", ".lua", ".p3d", ".dae", ".pvr"};

std::mutex& CreatorMutex() {
    static std::mutex mutex;
    return mutex;
}

// A local static is built on first use, so a kind may register its creator during static
// initialization, whatever order the source files are initialized in.
std::map<str, TAssetManager::TAssetCreator>& Creators() {
    static std::map<str, TAssetManager::TAssetCreator> creators;
    return creators;
}

TAssetManager::TAssetCreator FindCreator(const str& extension) {
    std::lock_guard<std::mutex> lock(CreatorMutex());
    auto it = Creators().find(extension);
    return it == Creators().end() ? nullptr : it->second;
}

// Byte offset of the "." that starts the extension, or -1. A "." inside a
// folder name ("data.v2/bg") starts none.
int ExtensionDot(const str& name) {
    const char* bytes = name.c_str();
    const char* dot = strrchr(bytes, '.');
    if (!dot) return -1;
    if (strchr(dot, '/') || strchr(dot, '\\')) return -1;
    return static_cast<int>(dot - bytes);
}

}  // namespace

TAssetManager::TAssetManager() {
    CacheMutex();
    gInstance.store(this);
}

TAssetManager::~TAssetManager() {
    UnloadAll();
    // The pointer is cleared before the delete runs, so a QueueLoad or DeferRelease made by an
    // asset dying with the loader no longer reaches it.
    delete mLoader.exchange(nullptr);
    {
        TMutexLocker lock(CacheMutex());
        mCache.clear();
    }
    TAssetManager* self = this;
    // Clears the instance only if it is still this manager; one constructed later keeps its place.
    gInstance.compare_exchange_strong(self, nullptr);
}

TAssetManager* TAssetManager::GetInstance() { return gInstance.load(); }

TMutex& TAssetManager::CacheMutex() {
    // Shared by every manager and never destroyed: assets may still be
    // registered from other threads while the process ends.
    static TMutex* const mutex = new TMutex();
    return *mutex;
}

TAssetManager::TAssetCreator TAssetManager::RegisterCreator(const str& extension, TAssetCreator creator) {
    std::lock_guard<std::mutex> lock(CreatorMutex());
    auto it = Creators().find(extension);
    TAssetCreator previous = it == Creators().end() ? nullptr : it->second;
    if (creator) {
        Creators()[extension] = creator;
    } else if (it != Creators().end()) {
        Creators().erase(it);
    }
    return previous;
}

boost::shared_ptr<TAsset> TAssetManager::LoadAsset(const str& name, bool loadNow, bool quiet) {
    const char* bytes = name.c_str();
    const int length = name.byteLength();
    const char* question = strchr(bytes, '?');
    // The sub-asset part is looked for ahead of the "?". For "ui.xml<icon?a,b" baseLength is 11
    // and fileLength 6, which gives the file "ui.xml", subName "<icon" and options "?a,b".
    const int baseLength = question ? static_cast<int>(question - bytes) : length;
    const char* less = static_cast<const char*>(memchr(bytes, '<', baseLength));
    const int fileLength = less ? static_cast<int>(less - bytes) : baseLength;
    const str options = question ? str(question, length - baseLength) : str();
    const str subName = less ? str(less, baseLength - fileLength) : str();

    if (boost::shared_ptr<TAsset> found = FindAsset(name)) {
        if (loadNow && found->GetLoadState() == TAsset::kNotLoaded) found->Load();
        // The cache keeps a container under the whole name; asking again gives
        // the same part as the first call did.
        if (subName.byteLength() > 0) {
            if (boost::shared_ptr<TAsset> part = found->FindSubAsset(subName)) return part;
        }
        return found;
    }

    const str base(bytes, fileLength);
    str file;
    // The name as given comes first; extensions are appended only when no such file exists.
    if (FileExists(base)) {
        file = base;
    } else {
        for (const char* extension : kSearchExtensions) {
            str candidate = base + str(extension);
            if (FileExists(candidate)) {
                file = candidate;
                break;
            }
        }
    }
    if (file.byteLength() == 0) {
        if (!quiet) {
            LogLine(
                str::sprintf("TAssetManager::LoadAsset: Failed to find assetName %s with any standard "
                             "extension (jpg/jp2/png/anm/xml/ogg/mod/p3d/dae)",
                             name.c_str()));
        }
        return boost::shared_ptr<TAsset>();
    }

    const int dot = ExtensionDot(file);
    const str extension = dot < 0 ? str() : str(file.c_str() + dot + 1);
    TAssetCreator creator = FindCreator(extension);
    if (!creator) return boost::shared_ptr<TAsset>();
    // The creator gets the file that was found, with the options put back: "bg?a" may arrive as
    // "bg.jpg?a".
    boost::shared_ptr<TAsset> asset = creator(file + options);
    if (!asset) return asset;

    if (loadNow && asset->GetLoadState() == TAsset::kNotLoaded) asset->Load();
    // The key is the name as asked for, not the file found. Loading "bg.png" also answers a later
    // "bg" through the aliases, but loading "bg" adds no entry here for "bg.png".
    RegisterAsset(name, asset, true);
    if (subName.byteLength() > 0) return asset->FindSubAsset(subName);
    return asset;
}

boost::shared_ptr<TAsset> TAssetManager::FindAsset(const str& name) {
    TMutexLocker lock(CacheMutex());
    auto it = mCache.find(name);
    if (it == mCache.end()) return boost::shared_ptr<TAsset>();
    // An entry can outlive its asset, and then this is empty just as for an unknown name.
    // LoadAsset builds the asset anew and overwrites the dead entry.
    return it->second.lock();
}

void TAssetManager::RegisterAsset(const str& name, const boost::shared_ptr<TAsset>& asset, bool aliases) {
    TMutexLocker lock(CacheMutex());
    mCache[name] = asset;
    if (!aliases) return;
    const str stripped = TAsset::StripOptions(name);
    // Registering "bg.png?a" with aliases also fills "bg.png" and "bg". Each alias replaces
    // whatever held that name before, so the latest registration answers for it.
    if (stripped != name) mCache[stripped] = asset;
    const int length = stripped.byteLength();
    if (length > 0 && stripped.c_str()[length - 1] == ']') return;
    const int dot = ExtensionDot(stripped);
    if (dot >= 0) mCache[str(stripped.c_str(), dot)] = asset;
}

void TAssetManager::UnregisterAsset(const str& name) {
    TMutexLocker lock(CacheMutex());
    mCache.erase(name);
}

void TAssetManager::ServiceLoader() {
    TLoader* loader = mLoader.load();
    if (!loader) {
        static std::mutex creation;
        std::lock_guard<std::mutex> lock(creation);
        // Looked at again under the lock, since another thread may have made the loader between
        // the first look and here. Without this two loader threads could start.
        loader = mLoader.load();
        if (!loader) {
            loader = new TLoader();
            mLoader.store(loader);
        }
    }
    loader->ReleaseFinished();
}

int TAssetManager::GetCacheSize() {
    TMutexLocker lock(CacheMutex());
    return static_cast<int>(mCache.size());
}

void TAssetManager::UnloadAll() {
    // Declared first so the references die after the lock is released.
    std::vector<boost::shared_ptr<TAsset>> live;
    {
        TMutexLocker lock(CacheMutex());
        for (auto it = mCache.begin(); it != mCache.end();) {
            if (boost::shared_ptr<TAsset> asset = it->second.lock()) {
                live.push_back(asset);
                ++it;
            } else {
                // Dead entries are removed only here, by name in UnregisterAsset, or with the
                // manager, so the cache size can exceed the number of living assets.
                it = mCache.erase(it);
            }
        }
    }
    // Aliases name the same asset more than once.
    std::sort(live.begin(), live.end());
    live.erase(std::unique(live.begin(), live.end()), live.end());
    // Outside the cache lock: an asset's Unload may take a lock of its own that
    // its loader-thread build holds while registering new assets in the cache.
    for (const boost::shared_ptr<TAsset>& asset : live) asset->Unload();
}

void TAssetManager::ReloadAll() {
    // Only weak references are copied under the lock. Assets that die before they are locked below
    // are skipped, and the strong references taken there keep the rest alive until every Reload
    // has returned.
    std::vector<boost::weak_ptr<TAsset>> copy;
    {
        TMutexLocker lock(CacheMutex());
        copy.reserve(mCache.size());
        for (const auto& entry : mCache) copy.push_back(entry.second);
    }
    std::vector<boost::shared_ptr<TAsset>> live;
    for (const boost::weak_ptr<TAsset>& weak : copy) {
        if (boost::shared_ptr<TAsset> asset = weak.lock()) live.push_back(asset);
    }
    std::sort(live.begin(), live.end());
    live.erase(std::unique(live.begin(), live.end()), live.end());
    for (const boost::shared_ptr<TAsset>& asset : live) asset->Reload();
}

void TAssetManager::QueueLoad(const boost::shared_ptr<TAsset>& asset, bool wait) {
    if (!asset) return;
    if (TLoader* loader = mLoader.load()) {
        loader->Queue(asset, wait);
    } else {
        TLoader::LoadWithoutLoader(asset, wait);
    }
}

void TAssetManager::DeferRelease(const boost::shared_ptr<TAsset>& asset) {
    if (!asset) return;
    // Without a loader no reference is kept, so the asset may die on the calling thread as soon as
    // the caller lets go of it.
    if (TLoader* loader = mLoader.load()) loader->AddFinished(asset);
}

}  // namespace KS50
