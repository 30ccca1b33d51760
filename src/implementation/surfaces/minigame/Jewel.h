#pragma once
// One jewel type of the jewel board (or one of its two cover pictures): its
// name, weighted-pick weight, power, board limit and time bonus, its
// template set in the type's own item manager, and its animation tables.

#include <cstdint>
#include <memory>

#include "core/foundation/str.h"
#include "core/lua/TLuaTable.h"
#include "engine/visualitem/KeyedAnimation.h"

namespace lantern_works {

class VisualItemSet;

class Jewel {
public:
    Jewel(const KS50::str& name, float weight, uint32_t power, uint32_t limit);

    // A new keyed animation of type "animation_extended" on a sequencer of
    // the shine table; null without one.
    KeyedAnimation::Ptr MakeShineAnimation() const;
    // Whether the set's name contains the template set's name.
    bool OwnsSet(const VisualItemSet* set) const;

    KS50::str name;
    float weight;
    VisualItemSet* templateSet = nullptr;
    uint32_t power;
    std::unique_ptr<KS50::TLuaTable> shine;
    std::unique_ptr<KS50::TLuaTable> special;
    std::unique_ptr<KS50::TLuaTable> explode;
    std::unique_ptr<KS50::TLuaTable> move;
    uint32_t limit;
    uint32_t bonus = 0;
};

}  // namespace lantern_works
