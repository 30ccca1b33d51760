#pragma once

#include "core/widgets/TTextEdit.h"

namespace lantern_works {

// The new player's name field ("NameEdit" in scripts): a text entry that,
// when a letter is refused because the field is full, says so in the note
// beside it (the modal window's "name_limit" text) and plays the refusal
// sound; it stays while the field is full and goes once a letter is taken out.
class NameEdit : public KS50::TTextEdit {
public:
    static KS50::TWindow* Create();
    static KS50::TClassIdFn ClassId() { return KS50::AsClassId(&Create); }

    const char* GetClassName() const override { return "NameEdit"; }
    bool IsKindOf(KS50::TClassIdFn id) const override;
    bool IsKindOf(KS50::TClassIdInt id) const override;
    bool AcceptInput(int kind, int character) override;
    bool OnChar(const KS50::str& text) override;
    bool OnKeyDown(int key, int modifiers) override;

private:
    void ShowLimit(bool show);
    // Takes the note away once the field has room again.
    void KeepLimitTrue();

    bool limitShown = false;
};

}  // namespace lantern_works
