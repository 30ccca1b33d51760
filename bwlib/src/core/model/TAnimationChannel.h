#pragma once

#include <vector>

#include "core/foundation/TVector.h"
#include "core/foundation/str.h"

namespace KS50 {

// The keys of one bone: key k is (rotations[k], translations[k], scales[k]).
struct TAnimationChannel {
    str name;
    std::vector<TQuat> rotations;
    std::vector<TVec3> translations;
    std::vector<TVec3> scales;
};

}  // namespace KS50
