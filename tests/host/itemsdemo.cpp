#include "itemsdemo.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/render/TRenderer.h"
#include "engine/core/LuaReaders.h"
#include "engine/visualitem/DynamicTexture.h"
#include "engine/visualitem/TextureCache.h"
#include "engine/visualitem/VisualItem.h"

using namespace KS50;
using namespace lantern_works;

namespace items_demo {

namespace {

const char kFolder[] = "samples/visualitems/";

DynamicTextureVector gTextures;
bool gAllLoaded = false;
std::vector<std::unique_ptr<VisualItem>> gItems;

struct ItemReader {
    void Read(TLuaTable& entry) {
        std::unique_ptr<VisualItem> item(new VisualItem());
        item->ReadFromTable(entry, gTextures);
        std::unique_ptr<TLuaTable> mask(GetSubtable(entry, "mask"));
        if (mask) {
            item->mask.reset(new Image());
            item->mask->ReadFromTable(*mask, gTextures);
            for (Image* image : {item->underImage.get(), item->image.get(), item->overImage.get()})
                if (image) image->mask = item->mask.get();
        }
        gItems.push_back(std::move(item));
    }
};

}  // namespace

void Build(const char* name) {
    TScript script;
    std::unique_ptr<TLuaTable> definition;
    if (script.RunScript(str::getFormatted("%sitems.lua", kFolder)))
        definition.reset(script.GetGlobalTable(name));
    std::unique_ptr<TLuaTable> textures(definition ? GetSubtable(*definition, "Textures") : nullptr);
    if (!textures) {
        std::printf("items failed\n");
        std::fflush(stdout);
        return;
    }
    LoadDynamicTextures(gTextures, *textures, kFolder);
    // A screen would draw nothing until they are in; the host waits instead.
    for (const boost::shared_ptr<DynamicTextureInfo>& info : gTextures)
        if (info->texture->GetLoadState() == TAsset::kNotLoaded) info->texture->Load();
    ItemReader reader;
    ForEachSubtable(*definition, "Items", reader, &ItemReader::Read, false);
    std::printf("items %zu\n", gItems.size());
    std::fflush(stdout);
}

void Draw() {
    if (gItems.empty() || !CheckDynamicTextures(gTextures, gAllLoaded)) return;
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer->BeginDraw()) return;
    renderer->SetViewport(TRect(0, 0, 1024, 768));
    {
        T2dScope scope;
        if (T2dScope::Begin(scope)) {
            for (const std::unique_ptr<VisualItem>& item : gItems) item->Draw(1, true, 0);
        }
    }
    renderer->EndDraw(true);
}

void Release() {
    gItems.clear();
    gTextures.clear();
    TextureCache::Destroy();
}

}  // namespace items_demo
