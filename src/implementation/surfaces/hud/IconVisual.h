#pragma once
// The inventory's icon store: per item name, how its standard and large
// icons are made. Read once from "icons/icons.lua" on first use. An icon is
// a picture file, or a bag or a polaroid of the persistent "auxilary"
// manager with the item's picture drawn into its holder.

#include <map>
#include <memory>

#include "core/foundation/str.h"

namespace lantern_works {

class Image;

class IconVisual {
public:
    // 0 "icons/images/icons_pr_<name>.png", 1 "…large.png", 2 a bag,
    // 3 a polaroid.
    enum DefinitionType { kFile = 0, kLargeFile = 1, kBag = 2, kPolaroid = 3 };

    struct IconDefinition {
        KS50::str name;
        int standard = 0;
        int large = 0;
    };

    static IconVisual& Instance();
    // Whether the store was made; Destroy drops it.
    static bool Exists();
    static void Destroy();

    // A name not in the table is fatal.
    IconDefinition GetDefinition(const KS50::str& name) const;
    // New images, the caller's.
    Image* GetStandardImage(const KS50::str& name) const;
    Image* GetLargeImage(const KS50::str& name) const;
    Image* CreateImage(const KS50::str& name, int type) const;

    const std::map<KS50::str, IconDefinition>& GetDefinitions() const { return definitions; }

private:
    IconVisual();
    // The sets of the group composed around the plain picture; the plain
    // picture alone when no render target can be had.
    Image* Compose(const KS50::str& name, const char* group) const;

    std::map<KS50::str, IconDefinition> definitions;
    static std::unique_ptr<IconVisual> instance;
};

}  // namespace lantern_works
