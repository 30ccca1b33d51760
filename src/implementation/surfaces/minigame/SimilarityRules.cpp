/*
 * Pure calculations on rectangles, sizes and names, with no state. A drawer is split into an upper
 * and a lower half, and items are paired by the last letter of their names.
 */
#include "implementation/surfaces/minigame/SimilarityRules.h"

#include <algorithm>
#include <string>

namespace lantern_works {

using KS50::str;

// An odd row goes to the lower place: height 101 gives 50 rows above and 51 below. The centre is
// left untouched outside the drawer.
SimilarityRules::Place SimilarityRules::PlaceAt(const KS50::TRect& drawer, const KS50::TPoint& point,
                                                KS50::TVec2* centre) {
    const int32_t half = (drawer.bottom - drawer.top) / 2;
    if (point.x < drawer.left || point.x >= drawer.right || point.y < drawer.top || point.y >= drawer.bottom)
        return kNoPlace;
    const Place place = point.y < drawer.top + half ? kUpper : kLower;
    if (centre) {
        const int32_t y = place == kUpper ? drawer.top + half / 2 : drawer.top + half + half / 2;
        *centre = KS50::TVec2(float((drawer.left + drawer.right) / 2), float(y));
    }
    return place;
}

// Rounds differently from PlaceAt: for top 0 and height 102 the lower centre is 75 here and 76
// there.
KS50::TVec2 SimilarityRules::DrawCentre(const KS50::TRect& drawer, Place place) {
    const int32_t quarter = (drawer.bottom - drawer.top) / 4;
    return KS50::TVec2(float((drawer.left + drawer.right) / 2),
                       float(drawer.top + (place == kUpper ? quarter : 3 * quarter)));
}

KS50::TVec2 SimilarityRules::PlaceBox(const KS50::TRect& drawer) {
    return KS50::TVec2(float(drawer.right - drawer.left - 5), float((drawer.bottom - drawer.top) / 2 - 5));
}

// Never enlarges; 200 by 50 in a box of 100 by 100 gives 0.5.
float SimilarityRules::FitScale(float width, float height, float boxWidth, float boxHeight) {
    if (width <= boxWidth && height <= boxHeight) return 1;
    return std::min(boxWidth / width, boxHeight / height);
}

str SimilarityRules::PartnerName(const str& name) {
    std::string text = name.c_str();
    if (text.empty() || text.back() != 'a') return str();
    text.back() = 'b';
    return str(text.c_str());
}

// Either order matches. The length tests keep an empty partner name from matching an empty item
// name.
bool SimilarityRules::ArePartners(const str& upper, const str& lower) {
    const str upperPartner = PartnerName(upper);
    const str lowerPartner = PartnerName(lower);
    return (upperPartner.byteLength() > 0 && upperPartner == lower) ||
           (lowerPartner.byteLength() > 0 && lowerPartner == upper);
}

}  // namespace lantern_works
