#pragma once
// One line of a hidden-object search's collect list: the item to find, how
// it looks (to find, found or blocked) and how many are still to find. It
// is the laid-out text the list draws in its grid cell, engraved.

#include <cstdint>

#include "core/foundation/str.h"
#include "implementation/LwTextGraphic.h"

namespace lantern_works {

class CollectEntry : public LwTextGraphic {
public:
    enum Visualization : uint32_t { kToFind = 0, kFound = 1, kBlocked = 2 };

    // The name is also the key of the shown name.
    explicit CollectEntry(const KS50::str& itemName);

    // Any other value is fatal.
    virtual void SetVisualizationType(uint32_t type);
    virtual void SetCount(uint32_t value);
    // Engraved, within a box of the height.
    void Draw(const KS50::TVec2& position, unsigned height);
    // A blocked entry says so in the HUD's status bar.
    void OnClicked();

    const KS50::str& GetItemName() const { return itemName; }
    const KS50::str& GetDisplayText() const { return displayText; }
    uint32_t GetVisualizationType() const { return visualization; }
    uint32_t GetCount() const { return count; }

private:
    using LwTextGraphic::Draw;
    void RebuildText();

    KS50::str itemName;
    KS50::str displayText;
    uint32_t visualization = kToFind;
    uint32_t count = 0;
};

}  // namespace lantern_works
