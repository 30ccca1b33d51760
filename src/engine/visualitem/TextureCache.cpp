/*
 * Keeps shared texture pointers in one map behind a global made on demand, so a texture lives as
 * long as the map or another holder has it.
 */
#include "engine/visualitem/TextureCache.h"

namespace lantern_works {
namespace TextureCache {

namespace {
Map* gCache = nullptr;
}

Map& GetInstance() {
    if (!gCache) gCache = new Map();
    return *gCache;
}

bool Contains(const KS50::str& key) { return GetInstance().count(key) != 0; }

boost::shared_ptr<KS50::TTexture> Find(const KS50::str& key) {
    const Map& cache = GetInstance();
    const Map::const_iterator found = cache.find(key);
    return found == cache.end() ? boost::shared_ptr<KS50::TTexture>() : found->second;
}

void Insert(const KS50::str& key, const boost::shared_ptr<KS50::TTexture>& texture) {
    GetInstance().insert(Map::value_type(key, texture));
}

void Purge() {
    Map& cache = GetInstance();
    for (Map::iterator it = cache.begin(); it != cache.end();) {
        // A count of 1 is the map's own pointer. Erase hands back the next entry, so that branch
        // must not advance as well.
        if (!it->second || it->second.use_count() <= 1)
            it = cache.erase(it);
        else
            ++it;
    }
}

void Clear() {
    if (gCache) gCache->clear();
}

void Destroy() {
    // Textures held elsewhere survive.
    delete gCache;
    gCache = nullptr;
}

}  // namespace TextureCache
}  // namespace lantern_works
