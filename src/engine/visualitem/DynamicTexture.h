#pragma once
// The textures a visual item manager declares in its "Textures" list. Images
// read from item tables name one of them instead of a file; they load in the
// background and a manager draws only once all of them have loaded.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <vector>

#include "core/foundation/str.h"
#include "core/texture/TTexture.h"

namespace KS50 {
class TLuaTable;
}

namespace lantern_works {

struct DynamicTextureInfo {
    // The names as written in the entry (the name images use, the alpha file).
    KS50::str name;
    KS50::str alphaName;
    // The declared size, at least 1: the default source rectangle of images.
    uint32_t width = 0;
    uint32_t height = 0;
    // Shared with the texture cache.
    boost::shared_ptr<KS50::TTexture> texture;
};

typedef std::vector<boost::shared_ptr<DynamicTextureInfo>> DynamicTextureVector;

boost::shared_ptr<DynamicTextureInfo> MakeDynamicTextureInfo(
    const KS50::str& name, const KS50::str& alphaName, uint32_t width, uint32_t height,
    const boost::shared_ptr<KS50::TTexture>& texture);

// Purges the texture cache, then appends one entry per element of list (a
// "Textures" list); files are looked up under folder. Textures not cached yet
// start loading without anyone waiting. Any error in an entry is fatal.
void LoadDynamicTextures(DynamicTextureVector& textures, KS50::TLuaTable& list, const KS50::str& folder);

// True once every texture has loaded; allLoaded remembers it. A texture that
// failed is fatal.
bool CheckDynamicTextures(const DynamicTextureVector& textures, bool& allLoaded);

// The first entry of that name, ignoring ASCII case; none is fatal.
const boost::shared_ptr<DynamicTextureInfo>& FindDynamicTexture(const DynamicTextureVector& textures,
                                                                const KS50::str& name);

// The texture of an image file, with its alpha from alphaFile when that is not
// empty, from the cache or else fetched and put in the cache. wait: load it
// now; otherwise it loads in the background. A file that cannot be made is
// fatal with nameForError.
boost::shared_ptr<KS50::TTexture> GetCachedTexture(const KS50::str& file, const KS50::str& alphaFile,
                                                   bool wait, const KS50::str& nameForError);

}  // namespace lantern_works
