#pragma once
// The similarity close-up's measures, apart from any picture: which place
// of a drawer a point picks, where the places' items are drawn and how far
// they shrink, and which two items belong together.

#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"

namespace lantern_works {

class SimilarityRules {
public:
    enum Place { kNoPlace = -1, kUpper = 0, kLower = 1 };

    // The place under the point in the drawer's rectangle (right and bottom
    // edges outside) and its centre; kNoPlace outside.
    static Place PlaceAt(const KS50::TRect& drawer, const KS50::TPoint& point, KS50::TVec2* centre);
    // Where a place's item is drawn.
    static KS50::TVec2 DrawCentre(const KS50::TRect& drawer, Place place);
    // The box an item of one place must fit.
    static KS50::TVec2 PlaceBox(const KS50::TRect& drawer);
    // 1 when the picture fits the box, else the tighter of the two ratios.
    static float FitScale(float width, float height, float boxWidth, float boxHeight);
    // One item's name ends in "a" and the other's is the same ending in "b".
    static bool ArePartners(const KS50::str& upper, const KS50::str& lower);
    // The name of an "a" item's partner; empty for a name not ending in "a".
    static KS50::str PartnerName(const KS50::str& name);
};

}  // namespace lantern_works
