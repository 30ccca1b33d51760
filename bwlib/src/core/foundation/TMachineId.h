#pragma once

#include <cstdint>

#include "core/foundation/str.h"

namespace KS50 {

// The machine's hardware address: 6 bytes followed by two zero bytes, or a
// fixed filler that is the same on every machine when none can be found.
// Read once per process so that the identifier cannot change during a run.
void GetPrimaryMACAddress(uint8_t out[8]);

// 16 characters from codes 64..95 and 'A'..'Z', derived only from the address.
str GetComputerId();
str ComputerIdFromAddress(const uint8_t address[8]);

// Four words: address bytes 0-3, address bytes 4-7, time(nullptr), rand().
void MakeUniqueSeed(uint8_t out[16]);

}  // namespace KS50
