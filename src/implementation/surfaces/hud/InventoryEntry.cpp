/*
 * Builds a carried item from its name, has its icons supplied during construction, and fires
 * changedEvent when a count really changes. The entry owns both pictures, and SetImages frees the
 * earlier ones as it replaces them.
 */
#include "implementation/surfaces/hud/InventoryEntry.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/visualitem/Image.h"
#include "implementation/EntryHooks.h"
#include "implementation/surfaces/hud/IconVisual.h"

namespace lantern_works {

namespace {

std::string Lowered(const char* text) {
    std::string lowered(text);
    // The unsigned char parameter matters: std::tolower is undefined for most negative values,
    // which bytes above 127 become in a signed char.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

}  // namespace

InventoryEntry::InventoryEntry(const KS50::str& name)
    : name(name), puzzled(Lowered(name.c_str()).find("puzzled") != std::string::npos) {
    // This runs before a shared pointer owns the entry, so the hook cannot use shared_from_this on
    // it.
    GetEntryHooks().MakeEntryIcons(*this);
}

InventoryEntry::~InventoryEntry() = default;

void InventoryEntry::SetImages(Image* standard, Image* large) {
    standardImage.reset(standard);
    largeImage.reset(large);
}

void InventoryEntry::LoadIcons() {
    const IconVisual& icons = IconVisual::Instance();
    std::unique_ptr<Image> standard(icons.GetStandardImage(name));
    std::unique_ptr<Image> large(icons.GetLargeImage(name));
    // Both pictures are made before either is handed over; if the second call throws, the first is
    // freed and the old pair stays.
    SetImages(standard.release(), large.release());
}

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
