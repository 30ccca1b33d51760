#pragma once
// A clickable item the player drags along a fixed path of points (kind
// 2501). While the button is held it follows the pointer, kept on the path
// and stopped by the other travelling items of its area; on release it
// snaps to the nearest point, and its state tells the point: 2501 the first.

#include <vector>

#include "core/foundation/TVector.h"
#include "engine/lo/LogicalClickableItem.h"

namespace lantern_works {

class LogicalAreaItem;

class LogicalTravellingItem : public LogicalClickableItem {
public:
    static constexpr unsigned kLastPathState = 2600;

    static LogicalItem* Create(PuzzleLogicalBlock* block);

    explicit LogicalTravellingItem(PuzzleLogicalBlock* block);
    ~LogicalTravellingItem() override;

    // The scene keys, the two movement flags and the path.
    void LoadKeys(KS50::TLuaTable& entry) override;
    bool IsKindOf(unsigned kind) const override { return kind == LogicalItemStates::kTravelling; }
    bool IsDone() override { return state == LogicalItemStates::kTravelling; }
    void MarkDone(bool quiet) override;
    void SetDoneState() override { state = LogicalItemStates::kTravelling; }
    void ApplyState() override;
    // Sets bound anew (the screen loaded again, as after the main menu) stand
    // where the screen's data puts them: the item takes them to its state's point.
    void AttachComponents(const KS50::str& screen, bool enable, VisualItemSurface* surface) override;
    bool SetState(unsigned newState, bool notify) override;
    // 0 (the reset) or a point of the path.
    bool CanTakeState(unsigned newState) const override;
    bool IsSolved() override {
        return state == LogicalItemStates::kWaiting || state == LogicalItemStates::kTravelling;
    }
    bool OnClick(VisualItemSet* set, bool byHint) override;
    bool OnAllSubItemsDone() override { return ReturnWhenFree(LogicalItemStates::kTravelling); }
    void Update() override;

    void SetArea(LogicalAreaItem* value) { area = value; }
    LogicalAreaItem* GetArea() const { return area; }
    const std::vector<KS50::TVec2>& GetPath() const { return path; }
    bool IsDragging() const { return dragging; }

    // The position on the path for a wanted one.
    KS50::TVec2 ClampToPath(const KS50::TVec2& target) const;
    // The path state nearest the position.
    unsigned NearestPathState(const KS50::TVec2& position) const;
    // Goes to the position, or as near as the other travelling items let it.
    void MoveTo(const KS50::TVec2& position);
    bool IsFreeAt(const KS50::TVec2& position) const;

private:
    void ReadPoint(KS50::TLuaTable& entry);
    KS50::TVec2 PointerPosition() const;

    std::vector<KS50::TVec2> path;
    bool horizontal = false;
    bool vertical = false;
    bool dragging = false;
    KS50::TVec2 grabOffset;
    LogicalAreaItem* area = nullptr;
};

}  // namespace lantern_works
