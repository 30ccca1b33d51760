#pragma once

#include <boost/shared_ptr.hpp>

#include "core/foundation/str.h"

namespace KS50 {

class TAsset;

// The name a model file's object is known by: baseName<name>.
str ComposeSubAssetName(const str& baseName, const str& name);
// Registers the object under its composed name, without shortened aliases; a
// later object of that name replaces it in the cache. Does nothing without an
// asset manager.
void RegisterSubAsset(const str& baseName, const str& name, const boost::shared_ptr<TAsset>& asset);

}  // namespace KS50
