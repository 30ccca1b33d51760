/*
 * Makes the pictures of named icons in a standard and a large form. The constructor reads a Lua
 * table into a map from name to one type number per form; a lookup picks the number, and
 * CreateImage either loads a file or has Compose draw the icon among a group of sets. Each request
 * makes a new Image, which the caller owns. The shared object is made on first use and lasts until
 * Destroy.
 */
#include "implementation/surfaces/hud/IconVisual.h"

#include <memory>

#include "core/foundation/LogLine.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/render/TRenderer.h"
#include "core/texture/TTexture.h"
#include "engine/core/Common.h"
#include "engine/core/GameScript.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"

using KS50::str;
using KS50::TVec2;

namespace lantern_works {

std::unique_ptr<IconVisual> IconVisual::instance;

namespace {

bool Contains(const str& text, const char* word) {
    return std::string(text.c_str()).find(word) != std::string::npos;
}

// Gives null for a null set, a set without a first item, or an item without an image. The image
// still belongs to its item.
Image* FirstImage(VisualItemSet* set) {
    VisualItem* item = set ? set->GetItem(0) : nullptr;
    return item ? item->image.get() : nullptr;
}

Image* LoadImage(const str& file) {
    Image* image = new Image();
    image->LoadFromFile(file, str());
    return image;
}

}  // namespace

IconVisual& IconVisual::Instance() {
    if (!instance) instance.reset(new IconVisual());
    return *instance;
}

bool IconVisual::Exists() { return bool(instance); }

void IconVisual::Destroy() { instance.reset(); }

// Without a script or a table the map stays empty, and a later lookup of any name ends in the
// fatal error of GetDefinition.
IconVisual::IconVisual() {
    KS50::TScript* script = GetGameScript();
    if (!script) return;
    script->DoLuaString("icon_script = dofile('icons/icons.lua')");
    const std::unique_ptr<KS50::TLuaTable> table(script->GetGlobalTable("icon_script"));
    if (!table) {
        KS50::LogLine("IconVisual: icons/icons.lua gave no table of icons");
        return;
    }
    const unsigned length = table->GetLength();
    // Lua counts from 1, so the last index is the length itself.
    for (unsigned i = 1; i <= length; ++i) {
        const std::unique_ptr<KS50::TLuaTable> entry(table->GetTable(double(i)));
        if (!entry) continue;
        IconDefinition definition;
        definition.name = entry->GetString("name", str());
        if (definition.name.byteLength() == 0) RaiseFatalError("Icon name can not be emtpy!");
        definition.standard = int(entry->GetNumber("standard", 0));
        definition.large = int(entry->GetNumber("large", 0));
        // A name listed twice keeps its later entry.
        definitions[definition.name] = definition;
    }
}

IconVisual::IconDefinition IconVisual::GetDefinition(const str& name) const {
    const auto found = definitions.find(name);
    if (found == definitions.end())
        RaiseFatalError(str::sprintf("Can not find icon defininition with name %s", name.c_str()));
    return found->second;
}

Image* IconVisual::GetStandardImage(const str& name) const {
    return CreateImage(name, GetDefinition(name).standard);
}

Image* IconVisual::GetLargeImage(const str& name) const {
    return CreateImage(name, GetDefinition(name).large);
}

Image* IconVisual::CreateImage(const str& name, int type) const {
    switch (type) {
        case kFile:
            return LoadImage(str::sprintf("icons/images/icons_pr_%s.png", name.c_str()));
        case kLargeFile:
            // The suffix follows the name with no separator: "lamp" gives icons_pr_lamplarge.png.
            return LoadImage(str::sprintf("icons/images/icons_pr_%slarge.png", name.c_str()));
        case kBag:
            return Compose(name, "bag");
        case kPolaroid:
            return Compose(name, "polaroid");
        default:
            RaiseFatalError(str::sprintf("Unknown definition type at icon %s", name.c_str()));
    }
}

Image* IconVisual::Compose(const str& name, const char* group) const {
    // The plain file is loaded whatever type the name is defined with, so this call never comes
    // back to Compose.
    std::unique_ptr<Image> icon(CreateImage(name, kFile));
    VisualItemSetList sets;
    PersistentManagerMap& managers = GetPersistentManagers();
    const auto manager = managers.find("auxilary");
    // Without the manager the list stays empty, and the search for the area ends in the fatal
    // error below.
    if (manager != managers.end() && manager->second)
        manager->second->CollectSetsContaining(sets, group, nullptr);
    VisualItemSet* area = nullptr;
    for (VisualItemSet* set : sets) {
        if (Contains(set->GetName(), "area")) {
            area = set;
            break;
        }
    }
    Image* areaImage = FirstImage(area);
    if (!areaImage) RaiseFatalError("Can not locate area asset");
    const KS50::TPoint size = areaImage->GetSize();
    // The area's top left corner, its position being taken as its centre. An area of 64 by 48 at
    // (100, 80) gives (68, 56), so a part at (100, 80) is drawn at (32, 24), the middle of the
    // texture.
    const TVec2 offset = areaImage->GetPosition(false) - TVec2(size.x / 2.0f, size.y / 2.0f);

    const unsigned width = unsigned(size.x), height = unsigned(size.y);
    const boost::shared_ptr<KS50::TTexture> texture =
        KS50::TTexture::Create(int(width), int(height), true, 1);
    KS50::TRenderer* renderer = KS50::TRenderer::GetInstance();
    // Refused inside a frame or another target, or without a texture: the
    // plain picture stands in rather than a blank icon.
    if (!texture || !renderer || !renderer->BeginRenderTarget(texture)) {
        KS50::LogLine(
            str::sprintf("IconVisual: no render target for the %s icon of %s; the plain picture is used",
                         group, name.c_str())
                .c_str());
        return icon.release();
    }
    {
        // The scope has its own block so that it ends before EndRenderTarget, while the texture is
        // still the target.
        KS50::T2dScope scope;
        if (KS50::T2dScope::Begin(scope)) {
            for (VisualItemSet* set : sets) {
                if (Contains(set->GetName(), "area")) continue;
                Image* own = FirstImage(set);
                if (!own) continue;
                // A holder lends only its position: the icon is drawn there instead of the
                // holder's own image. A holder without an image is skipped above, and the icon
                // with it.
                Image* drawn = Contains(set->GetName(), "holder") ? icon.get() : own;
                drawn->DrawAt(own->GetPosition(false) - offset, TVec2(1, 1), 1, 0, 0);
            }
        }
    }
    renderer->EndRenderTarget();
    Image* composed = new Image();
    composed->Init(*MakeDynamicTextureInfo(str(), str(), width, height, texture), TVec2(0, 0), nullptr,
                   TVec2(1, 1));
    return composed;
}

}  // namespace lantern_works
