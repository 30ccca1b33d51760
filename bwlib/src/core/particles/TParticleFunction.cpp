#include "core/particles/TParticleFunction.h"

#include <cmath>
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
    values->SetWidths(height, &width, 1);
    // A result may be built from operands that lie where it goes.
    if (width > 0) std::memmove(values->data + start, floats, width * sizeof(float));
    ++height;
    resultHeight = height;
    return true;
}

int TParticleValueStack::GetOperandOffset(int i) const {
    return values->offsets[uint8_t(height + i)] - values->offsets[height];
}

float* TParticleValueStack::GetOperand(int k) const { return values->data + values->offsets[height] + k; }

uint8_t TParticleValueStack::GetOperandWidth(int i) const { return values->widths[uint8_t(height + i)]; }

float TParticleValueStack::GetFirst(int i) const {
    return GetOperandWidth(i) > 0 ? *GetOperand(GetOperandOffset(i)) : 0.0f;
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

int32_t ParticleInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int32_t>(value);
}

}  // namespace KS50
