// The scene API's functions on visual item sets below the logical items:
// moving, scaling, tinting, clipping, enabling and labelling sets, testing
// points and overlaps, gliding and freezing sets, and the pointer and the
// game clock.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Common.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/SceneBindings.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/PausableClock.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/Cursor.h"

using KS50::str;
using KS50::TPoint;
using KS50::TVec2;

namespace lantern_works {

namespace {

const char kSource[] = "src/engine/lo/lo_script_helper";
// The middle of the 1024 by 768 area that IsPointOnItem accepts, and the answer of
// GetVisualSetCenter when a set gives no place.
const TVec2 kScreenCentre(512, 384);
const float kPi = 3.14159265358979f;
// The longest hold "GetMouseHoldingTime" reports.
const uint32_t kMaxHoldingTime = 30;

// Where the set's first item stands: its picture's place, or else its text's
// centre; false when it has neither.
bool PlaceOfFirstItem(VisualItemSet& set, TVec2& place) {
    // Only item 0 counts: a text in a later item is not found here, whereas GetVisualSetCenter
    // goes through all the items for one.
    VisualItem* item = set.GetItem(0);
    if (!item) return false;
    if (item->image) {
        place = item->image->GetPosition(false);
        return true;
    }
    if (item->GetText().byteLength() == 0) return false;
    place = ToVec2(item->GetTextCenter());
    return true;
}

// A position animation that holds the set at by from now on.
void HoldAt(VisualItemSet& set, const TVec2& by) {
    // Both points of the curve are equal, so its progress makes no difference: a by of (30, -10)
    // gives a shift of (30, -10) throughout.
    const boost::shared_ptr<Sequencer> sequencer = MakeBasicSequencer(1, 0, true, false);
    const std::vector<KS50::TVec3> points{KS50::TVec3(by.x, by.y, 0), KS50::TVec3(by.x, by.y, 0)};
    set.AddAnimation(AnimationType::atPosition, MakeSplineAnimation(points, 1, sequencer));
}

// A screen coordinate as an int; numbers past the range stay at its end.
int32_t Coordinate(uint32_t value) { return int32_t(std::min<uint32_t>(value, INT32_MAX)); }

// The shift is signed, so scripts can move a set either way along both axes; without the set the
// call does nothing.
void ShiftVS(ScriptHelper& helper, const str& name, uint32_t layer, int32_t dx, int32_t dy) {
    if (VisualItemSet* set = helper.FindLayerVisualSet(name, layer))
        set->SetOffset(TVec2(float(dx), float(dy)));
}

// The layer comes last here, while the neighbouring functions take it right after the name.
void ChangeXYPosition(ScriptHelper& helper, const str& name, int32_t x, int32_t y, uint32_t layer) {
    if (VisualItemSet* set = helper.FindLayerVisualSet(name, layer))
        set->SetPosition(TVec2(float(x), float(y)));
}

void SetVSScale(ScriptHelper& helper, const str& name, uint32_t layer, float sx, float sy) {
    if (VisualItemSet* set = helper.FindLayerVisualSet(name, layer)) set->SetScale(TVec2(sx, sy));
}

void SetVSTintColor(ScriptHelper& helper, const str& name, uint32_t layer, float r, float g, float b,
                    float a) {
    if (VisualItemSet* set = helper.FindLayerVisualSet(name, layer)) set->SetColor(r, g, b, a);
}

void SetVSText(ScriptHelper& helper, const str& name, uint32_t layer, const str& text) {
    VisualItemSet* set = helper.FindLayerVisualSet(name, layer);
    // Only the set's first item gets the text. A missing set also ends as a null item, so the one
    // test below covers both cases.
    VisualItem* item = set ? set->GetItem(0) : nullptr;
    if (item) item->SetText(text);
}

void SetVSEnabled(ScriptHelper& helper, const str& name, uint32_t layer, uint32_t flag) {
    if (VisualItemSet* set = helper.FindLayerVisualSet(name, layer)) set->SetEnabled(flag != 0);
    // Traced whether or not the set was found, so the line records the request and does not prove
    // a change.
    DebugTrace(str::getFormatted("Script change of VIS %s", name), kSource, 2);
}

uint32_t GetVSState(ScriptHelper& helper, const str& name, uint32_t layer) {
    VisualItemSet* set = helper.FindLayerVisualSet(name, layer);
    // A missing set reads as 0, the same as a disabled one; scripts cannot tell the two apart by
    // this result.
    return set && set->IsEnabled() ? 1u : 0u;
}

void SetClippingRectangle(ScriptHelper& helper, const str& name, uint32_t layer, uint32_t left, uint32_t top,
                          uint32_t right, uint32_t bottom) {
    // A reversed rectangle is refused before any item is touched, so the clipping set earlier
    // stays. Equal edges pass: left 100 with right 100 is accepted.
    if (right < left || bottom < top) return;
    VisualItemSet* set = helper.FindLayerVisualSet(name, layer);
    if (!set) return;
    // Clipping belongs to the single items and not to the set, so each one has it switched on and
    // gets the same rectangle.
    for (uint32_t i = 0; i < set->GetSize(); ++i) {
        VisualItem* item = set->GetItem(i);
        if (!item) continue;
        item->SetClipping(true);
        item->SetClippingRectClamped(Coordinate(left), Coordinate(top), Coordinate(right),
                                     Coordinate(bottom));
    }
}

bool IsPointOnItem(ScriptHelper& helper, const str& name, uint32_t layer, uint32_t x, uint32_t y) {
    // The far edges are included: (1024, 768) is still tested, (1025, 0) is not. The limit also
    // keeps the casts to int32_t below in range.
    if (x > 1024 || y > 768) return false;
    VisualItemSet* set = helper.FindLayerVisualSet(name, layer);
    return set && set->HitTest(TPoint(int32_t(x), int32_t(y)),
                               VisualItem::kHitDisabled | VisualItem::kHitUnselectable);
}

// The picture's rectangle on the screen, as drawn.
KS50::TRect ScreenRectOf(VisualItemSet& set, Image& image) {
    const VisualItem* item = set.GetCurrentItem();
    // Dividing radians by a full circle gives turns, the unit passed on below: a rotation of pi
    // becomes 0.5. Without a current item the picture counts as unturned.
    const float turns = item ? item->rotation / (2 * kPi) : 0.0f;
    return image.GetTransformedBounds(image.GetPosition(false), 1.0f, turns);
}

bool IsItemOverItem(ScriptHelper& helper, const str& first, const str& second) {
    // Both sets are looked up before either is tested, so when both are missing each leaves its
    // own trace.
    VisualItemSet* a = helper.FindActiveVisualSet(first);
    VisualItemSet* b = helper.FindActiveVisualSet(second);
    if (!a || !b) return false;
    Image* imageA = a->GetCurrentImage();
    Image* imageB = b->GetCurrentImage();
    if (!imageA || !imageB) return false;
    // Bounds are compared, not pixels, so turned pictures may count as overlapping where their
    // visible parts do not meet. With equal heights, x ranges 0 to 100 and 100 to 150 overlap,
    // since 100 >= 100; a second range starting at 101 would not.
    const KS50::TRect ra = ScreenRectOf(*a, *imageA);
    const KS50::TRect rb = ScreenRectOf(*b, *imageB);
    // Rectangles that only touch count as over each other.
    return rb.right >= ra.left && rb.bottom >= ra.top && ra.right >= rb.left && ra.bottom >= rb.top;
}

// The float centre is turned into the unsigned number scripts get. An unknown set gives the
// screen's centre, so 512 here and 384 from GetCenterY; scripts cannot read a miss from the
// result.
uint32_t GetCenterX(ScriptHelper& helper, const str& name, uint32_t layer) {
    return SaturateToUnsigned(helper.GetVisualSetCenter(name, layer).x);
}

uint32_t GetCenterY(ScriptHelper& helper, const str& name, uint32_t layer) {
    return SaturateToUnsigned(helper.GetVisualSetCenter(name, layer).y);
}

bool OnActiveSurface(ScriptHelper& helper, const str& name) {
    // The lookup traces each miss, so a script that polls this for an absent set fills the trace.
    return helper.FindActiveVisualSet(name) != nullptr;
}

void SyncVS(ScriptHelper& helper, const str& first, const str& second, uint32_t layer) {
    VisualItemSet* a = helper.FindLayerVisualSet(first, layer);
    VisualItemSet* b = helper.FindLayerVisualSet(second, layer);
    if (!a || !b) return;
    const TVec2 from = a->GetImage()->GetPosition(false);
    const TVec2 to = b->GetImage()->GetPosition(false);
    // The second set is moved and the first stays. With the first at (300, 200) and the second at
    // (250, 260), the held shift is (50, -60).
    HoldAt(*b, TVec2(from.x - to.x, from.y - to.y));
}

// Drops the returned set, which is of use only to callers in C++ such as CreateUniqueMovementTo.
void DoClearMovements(ScriptHelper& helper, const str& name) { helper.ClearMovements(name); }

void CreateUniqueMovementTo(ScriptHelper& helper, const str& name, uint32_t x, uint32_t y,
                            uint32_t duration) {
    // The earlier position animations have to go first, leaving only the frozen shift; otherwise
    // an older glide would go on moving the set along with the new one.
    VisualItemSet* set = helper.ClearMovements(name);
    TVec2 place;
    if (!set || !PlaceOfFirstItem(*set, place)) return;
    KeyedAnimation::Key keys[2];
    // The first key keeps its defaults. The second holds a shift from the present place, not a
    // screen point: gliding from (200, 300) to (500, 250) needs (300, -50), reached at time
    // duration.
    keys[1].time = duration;
    keys[1].x = float(x) - place.x;
    keys[1].y = float(y) - place.y;
    const boost::shared_ptr<Sequencer> sequencer = MakeBasicSequencer(duration, 0, true, false);
    set->AddAnimation(AnimationType::atPosition, MakeKeyedAnimation(keys, 2, sequencer, str()));
}

bool IsMouseHeld(ScriptHelper& helper) { return helper.IsMouseHeld(); }

TPoint PointerPoint() {
    const Cursor* cursor = Cursor::Instance();
    // Without a cursor the answer is a default point, so the two position functions need no test
    // of their own.
    return cursor ? cursor->GetHotspotPoint() : TPoint();
}

// A negative coordinate reads as 0; cast directly, -5 would reach the script as 4294967291.
uint32_t GetMousePositionX(ScriptHelper&) { return uint32_t(std::max(PointerPoint().x, 0)); }

uint32_t GetMousePositionY(ScriptHelper&) { return uint32_t(std::max(PointerPoint().y, 0)); }

uint32_t GetMouseHoldingTime(ScriptHelper& helper) {
    // Counts from the last noted press without asking whether the button is still held. An elapsed
    // time of 12 is reported as 12, one of 500 as 30.
    return std::min(GetClockStack()->GetElapsedSince(helper.GetMouseDownTime()), kMaxHoldingTime);
}

// Reads whichever clock the stack holds as current at the call, so two readings compare only while
// the same clock is current.
uint32_t GetActualTime(ScriptHelper&) { return GetClockStack()->GetCurrentClock()->GetTime(); }

void ChangeCursor(ScriptHelper& helper, const str& name) {
    // A replayed block leaves the pointer as it is.
    if (helper.IsRestoring()) return;
    helper.GetSequence()->ChangeCursor(name, str());
}

str CurrentCursor(ScriptHelper&) {
    const Cursor* cursor = Cursor::Instance();
    return cursor ? cursor->GetSecondaryName() : str();
}

}  // namespace

// The parameters after the helper are what scripts pass, so changing their order or type in a
// function above changes the script interface too.
void AddVisualSetBindings(ScriptHelper::Table& table) {
    table.Add("ShiftVS", &ShiftVS);
    table.Add("ChangeXYPosition", &ChangeXYPosition);
    table.Add("SetVSScale", &SetVSScale);
    table.Add("SetVSTintColor", &SetVSTintColor);
    table.Add("SetVSText", &SetVSText);
    table.Add("SetVSEnabled", &SetVSEnabled);
    table.Add("GetVSState", &GetVSState);
    table.Add("SetClippingRectangle", &SetClippingRectangle);
    table.Add("IsPointOnItem", &IsPointOnItem);
    table.Add("IsItemOverItem", &IsItemOverItem);
    table.Add("GetCenterX", &GetCenterX);
    table.Add("GetCenterY", &GetCenterY);
    table.Add("OnActiveSurface", &OnActiveSurface);
    table.Add("SyncVS", &SyncVS);
    table.Add("DoClearMovements", &DoClearMovements);
    table.Add("CreateUniqueMovementTo", &CreateUniqueMovementTo);
    table.Add("IsMouseHeld", &IsMouseHeld);
    table.Add("GetMousePositionX", &GetMousePositionX);
    table.Add("GetMousePositionY", &GetMousePositionY);
    table.Add("GetMouseHoldingTime", &GetMouseHoldingTime);
    table.Add("GetActualTime", &GetActualTime);
    table.Add("ChangeCursor", &ChangeCursor);
    table.Add("CurrentCursor", &CurrentCursor);
}

TVec2 ScriptHelper::GetVisualSetCenter(const str& name, uint32_t layer) {
    VisualItemSet* set = FindLayerVisualSet(name, layer);
    if (!set) return kScreenCentre;
    // A picture wins over any text, and it is the set's current one, not necessarily that of item
    // 0.
    if (Image* image = set->GetCurrentImage()) return image->GetPosition(false);
    for (uint32_t i = 0; i < set->GetSize(); ++i) {
        VisualItem* item = set->GetItem(i);
        if (item && item->GetText().byteLength() > 0) return ToVec2(item->GetTextCenter());
    }
    return kScreenCentre;
}

VisualItemSet* ScriptHelper::ClearMovements(const str& name) {
    VisualItemSet* set = FindActiveVisualSet(name);
    VisualItem* item = set ? set->GetItem(0) : nullptr;
    if (!item) return nullptr;
    // The same condition as in PlaceOfFirstItem, so a set returned from here has a place for
    // CreateUniqueMovementTo to start from.
    if (!item->image && item->GetText().byteLength() == 0) return nullptr;
    // The offset must be read before the animations that produce it are removed; afterwards it
    // would be lost and the set would jump back. A glide caught at (40, 15) is replaced by a hold
    // at (40, 15).
    const TVec2 offset = set->GetPositionAnimationOffset();
    set->RemoveAnimations(AnimationType::atPosition);
    HoldAt(*set, offset);
    return set;
}

}  // namespace lantern_works
