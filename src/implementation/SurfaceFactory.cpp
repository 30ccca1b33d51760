/*
 * Turns Lua definition scripts into surface objects. A name leads to a path in the definitions
 * map, the script at that path is run, and its tables are read from the outside in: first the
 * container settings, then the surface itself, then its companions by recursion. The class comes
 * from a type table kept apart from the factory object, so types can be registered whether or not
 * the factory exists. LoadSurfaceList drives the whole path for a container. The code after a
 * RaiseFatalError call relies on that call not returning.
 */
#include "implementation/SurfaceFactory.h"

#include <algorithm>
#include <memory>

#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "engine/core/Common.h"
#include "engine/core/LuaReaders.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/TransitionBase.h"

namespace lantern_works {

namespace {

// The error messages below spell this path out again, so moving the script means changing them as
// well.
const char kRegistryScript[] = "scripts/surfaces.lua";

// Answers a reference to the pointer, so that Instance and Destroy can assign it while Exists can
// look at it without building the factory.
SurfaceFactory*& TheInstance() {
    static SurfaceFactory* instance = nullptr;
    return instance;
}

// Filled on first use and independent of the factory object: creators registered here outlast
// Destroy.
std::vector<SurfaceTypeRow>& TypeTable() {
    static std::vector<SurfaceTypeRow> table = MakeSurfaceTypeTable();
    return table;
}

// A rectangle edge: the sum of two unsigned 32-bit numbers, held inside the
// signed range so that a far-off definition cannot wrap to negative edges.
int32_t Edge(uint32_t start, uint32_t length) {
    // Both numbers are widened before the addition. 4294967295 + 1024 gives 4294968319, which is
    // held to 2147483647; in 32 bits the sum would wrap to 1023.
    return int32_t(std::min<int64_t>(int64_t(start) + int64_t(length), INT32_MAX));
}

// A missing or empty name leaves that transition of the surface untouched. The new transition is
// handed to the surface as a raw pointer, and nothing here keeps hold of it.
void AttachTransitions(BasicSurface& surface, KS50::TLuaTable& table, const char* appearKey,
                       const char* disappearKey, bool alternative) {
    const KS50::str appear = ReadString(table, appearKey, KS50::str());
    if (appear.byteLength() > 0) surface.SetAppearTransition(CreateTransition(appear), alternative);
    const KS50::str disappear = ReadString(table, disappearKey, KS50::str());
    if (disappear.byteLength() > 0) surface.SetDisappearTransition(CreateTransition(disappear), alternative);
}

}  // namespace

SurfaceFactory& SurfaceFactory::Instance() {
    SurfaceFactory*& instance = TheInstance();
    if (!instance) {
        // The pointer is set before the definitions load, so an Instance call made meanwhile gets
        // this object instead of building a second one.
        instance = new SurfaceFactory();
        instance->LoadSurfaceDefinitions();
    }
    return *instance;
}

bool SurfaceFactory::Exists() { return TheInstance() != nullptr; }

void SurfaceFactory::Destroy() {
    // Does nothing when there is no instance. The pointer must be cleared afterwards, since Exists
    // and Instance judge by it alone.
    delete TheInstance();
    TheInstance() = nullptr;
}

SurfaceCreator SurfaceFactory::RegisterSurfaceType(const KS50::str& name, SurfaceCreator creator) {
    std::vector<SurfaceTypeRow>& table = TypeTable();
    for (SurfaceTypeRow& row : table) {
        if (row.name == name) {
            // Only the first row of that name is changed. The swap leaves the old creator in the
            // parameter, which is then returned.
            std::swap(row.creator, creator);
            return creator;
        }
    }
    table.push_back(SurfaceTypeRow{name, creator});
    // The same answer as for a row that had no creator, so a caller can't tell the two apart.
    return SurfaceCreator();
}

KS50::TRect SurfaceFactory::MakeDefinitionRect(double left, double top, double width, double height) {
    const uint32_t x = SaturateToUnsigned(left);
    const uint32_t y = SaturateToUnsigned(top);
    // Each number is held to its range before the sums are made: left 100 and width 1024 give the
    // edges 100 and 1124, but left -20 and width 100 give 0 and 100, not -20 and 80.
    return KS50::TRect(Edge(x, 0), Edge(y, 0), Edge(x, SaturateToUnsigned(width)),
                       Edge(y, SaturateToUnsigned(height)));
}

void SurfaceFactory::LoadSurfaceDefinitions() {
    KS50::TScript script;
    if (!script.RunScript(kRegistryScript)) {
        RaiseFatalError("Can not load file with surface definitions scripts/surfaces.lua");
    }
    // Declared after the script, and so released before it; the entries taken from the list go
    // earlier still.
    std::unique_ptr<KS50::TLuaTable> list(script.GetGlobalTable("Surfaces"));
    if (!list) RaiseFatalError("Can not find \"Surfaces\" in scripts/surfaces.lua");
    const unsigned length = list->GetLength();
    // Lua lists count from 1. An empty list registers nothing and is no error.
    for (unsigned i = 1; i <= length; ++i) {
        std::unique_ptr<KS50::TLuaTable> entry(list->GetTable(double(i)));
        if (!entry) {
            RaiseFatalError(KS50::str::getFormatted(
                "Entry %u of \"Surfaces\" in scripts/surfaces.lua is not a table", i));
        }
        const KS50::str name = entry->GetString("name", KS50::str());
        const KS50::str path = entry->GetString("script", KS50::str());
        // An entry without a name or path is passed over silently, unlike one that is not a table.
        // Its name then fails in GetDefinitionPath when somebody asks for it.
        if (name.byteLength() > 0 && path.byteLength() > 0) definitions[name] = path;
    }
}

KS50::str SurfaceFactory::GetDefinitionPath(const KS50::str& name) const {
    const DefinitionMap::const_iterator found = definitions.find(name);
    if (found == definitions.end()) {
        RaiseFatalError(KS50::str::getFormatted("Can not locate %s in scripts/surfaces.lua", name));
    }
    // The registry skips empty paths; kept for definitions added otherwise.
    if (found->second.byteLength() == 0) {
        RaiseFatalError(
            KS50::str::getFormatted("Surface defition %s exists. But reference path is empty", name));
    }
    return found->second;
}

KS50::str SurfaceFactory::GetSurfaceDirectory(const KS50::str& name) const {
    const KS50::str path = GetDefinitionPath(name);
    // Searches from the end: "scripts/rooms/attic.lua" gives "scripts/rooms". A slash at position
    // 0 counts as found and gives an empty directory; only a negative result is fatal.
    const int slash = path.find('/', KS50::str::kBackwards);
    if (slash < 0) {
        RaiseFatalError(
            KS50::str::getFormatted("Can not find slash configuration path of surface %s, %s", name, path));
    }
    return path.substr(0, slash);
}

BasicSurface::Ptr SurfaceFactory::CreateSurfaceByType(const KS50::str& type,
                                                      const KS50::str& surfaceRoot) const {
    for (const SurfaceTypeRow& row : TypeTable()) {
        // A row without a creator does not end the search, so a later row of the same name can
        // still supply the class.
        if (row.creator && row.name == type) return row.creator(surfaceRoot);
    }
    RaiseFatalError(KS50::str::getFormatted("Unknown surface type %s", type));
}

BasicSurface::Ptr SurfaceFactory::ReadSurfaceDefinition(KS50::TLuaTable& table) const {
    const KS50::str type = ReadString(table, "SurfaceType", KS50::str());
    if (type.byteLength() == 0) {
        RaiseFatalError("Every surface with load_type flag set as \"create\" must define SurfaceType");
    }
    const BasicSurface::Ptr surface =
        CreateSurfaceByType(type, ReadString(table, "SurfaceRoot", KS50::str()));
    // The rectangle comes first: the transitions take it when attached.
    surface->SetRectangle(
        MakeDefinitionRect(ReadNumber(table, "TopLeftX", 0), ReadNumber(table, "TopLeftY", 0),
                           ReadNumber(table, "Width", 1024), ReadNumber(table, "Height", 768)));
    AttachTransitions(*surface, table, "AppearTransition", "DisappearTransition", false);
    AttachTransitions(*surface, table, "AltAppearTransition", "AltDisappearTransition", true);
    // Companions are full descriptions and can have companions of their own; a table with neither
    // ends the recursion. Each reads its own rectangle with the same defaults and takes nothing
    // from the surface that holds it.
    std::unique_ptr<KS50::TLuaTable> under(GetSubtable(table, "UnderSurface"));
    if (under) surface->SetUnderSurface(ReadSurfaceDefinition(*under));
    std::unique_ptr<KS50::TLuaTable> over(GetSubtable(table, "OverSurface"));
    if (over) surface->SetOverSurface(ReadSurfaceDefinition(*over));
    surface->SetPervasive(table.GetBool("Pervasive", false));
    surface->SetClockType(ClockStack::ClockType(SaturateToInt(ReadNumber(table, "Clock", 2))));
    return surface;
}

BasicSurface::Ptr SurfaceFactory::ReadContainerSurfaceInfo(const KS50::str& name,
                                                           KS50::TLuaTable& table) const {
    const int32_t type = SaturateToInt(ReadNumber(table, "ContainerSurfaceType", 0));
    const bool paused = table.GetBool("Paused", false);
    const bool visible = table.GetBool("Visible", true);
    // 0 is the default of the read above, so a missing layer and an explicit 0 are refused alike.
    if (type == 0) RaiseFatalError("Please specify \"ContainerSurfaceType\"");
    std::unique_ptr<KS50::TLuaTable> load(GetSubtable(table, "Load"));
    if (!load)
        RaiseFatalError(KS50::str::getFormatted("Can not find \"Load\" in \"SurfaceInfo\" of %s", name));
    // The settings below go to this outer surface only, not to the companions built with it.
    const BasicSurface::Ptr surface = ReadSurfaceDefinition(*load);
    surface->SetPaused(paused);
    surface->SetVisibility(visible ? SurfaceVisibility::kShown : SurfaceVisibility::kHidden);
    surface->SetContainerType(ContainerSurfaceType::Type(type));
    surface->SetName(name);
    return surface;
}

BasicSurface::Ptr SurfaceFactory::LoadSurfaceByName(const KS50::str& name) const {
    const KS50::str path = GetDefinitionPath(name);
    KS50::TScript script;
    if (!script.RunScript(path)) {
        RaiseFatalError(KS50::str::getFormatted("Can not load file with surface definition %s", path));
    }
    std::unique_ptr<KS50::TLuaTable> info(script.GetGlobalTable("SurfaceInfo"));
    if (!info) RaiseFatalError(KS50::str::getFormatted("Can not find \"SurfaceInfo\" in %s", path));
    return ReadContainerSurfaceInfo(name, *info);
}

uint32_t SurfaceFactory::LoadSurfaceList(SurfaceContainer& container, KS50::TLuaTable& table) const {
    std::unique_ptr<KS50::TLuaTable> list(GetSubtable(table, "Surfaces"));
    if (!list) detail::RaiseMissingSubtable("Surfaces");
    const unsigned length = list->GetLength();
    for (unsigned i = 1; i <= length; ++i) {
        // An entry that is no string reads as an empty name, which the registry never holds, so it
        // ends as a fatal error in GetDefinitionPath.
        const BasicSurface::Ptr surface = LoadSurfaceByName(list->GetString(double(i), KS50::str()));
        // The order matters: the subscriptions are in place while the surface loads, and the
        // container receives it only once loading has returned.
        container.MakePreparationSubscriptions(surface);
        surface->LoadRecursive();
        container.AddSurface(surface);
    }
    return SaturateToUnsigned(ReadNumber(table, "ActiveSurface", 0));
}

}  // namespace lantern_works
