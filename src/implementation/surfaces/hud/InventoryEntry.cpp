#include "implementation/surfaces/hud/InventoryEntry.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace lantern_works {

namespace {

std::string Lowered(const char* text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

}  // namespace

InventoryEntry::InventoryEntry(const KS50::str& name)
    : name(name), puzzled(Lowered(name.c_str()).find("puzzled") != std::string::npos) {}

void InventoryEntry::SetTotal(int value) {
    if (value == total) return;
    total = value;
    FireSimpleEvent(changedEvent);
}

void InventoryEntry::SetCount(int value) {
    if (value == count) return;
    count = value;
    FireSimpleEvent(changedEvent);
}

}  // namespace lantern_works
