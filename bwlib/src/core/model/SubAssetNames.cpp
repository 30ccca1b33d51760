/*
 * Builds the name baseName<name> in one place, so "car" and "wheel" give "car<wheel>", and
 * registers a model file's objects under it.
 */
#include "core/model/SubAssetNames.h"

#include "core/assets/TAsset.h"
#include "core/assets/TAssetManager.h"

namespace KS50 {

str ComposeSubAssetName(const str& baseName, const str& name) {
    return baseName + str("<") + name + str(">");
}

void RegisterSubAsset(const str& baseName, const str& name, const boost::shared_ptr<TAsset>& asset) {
    if (TAssetManager* manager = TAssetManager::GetInstance())
        manager->RegisterAsset(ComposeSubAssetName(baseName, name), asset, false);
}

}  // namespace KS50
