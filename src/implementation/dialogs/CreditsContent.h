#pragma once
// The credits: six headed sections whose texts are fitted into their
// regions. No buttons of its own; the border's close button closes it.

#include "implementation/dialogs/UserInterfaceContent.h"

namespace lantern_works {

class CreditsContent : public UserInterfaceContent {
public:
    CreditsContent();

    KS50::str GetTitle() override;
    void Initialize() override;

    // The text sets and their regions, in the order they are fitted:
    // headings first, then bodies.
    struct Fit {
        const char* text;
        const char* region;
    };
    static const Fit kFits[12];
};

}  // namespace lantern_works
