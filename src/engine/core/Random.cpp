/*
 * Hands out seeds from one shared slot: NextSeed calls the source SetSeedSource stored there, or
 * asks the platform when the slot is empty.
 */
#include "engine/core/Random.h"

#include <utility>

#include "core/foundation/TPlatform.h"

namespace lantern_works {

namespace {

SeedSource& InstalledSource() {
    static SeedSource source;
    return source;
}

}  // namespace

uint32_t NextSeed() {
    const SeedSource& source = InstalledSource();
    if (source) return source();
    KS50::TPlatform* platform = KS50::TPlatform::GetInstance();
    // Without a platform instance the seed is 0 each time.
    return platform ? platform->Random() : 0;
}

SeedSource SetSeedSource(SeedSource source) {
    SeedSource previous = std::move(InstalledSource());
    InstalledSource() = std::move(source);
    return previous;
}

}  // namespace lantern_works
