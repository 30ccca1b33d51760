#include "core/preload/TAssetLoader.h"

#include <cstring>
#include <string_view>

#include "core/assets/TAsset.h"
#include "core/assets/TAssetManager.h"
#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
#include "core/texture/TTextureAtlas.h"

namespace KS50 {

namespace {

std::string_view View(const str& text) { return std::string_view(text.c_str(), size_t(text.byteLength())); }

bool Begins(const str& name, std::string_view prefix) { return View(name).substr(0, prefix.size()) == prefix; }

}  // namespace

TAssetLoader::~TAssetLoader() = default;

str TAssetLoader::GetNextFile(const str& prefix, const str& current, bool recursive) {
    str next = current;
    return LookupResource(prefix, next, recursive) ? next : str();
}

int TAssetLoader::AddFiles(const str& name, bool exclude, bool recursive) {
    TNameSet& names = mAtlasDepth > 0 ? mAtlasMembers : mQueued;
    str current;
    for (;;) {
        // On from the name found, not from it with its options: that would
        // pass over the names sorting between the two.
        current = GetNextFile(name, current, recursive);
        if (current.byteLength() == 0) break;
        // A stored name that carries options is not the one found, so an
        // exclusion leaves it in.
        if (exclude) {
            names.erase(current);
        } else if (names.count(current) == 0) {
            names.insert(WithOptions(current));
        }
    }
    return 0;
}

void TAssetLoader::SetFlags(const str& prefix, const str& options) { mFlags[prefix] = options; }

str TAssetLoader::WithOptions(const str& name) const {
    str result = name;
    bool hasOptions = std::strchr(name.c_str(), '?') != nullptr;
    // Backwards from the last prefix sorting before the name, while the
    // prefixes still begin it: the longest, most particular one comes first.
    for (auto it = mFlags.lower_bound(name); it != mFlags.begin();) {
        --it;
        if (!Begins(name, View(it->first))) break;
        result += str(hasOptions ? "," : "?");
        result += it->second;
        hasOptions = true;
    }
    return result;
}

void TAssetLoader::PruneAnimationFrames(TNameSet& names) {
    static const std::string_view kDescription = ".xml";
    std::vector<str> descriptions;
    for (const str& name : names) {
        const std::string_view view = View(name);
        if (view.size() >= kDescription.size() && view.substr(view.size() - kDescription.size()) == kDescription)
            descriptions.push_back(name);
    }
    for (const str& description : descriptions) {
        const std::string_view view = View(description);
        const std::string_view stem = view.substr(0, view.size() - kDescription.size());
        // The names beginning with the stem follow it in order.
        for (auto it = names.lower_bound(str(stem.data(), int(stem.size()))); it != names.end();) {
            if (!Begins(*it, stem)) break;
            it = *it == description ? std::next(it) : names.erase(it);
        }
    }
}

void TAssetLoader::StartAtlas(const str& name) {
    ++mAtlasDepth;
    if (name.byteLength() > 0 && mAtlasName.byteLength() == 0) mAtlasName = name;
}

void TAssetLoader::EndAtlas() {
    // A close without an open group would leave the next group's names
    // outside its atlas.
    if (mAtlasDepth <= 0) return;
    if (--mAtlasDepth > 0) return;
    PruneAnimationFrames(mAtlasMembers);
    if (!mAtlasMembers.empty()) {
        str name = mAtlasName;
        const boost::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create(name);
        mAtlases.push_back(atlas);
        for (const str& member : mAtlasMembers) TTextureAtlas::AddImage(atlas, member);
        mAtlasMembers.clear();
        TTextureAtlas::LoadMembers(atlas, false);
    }
    // Also after an empty group: its name is not the next group's.
    mAtlasName = str();
}

void TAssetLoader::Start() {
    if (mAtlasDepth > 0) EndAtlas();
    if (mQueued.empty()) return;
    PruneAnimationFrames(mQueued);
    TAssetManager* manager = TAssetManager::GetInstance();
    for (const str& name : mQueued) {
        boost::shared_ptr<TAsset> asset;
        if (manager) asset = manager->LoadAsset(name, false, false);
        if (asset) {
            mAssets.push_back(asset);
        } else {
            LogLine(str::sprintf("TAssetLoader Failed to load %s", name.c_str()));
        }
    }
    mQueued.clear();
}

}  // namespace KS50
