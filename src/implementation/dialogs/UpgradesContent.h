#pragma once
// The upgrades shop the jewel board opens before it starts: the jewels the
// player owns, how many of each of the five bonuses he holds, and one buy
// button per bonus, enabled while he can afford it. A purchase takes the
// price and adds the bonus at once; the sixth bonus is not sold here. The
// shop keeps a button list of its own and closes with the border's button.

#include <cstdint>

#include "core/foundation/TRect.h"
#include "implementation/ButtonList.h"
#include "implementation/dialogs/VisualItemContent.h"

namespace lantern_works {

class UpgradesContent : public VisualItemContent {
public:
    // Bonuses 1 to 5, in jewels.
    static const uint32_t kPrices[5];

    UpgradesContent();
    ~UpgradesContent() override;

    KS50::TRect GetBounds() override { return bounds; }
    void MoveTo(const KS50::TPoint& point) override;
    void Initialize() override;
    void OnMouseMove(const KS50::TPoint& point) override;
    void OnMouseDown(const KS50::TPoint& point) override;
    void OnMouseUp(const KS50::TPoint& point) override;
    void OnMouseLeave() override;
    void Activate() override;

    // The jewels and the five counts from the game state.
    void UpdateTexts();
    // Each buy button enabled, its disabled picture hidden, while the
    // jewels cover its price.
    void UpdatePurchaseButtons();
    void UpdateBounds();
    void Purchase(const ItemButton::Ptr& button);

    ButtonList& GetButtons() { return buttons; }
    uint32_t GetPrice(uint32_t bonus) const { return bonus >= 1 && bonus <= 5 ? prices[bonus - 1] : 0; }

private:
    KS50::TRect bounds;
    ButtonList buttons;
    uint32_t prices[5] = {0, 0, 0, 0, 0};
};

}  // namespace lantern_works
