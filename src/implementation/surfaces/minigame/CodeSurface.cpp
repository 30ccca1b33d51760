/*
 * Connects a ten-button keypad to the code entry and shows its progress as lit stars. Each button
 * reports to OnDigit, which feeds the entry, redraws the stars and opens the lock on a match.
 */
#include "implementation/surfaces/minigame/CodeSurface.h"

#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"

namespace lantern_works {

using KS50::str;

namespace {

typedef ParametricHandler<CodeSurface, const ItemButton::Ptr&> DigitHandler;

constexpr int kStarCount = 5;
constexpr uint32_t kOpenedState = 1004;

}  // namespace

CodeSurface::CodeSurface(const str& surfaceRoot) : ZoominButtonSurface(surfaceRoot) {}

void CodeSurface::Initialize() {
    ZoominButtonSurface::Initialize();
    VisualItemManager& manager = *visualItemManager;
    for (int digit = 0; digit <= 9; ++digit) {
        // OnDigit reads the digit back from the end of this name, so the name has to end in it.
        // "NumericButton7" types a 7.
        const str name = str::sprintf("NumericButton%d", digit);
        const str normal = manager.FindSetContaining(str::sprintf("button%dna", digit), false)->GetName();
        const str over = manager.FindSetContaining(str::sprintf("button%dmo", digit), false)->GetName();
        const ItemButton::Ptr button =
            ItemButton::Create(name, true, manager, normal, over, over, str(), str(), str(),
                               new DigitHandler(this, &CodeSurface::OnDigit));
        button->SetHalfAnimationName(name);
        buttons.push_back(button);
    }
    stars.clear();
    for (int star = 1; star <= kStarCount; ++star)
        stars.push_back(manager.FindSetContaining(str::sprintf("starletter%d", star), false));
    ShowStars();
}

// The stars are refreshed before opening, so the fifth one is lit when the lock opens.
void CodeSurface::OnDigit(const ItemButton::Ptr& button) {
    const str& name = button->GetName();
    if (name.byteLength() == 0) return;
    const bool opens = entry.Type(name.c_str()[name.byteLength() - 1]);
    ShowStars();
    if (opens) Open();
}

// Puts out the whole row first, because a sixth digit restarts the entry and the count drops from
// five to one.
void CodeSurface::ShowStars() {
    for (VisualItemSet* star : stars) star->SetEnabled(false);
    for (size_t i = 0; i < entry.GetStarCount() && i < stars.size(); ++i) stars[i]->SetEnabled(true);
}

// Disabling the buttons keeps further digits from reaching the entry once the lock is open.
void CodeSurface::Open() {
    open = true;
    AnimationRegistry::GetInstance().StartAnimation("SecretContent");
    for (const ItemButton::Ptr& button : buttons) button->SetEnabled(false);
    if (ScriptHelper* helper = ScriptHelper::Current()) helper->SetLOState("fisuspectnamevic1", kOpenedState);
}

}  // namespace lantern_works
