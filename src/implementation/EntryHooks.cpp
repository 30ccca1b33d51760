/*
 * Keeps the one process-wide seam through which the installed hooks are both read and swapped.
 */
#include "implementation/EntryHooks.h"

#include "engine/core/InstalledSeam.h"

namespace lantern_works {

namespace {

InstalledSeam<EntryHooks> gInstalled;

}  // namespace

EntryHooks& GetEntryHooks() { return gInstalled.Get(); }

EntryHooks* InstallEntryHooks(EntryHooks* hooks) { return gInstalled.Install(hooks); }

}  // namespace lantern_works
