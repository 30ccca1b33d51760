/*
 * Builds a jewel type's shine animation from its Lua table and matches item sets to the type by
 * name.
 */
#include "implementation/surfaces/minigame/Jewel.h"

#include <cstring>

#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/VisualItemSet.h"

namespace lantern_works {

Jewel::Jewel(const KS50::str& name, float weight, uint32_t power, uint32_t limit)
    : name(name), weight(weight), power(power), limit(limit) {}

KeyedAnimation::Ptr Jewel::MakeShineAnimation() const {
    if (!shine) return KeyedAnimation::Ptr();
    const Sequencer::Ptr sequencer = MakeBasicSequencerFromTable(*shine, 0);
    return MakeExtendedAnimation(*shine, sequencer, "animation_extended", nullptr);
}

// The template's name may sit anywhere in the set's name; a null set or a missing template answers
// false.
bool Jewel::OwnsSet(const VisualItemSet* set) const {
    return set && templateSet &&
           std::strstr(set->GetName().c_str(), templateSet->GetName().c_str()) != nullptr;
}

}  // namespace lantern_works
