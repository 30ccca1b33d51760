#include "core/particles/TParticleFunction.h"

#include <cstring>

namespace KS50 {

void TParticleLayout::SetWidths(int start, const uint8_t* newWidths, int n) {
    count = start + n;
    if (newWidths != widths) std::memcpy(widths + start, newWidths, static_cast<size_t>(n));
    for (int i = start; i < start + n; ++i) offsets[i + 1] = offsets[i] + widths[i];
}

bool TParticleValueStack::Push(const float* floats, uint8_t width) {
    if (height >= kMaxValues) return false;
    const int32_t start = values->offsets[height];
    if (start < 0 || start + width > kMaxFloats) return false;
    values->widths[height] = width;
    values->offsets[height + 1] = start + width;
    values->count = height + 1;
    // A result may be copied from operands at or above where it goes.
    float* to = values->data + start;
    if (floats >= to || floats + width <= to) {
        for (int i = 0; i < width; ++i) to[i] = floats[i];
    } else {
        std::memmove(to, floats, width * sizeof(float));
    }
    ++height;
    resultHeight = height;
    return true;
}

bool TParticleValueStack::AreOperandsInside() const {
    // Entries left from earlier particles may stand where too few values were
    // pushed: each must still fit the storage.
    if (height + operandCount > kMaxValues) return false;
    for (int i = 0; i < operandCount; ++i) {
        const int entry = height + i;
        const int32_t start = values->offsets[entry];
        if (start < 0 || start + values->widths[entry] > kMaxFloats) return false;
    }
    return true;
}

bool TParticleValueStack::AreFloatsInside(int k) const {
    const int32_t start = values->offsets[height];
    return k >= 0 && start >= 0 && start + k <= kMaxFloats;
}

}  // namespace KS50
