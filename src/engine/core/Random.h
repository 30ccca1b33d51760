#pragma once
// Where the game's local generators take their seeds from. The default is
// the platform's own generator; a check program or a test installs a source
// of its own to make a run repeatable.

#include <cstdint>
#include <functional>

namespace lantern_works {

typedef std::function<uint32_t()> SeedSource;

// A seed for a KS50::TMersenneTwister.
uint32_t NextSeed();
// An empty source puts the platform's generator back. Answers the source
// installed before (empty for the default).
SeedSource SetSeedSource(SeedSource source);

}  // namespace lantern_works
