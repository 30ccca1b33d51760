#pragma once
// Textures that visual items load by name, kept across screens so that a
// screen that comes back, or two screens naming the same files, load each
// picture once. The key is the file name followed directly by the alpha
// file name. Main thread only.
#include <boost/shared_ptr.hpp>
#include <map>

#include "core/foundation/str.h"
#include "core/texture/TTexture.h"

namespace lantern_works {
namespace TextureCache {

typedef std::map<KS50::str, boost::shared_ptr<KS50::TTexture>> Map;

// Made empty on the first call.
Map& GetInstance();
bool Contains(const KS50::str& key);
// Empty when the key is not cached.
boost::shared_ptr<KS50::TTexture> Find(const KS50::str& key);
// An entry already under key stays as it is.
void Insert(const KS50::str& key, const boost::shared_ptr<KS50::TTexture>& texture);
// Drops every texture nobody but the cache holds (and empty entries).
void Purge();
void Clear();
// At shutdown: the map goes; the next GetInstance makes a new one.
void Destroy();

}  // namespace TextureCache
}  // namespace lantern_works
