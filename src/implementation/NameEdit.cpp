/*
 * Lets the base text field do the editing and keeps a note about the length limit in step with the
 * result. AcceptInput turns the note on when an insert is refused at full length; OnChar and
 * OnKeyDown turn it off after the base has changed the text. limitShown remembers which state the
 * note is in.
 */
#include "implementation/NameEdit.h"

#include "core/widgets/TText.h"
#include "core/window/TModalWindow.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"

namespace lantern_works {

KS50::TWindow* NameEdit::Create() { return new NameEdit(); }

bool NameEdit::IsKindOf(KS50::TClassIdFn id) const { return id == ClassId() || KS50::TTextEdit::IsKindOf(id); }

// The integer id is the same function pointer in another type, so both overloads share one test.
bool NameEdit::IsKindOf(KS50::TClassIdInt id) const { return IsKindOf(reinterpret_cast<KS50::TClassIdFn>(id)); }

bool NameEdit::AcceptInput(int kind, int character) {
    const bool accepted = KS50::TTextEdit::AcceptInput(kind, character);
    // A refusal while there is still room has another cause and leaves the note alone.
    if (kind == kInsert && !accepted && GetText().length() >= GetMaxLength()) ShowLimit(true);
    return accepted;
}

bool NameEdit::OnChar(const KS50::str& text) {
    const bool handled = KS50::TTextEdit::OnChar(text);
    KeepLimitTrue();
    return handled;
}

bool NameEdit::OnKeyDown(int key, int modifiers) {
    const bool handled = KS50::TTextEdit::OnKeyDown(key, modifiers);
    KeepLimitTrue();
    return handled;
}

void NameEdit::KeepLimitTrue() {
    // A letter taken out makes room again.
    if (limitShown && GetText().length() < GetMaxLength()) ShowLimit(false);
}

void NameEdit::ShowLimit(bool show) {
    // Before the early return, so each further refused letter sounds though the note is already
    // up.
    if (show) PlaySoundFromDatabase("empty_click", false, 1.0f, 0, 0);
    if (show == limitShown) return;
    KS50::TModalWindow* modal = GetModalParent();
    KS50::TText* note = modal ? KS50::TWindow::GetCast<KS50::TText>(modal->FindChildWindow("name_limit", -1)) : nullptr;
    // limitShown is still unchanged here, so without a note the next refusal looks for it again.
    if (!note) return;
    limitShown = show;
    note->SetText(show ? Localize("new_profile@txt@limit", KS50::str::sprintf("%d", GetMaxLength())) : KS50::str());
}

}  // namespace lantern_works
