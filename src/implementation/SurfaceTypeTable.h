#pragma once
// The surface classes a definition's "SurfaceType" can name. Each screen's
// code fills the creator of its own row; a row without a creator is a class
// that is not built yet, and its name is unknown.

#include <functional>
#include <vector>

#include "core/foundation/str.h"
#include "implementation/BasicSurface.h"

namespace lantern_works {

typedef std::function<BasicSurface::Ptr(const KS50::str& surfaceRoot)> SurfaceCreator;

struct SurfaceTypeRow {
    KS50::str name;
    SurfaceCreator creator;
};

std::vector<SurfaceTypeRow> MakeSurfaceTypeTable();

}  // namespace lantern_works
