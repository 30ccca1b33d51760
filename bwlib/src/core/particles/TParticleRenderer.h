#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/foundation/TBwList.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"

namespace KS50 {

class TTexture;

// Draws a particle system's live particles and declares the members it
// reads from them, which come first in every particle record.
class TParticleRenderer {
public:
    TParticleRenderer() = default;
    TParticleRenderer(const TParticleRenderer&) = delete;
    TParticleRenderer& operator=(const TParticleRenderer&) = delete;
    virtual ~TParticleRenderer() = default;

    virtual void Draw(const TVec3& position, float alpha, TBwList<float*>& live, int32_t capacity) = 0;
    virtual void SetTexture(const boost::shared_ptr<TTexture>& texture) = 0;
    // values holds at least one float.
    virtual void SetOption(const str& name, const float* values) = 0;
    // The members' values in a new particle.
    virtual const float* GetDefaults() = 0;
    virtual int32_t GetFloatsPerParticle() = 0;
    // Lua text that declares the members with "Allocate".
    virtual str GetMemberScript() = 0;
};

}  // namespace KS50
