#include "implementation/dialogs/DialogMakers.h"

namespace lantern_works {

namespace {

DialogMakers& DefaultMakers() {
    static DialogMakers makers;
    return makers;
}

DialogMakers* gMakers = nullptr;

}  // namespace

DialogMakers& GetDialogMakers() { return gMakers ? *gMakers : DefaultMakers(); }

DialogMakers* InstallDialogMakers(DialogMakers* makers) {
    DialogMakers* previous = gMakers ? gMakers : &DefaultMakers();
    gMakers = makers == &DefaultMakers() ? nullptr : makers;
    return previous;
}

}  // namespace lantern_works
