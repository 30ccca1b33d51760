#pragma once
// The similarity close-up: the player picks loose items with tweezers and
// sorts them into drawers of two places each; it is solved when every
// drawer holds two items that belong together (an "a" item and its "b"
// partner). Items are drawn by the surface at the render layer: the held
// one at the pointer, the placed ones fitted into their places.

#include <map>
#include <vector>

#include "core/foundation/TVector.h"
#include "implementation/ZoominSurface.h"
#include "implementation/surfaces/minigame/SimilarityRules.h"

namespace lantern_works {

class VisualItemSet;

class SimilaritySurface : public ZoominSurface {
public:
    struct Drawer {
        VisualItemSet* upper = nullptr;
        VisualItemSet* lower = nullptr;
    };

    explicit SimilaritySurface(const KS50::str& surfaceRoot);

    bool IsKindOf(int32_t kind) const override;
    void Initialize() override;
    void Activate() override;
    void Deactivate() override;
    void OnMouseMove(const KS50::TPoint& point, bool& handled) override;
    // The press point is the pointer's last position before the click is
    // handled, so a drawer click always picks a place under the pointer.
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void OnSetClicked(VisualItemSet* set) override;
    void OnSetEntered(VisualItemSet* set) override;
    void OnSetLeft(VisualItemSet* set) override;

    // Every drawer holds a matching pair.
    bool IsSolved() const;
    VisualItemSet* GetHeld() const { return held; }
    const std::map<VisualItemSet*, Drawer>& GetDrawers() const { return drawers; }
    const std::map<VisualItemSet*, VisualItemSet*>& GetPairs() const { return pairs; }
    // The cursor class last asked for.
    const KS50::str& GetCursorName() const { return cursorName; }

private:
    void Hold(VisualItemSet* item);
    void ClickDrawer(VisualItemSet* drawerSet);
    void CheckSolution();
    void DrawItems();
    void DrawAt(VisualItemSet& item, const KS50::TVec2& centre, float scale);
    void SetCursor(const char* name);

    std::map<VisualItemSet*, VisualItemSet*> pairs;
    std::map<VisualItemSet*, Drawer> drawers;
    std::vector<VisualItemSet*> drawerOrder;
    VisualItemSet* held = nullptr;
    KS50::TVec2 grabOffset;
    KS50::TVec2 lastPointer;
    VisualItemSet* area = nullptr;
    bool solved = false;
    KS50::str cursorName;
};

}  // namespace lantern_works
