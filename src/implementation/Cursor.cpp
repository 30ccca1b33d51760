/*
 * Draws the mouse pointer as item sets chosen by family and class, with an optional secondary
 * picture and tooltip. LoadPersistent must come first: it loads the sets, then the families that
 * refer to them by name. Mouse events only record the position and whether the pointer is outside;
 * Draw advances the animations through OnTimer and then paints. While a one-shot switch animation
 * plays, the switching flag makes SetCursor, SetSecondaryCursor and SelectFamily refuse, and
 * OnTimer clears the flag and applies a remembered class. Families live in a file-wide list, the
 * sets in the cursor's item manager.
 */
#include "implementation/Cursor.h"

#include <algorithm>
#include <list>

#include "core/foundation/TPlatform.h"
#include "core/render/TRenderer.h"
#include "core/window/TModalWindow.h"
#include "core/window/TScreen.h"
#include "core/window/TWindowManager.h"
#include "engine/core/Common.h"
#include "engine/core/LuaReaders.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItem.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"

using KS50::str;
using KS50::TLuaTable;
using KS50::TPoint;
using KS50::TVec2;

namespace lantern_works {

namespace {

const uint32_t kAllLayers = 0xFFFFFFFFu;
const uint32_t kFadeMs = 300;

Cursor* gCursor = nullptr;
bool gTooltipVisible = false;
// Each family is held by pointer, so currentFamily stays valid while more families are added.
std::list<std::unique_ptr<Cursor::CursorFamily>> gFamilies;

KS50::TWindowManager* WindowManager() { return KS50::TWindowManager::GetInstance(); }

KS50::TModalWindow* TopModalWindow() {
    KS50::TWindowManager* manager = WindowManager();
    return manager ? manager->GetTopModalWindow() : nullptr;
}

void HideSystemCursor() {
    if (KS50::TPlatform* platform = KS50::TPlatform::GetInstance()) platform->ShowCursor(false);
}

// A {x, y} table; (0, 0) without one.
TVec2 ReadPoint(TLuaTable& table, const str& key) {
    std::unique_ptr<TLuaTable> point(GetSubtable(table, key));
    if (!point) return TVec2(0, 0);
    return TVec2(float(ReadNumber(*point, "x", 0)), float(ReadNumber(*point, "y", 0)));
}

// The tooltip's ground reaches this far past its words, and its edge this
// far past the ground.
constexpr int32_t kTooltipPadX = 6;
constexpr int32_t kTooltipPadY = 3;
constexpr int32_t kTooltipEdge = 2;

// A null set draws nothing, which lets callers pass an absent secondary without testing it.
void DrawSetAt(VisualItemSet* set, const TVec2& at, float scale) {
    if (!set) return;
    set->Update();
    if (Image* image = set->GetCurrentImage()) image->DrawAtScaled(at, scale, 1.0f, 0);
}

}  // namespace

Cursor* Cursor::Instance() {
    if (!gCursor) gCursor = new Cursor();
    return gCursor;
}

Cursor* Cursor::Peek() { return gCursor; }

void Cursor::Destroy() {
    gFamilies.clear();
    if (!gCursor) return;
    // A root window belongs to the window manager until it is taken off.
    if (KS50::TWindowManager* manager = WindowManager()) manager->RemoveRootWindow(gCursor);
    // The destructor sets gCursor to null, so Instance can make a new cursor afterwards and Peek
    // answers null until then.
    delete gCursor;
}

Cursor::~Cursor() {
    if (gCursor == this) gCursor = nullptr;
}

void Cursor::ShowTooltip(bool show) { gTooltipVisible = show; }
bool Cursor::IsTooltipShown() { return gTooltipVisible; }

void Cursor::LoadPersistent(TLuaTable& table, const str& itemsKey, const str& familiesKey,
                            const str& directory) {
    // The fade keeps running while the game is paused.
    ClockStackGuard musicClock(ClockStack::ctMusicClock);
    items.InitializeItems(table, itemsKey, directory, -1, false);
    items.InitializeItems(table, itemsKey + str("_texts"), directory, -1, false);
    items.InitializeItemAnimations(table, itemsKey, false, nullptr);
    tooltipSet = items.GetSet("cursors_pr_tooltip", false);
    tooltipSet->SetEnabled(false);
    // Ground and edge may be absent, hence the null tests here and in DrawTooltip; the tooltip set
    // itself is used untested and has to exist.
    tooltipGround = items.GetSet("cursors_pr_tooltipground", true);
    tooltipEdge = items.GetSet("cursors_pr_tooltipedge", true);
    for (VisualItemSet* set : {tooltipGround, tooltipEdge}) {
        if (set) set->SetEnabled(false);
    }
    // Has to follow the item loading above, because ReadClasses looks up each set by name and uses
    // it at once.
    ReadFamilies(*this, table, familiesKey);
    fade = MakeBasicSequencer(kFadeMs, 0, true, true);
    SelectFamily("default");
    // SelectFamily returns early when "default" is already the current family and then selects no
    // class, so the class is asked for separately.
    SetCursor("default", false);
    HideSystemCursor();
}

void Cursor::ReadFamilies(Cursor& cursor, TLuaTable& table, const str& key) {
    std::unique_ptr<TLuaTable> list(GetSubtable(table, key));
    if (!list) return;
    const unsigned length = list->GetLength();
    // Lua lists count from 1, so the loop runs up to and including length.
    for (unsigned i = 1; i <= length; ++i) {
        std::unique_ptr<TLuaTable> family(list->GetTable(double(i)));
        if (!family) RaiseFatalError("Malformed entry within cursor families table");
        ReadClasses(cursor, *family);
    }
}

// Finds or creates, so a family listed in several tables is merged: later classes are added to it,
// and those with a known name replace the earlier ones.
Cursor::CursorFamily& Cursor::FamilyNamed(const str& name) {
    for (std::unique_ptr<CursorFamily>& family : gFamilies)
        if (family->name == name) return *family;
    gFamilies.emplace_back(new CursorFamily());
    gFamilies.back()->name = name;
    return *gFamilies.back();
}

void Cursor::ReadClasses(Cursor& cursor, TLuaTable& familyTable) {
    CursorFamily& family = cursor.FamilyNamed(ReadString(familyTable, "family_name", str()));
    const unsigned classCount = familyTable.GetLength();
    for (unsigned i = 1; i <= classCount; ++i) {
        std::unique_ptr<TLuaTable> entry(familyTable.GetTable(double(i)));
        if (!entry) RaiseFatalError("Malformed entry within cursor class table.");
        const str name = ReadString(*entry, "class_name", str());
        const str setName = ReadString(*entry, "set_name", str());
        if (name.length() == 0 || setName.length() == 0)
            RaiseFatalError("Malformed entry within class table, 'class_name' or 'set_name' missing.");
        std::unique_ptr<CursorClass> cursorClass(new CursorClass());
        cursorClass->set = cursor.items.GetSet(setName, false);
        std::unique_ptr<TLuaTable> hotspot(GetSubtable(*entry, "hotspot"));
        if (hotspot) {
            const VisualItem* first = cursorClass->set->GetItem(0);
            const TPoint size = first && first->image ? first->image->GetSize() : TPoint(0, 0);
            // Pictures are placed by their centre, so the hotspot is stored relative to it. A 32
            // by 32 picture with hotspot (4, 2) gives (-12, -14); Draw subtracts this, putting the
            // centre 12 right and 14 below the pointer, which leaves pixel (4, 2) under it.
            // Without a hotspot the offset stays zero and the picture is centred on the pointer.
            cursorClass->offset = ReadPoint(*entry, "hotspot") - TVec2(size.x * 0.5f, size.y * 0.5f);
        }
        // Several classes may share a set, and tables may be read again; the set is moved once, by
        // the offset of the first class that names it, so that the moves do not add up.
        if (cursor.movedSets.find(setName) == cursor.movedSets.end()) {
            cursorClass->set->Move(cursorClass->offset);
            cursor.movedSets[setName] = cursorClass->set;
        }
        // The secondaries are the list part of the same table that holds the class's named fields.
        // Entries that are not tables are skipped, unlike a malformed class, which is fatal.
        const unsigned secondaryCount = entry->GetLength();
        for (unsigned j = 1; j <= secondaryCount; ++j) {
            std::unique_ptr<TLuaTable> secondaryTable(entry->GetTable(double(j)));
            if (!secondaryTable) continue;
            std::unique_ptr<SecondaryCursor> secondary(new SecondaryCursor());
            const str secondaryName = ReadString(*secondaryTable, "secondary_name", str());
            secondary->set = cursor.items.GetSet(ReadString(*secondaryTable, "set_name", str()), false);
            secondary->offset = ReadPoint(*secondaryTable, "offset");
            cursorClass->secondaries[secondaryName] = std::move(secondary);
        }
        // A class read again replaces the record, also the one shown.
        std::unique_ptr<CursorClass>& slot = family.classes[name];
        // Has to come before the assignment below, which frees the old record and would leave
        // currentClass dangling.
        if (slot && slot.get() == cursor.currentClass) cursor.currentClass = cursorClass.get();
        slot = std::move(cursorClass);
    }
}

// Prefers the extended animation and falls back to the scale one; null when the set has neither or
// there is no main set. It is looked up from mainSet each time, so a running switch has to be
// ended before mainSet changes.
boost::shared_ptr<Sequencer> Cursor::SwitchSequencer() const {
    if (!mainSet) return boost::shared_ptr<Sequencer>();
    boost::shared_ptr<Sequencer> sequencer =
        mainSet->GetAnimationSequencer(AnimationType::atAnimationExtended);
    return sequencer ? sequencer : mainSet->GetAnimationSequencer(AnimationType::atScale);
}

// Expects mainSet to be the set that is to play. Without a sequencer switching stays false and the
// next change is accepted at once; the tooltip animation starts either way.
void Cursor::StartSwitchAnimation() {
    switching = false;
    if (const boost::shared_ptr<Sequencer> sequencer = SwitchSequencer()) {
        sequencer->Start();
        switching = true;
    }
    AnimationRegistry::GetInstance().StartAnimation("cursor_tooltip");
}

void Cursor::EndLoopingSwitch() {
    if (!switching) return;
    const boost::shared_ptr<Sequencer> sequencer = SwitchSequencer();
    // A one-shot switch plays to its end.
    if (!sequencer || sequencer->IsOneShot()) return;
    // A looping animation has no end for OnTimer to wait for, so it is rewound and paused here and
    // the set put back on its first item. Otherwise switching would stay true and block later
    // changes.
    sequencer->SetProgress(0);
    sequencer->Pause();
    mainSet->SetIndexAndUpdate(0);
    switching = false;
}

bool Cursor::SetCursor(const str& name, bool remember) {
    if (!currentFamily) return false;
    EndLoopingSwitch();
    if (switching) {
        // Only the latest remembered name is kept; without remember the request is dropped.
        if (remember) pendingClassName = name;
        return false;
    }
    bool found = false;
    const auto it = currentFamily->classes.find(name);
    if (it != currentFamily->classes.end()) {
        currentClass = it->second.get();
        className = name;
        mainSet = currentClass->set;
        classOffset = currentClass->offset;
        StartSwitchAnimation();
        found = true;
    } else {
        // An unknown name clears the selection, and Draw then paints nothing until a class is
        // found again.
        currentClass = nullptr;
        className = str();
        mainSet = nullptr;
    }
    // Secondaries belong to a class, so the one shown does not carry over, even when the same
    // class is selected again.
    secondarySet = nullptr;
    secondaryName = str();
    return found;
}

bool Cursor::SetSecondaryCursor(const str& name, bool immediate) {
    if (!currentFamily) return false;
    EndLoopingSwitch();
    if (switching) return false;
    if (currentClass && name.length() != 0) {
        const auto it = currentClass->secondaries.find(name);
        if (it != currentClass->secondaries.end() && it->second->set) {
            // Kept so that DrawSecondaries can shrink the old picture while the new one grows.
            previousSecondarySet = secondarySet;
            secondarySet = it->second->set;
            secondaryName = name;
            secondaryOffset = it->second->offset;
            StartSwitchAnimation();
            if (fade) fade->Start();
            return true;
        }
    }
    // An empty or unknown name fades out what is shown. The secondaryOffset is left alone because
    // the outgoing picture is still drawn with it.
    previousSecondarySet = secondarySet;
    secondarySet = nullptr;
    secondaryName = str();
    if (fade) {
        fade->Start();
        // At 0.99 the old picture's scale is 1 - 3 * 0.99 = 0.03, practically gone, and the fade
        // finishes by itself shortly after.
        if (immediate) fade->SetProgress(0.99f);
    }
    return false;
}

bool Cursor::SelectFamily(const str& name) {
    // Unlike a class, a family refused during a switch is not remembered; the caller has to ask
    // again.
    if (switching) return false;
    if (currentFamily && currentFamily->name == name) return true;
    for (std::unique_ptr<CursorFamily>& family : gFamilies) {
        if (family->name != name) continue;
        currentFamily = family.get();
        // Looks for the current class name in the new family. When it is missing the result is
        // false, yet the family has changed and no class is selected.
        return SetCursor(className, false);
    }
    return false;
}

void Cursor::SetTooltipText(const str& text) {
    if (!tooltipSet) return;
    if (VisualItem* item = tooltipSet->GetCurrentItem()) item->SetText(text);
}

bool Cursor::OnTimer() {
    const boost::shared_ptr<Sequencer> sequencer =
        switching ? SwitchSequencer() : boost::shared_ptr<Sequencer>();
    if (sequencer) {
        // A sequencer here implies a main set, since SwitchSequencer answers null without one.
        mainSet->UpdateWithAnimations();
        if (sequencer->IsFinished()) {
            sequencer->SetProgress(0);
            mainSet->SetIndexAndUpdate(0);
            switching = false;
            // The class that played the switch stays selected; only a class
            // asked for meanwhile replaces it.
            if (pendingClassName.length() != 0) {
                // SetCursor takes the name by reference, so a copy is passed; the member is
                // cleared first. The switching flag is already false by now, or the call would be
                // refused.
                const str pending = pendingClassName;
                pendingClassName = str();
                SetCursor(pending, false);
            }
        }
    }
    items.Update();
    if (fade) fade->Update();
    return true;
}

void Cursor::Draw() {
    // Runs before the early return, so switches and fades advance even while the pointer is
    // outside.
    OnTimer();
    if (outside || !mainSet) return;
    HideSystemCursor();
    mainSet->Update();
    KS50::T2dScope scope;
    KS50::T2dScope::Begin(scope);
    const TVec2 at = position - classOffset;
    if (Image* image = mainSet->GetCurrentImage()) image->DrawAtScaled(at, 1.0f, 1.0f, 0);
    DrawSecondaries(at + secondaryOffset);
    tooltipGroundRect = KS50::TRect();
    if (gTooltipVisible && tooltipSet) DrawTooltip(at);
    KS50::T2dScope::End(scope);
}

void Cursor::DrawTooltip(const TVec2& at) {
    tooltipSet->SetPosition(at);
    // Updated at the wanted place first, because the bounds of the words are needed to tell
    // whether the tooltip fits.
    tooltipSet->Update();
    VisualItem* item = tooltipSet->GetCurrentItem();
    if (!item) return;
    const KS50::TRect words = item->GetTextBounds();
    if (!words.IsEmpty()) {
        const KS50::TRect ground(words.left - kTooltipPadX, words.top - kTooltipPadY,
                                 words.right + kTooltipPadX, words.bottom + kTooltipPadY);
        // Past an edge of the screen it moves back in, edge and all, the
        // left and top edges winning over the right and bottom ones.
        const int32_t edgeWidth = tooltipEdge ? kTooltipEdge : 0;
        // On a screen from 0 to 1024, a ground reaching from 900 to 1030 with an edge of 2 gives
        // min(0, 1024 - 1032) = -8; the left limit, 0 - 898, is lower, so dx stays -8.
        int32_t dx = std::min(0, kScreenRect.right - (ground.right + edgeWidth));
        dx = std::max(dx, kScreenRect.left - (ground.left - edgeWidth));
        int32_t dy = std::min(0, kScreenRect.bottom - (ground.bottom + edgeWidth));
        dy = std::max(dy, kScreenRect.top - (ground.top - edgeWidth));
        if (dx != 0 || dy != 0) {
            tooltipSet->SetPosition(at + TVec2(float(dx), float(dy)));
            tooltipSet->Update();
        }
        tooltipGroundRect =
            KS50::TRect(ground.left + dx, ground.top + dy, ground.right + dx, ground.bottom + dy);
        Image* edge = tooltipEdge ? tooltipEdge->GetCurrentImage() : nullptr;
        Image* fill = tooltipGround ? tooltipGround->GetCurrentImage() : nullptr;
        if (edge) {
            const KS50::TRect& r = tooltipGroundRect;
            // The top and bottom strips include the corners and the side strips only span the
            // ground's height, so no corner is drawn twice. A ground of (100, 50, 200, 70) gets a
            // top strip of (98, 48, 202, 50) and a left one of (98, 50, 100, 70).
            edge->DrawTiled(
                KS50::TRect(r.left - kTooltipEdge, r.top - kTooltipEdge, r.right + kTooltipEdge, r.top),
                1.0f);
            edge->DrawTiled(
                KS50::TRect(r.left - kTooltipEdge, r.bottom, r.right + kTooltipEdge, r.bottom + kTooltipEdge),
                1.0f);
            edge->DrawTiled(KS50::TRect(r.left - kTooltipEdge, r.top, r.left, r.bottom), 1.0f);
            edge->DrawTiled(KS50::TRect(r.right, r.top, r.right + kTooltipEdge, r.bottom), 1.0f);
        }
        if (fill) fill->DrawTiled(tooltipGroundRect, 1.0f);
        // The rectangle reports a painted ground only, so it is emptied when there is no picture
        // to fill it.
        if (!fill) tooltipGroundRect = KS50::TRect();
    }
    // The set stays disabled (it takes no pointer); drawn all the same.
    item->Draw(kAllLayers, false, VisualItem::kDrawDisabled);
}

void Cursor::DrawSecondaries(const TVec2& at) {
    if (fade && fade->IsRunning()) {
        const float p = fade->GetProgress();
        // The old picture shrinks three times as fast as the new one grows: at p = 0.2 they are at
        // 0.4 and 0.2, and from one third on only the new one is visible.
        DrawSetAt(previousSecondarySet, at, std::max(0.0f, 1.0f - 3.0f * p));
        DrawSetAt(secondarySet, at, p);
        return;
    }
    DrawSetAt(secondarySet, at, 1.0f);
}

bool Cursor::OnAdded() {
    KS50::TWindowManager* manager = WindowManager();
    if (manager && manager->GetScreen()) {
        const KS50::TRect screen = manager->GetScreen()->GetScreenRect();
        SetSize(screen.Width(), screen.Height());
    }
    return true;
}

bool Cursor::OnMouseMove(TPoint* point) {
    if (KS50::TModalWindow* top = TopModalWindow()) top->SetCapture(this);
    // A null point leaves the last position in place, but still counts the pointer as inside.
    if (point) position = TVec2(float(point->x), float(point->y));
    outside = false;
    return false;
}

bool Cursor::OnMouseLeave() {
    if (KS50::TModalWindow* top = TopModalWindow()) top->ReleaseCapture(this);
    outside = true;
    // Asks for a redraw, in which Draw sees outside and leaves the pointer out.
    if (KS50::TWindowManager* manager = WindowManager()) manager->Invalidate();
    if (GameWindow* window = GetGameWindow()) window->OnMouseLeave();
    return false;
}

TPoint Cursor::GetHotspotPoint() const { return TPoint(int32_t(position.x), int32_t(position.y)); }

TVec2 Cursor::GetHotspot() const { return position; }

bool Cursor::FindPointer(TPoint& at) const {
    // The argument is left untouched when the answer is false.
    if (outside) return false;
    at = GetHotspotPoint();
    return true;
}

}  // namespace lantern_works
