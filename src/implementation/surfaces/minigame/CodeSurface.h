#pragma once
// The code lock: a close-up of a keypad whose ten buttons type digits; five
// stars count them, and the code opens the lock once: the buttons go dead,
// the secret's animation starts and the story moves on.

#include <vector>

#include "implementation/ZoominButtonSurface.h"
#include "implementation/surfaces/minigame/CodeEntry.h"

namespace lantern_works {

class VisualItemSet;

class CodeSurface : public ZoominButtonSurface {
public:
    explicit CodeSurface(const KS50::str& surfaceRoot);

    void Initialize() override;

    // The digit is the last character of the button's name.
    void OnDigit(const ItemButton::Ptr& button);
    const CodeEntry& GetEntry() const { return entry; }
    bool IsOpen() const { return open; }

private:
    void ShowStars();
    void Open();

    CodeEntry entry;
    std::vector<VisualItemSet*> stars;
    bool open = false;
};

}  // namespace lantern_works
