#include "implementation/EntryHooks.h"

namespace lantern_works {

namespace {

EntryHooks& DefaultHooks() {
    static EntryHooks hooks;
    return hooks;
}

EntryHooks* gHooks = nullptr;

}  // namespace

EntryHooks& GetEntryHooks() { return gHooks ? *gHooks : DefaultHooks(); }

EntryHooks* InstallEntryHooks(EntryHooks* hooks) {
    EntryHooks* previous = gHooks ? gHooks : &DefaultHooks();
    gHooks = hooks == &DefaultHooks() ? nullptr : hooks;
    return previous;
}

}  // namespace lantern_works
