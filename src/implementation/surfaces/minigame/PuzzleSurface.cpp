/*
 * Runs a jigsaw whose loose parts are dragged, turned by clicks and joined into groups until each
 * lies in its slot. Shuffle fills parts, gives each part a group of its own and puts it in
 * freeParts; seating moves it to placedParts. A press picks up a whole group, moves carry it, and
 * the release turns it, snaps it to its slots or to another group, or drops it. A turn runs on
 * turningSequencer and is completed in OnTurnEnd, which Update brings about. dragged and turning
 * point into groups, so whatever removes a group has to clear them.
 */
#include "implementation/surfaces/minigame/PuzzleSurface.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/lua/TLuaTable.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/core/LuaReaders.h"
#include "engine/core/Random.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/PausableClock.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameWindow.h"
#include "implementation/surfaces/hud/HudLink.h"
#include "implementation/surfaces/minigame/JigsawRules.h"

namespace lantern_works {

using KS50::str;
using KS50::TVec2;

namespace {

typedef ParametricHandler<PuzzleSurface, boost::shared_ptr<Sequencer>> SequencerHandler;

constexpr float kTwoPi = 6.2831853f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr uint32_t kTurnMs = 500;
// Longer than kTurnMs by 100 ms, so the parts have finished their own 500 ms turn when OnTurnEnd
// reads where they came to lie.
constexpr uint32_t kTurningMs = 600;
constexpr uint32_t kHoldMs = 1000;
constexpr uint32_t kFadeInMs = 1000;

// Pairs a part with its slot by name: "x_pr_part7" gives "x_rg_slot7". The 8 is the length of
// "_pr_part"; a name without it comes back unchanged.
str SlotName(const str& partName) {
    std::string text(partName.c_str());
    const size_t at = text.find("_pr_part");
    if (at != std::string::npos) text.replace(at, 8, "_rg_slot");
    return str(text.c_str());
}

// Angles are in degrees here, while SetRotation takes radians. Equal angles for from and to hold a
// part still.
KeyedAnimation::Ptr RotationAnimation(float from, float to, const TVec2& pivot,
                                      const Sequencer::Ptr& sequencer, uint32_t duration) {
    KeyedAnimation::Key keys[2];
    keys[0].x = from;
    keys[1].time = duration;
    keys[1].x = to;
    return MakeKeyedAnimationWithPivot(keys, 2, pivot, 0, sequencer, str());
}

}  // namespace

uint32_t PuzzleSurface::ReadPartNumber(const str& name) {
    // Any other number would fall outside the neighbourhood.
    const std::string text(name.c_str());
    // The first "part" in the name counts, so the digits have to follow that one directly.
    const size_t at = text.find("part");
    uint32_t number = 0;
    size_t k = at == std::string::npos ? text.size() : at + 4;
    size_t digits = 0;
    // The cap keeps a long row of digits from overflowing: 1000 followed by a 9 would be 10009 and
    // is cut to 1000 again, which is still out of range and so refused.
    for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k, ++digits)
        number = std::min<uint32_t>(number * 10 + uint32_t(text[k] - '0'), 1000);
    if (digits == 0 || number < 1 || number > PuzzleSurface::kMaxParts)
        RaiseFatalError(
            str::sprintf("Puzzle part '%s' needs a number from 1 to 20 after \"part\"", name.c_str()));
    return number;
}

PuzzleSurface::PuzzleSurface(const str& surfaceRoot) : MiniGameSurface(surfaceRoot) {}

PuzzleSurface::~PuzzleSurface() = default;

bool PuzzleSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kPuzzleSurface || MiniGameSurface::IsKindOf(kind);
}

void PuzzleSurface::Initialize() {
    std::unique_ptr<KS50::TLuaTable> table = LoadSurfaceTable("puzzle_surface");
    MiniGameSurface::Initialize();
    InitializeUsingSubtable(*table, "puzzle_parts", *this, &PuzzleSurface::ReadParts, false);
    SetConfig(std::move(table));
    // Shuffle draws places and rotations from this generator, so it is seeded first.
    generator.Seed(NextSeed());

    VisualItemSetList all;
    visualItemManager->CollectSetsContaining(all, "_pr_part", nullptr);
    // Checks the names of all parts up front, before Shuffle moves or changes a single one.
    for (VisualItemSet* part : all) ReadPartNumber(part->GetName());
    Shuffle();

    const struct {
        const char* name;
        void (PuzzleSurface::*draw)();
    } kLayers[] = {{"_rg_freepartsrenderlayer", &PuzzleSurface::DrawFreeParts},
                   {"_rg_placedpartsrenderlayer", &PuzzleSurface::DrawPlacedParts}};
    // The parts are disabled sets, so the surface draws them itself when the item of the matching
    // layer set raises its draw event. That gives loose and placed parts separate depths in the
    // scene.
    for (const auto& layer : kLayers) {
        VisualItemSet* set = visualItemManager->FindSetContaining(layer.name, false);
        set->SetEnabled(false);
        if (VisualItem* item = set->GetItem(0))
            Subscribe(item->drawEvent, new SimpleHandler<PuzzleSurface>(this, layer.draw));
    }
    plate = visualItemManager->FindSetContaining("_pr_platecompleted", false);
    plate->SetEnabled(false);
    // One clock serves whichever group is turning; its end event is what completes the turn in the
    // part data.
    turningSequencer = MakeBasicSequencer(kTurningMs, 0, true, true);
    Subscribe(turningSequencer->GetEndEvent(), new SequencerHandler(this, &PuzzleSurface::OnTurnEnd));
}

void PuzzleSurface::ReadParts(KS50::TLuaTable& table) {
    luaOnEnd = ReadString(table, "lua_on_end", str());
    std::unique_ptr<KS50::TLuaTable> rows(GetSubtable(table, "neighbourhood"));
    if (!rows) return;
    // Rows and columns count from 1, like the part numbers. A missing row is skipped, and a
    // missing entry reads as 0, meaning no neighbours.
    for (uint32_t m = 1; m <= kMaxParts; ++m) {
        std::unique_ptr<KS50::TLuaTable> row(rows->GetTable(double(m)));
        if (!row) continue;
        for (uint32_t n = 1; n <= kMaxParts; ++n) neighbourhood[m][n] = row->GetNumber(double(n), 0) > 0;
    }
}

bool PuzzleSurface::AreNeighbours(uint32_t m, uint32_t n) const {
    if (m == n || m < 1 || n < 1 || m > kMaxParts || n > kMaxParts) return false;
    // Only the row of the smaller number is read: parts 7 and 3 are looked up in row 3, column 7,
    // so an entry in row 7, column 3 has no effect.
    return neighbourhood[std::min(m, n)][std::max(m, n)];
}

void PuzzleSurface::Activate() {
    MiniGameSurface::Activate();
    FindHud().ResumeCounter();
}

void PuzzleSurface::Update() {
    MiniGameSurface::Update();
    // Advances the turn clock, so OnTurnEnd runs from within this call. The sequencer is null
    // until Initialize has made it.
    if (turningSequencer) turningSequencer->Update();
    HudLink& hud = FindHud();
    if (hud.IsCounterPaused()) hud.ResumeCounter();
}

// With the offset this is where the picture appears, including the swing of a running turn;
// without it, the place set by SetPosition. The image's own flag has the opposite sense. A set
// without an image gives (0, 0).
TVec2 PuzzleSurface::PicturePosition(const VisualItemSet& set, bool withOffset) {
    Image* image = set.GetCurrentImage();
    return image ? image->GetPosition(!withOffset) : TVec2(0, 0);
}

// Replaces whatever rotation animations the part has, a finished turn included, by one standing at
// steps quarter turns, so 3 steps hold 270 degrees. Its zero pivot adds no swing, so callers that
// want to keep a swung position must read it first.
void PuzzleSurface::HoldRotation(PuzzlePartInfo& info) {
    const float angle = 90.0f * float(info.steps);
    info.part->RemoveAnimations(AnimationType::atRotation);
    info.part->AddAnimation(
        AnimationType::atRotation,
        RotationAnimation(angle, angle, TVec2(0, 0), MakeBasicSequencer(kHoldMs, 0, true, true), kHoldMs));
}

void PuzzleSurface::OnTimeOut() { Shuffle(); }

void PuzzleSurface::Shuffle() {
    freeParts.clear();
    placedParts.clear();
    parts.clear();
    groups.clear();
    // Both pointers referred to groups just cleared. A turn still running then ends in OnTurnEnd
    // without touching anything.
    dragged = nullptr;
    turning = nullptr;

    VisualItemSetList all;
    visualItemManager->CollectSetsContaining(all, "_pr_part", nullptr);
    for (VisualItemSet* part : all) {
        const str slotName = SlotName(part->GetName());
        VisualItemSet* slot = visualItemManager->GetSet(slotName, true);
        if (!slot)
            RaiseFatalError(str::sprintf("Can not find item %s which needs to be presented as slot for %s",
                                         slotName.c_str(), part->GetName().c_str()));
        freeParts.push_back(part);
        // Loose parts are tinted blue; Seat turns them white again.
        part->SetColor(0.6f, 0.6f, 1, 1);
        part->RemoveAnimations(AnimationType::atRotation);
        part->RemoveAnimations(AnimationType::atTransparency);
        part->AddAnimation(AnimationType::atTransparency, MakeRampAnimation(kFadeInMs));
        PuzzlePartInfo& info = parts[part];
        info.part = part;
        info.slot = slot;
        info.number = ReadPartNumber(part->GetName());
        // Disabled sets are drawn by the two layer handlers, which pass kDrawDisabled.
        part->SetEnabled(false);
        slot->SetEnabled(false);

        part->SetOffset(TVec2(0, 0));
        part->SetPosition(JigsawRules::PlaceAwayFrom(PicturePosition(*slot, false), generator));
        // A draw from 0 up to but not including 1 gives 0 to 3 quarter turns: 0.8 becomes 3.2 and
        // is cut to 3.
        info.steps = uint32_t(generator.NextReal53() * 4);
        part->SetRotation(float(info.steps) * kQuarterTurn);
        HoldRotation(info);
        groups.push_back(Group(1, part));
    }
}

// A part is in one group at a time: Shuffle starts it alone, and SnapToGroup moves its whole group
// into another and erases the old one.
PuzzleSurface::Group* PuzzleSurface::GroupOf(VisualItemSet* part) {
    for (Group& group : groups)
        if (std::find(group.begin(), group.end(), part) != group.end()) return &group;
    return nullptr;
}

TVec2 PuzzleSurface::CentreOf(const Group& group) const {
    TVec2 sum(0, 0);
    for (VisualItemSet* part : group) sum += PicturePosition(*part, true);
    // The mean of the picture positions, around which a group is dragged and turned. An empty
    // group gives (0, 0) instead of a division by zero.
    return group.empty() ? sum : sum * (1.0f / float(group.size()));
}

// Appends the group at the back of freeParts, which puts it on top for drawing and pressing.
// Placed parts are left out, but parts already free are not looked for, so the group must have
// been taken out of the list before.
void PuzzleSurface::ReturnToFree(const Group& group) {
    for (VisualItemSet* part : group)
        if (std::find(placedParts.begin(), placedParts.end(), part) == placedParts.end())
            freeParts.push_back(part);
}

// A surface may bring its own sound: "take" is looked up as the surface's name plus "_take" first,
// with "bp_jigsawmap_take" as the fallback.
str PuzzleSurface::GetSoundName(const char* kind) const {
    const str own = GetName() + "_" + kind;
    const ExtendedSoundManager* sounds = ExtendedSoundManager::Instance();
    return sounds && sounds->HasSound(own) ? own : str("bp_jigsawmap_") + kind;
}

void PuzzleSurface::PlaySurfaceSound(const char* kind, float volume) {
    PlaySoundFromDatabase(GetSoundName(kind), false, volume, 0, 0);
}

void PuzzleSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    ShowGuide("MouseClick");
    if (finished) return;
    pressTime = GetClockStack()->GetClock(ClockStack::ctGameClock)->GetTime();
    pressPoint = point;
    // No group can be picked up during a turn, since OnTurnEnd would set the parts' positions
    // under the drag.
    if (turningSequencer->IsRunning()) return;
    // Runs from the back because DrawFreeParts draws the last part on top, so the part the player
    // sees is the one taken.
    for (auto it = freeParts.rbegin(); it != freeParts.rend(); ++it) {
        VisualItem* item = (*it)->GetCurrentItem();
        if (!item || !item->image) continue;
        Image& image = *item->image;
        if (!image.HitTestTransformed(point, 0, image.GetPosition(false), image.GetScale(),
                                      item->rotation / kTwoPi))
            continue;
        dragged = GroupOf(*it);
        if (!dragged) RaiseFatalError("Component for this set not found");
        // Removing parts may invalidate the iterator, which is harmless because the loop is left
        // by the return below.
        for (VisualItemSet* part : *dragged) freeParts.remove(part);
        const TVec2 centre = CentreOf(*dragged);
        // Keeps the distance from the pointer to the centre, so the group does not jump: a centre
        // at x 300 pressed at 280 gives 20, which each move adds again.
        dragOffset = ToPoint(centre - ToVec2(point));
        for (VisualItemSet* part : *dragged) parts[part].offset = PicturePosition(*part, true) - centre;
        PlaySurfaceSound("take", 0.6f);
        handled = true;
        return;
    }
}

void PuzzleSurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    MiniGameSurface::OnMouseMove(point, handled);
    if (!dragged) return;
    const TVec2 centre = CentreOf(*dragged);
    // The offsets of all parts are taken before any part moves, since each move would shift the
    // centre they are measured from.
    for (VisualItemSet* part : *dragged) parts[part].offset = PicturePosition(*part, true) - centre;
    // The centre is what gets clamped, and the parts follow it by their offsets, so the group
    // keeps its shape at the border.
    const TVec2 target = JigsawRules::ClampDragTarget(ToVec2(point) + ToVec2(dragOffset));
    for (VisualItemSet* part : *dragged) {
        part->SetOffset(TVec2(0, 0));
        part->SetPosition(target + parts[part].offset);
    }
    handled = true;
}

void PuzzleSurface::OnMouseUp(const KS50::TPoint& point, bool& handled) {
    if (!dragged) {
        MiniGameSurface::OnMouseUp(point, handled);
        return;
    }
    Group& group = *dragged;
    if (turningSequencer->IsRunning()) {
        ReturnToFree(group);
        dragged = nullptr;
        return;
    }
    const uint32_t now = GetClockStack()->GetClock(ClockStack::ctGameClock)->GetTime();
    // A short press that hardly moves is a click and turns the group. Otherwise the slot is tried
    // before the neighbours, and a failed drop leaves the parts loose where they lie. After a
    // successful SnapToGroup the group reference is dead and must not be used.
    if (JigsawRules::IsClick(pressTime, pressPoint, now, point)) {
        TurnGroup(group);
    } else if (!SnapToSlot(group) && !SnapToGroup(group)) {
        PlaySurfaceSound("wrong", 0.5f);
        ReturnToFree(group);
    }
    dragged = nullptr;
    handled = true;
    // A group set turning is seated, if at all, once its turn ends.
    if (!turningSequencer->IsRunning()) SeatPartsInPlace();
    CheckAndFinish(false);
}

void PuzzleSurface::OnMouseLeave() {
    MiniGameSurface::OnMouseLeave();
    if (!dragged) return;
    // Drops the group where it is, with no snapping and no check of the board.
    ReturnToFree(*dragged);
    dragged = nullptr;
}

void PuzzleSurface::TurnGroup(Group& group) {
    dragOffset = KS50::TPoint(0, 0);
    turning = &group;
    pivot = CentreOf(group);
    for (VisualItemSet* part : group) {
        // The holding animation is kept, so the turn goes from 0 to 90 on top of the angle already
        // held. Each pivot is relative to its part, which makes the group swing round one common
        // centre.
        part->AddAnimation(AnimationType::atRotation,
                           RotationAnimation(0, 90, pivot - PicturePosition(*part, false),
                                             MakeBasicSequencer(kTurnMs, 0, true, false), kTurnMs));
    }
    turningSequencer->Start();
    PlaySurfaceSound("rotate", 1.0f);
    // The parts are loose again while they turn; OnMouseDown refuses to pick them up until the
    // clock has stopped.
    ReturnToFree(group);
}

void PuzzleSurface::OnTurnEnd(boost::shared_ptr<Sequencer>) {
    DebugTrace("ROTATION END", __FILE__, 0);
    // Shuffle and SnapToGroup clear turning, and then there is no group to complete.
    if (!turning) return;
    for (VisualItemSet* part : *turning) {
        PuzzlePartInfo& info = parts[part];
        // The whole group advances together, so its members keep equal steps; after 3 comes 0.
        info.steps = (info.steps + 1) % 4;
        // Where the turn swung the part becomes its place.
        const TVec2 at = PicturePosition(*part, true);
        HoldRotation(info);
        part->SetOffset(TVec2(0, 0));
        part->SetPosition(at);
        // Brings the item's rotation up to date, because IsInSlot reads it from the item and not
        // from steps.
        part->Update();
    }
    turning = nullptr;
    SeatPartsInPlace();
    // A turn may bring the last part into place; a press on a loose part may
    // already have ended the puzzle before its turn ended.
    if (!finished) CheckAndFinish(false);
}

// Stops the clock and sets it back to the start, so presses are accepted again.
void PuzzleSurface::StopTurning() {
    turningSequencer->Pause();
    turningSequencer->SetProgress(0);
}

// Moves a part exactly onto its slot and from the free to the placed list. The rotation is held as
// it is, so callers test it before. Seating a part twice does not list it twice.
void PuzzleSurface::Seat(PuzzlePartInfo& info) {
    VisualItemSet* part = info.part;
    part->SetOffset(TVec2(0, 0));
    part->SetPosition(PicturePosition(*info.slot, false));
    part->SetColor(1, 1, 1, 1);
    DebugTrace("SNAP TO SLOT", __FILE__, 0);
    HoldRotation(info);
    freeParts.remove(part);
    if (std::find(placedParts.begin(), placedParts.end(), part) == placedParts.end())
        placedParts.push_back(part);
}

bool PuzzleSurface::SeatPartsInPlace() {
    // Collected first, because Seat removes the part from freeParts while that list would still be
    // walked. The sound then plays once, however many parts are seated.
    std::vector<VisualItemSet*> inPlace;
    for (VisualItemSet* part : freeParts)
        if (IsInSlot(parts[part])) inPlace.push_back(part);
    for (VisualItemSet* part : inPlace) Seat(parts[part]);
    if (!inPlace.empty()) PlaySurfaceSound("place", 0.6f);
    return !inPlace.empty();
}

bool PuzzleSurface::SnapToSlot(Group& group) {
    // The first part decides for the whole group: joined parts lie as their slots do and share
    // their rotation, so if one fits, the others do too.
    PuzzlePartInfo& first = parts[group.front()];
    if (!JigsawRules::CanSnapToSlot(first.steps, PicturePosition(*first.part, true),
                                    PicturePosition(*first.slot, false)))
        return false;
    for (VisualItemSet* part : group) {
        StopTurning();
        Seat(parts[part]);
    }
    PlaySurfaceSound("place", 0.6f);
    return true;
}

// Looks for a neighbouring part in another group with the same rotation, moves the dragged group
// into exact alignment and merges it into that group. True means that the group passed in no
// longer exists.
bool PuzzleSurface::SnapToGroup(Group& group) {
    const uint32_t steps = parts[group.front()].steps;
    for (Group& other : groups) {
        if (&other == &group || parts[other.front()].steps != steps) continue;
        for (VisualItemSet* a : group) {
            const PuzzlePartInfo& ia = parts[a];
            for (VisualItemSet* b : other) {
                const PuzzlePartInfo& ib = parts[b];
                if (!AreNeighbours(ia.number, ib.number)) continue;
                // The way from a's slot to b's slot, turned as the parts are, is where b should
                // lie as seen from a.
                const TVec2 e = JigsawRules::TurnOffset(
                    PicturePosition(*ib.slot, false) - PicturePosition(*ia.slot, false), ia.steps);
                const TVec2 pa = PicturePosition(*a, true), pb = PicturePosition(*b, true);
                if (!JigsawRules::IsNear(pa + e, pb, JigsawRules::kSnapDistance)) continue;
                // With slots 80 apart in x and no turn, a at (300, 200) expects b at (380, 200).
                // If b is at (384, 203) and that is near enough, the group moves by (4, 3).
                const TVec2 by = pb - e - pa;
                for (VisualItemSet* part : group) part->Move(by);
                for (VisualItemSet* part : group) {
                    other.push_back(part);
                    DebugTrace("SNAP TO COMPONENT", __FILE__, 0);
                    StopTurning();
                    HoldRotation(parts[part]);
                }
                // Has to come before the erase, which destroys the group. Returning straight after
                // it also matters, as the loops around still refer to groups.
                ReturnToFree(group);
                for (auto it = groups.begin(); it != groups.end(); ++it) {
                    if (&*it != &group) continue;
                    groups.erase(it);
                    break;
                }
                dragged = nullptr;
                turning = nullptr;
                return true;
            }
        }
    }
    return false;
}

bool PuzzleSurface::IsInSlot(const PuzzlePartInfo& info) const {
    const VisualItem* item = info.part->GetCurrentItem();
    // Compares the plain position, without any swing, and the angle the item shows at the moment;
    // a set without an item counts as unturned.
    return JigsawRules::IsInSlot(PicturePosition(*info.part, false), PicturePosition(*info.slot, false),
                                 item ? item->rotation : 0.0f);
}

// True when each part is in its slot, whether or not it is listed as placed; with no parts at all
// it is true as well.
bool PuzzleSurface::TestBoard() {
    for (const auto& entry : parts)
        if (!IsInSlot(entry.second)) return false;
    return true;
}

void PuzzleSurface::PrepareCompletion() { plate->SetEnabled(true); }

bool PuzzleSurface::CheckAndFinish(bool skipped) {
    return MiniGameCompletion::CheckAndFinish(MiniGameCompletion::kJigsaw, *this, skipped);
}

void PuzzleSurface::SolveAndSkip() {
    MiniGameSurface::SolveAndSkip();
    for (auto& entry : parts) {
        PuzzlePartInfo& info = entry.second;
        info.part->SetOffset(TVec2(0, 0));
        info.part->SetPosition(PicturePosition(*info.slot, false));
        info.part->SetColor(1, 1, 1, 1);
        // The holding animation has to go as well, or its angle would still turn the part after
        // SetRotation(0).
        info.part->RemoveAnimations(AnimationType::atRotation);
        info.part->SetRotation(0);
    }
    CheckAndFinish(true);
}

// Draws from front to back, so the part returned last covers the others, in line with the search
// in OnMouseDown.
void PuzzleSurface::DrawFreeParts() {
    for (VisualItemSet* part : freeParts)
        if (VisualItem* item = part->GetItem(0)) item->Draw(1, true, VisualItem::kDrawDisabled);
}

// Placed parts have a layer of their own, so their depth does not depend on the order of the loose
// ones.
void PuzzleSurface::DrawPlacedParts() {
    for (VisualItemSet* part : placedParts)
        if (VisualItem* item = part->GetItem(0)) item->Draw(1, true, VisualItem::kDrawDisabled);
}

}  // namespace lantern_works
