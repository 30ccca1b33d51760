#pragma once
// The registry of surface definitions and the factory that builds surfaces
// from them. "scripts/surfaces.lua" maps each surface name to a definition
// script; a definition script's "SurfaceInfo" table names the class, the
// data folder, the layer, the rectangle, the transitions, the companions,
// the clock and the flags. Every script is read in a Lua state of its own,
// so definitions see none of the game's globals and leave none behind.
// Broken definitions are fatal. Main thread only.

#include <cstdint>
#include <map>

#include "core/foundation/TRect.h"
#include "core/foundation/str.h"
#include "implementation/BasicSurface.h"
#include "implementation/SurfaceTypeTable.h"

namespace KS50 {
class TLuaTable;
}

namespace lantern_works {

class SurfaceContainer;

class SurfaceFactory {
public:
    typedef std::map<KS50::str, KS50::str> DefinitionMap;

    // Made and filled from "scripts/surfaces.lua" on the first call.
    static SurfaceFactory& Instance();
    static bool Exists();
    // At shutdown: the registry goes; the next Instance reads it anew.
    static void Destroy();

    // Adds the row, or replaces the creator of the row with that name; an
    // empty creator makes the name unknown. Answers the creator it replaced.
    static SurfaceCreator RegisterSurfaceType(const KS50::str& name, SurfaceCreator creator);

    // The rectangle of a definition's four geometry numbers: each number is
    // truncated and held to 0..4294967295, and each edge to 0..2147483647.
    static KS50::TRect MakeDefinitionRect(double left, double top, double width, double height);

    // Adds the registry's entries: a later entry of a name replaces the path.
    void LoadSurfaceDefinitions();
    KS50::str GetDefinitionPath(const KS50::str& name) const;
    // The definition path up to, not including, its last "/".
    KS50::str GetSurfaceDirectory(const KS50::str& name) const;
    // Names match exactly, case included.
    BasicSurface::Ptr CreateSurfaceByType(const KS50::str& type, const KS50::str& surfaceRoot) const;
    // A surface description ("Load", "UnderSurface", "OverSurface").
    BasicSurface::Ptr ReadSurfaceDefinition(KS50::TLuaTable& table) const;
    // A "SurfaceInfo" table: the surface with its name, layer, paused flag
    // and visibility.
    BasicSurface::Ptr ReadContainerSurfaceInfo(const KS50::str& name, KS50::TLuaTable& table) const;
    // Runs the name's definition script and builds its surface.
    BasicSurface::Ptr LoadSurfaceByName(const KS50::str& name) const;
    // Builds, loads and adds to the container each surface of the table's
    // "Surfaces" list, in order; answers its "ActiveSurface" (0 when absent).
    uint32_t LoadSurfaceList(SurfaceContainer& container, KS50::TLuaTable& table) const;

    const DefinitionMap& GetDefinitions() const { return definitions; }

private:
    SurfaceFactory() = default;
    SurfaceFactory(const SurfaceFactory&) = delete;
    SurfaceFactory& operator=(const SurfaceFactory&) = delete;

    DefinitionMap definitions;
};

}  // namespace lantern_works
