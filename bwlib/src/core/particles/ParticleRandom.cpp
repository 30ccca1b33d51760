/*
 * Holds one Mersenne Twister for the whole process, counted by its users. The draw functions give
 * 0 while it does not exist, and a fixed seed outlasts the generator so that the next one starts
 * the same.
 */
#include "core/particles/ParticleRandom.h"

#include <cstring>

#include "core/foundation/TMachineId.h"
#include "core/foundation/TMersenneTwister.h"

namespace KS50 {

namespace {

// Main thread only, like the systems that use it.
TMersenneTwister* gRandom = nullptr;
int gUsers = 0;
bool gFixedSeed = false;
uint32_t gSeed = 0;

}  // namespace

TParticleRandomUse::TParticleRandomUse() {
    if (gUsers++ > 0 && gRandom) return;
    gRandom = new TMersenneTwister();
    if (gFixedSeed) {
        gRandom->Seed(gSeed);
        return;
    }
    // The 16 seed bytes become the four words that seed by array.
    uint8_t seed[16];
    MakeUniqueSeed(seed);
    uint32_t words[4];
    std::memcpy(words, seed, sizeof(words));
    gRandom->SeedByArray(words, 4);
}

TParticleRandomUse::~TParticleRandomUse() {
    if (--gUsers > 0) return;
    delete gRandom;
    gRandom = nullptr;
}

TMersenneTwister* GetParticleRandom() { return gRandom; }

float ParticleRandomFloat() { return gRandom ? MtRandFloat(*gRandom) : 0.0f; }

double ParticleRandomReal53() { return gRandom ? gRandom->NextReal53() : 0.0; }

void SeedParticleRandomForTests(const uint32_t* words, size_t count) {
    if (gRandom) gRandom->SeedByArray(words, count);
}

void SetParticleRandomSeed(const uint32_t* seed) {
    gFixedSeed = seed != nullptr;
    // Clearing the fixed seed leaves the living generator's sequence as it is.
    if (!seed) return;
    gSeed = *seed;
    if (gRandom) gRandom->Seed(gSeed);
}

}  // namespace KS50
