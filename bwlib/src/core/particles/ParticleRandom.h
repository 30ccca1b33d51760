#pragma once

#include <cstddef>
#include <cstdint>

namespace KS50 {

class TMersenneTwister;

// The one generator every particle system draws from. It lives while some
// user holds it: the first user makes it and seeds it from the platform's
// unique seed, the last one destroys it.
class TParticleRandomUse {
public:
    TParticleRandomUse();
    ~TParticleRandomUse();
    TParticleRandomUse(const TParticleRandomUse&) = delete;
    TParticleRandomUse& operator=(const TParticleRandomUse&) = delete;
};

// The generator, or null while no one uses it.
TMersenneTwister* GetParticleRandom();

// Uniform in [0, 1): one 32-bit draw scaled below 1 (0 without a generator).
float ParticleRandomFloat();
// Uniform in [0, 1) with 53 bits (0 without a generator).
double ParticleRandomReal53();

// Tests: seeds the living generator again, by array.
void SeedParticleRandomForTests(const uint32_t* words, size_t count);

// A run that must repeat itself: the living generator and every one made
// later take this seed instead of the machine's unique one; null puts the
// unique seeds back for the generators made later.
void SetParticleRandomSeed(const uint32_t* seed);

}  // namespace KS50
