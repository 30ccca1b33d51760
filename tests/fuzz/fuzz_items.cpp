// Visual item tables as the game's data holds them: Lua text, the body of the
// definition table ("Textures = {...}, Items = {...}"), loaded into a manager
// whose items are then hit-tested and measured. A table the reader refuses is
// a fatal error, here an exception; nothing may overflow on the way.
#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include "FuzzGame.h"
#include "FuzzInput.h"
#include "FuzzLuaBudget.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "engine/visualitem/TextureCache.h"
#include "engine/visualitem/VisualItemManager.h"
#include "support/StubTexture.h"

namespace {

constexpr int kInstructionBudget = 1000000;
constexpr long long kMemoryBudget = 32ll << 20;

// The textures the seeds' tables name, loaded at once.
const std::vector<boost::shared_ptr<KS50::TTexture>>& Textures() {
    static const std::vector<boost::shared_ptr<KS50::TTexture>> textures = {
        boost::shared_ptr<KS50::TTexture>(new StubTexture(64, 32)),
        boost::shared_ptr<KS50::TTexture>(new StubTexture(100, 20))};
    return textures;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    fuzz::UseInterpreter();
    fuzz::TrapFatalErrors();
    lantern_works::TextureCache::Insert("pics/back.png", Textures()[0]);
    lantern_works::TextureCache::Insert("pics/strip.png", Textures()[1]);

    KS50::TScript script;
    std::unique_ptr<KS50::TLuaTable> definition;
    {
        fuzz::TLuaBudget budget(script.GetRootState(), kInstructionBudget, kMemoryBudget);
        const std::string chunk =
            "fuzz_definition = {" + std::string(reinterpret_cast<const char*>(data), size) + "\n}";
        script.DoLuaString(KS50::str(chunk.c_str(), static_cast<int>(chunk.size())),
                           static_cast<int>(chunk.size()));
        definition.reset(script.GetGlobalTable("fuzz_definition"));
    }
    if (!definition) return 0;

    std::unique_ptr<lantern_works::VisualItemManager> manager(new lantern_works::VisualItemManager());
    fuzz::RunUntilFatal([&] {
        manager->LoadItems(*definition, "pics/", -1, false);
        const KS50::TPoint points[] = {KS50::TPoint(0, 0), KS50::TPoint(32, 16), KS50::TPoint(-5, 1000),
                                       KS50::TPoint(INT32_MAX, INT32_MIN)};
        for (const KS50::TPoint& point : points) {
            manager->HitTestSet(point, 0);
            manager->HitTestItem(point, 1);
        }
        for (lantern_works::VisualItem* item : manager->GetDrawList()) {
            item->GetBoundingRect();
            item->GetCenter();
        }
    });
    fuzz::RunUntilFatal([&] { manager.reset(); });
    return 0;
}
