/*
 * Builds a shop window on top of the shared game state. Initialize fits the texts, copies the
 * prices and makes one button per bonus; pointer events go to the button list, and a click arrives
 * in Purchase. Purchase changes the jewels and counts in GameState, after which the two update
 * methods bring labels and buttons in line with it. Names count bonuses from 1, while the price
 * and count arrays start at 0. Initialize has to run before the update methods, which look up the
 * sets and buttons it prepares.
 */
#include "implementation/dialogs/UpgradesContent.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/window/TWindowManager.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/dialogs/UserInterfaceContent.h"

namespace lantern_works {

using KS50::str;

const uint32_t UpgradesContent::kPrices[5] = {25, 12, 7, 10, 35};

namespace {

// Limits each loop over the prices, so it must not exceed the five entries of kPrices and prices.
const int kSoldBonuses = 5;

str Numbered(const char* format, int bonus) { return str::getFormatted(format, bonus); }

// The counts, padded so that every sold bonus has one.
std::vector<int32_t>& Counts() {
    // A reference to the game state's own vector: writing through the result changes the state.
    // The resize only lengthens it, filling new places with 0 and keeping the counts already
    // there.
    std::vector<int32_t>& counts = GameState::Instance().GetBonusCounts();
    if (counts.size() < 6) counts.resize(6, 0);
    return counts;
}

}  // namespace

UpgradesContent::UpgradesContent() : VisualItemContent("dialog/specializations/upgrades/") {}

// The buttons point into the item manager: they go first.
UpgradesContent::~UpgradesContent() { buttons.clear(); }

void UpgradesContent::MoveTo(const KS50::TPoint& point) {
    VisualItemContent::MoveTo(point);
    // The bounds come from a region item, so they are read again after the base has moved the
    // items.
    UpdateBounds();
    if (KS50::TWindowManager* manager = KS50::TWindowManager::GetInstance()) manager->Invalidate();
}

void UpgradesContent::Initialize() {
    VisualItemContent::Initialize();
    VisualItemManager& manager = GetItemManager();
    manager.DisableRegionSets();
    // Centres each count text on its preset item first; the last pair of the table below then
    // adjusts the same texts to their regions.
    for (int n = 1; n <= kSoldBonuses; ++n)
        manager.GetSet(Numbered("txt_hud_jbbonus%i", n), false)
            ->SetPosition(manager.GetSet(Numbered("upgrades_pr_jbbonus%i", n), false)->GetCenter());
    const char* const fits[][2] = {{"upgrades_upgrade%i_title", "upgrades_rg_titleregion%i"},
                                   {"upgrades_upgrade%i_description", "upgrades_rg_textregion%i"},
                                   {"upgrades_upgrade%i_cost", "upgrades_rg_podkladek%i"},
                                   {"txtbonus%ipurchase", "upgrades_pr_bonus%ipurchase"},
                                   {"txt_hud_jbbonus%i", "upgrades_rg_hand%i"}};
    // Both names of a pair get the same number: for n = 3, upgrades_upgrade3_title is fitted to
    // upgrades_rg_titleregion3.
    for (const auto& fit : fits)
        for (int n = 1; n <= kSoldBonuses; ++n)
            manager.AdjustTextPosition(Numbered(fit[0], n), Numbered(fit[1], n));
    manager.AdjustTextPosition("txtJewelsTitle", "upgrades_rg_jewels");
    manager.AdjustTextPosition("txtJewels", "upgrades_ef_icozoom");
    const uint32_t jewels = GameState::Exists() ? GameState::Instance().GetJewels() : 0;
    FirstItem("txtJewels").SetText(str::getFormatted("%i", int(jewels)));
    UpdateBounds();
    // Must precede UpdatePurchaseButtons: the copy starts as zeros, and with a price of 0 every
    // bonus would count as affordable.
    for (int n = 0; n < kSoldBonuses; ++n) prices[n] = kPrices[n];
    for (int n = 1; n <= kSoldBonuses; ++n) {
        const str normal = Numbered("upgrades_pr_bonus%ipurchase", n);
        // The name is more than a label: UpdatePurchaseButtons finds the button by it, and
        // Purchase reads the bonus number from its end.
        AddItemButton(
            buttons, Numbered("Bonus%i", n), true, manager, normal, normal + "clicked", normal + "mo", str(),
            str(),
            new ParametricHandler<UpgradesContent, const ItemButton::Ptr&>(this, &UpgradesContent::Purchase),
            str());
        manager.GetSet(normal + "disabled", false)->SetEnabled(false);
    }
    UpdatePurchaseButtons();
    UpdateTexts();
}

void UpgradesContent::UpdateBounds() {
    // Without an item in the first slot the bounds become a default rectangle.
    VisualItem* first = GetItemManager().GetSet("upgrades_rg_dimensions", false)->GetItem(0);
    bounds = first ? first->GetImageRect() : KS50::TRect();
}

void UpgradesContent::OnMouseMove(const KS50::TPoint& point) { UpdateButtonsHover(buttons, point); }

void UpgradesContent::OnMouseDown(const KS50::TPoint& point) { PressButtonAt(buttons, point); }

void UpgradesContent::OnMouseUp(const KS50::TPoint& point) { ReleaseButtons(buttons, point); }

void UpgradesContent::OnMouseLeave() { LeaveButtons(buttons); }

// Reads the game state afresh, since jewels and counts may have changed after Initialize or the
// last showing.
void UpgradesContent::Activate() {
    UpdateTexts();
    UpdatePurchaseButtons();
}

void UpgradesContent::UpdateTexts() {
    // Without a game state the texts keep what they last showed.
    if (!GameState::Exists()) return;
    GameState& state = GameState::Instance();
    FirstItem("txtJewels").SetText(str::getFormatted("%i", int(state.GetJewels())));
    const std::vector<int32_t>& counts = Counts();
    for (int n = 1; n <= kSoldBonuses; ++n)
        FirstItem(Numbered("txt_hud_jbbonus%i", n))
            .SetText(Localize("upgrades@dlc@hand", str::getFormatted("%i", int(counts[n - 1]))));
}

void UpgradesContent::UpdatePurchaseButtons() {
    const uint32_t jewels = GameState::Exists() ? GameState::Instance().GetJewels() : 0;
    VisualItemManager& manager = GetItemManager();
    for (int n = 1; n <= kSoldBonuses; ++n) {
        // Initialize must already have added the buttons, under exactly these names.
        const ItemButton::Ptr button = FindButton(buttons, Numbered("Bonus%i", n), true);
        // An exact match is enough: 25 jewels enable bonus 1, 24 do not. Without a game state the
        // jewels count as 0.
        const bool affordable = jewels >= prices[n - 1];
        button->SetEnabled(affordable);
        manager.GetSet(Numbered("upgrades_pr_bonus%ipurchasedisabled", n), false)->SetEnabled(!affordable);
    }
}

void UpgradesContent::Purchase(const ItemButton::Ptr& button) {
    PlaySoundFromDatabase("jb_upgrades_buy", false, 1.0f, 0, 0);
    // Skips the five letters of "Bonus", so "Bonus3" gives 3. A null button or a name without
    // digits there gives 0, which the next line rejects.
    const long bonus = button ? std::strtol(button->GetName().c_str() + 5, nullptr, 10) : 0;
    if (bonus < 1 || bonus > kSoldBonuses || !GameState::Exists()) return;
    GameState& state = GameState::Instance();
    const uint32_t price = prices[bonus - 1];
    // The jewels are unsigned, so the subtraction is made only when it cannot wrap: 30 less 25
    // leaves 5, and anything up to the price leaves 0.
    state.SetJewels(state.GetJewels() > price ? state.GetJewels() - price : 0);
    int32_t& count = Counts()[size_t(bonus - 1)];
    // Added in 64 bits so that a count at the int32_t maximum does not overflow; it stays at the
    // maximum. A count still negative after the addition becomes 0.
    const int64_t raised = int64_t(count) + 1;
    count = raised < 0 ? 0 : int32_t(std::min<int64_t>(raised, std::numeric_limits<int32_t>::max()));
    // The jewels left may no longer cover other bonuses, so all the buttons are checked again, not
    // just the one clicked.
    UpdateTexts();
    UpdatePurchaseButtons();
}

}  // namespace lantern_works
