/*
 * Keeps one program-wide slot for the dialog makers, which one function reads and the other fills.
 */
#include "implementation/dialogs/DialogMakers.h"

#include "engine/core/InstalledSeam.h"

namespace lantern_works {

namespace {

InstalledSeam<DialogMakers> gInstalled;

}  // namespace

DialogMakers& GetDialogMakers() { return gInstalled.Get(); }

DialogMakers* InstallDialogMakers(DialogMakers* makers) { return gInstalled.Install(makers); }

}  // namespace lantern_works
