/*
 * Moves an item along a path of points under the mouse and turns the place where it is let go into
 * a state. A click starts the drag, and Update then moves the item on each call until the button
 * is up, when it picks the nearest point and sets that point's state. A wanted position first goes
 * through ClampToPath, which knows only the path, and then through MoveTo, which knows only the
 * other items of the area. The state number minus kTravelling is the index into the path, so the
 * order of the points is part of what a saved state means.
 */
#include "engine/lo/LogicalTravellingItem.h"

#include <cmath>
#include <memory>

#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/LuaReaders.h"
#include "engine/lo/LogicalAreaItem.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/ScriptHelper.h"
#include "implementation/Cursor.h"

using KS50::TVec2;

namespace lantern_works {

namespace {

// The halving search stops this close to a free place.
const float kTolerance = 0.1f;

// The comparisons include equality, so rectangles that only touch count as overlapping: a right
// edge at 10 meets a left edge at 10.
bool Overlap(const KS50::TRect& a, const KS50::TRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

LogicalItem* LogicalTravellingItem::Create(PuzzleLogicalBlock* block) {
    return new LogicalTravellingItem(block);
}

LogicalTravellingItem::LogicalTravellingItem(PuzzleLogicalBlock* block)
    : LogicalClickableItem(block), grabOffset(0, 0) {}

LogicalTravellingItem::~LogicalTravellingItem() { path.clear(); }

void LogicalTravellingItem::LoadKeys(KS50::TLuaTable& entry) {
    LogicalClickableItem::LoadKeys(entry);
    horizontal = entry.GetBool("horizontal_movement", false);
    vertical = entry.GetBool("vertical_movement", false);
    std::unique_ptr<KS50::TLuaTable> points(GetSubtable(entry, "path"));
    if (!points) RaiseFatalError("The path table is required for this kind of an logical item");
    ForEachSubtable(*points, *this, &LogicalTravellingItem::ReadPoint);
    if (path.size() < 2) RaiseFatalError("Too short movement path");
    smoothChanges = false;
}

// Neither coordinate may decrease from one point to the next, though it may stay equal: (0,0),
// (50,0) passes and (50,0), (40,5) does not. ClampToPath and NearestPathState rely on this when
// they stop at the first point that fits.
void LogicalTravellingItem::ReadPoint(KS50::TLuaTable& entry) {
    const TVec2 point(float(entry.GetNumber("x", 0)), float(entry.GetNumber("y", 0)));
    if (!path.empty() && (path.back().x > point.x || path.back().y > point.y))
        RaiseFatalError("The keys in path do not form increasing sequence");
    path.push_back(point);
}

void LogicalTravellingItem::MarkDone(bool quiet) { MoveToDoneState(LogicalItemStates::kTravelling, quiet); }

void LogicalTravellingItem::ApplyState() { ApplyWithKindState(LogicalItemStates::kTravelling); }

bool LogicalTravellingItem::CanTakeState(unsigned newState) const {
    // Below the first point there is no point either (no unsigned wrap).
    return newState == 0 || (newState >= LogicalItemStates::kTravelling &&
                             newState - LogicalItemStates::kTravelling < path.size());
}

void LogicalTravellingItem::AttachComponents(const KS50::str& screen, bool enable, VisualItemSurface* surface) {
    LogicalClickableItem::AttachComponents(screen, enable, surface);
    // During a drag the pointer decides the place, and a state outside the path has no point to go
    // to.
    if (!enable || dragging || state < LogicalItemStates::kTravelling ||
        state - LogicalItemStates::kTravelling >= path.size())
        return;
    // The saved point was free when it was left; no other lever is asked.
    if (LogicalItemComponent* current = GetCurrentComponent())
        current->MoveCenterTo(ClampToPath(path[state - LogicalItemStates::kTravelling]));
}

bool LogicalTravellingItem::SetState(unsigned newState, bool notify) {
    if (!LogicalSceneItem::SetState(newState, notify)) return false;
    MoveRegistrationsIn(newState, LogicalItemStates::kTravelling, kLastPathState, notify);
    if (!CanTakeState(newState)) RaiseFatalError("Too few path steps");
    MoveTo(ClampToPath(path[newState - LogicalItemStates::kTravelling]));
    ShowState(false);
    RunSetStateCallback(newState);
    return true;
}

TVec2 LogicalTravellingItem::PointerPosition() const {
    const Cursor* cursor = Cursor::Peek();
    return cursor ? cursor->GetHotspot() : TVec2(0, 0);
}

bool LogicalTravellingItem::OnClick(VisualItemSet* set, bool byHint) {
    if (!LogicalSceneItem::OnClick(set, byHint)) return false;
    dragging = true;
    const LogicalItemComponent* current = GetCurrentComponent();
    // Update subtracts this offset again, so the item does not jump to the pointer: grabbed at x
    // 110 with its centre at 100, it keeps its centre 10 to the left.
    grabOffset = PointerPosition() - (current ? current->GetCenter() : TVec2(0, 0));
    PlaySoundFromDatabase("take_metallic", false, 1.0f, 0, 100);
    return true;
}

void LogicalTravellingItem::Update() {
    if (!dragging) return;
    PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance();
    ScriptHelper* helper = sequence ? sequence->GetScriptHelper() : nullptr;
    // A missing sequence or helper counts as a released button, so the drag ends instead of
    // hanging on.
    if (helper && helper->IsMouseHeld()) {
        MoveTo(ClampToPath(PointerPosition() - grabOffset));
        return;
    }
    dragging = false;
    grabOffset = TVec2(0, 0);
    PlaySoundFromDatabase("place_matellic_small", false, 1.0f, 0, 100);
    // The pointer itself chooses the point here, without the grab offset. The drag flag is already
    // cleared, so whatever the state change sets off finds the item at rest.
    SetState(NearestPathState(PointerPosition()), true);
}

TVec2 LogicalTravellingItem::ClampToPath(const TVec2& target) const {
    const TVec2& first = path.front();
    const TVec2& last = path.back();
    if ((horizontal && target.x <= first.x) || (vertical && target.y <= first.y)) return first;
    if ((horizontal && target.x >= last.x) || (vertical && target.y >= last.y)) return last;
    // Finds the first point beyond the target. On a horizontal path (0,0), (50,10), (100,10) the
    // target (30,99) stops at k = 1 and gives (30,10). With both flags set, the horizontal case
    // below answers.
    size_t k = 0;
    for (; k + 1 < path.size(); ++k) {
        if (horizontal && target.x < path[k].x) break;
        if (vertical && target.y < path[k].y) break;
    }
    // The cross coordinate steps to that of the next point.
    if (horizontal) return TVec2(target.x, path[k].y);
    if (vertical) return TVec2(path[k].x, target.y);
    // Without a movement direction the item stays where it is.
    const LogicalItemComponent* current = GetCurrentComponent();
    return current ? current->GetCenter() : target;
}

// Takes the first point at or beyond the position, then steps back if the one before is strictly
// nearer. With points at x 0, 50 and 100, a position of 60 first finds 100, but 40 is more than
// 10, so it goes back to 50. At 75 the distances are equal and the later point stays. Past the end
// the last point is taken.
unsigned LogicalTravellingItem::NearestPathState(const TVec2& position) const {
    size_t k = 0;
    bool found = false;
    for (; k < path.size(); ++k) {
        if ((horizontal && path[k].x >= position.x) || (vertical && path[k].y >= position.y)) {
            found = true;
            break;
        }
    }
    if (!found) k = path.size() - 1;
    if (found && k > 0) {
        const TVec2& before = path[k - 1];
        if ((horizontal && path[k].x - position.x > position.x - before.x) ||
            (vertical && path[k].y - position.y > position.y - before.y))
            --k;
    }
    return LogicalItemStates::kTravelling + unsigned(k);
}

bool LogicalTravellingItem::IsFreeAt(const TVec2& position) const {
    // With no area no place is free, so MoveTo leaves the item within the tolerance of its present
    // centre.
    if (!area) return false;
    const LogicalItemComponent* current = GetCurrentComponent();
    if (!current) return true;
    const KS50::TPoint shift = ToPoint(position - current->GetCenter());
    KS50::TRect mine = current->GetBoundingRect();
    mine.left += shift.x;
    mine.right += shift.x;
    mine.top += shift.y;
    mine.bottom += shift.y;
    for (LogicalItem* other : area->GetSubItems()) {
        if (other == this || !other->IsKindOf(LogicalItemStates::kTravelling)) continue;
        const LogicalItemComponent* theirs = other->GetCurrentComponent();
        if (theirs && Overlap(mine, theirs->GetBoundingRect())) return false;
    }
    return true;
}

void LogicalTravellingItem::MoveTo(const TVec2& position) {
    LogicalItemComponent* current = GetCurrentComponent();
    if (!current) return;
    TVec2 chosen = position;
    if (!IsFreeAt(position)) {
        TVec2 free = current->GetCenter();
        TVec2 blocked = position;
        // Halves the straight line between the present centre, taken as free without a test, and
        // the wanted place until the two ends are closer than the tolerance. From 100 apart this
        // takes ten rounds, as 100 / 1024 is just under 0.1.
        for (;;) {
            const TVec2 gap = blocked - free;
            if (std::sqrt(gap.x * gap.x + gap.y * gap.y) < kTolerance) break;
            const TVec2 middle((free.x + blocked.x) / 2, (free.y + blocked.y) / 2);
            if (IsFreeAt(middle))
                free = middle;
            else
                blocked = middle;
        }
        chosen = blocked;
    }
    current->MoveCenterTo(chosen);
}

}  // namespace lantern_works
