/*
 * Collects typed digits, starting afresh after five, and compares them with the code.
 */
#include "implementation/surfaces/minigame/CodeEntry.h"

namespace lantern_works {

bool CodeEntry::Type(char digit) {
    if (entry.size() >= kLength) entry.clear();
    entry.push_back(digit);
    return entry == kCode;
}

}  // namespace lantern_works
