/*
 * Takes a screen layer through hidden, appearing, shown and disappearing, and carries drawing,
 * time and input to it and to the companions under and over it. Show starts a change and its
 * transition; UpdateVisibility then moves that transition on, and its finished event settles the
 * state. Drawing, updates and the input walks all read this state, and updates and input also stop
 * at a paused surface. The events hand out shared_from_this, so a surface must already be held by
 * a shared pointer before it is shown, activated or loaded.
 */
#include "implementation/BasicSurface.h"

#include <lua.hpp>

#include "core/foundation/TClock.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "engine/core/Common.h"
#include "engine/core/GameScript.h"
#include "implementation/TransitionBase.h"

namespace lantern_works {

namespace {

const char kRootGlobal[] = "GetSurfaceRoot";
const char kTableGlobal[] = "surface";
// A click sooner than this after a surface starts coming in was not aimed at it.
constexpr uint32_t kAimMs = 350;

// "GetSurfaceRoot": the root held as the closure's upvalue.
int AnswerSurfaceRoot(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

void SetGlobalNil(lua_State* L, const char* global) {
    lua_pushnil(L);
    lua_setglobal(L, global);
}

}  // namespace

BasicSurface::BasicSurface(const KS50::str& surfaceRoot)
    : surfaceRoot(surfaceRoot), clock(SurfaceClock::Create()) {}

BasicSurface::~BasicSurface() {
    // Carries the name and not the surface: in a destructor shared_from_this can no longer give
    // out a pointer.
    FireEvent<KS50::str>(destroyed, name);
    // The surface owns its four slots, so a transition may sit in only one of them, or it would be
    // deleted twice.
    for (TransitionBase* transition :
         {appearTransition, altAppearTransition, disappearTransition, altDisappearTransition}) {
        delete transition;
    }
}

bool BasicSurface::IsKindOf(int32_t kind) const { return kind == SurfaceKind::kBasicSurface; }

void BasicSurface::Render(RenderType::Type type) {
    if (visibility == SurfaceVisibility::kHidden) return;
    ClockStackGuard guard(clockType);
    switch (visibility) {
        case SurfaceVisibility::kAppearing:
            // With no transition in the slot nothing is drawn in this state; the next
            // UpdateVisibility ends it.
            if (TransitionBase* transition = GetAppearTransition()) transition->Render();
            break;
        case SurfaceVisibility::kDisappearing:
            if (TransitionBase* transition = GetDisappearTransition()) transition->Render();
            break;
        case SurfaceVisibility::kShown:
            ForceRender(type, true);
            break;
        default:
            RaiseFatalError("Unknown visible status in render");
    }
}

void BasicSurface::ForceRender(RenderType::Type type, bool /*useRenderSource*/) {
    // The type chooses which parts are drawn, but a chosen companion is drawn whole, with kAll. It
    // goes through its own Render, so its own visibility and transitions still count.
    if (ShouldRenderUnderSurface() && (type & RenderType::kUnderSurface) && underSurface) {
        underSurface->Render(RenderType::kAll);
    }
    {
        // Kept to this inner block so that the surface's clock type covers its own content alone;
        // the companions set theirs in Render.
        ClockStackGuard guard(clockType);
        if (type & RenderType::kContent) RenderClipped();
    }
    if (ShouldRenderOverSurface() && (type & RenderType::kOverSurface) && overSurface) {
        overSurface->Render(RenderType::kAll);
    }
}

void BasicSurface::RenderClipped() {
    ScreenClip clip(rect.left, rect.top, rect.right, rect.bottom);
    if (clip.IsActive()) RenderContent();
}

// Goes to ForceRender and not Render: while a transition runs, Render would call that same
// transition again.
void BasicSurface::RenderForTransition(RenderType::Type type) { ForceRender(type, true); }

void BasicSurface::Refresh() {
    OnRefresh();
    if (underSurface) underSurface->Refresh();
    if (overSurface) overSurface->Refresh();
}

void BasicSurface::RestoreRenderTargets() {
    RecreateRenderTargets();
    if (underSurface) underSurface->RestoreRenderTargets();
    if (overSurface) overSurface->RestoreRenderTargets();
}

void BasicSurface::SetUnderSurface(const Ptr& surface) { ReplaceCompanion(underSurface, surface); }

void BasicSurface::SetOverSurface(const Ptr& surface) { ReplaceCompanion(overSurface, surface); }

void BasicSurface::ReplaceCompanion(Ptr& slot, const Ptr& surface) {
    // Empties the whole list, other subscribers included. Setting the same companion again
    // therefore leaves one subscription and not two.
    if (slot) slot->GetCloseAskedEvent().clear();
    slot = surface;
    if (slot) {
        Subscribe(slot->GetCloseAskedEvent(),
                  new ParametricHandler<BasicSurface, Ptr>(this, &BasicSurface::RequestCloseFor));
    }
}

void BasicSurface::RequestCloseFor(Ptr /*companion*/) { RequestClose(); }

// Asks for a change of state; it does not finish one. Even without a transition the surface passes
// through kAppearing or kDisappearing until the next UpdateVisibility. A surface starts out as
// kShown, so showing a new one returns at once and runs no appear transition unless it was hidden
// first.
void BasicSurface::Show(bool show) {
    if (show) {
        if (visibility == SurfaceVisibility::kShown || visibility == SurfaceVisibility::kAppearing) return;
        if (IsReady()) {
            if (TransitionBase* transition = GetAppearTransition()) transition->Start();
            visibility = SurfaceVisibility::kAppearing;
            pendingShow = false;
        } else {
            // The state stays as it was, and UpdateVisibility calls Show again each frame until
            // IsReady agrees. The events below still fire, with the unchanged visibility, so a
            // handler must not take a call as proof of a change.
            pendingShow = true;
        }
    } else {
        if (visibility == SurfaceVisibility::kHidden || visibility == SurfaceVisibility::kDisappearing)
            return;
        if (TransitionBase* transition = GetDisappearTransition()) transition->Start();
        visibility = SurfaceVisibility::kDisappearing;
    }
    FireVisibility();
}

void BasicSurface::SetVisibility(SurfaceVisibility::Visibility value) {
    visibility = value;
    FireVisibility();
}

void BasicSurface::FireVisibility() {
    FireEvent<SurfaceVisibility::Visibility>(visibilityChanged, visibility);
    // Needs a shared pointer that already holds the surface, so neither Show nor SetVisibility may
    // be called from a constructor.
    FireEvent<Ptr, SurfaceVisibility::Visibility>(surfaceVisibilityChanged, shared_from_this(), visibility);
}

void BasicSurface::SetRectangle(const KS50::TRect& value) {
    rect = value;
    // Passes the rectangle on to the companions only. A transition keeps the one it was given when
    // it was attached.
    OnRectangleChanged(GetRenderRectangle());
}

TransitionBase* BasicSurface::GetAppearTransition() const {
    return useAltAppear ? altAppearTransition : appearTransition;
}

TransitionBase* BasicSurface::GetDisappearTransition() const {
    return useAltDisappear ? altDisappearTransition : disappearTransition;
}

void BasicSurface::SetAppearTransition(TransitionBase* transition, bool alternative) {
    ReplaceTransition(alternative ? altAppearTransition : appearTransition, transition,
                      &BasicSurface::OnAppearTransitionFinished);
}

void BasicSurface::SetDisappearTransition(TransitionBase* transition, bool alternative) {
    ReplaceTransition(alternative ? altDisappearTransition : disappearTransition, transition,
                      &BasicSurface::OnDisappearTransitionFinished);
}

void BasicSurface::ReplaceTransition(TransitionBase*& slot, TransitionBase* transition,
                                     void (BasicSurface::*finished)()) {
    // Without this check, setting the same transition again would delete it and then attach the
    // deleted object.
    if (slot == transition) return;
    delete slot;
    slot = transition;
    if (!slot) return;
    Subscribe(slot->GetFinishedEvent(), new SimpleHandler<BasicSurface>(this, finished));
    slot->SetRenderCallback(TransitionBase::RenderCallback(
        new ParametricHandler<BasicSurface, RenderType::Type>(this, &BasicSurface::RenderForTransition)));
    slot->SetSurfaceRect(rect);
}

void BasicSurface::ClearEventSubscribers() {
    // On a companion this also drops the owner's subscription, so the owner no longer hears that
    // it asks to close.
    closeAsked.clear();
    activated.clear();
    deactivated.clear();
}

void BasicSurface::Initialize() { clock->Stop(); }

void BasicSurface::Update() {
    if (active || pervasive) {
        clock->Resume();
        // The clock is handed the current time of the surface's clock type, not the length of a
        // frame.
        clock->Step(GetClockStack()->GetClock(clockType)->GetTime());
    } else {
        clock->Pause();
    }
}

// Companions are activated before this surface's own event fires, so its handlers find them
// already active. A surface that is not ready becomes active all the same and appears later,
// through pendingShow.
void BasicSurface::Activate() {
    Show(true);
    paused = false;
    active = true;
    if (underSurface) underSurface->Activate();
    if (overSurface) overSurface->Activate();
    FireEvent<Ptr>(activated, shared_from_this());
}

void BasicSurface::Deactivate() {
    paused = true;
    active = false;
    // Paused here because UpdateVisibility turns back at a paused surface before it gets to
    // Update, which would otherwise do it. The companions keep their flags, yet get no updates
    // through this surface while it is paused.
    if (!pervasive) clock->Pause();
    FireEvent<Ptr>(deactivated, shared_from_this());
}

void BasicSurface::OnAppearTransitionFinished() { SetVisibility(SurfaceVisibility::kShown); }

void BasicSurface::OnDisappearTransitionFinished() { SetVisibility(SurfaceVisibility::kHidden); }

void BasicSurface::OnRectangleChanged(const KS50::TRect& renderRect) {
    if (underSurface) underSurface->OnOwnerRectangleChanged(renderRect);
    if (overSurface) overSurface->OnOwnerRectangleChanged(renderRect);
}

void BasicSurface::RequestClose() {
    // Comes before the event, so handlers find the surface already disappearing or hidden. The
    // event fires even when it was hidden before.
    Show(false);
    FireEvent<Ptr>(closeAsked, shared_from_this());
}

void BasicSurface::UpdateVisibility() {
    // Tried ahead of the pause check, so a waiting surface can start to appear while paused,
    // though its transition then stands still until the pause ends.
    if (pendingShow) Show(true);
    // A disappearing surface is let through although paused: one that is closed and then
    // deactivated still finishes its way out and becomes hidden.
    if ((paused && visibility != SurfaceVisibility::kDisappearing) ||
        visibility == SurfaceVisibility::kHidden) {
        return;
    }
    ClockStackGuard guard(clockType);
    switch (visibility) {
        case SurfaceVisibility::kAppearing:
            if (TransitionBase* transition = GetAppearTransition()) {
                transition->Update();
            } else {
                // Nothing would fire a finished event here, so the state is settled directly.
                OnAppearTransitionFinished();
            }
            break;
        case SurfaceVisibility::kDisappearing:
            if (TransitionBase* transition = GetDisappearTransition()) {
                transition->Update();
            } else {
                OnDisappearTransitionFinished();
            }
            break;
        case SurfaceVisibility::kShown:
            // Companions get their turn only while this surface is shown; during its own
            // transitions they stand still.
            if (underSurface) underSurface->UpdateVisibility();
            Update();
            if (overSurface) overSurface->UpdateVisibility();
            break;
        default:
            RaiseFatalError("Unknown visible status in update time");
    }
}

void BasicSurface::LoadRecursive() {
    ClockStackGuard guard(clockType);
    // Companions are loaded first, so Initialize can count on them and their Loaded events come
    // before this one. A companion set during Initialize comes too late for this pass.
    if (underSurface) underSurface->LoadRecursive();
    if (overSurface) overSurface->LoadRecursive();
    Initialize();
    Update();
    FireEvent<Ptr>(loaded, shared_from_this());
}

std::unique_ptr<KS50::TLuaTable> BasicSurface::LoadSurfaceTable(const KS50::str& kind) {
    if (surfaceRoot.byteLength() == 0) RaiseFatalError("Please define surface root");
    // A kind of "menu" runs "scripts/surfaces/menu.lua".
    const KS50::str path = KS50::str::getFormatted("scripts/surfaces/%s.lua", kind);
    KS50::TScript* script = GetGameScript();
    if (!script) RaiseFatalError(KS50::str::getFormatted("Can not initialize surface with %s", path));
    lua_State* L = script->GetRootState();
    // A kind script that sets no table must not hand over the previous
    // surface's.
    SetGlobalNil(L, kTableGlobal);
    lua_pushlstring(L, surfaceRoot.c_str(), surfaceRoot.byteLength());
    // The closure takes the string off the stack as its upvalue and lua_setglobal takes the
    // closure, which leaves the stack level.
    lua_pushcclosure(L, &AnswerSurfaceRoot, 1);
    lua_setglobal(L, kRootGlobal);
    const bool ran = script->RunScript(path);
    std::unique_ptr<KS50::TLuaTable> table(ran ? script->GetGlobalTable(kTableGlobal) : nullptr);
    // Removed whether the script ran or failed. The script has to call GetSurfaceRoot while it
    // loads: a function of its table that looks the global up later finds nil.
    SetGlobalNil(L, kRootGlobal);
    if (!table) RaiseFatalError(KS50::str::getFormatted("Can not initialize surface with %s", path));
    return table;
}

void BasicSurface::SetRenderSource(int32_t source) {
    if (source != 0) RaiseFatalError("Unknown source in SetRenderSource");
    renderSource = source;
}

bool BasicSurface::Contains(const KS50::TPoint& point) const {
    // The right and bottom edges are outside: with left 0 and right 100, x from 0 to 99 is a hit
    // and 100 is not, so surfaces side by side never both claim a point.
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

void BasicSurface::RouteMouseMove(const KS50::TPoint& point, bool& handled) {
    WalkPointer(PointerRoute::kMove, point, handled);
}

void BasicSurface::RouteMouseDown(const KS50::TPoint& point, bool& handled) {
    WalkPointer(PointerRoute::kDown, point, handled);
}

void BasicSurface::RouteMouseUp(const KS50::TPoint& point, bool& handled) {
    WalkPointer(PointerRoute::kUp, point, handled);
}

void BasicSurface::RouteKey(uint32_t character, uint32_t keyCode, bool& handled) {
    WalkKey(character, keyCode, handled);
}

void BasicSurface::RouteMouseLeave() { WalkLeave(); }

// Goes from the top layer down. The walk goes on whatever handled says; it ends only when a
// surface answers false, and that answer also stops the surfaces beneath. A hidden or paused over
// surface thus keeps the pointer from its owner.
bool BasicSurface::WalkPointer(PointerRoute route, const KS50::TPoint& point, bool& handled) {
    if (paused || visibility == SurfaceVisibility::kHidden) return false;
    // One on its way out takes no pointer and holds it from those below; one
    // coming in is drawn where the player sees it and takes the pointer as a
    // shown one does, or a first click at what it draws would be lost, but
    // only once it has been coming in for longer than a player takes to aim
    // at it: before, a click is the rest of one aimed at what was there (a
    // double click), and it goes nowhere.
    if (visibility == SurfaceVisibility::kDisappearing) return false;
    if (visibility == SurfaceVisibility::kAppearing) {
        const TransitionBase* transition = GetAppearTransition();
        // At 349 ms the pointer is refused, at 350 it is taken. A transition that finishes sooner
        // makes the surface shown, and this test no longer applies; with no transition there is no
        // wait.
        if (transition && transition->GetRunMs() < kAimMs) return false;
    }
    if (overSurface && !overSurface->WalkPointer(route, point, handled)) return false;
    const bool hit = inputEverywhere || Contains(point);
    switch (route) {
        case PointerRoute::kMove:
            if (hit) {
                OnMouseMove(point, handled);
            } else {
                // Called for each move outside the rectangle, not just the first, so an override
                // must bear repeated calls.
                OnMouseLeave();
            }
            break;
        case PointerRoute::kDown:
            if (hit) OnMouseDown(point, handled);
            break;
        case PointerRoute::kUp:
            // A release outside the rectangle is not delivered, even if the press was inside; an
            // override that tracks a press cannot count on a matching release.
            if (hit) OnMouseUp(point, handled);
            break;
    }
    return !underSurface || underSurface->WalkPointer(route, point, handled);
}

// Unlike the pointer, keys also reach a surface that is appearing or disappearing, and no
// rectangle is checked.
bool BasicSurface::WalkKey(uint32_t character, uint32_t keyCode, bool& handled) {
    if (paused || visibility == SurfaceVisibility::kHidden) return false;
    if (overSurface && !overSurface->WalkKey(character, keyCode, handled)) return false;
    OnKey(character, keyCode, handled);
    return !underSurface || underSurface->WalkKey(character, keyCode, handled);
}

bool BasicSurface::WalkLeave() {
    if (paused || visibility == SurfaceVisibility::kHidden) return false;
    // The walk starts at the bottom here, so a hidden or paused under surface keeps the leave from
    // this surface and from the one over it.
    if (underSurface && !underSurface->WalkLeave()) return false;
    OnMouseLeave();
    return !overSurface || overSurface->WalkLeave();
}

}  // namespace lantern_works
