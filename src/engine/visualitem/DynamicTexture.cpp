/*
 * Builds a manager's list of named textures from a script table, shares the textures through the
 * cache and reports when they are ready to draw. LoadDynamicTextures reads each entry and fetches
 * its texture without waiting; the owner then polls CheckDynamicTextures until it answers true.
 * Lookups by name go through the list, not the cache, whose keys are file paths.
 */
#include "engine/visualitem/DynamicTexture.h"

#include <boost/make_shared.hpp>

#include "core/lua/TLuaTable.h"
#include "engine/core/Common.h"
#include "engine/core/LuaReaders.h"
#include "engine/visualitem/TextureCache.h"

using KS50::str;
using KS50::TAsset;
using KS50::TTexture;

namespace lantern_works {

namespace {

// Being noreturn matters to CheckDynamicTextures, where the failed case would otherwise run on
// into the default one.
[[noreturn]] void RaiseFailedTexture(const str& name) {
    RaiseFatalError(str::getFormatted("Texture %s failed during load", name));
}

// Carries the output list and the folder to the per-entry callback, which receives only the table.
// It holds references, so it must not outlive the call that made it.
struct TextureListReader {
    DynamicTextureVector& textures;
    const str& folder;

    void Read(KS50::TLuaTable& entry) {
        const str image = ReadString(entry, "image", str());
        const str alpha = ReadString(entry, "alpha", str());
        const uint32_t width = SaturateToUnsigned(ReadNumber(entry, "width", 0));
        const uint32_t height = SaturateToUnsigned(ReadNumber(entry, "height", 0));
        if (image.length() == 0) RaiseFatalError("Please specify name of texture");
        if (width == 0) RaiseFatalError("Texture width can not be less than 1");
        if (height == 0) RaiseFatalError("Texture height can not be less than 1");
        // Joined without a separator, so the folder has to bring its own: "ui/" and "a" give
        // "ui/a".
        const str file = str::getFormatted("%s%s", folder, image);
        const str alphaFile = alpha.length() == 0 ? str() : str::getFormatted("%s%s", folder, alpha);
        textures.push_back(MakeDynamicTextureInfo(image, alpha, width, height,
                                                  GetCachedTexture(file, alphaFile, false, image)));
    }
};

}  // namespace

boost::shared_ptr<DynamicTextureInfo> MakeDynamicTextureInfo(const str& name, const str& alphaName,
                                                             uint32_t width, uint32_t height,
                                                             const boost::shared_ptr<TTexture>& texture) {
    boost::shared_ptr<DynamicTextureInfo> info = boost::make_shared<DynamicTextureInfo>();
    info->name = name;
    info->alphaName = alphaName;
    info->width = width;
    info->height = height;
    info->texture = texture;
    return info;
}

boost::shared_ptr<TTexture> GetCachedTexture(const str& file, const str& alphaFile, bool wait,
                                             const str& nameForError) {
    // The mask is part of the key, so one image used with and without a mask makes two entries.
    str key = file;
    key += alphaFile;
    boost::shared_ptr<TTexture> texture = TextureCache::Find(key);
    if (texture) return texture;
    const bool masked = alphaFile.length() != 0;
    texture = masked ? TTexture::GetMasked(file, alphaFile) : TTexture::Get(file);
    if (!texture) RaiseFailedTexture(nameForError);
    if (wait) {
        // Only an unloaded texture is loaded here; one that has already failed is handed back as
        // it is, without another try.
        if (texture->GetLoadState() == TAsset::kNotLoaded) texture->Load();
    } else if (masked) {
        // A plain file is already queued by Get; queueing it again would
        // reset it and load it twice.
        texture->QueueLoad(false);
    }
    // Stored even while it is still loading, so a second request shares this object instead of
    // starting another load.
    TextureCache::Insert(key, texture);
    return texture;
}

void LoadDynamicTextures(DynamicTextureVector& textures, KS50::TLuaTable& list, const str& folder) {
    // Purging comes first, so it cannot touch what this list is about to put in the cache.
    TextureCache::Purge();
    TextureListReader reader{textures, folder};
    ForEachSubtable(list, reader, &TextureListReader::Read);
}

// Once allLoaded is set the list is not looked at again, so a caller that appends textures later
// must clear it. An empty list counts as loaded.
bool CheckDynamicTextures(const DynamicTextureVector& textures, bool& allLoaded) {
    if (allLoaded) return true;
    for (const boost::shared_ptr<DynamicTextureInfo>& info : textures) {
        switch (info->texture ? info->texture->GetLoadState() : int(TAsset::kLoadFailed)) {
            case TAsset::kLoaded:
                break;
            case TAsset::kNotLoaded:
                // Stops at the first texture still loading; a failure further down the list is
                // raised only when those before it have loaded.
                return false;
            case TAsset::kLoadFailed:
                RaiseFailedTexture(info->name);
            default:
                RaiseFatalError(
                    str::getFormatted("Unknown TAsset loading status for texture %s", info->name));
        }
    }
    allLoaded = true;
    return true;
}

// The reference points into the vector, so it is valid only until the vector is changed.
const boost::shared_ptr<DynamicTextureInfo>& FindDynamicTexture(const DynamicTextureVector& textures,
                                                                const str& name) {
    for (const boost::shared_ptr<DynamicTextureInfo>& info : textures) {
        if (info->name.compare(name, str::kIgnoreCase) == 0) return info;
    }
    RaiseFatalError(str::getFormatted("Can not locate testure named %s", name));
}

}  // namespace lantern_works
