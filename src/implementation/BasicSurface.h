#pragma once
// The base of every screen layer (surface): its name, data folder and
// container layer, its rectangle, the visibility machine with its appear and
// disappear transitions, the companions drawn under and over it, the pause,
// active and pervasive flags, a private clock, the routes of pointer and key
// input through the companions, and seven events. Surfaces are always held
// by boost::shared_ptr: the events hand the surface out. Main thread only.

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>

#include "core/foundation/TRect.h"
#include "core/foundation/str.h"
#include "core/lua/TLuaTable.h"
#include "engine/core/Events.h"
#include "engine/visualitem/ClockStack.h"
#include "implementation/SurfaceClock.h"
#include "implementation/SurfaceTypes.h"

namespace lantern_works {

class TransitionBase;

class BasicSurface : public boost::enable_shared_from_this<BasicSurface> {
public:
    typedef boost::shared_ptr<BasicSurface> Ptr;

    // Shown, with no companions, transitions or rectangle, on a new clock.
    explicit BasicSurface(const KS50::str& surfaceRoot);
    BasicSurface(const BasicSurface&) = delete;
    BasicSurface& operator=(const BasicSurface&) = delete;
    // Fires Destroyed with the name first; deletes the four transitions.
    virtual ~BasicSurface();

    virtual bool IsKindOf(int32_t kind) const;
    // By visibility: the running transition's picture, or the surface.
    virtual void Render(RenderType::Type type);
    // Under surface, own content, over surface, as the type asks.
    virtual void ForceRender(RenderType::Type type, bool useRenderSource);
    // What the transitions take their picture of.
    virtual void RenderForTransition(RenderType::Type type);
    virtual void Refresh();
    virtual void RestoreRenderTargets();
    virtual bool IsReady() { return true; }
    virtual Ptr GetUnderSurface() const { return underSurface; }
    // The previous companion's CloseAsked list is emptied; a companion that
    // asks to close makes this surface ask in turn.
    virtual void SetUnderSurface(const Ptr& surface);
    virtual Ptr GetOverSurface() const { return overSurface; }
    virtual void SetOverSurface(const Ptr& surface);
    // Starts appearing (waits while not ready) or disappearing.
    virtual void Show(bool show);
    virtual void SetVisibility(SurfaceVisibility::Visibility value);
    virtual void OnRefresh() {}
    virtual void SetRectangle(const KS50::TRect& rect);
    // The alternative one when selected; either may be null.
    virtual TransitionBase* GetAppearTransition() const;
    virtual TransitionBase* GetDisappearTransition() const;
    virtual void UseAltAppearTransition(bool use) { useAltAppear = use; }
    virtual void UseAltDisappearTransition(bool use) { useAltDisappear = use; }
    // Takes the transition (null empties the slot) and attaches it: the
    // surface's rectangle now and a render callback. One it replaces is
    // deleted.
    virtual void SetAppearTransition(TransitionBase* transition, bool alternative);
    virtual void SetDisappearTransition(TransitionBase* transition, bool alternative);
    // Empties CloseAsked, Activated and Deactivated.
    virtual void ClearEventSubscribers();
    // Stops the private clock; derived surfaces build themselves here.
    virtual void Initialize();
    // Surfaces that draw through a render target of their own remake it.
    virtual void RecreateRenderTargets() {}
    // Runs the private clock while active or pervasive; it counts the time
    // of the surface's clock type that passes between these updates.
    virtual void Update();
    virtual void RenderContent() {}
    // Shows the surface, activates it and its companions.
    virtual void Activate();
    // Pauses the surface alone; the companions stay as they are.
    virtual void Deactivate();
    virtual void OnOwnerRectangleChanged(const KS50::TRect& /*rect*/) {}
    virtual void OnMouseMove(const KS50::TPoint& /*point*/, bool& /*handled*/) {}
    virtual void OnMouseDown(const KS50::TPoint& /*point*/, bool& /*handled*/) {}
    virtual void OnMouseUp(const KS50::TPoint& /*point*/, bool& /*handled*/) {}
    virtual void OnMouseLeave() {}
    virtual void OnKey(uint32_t /*character*/, uint32_t /*keyCode*/, bool& /*handled*/) {}
    // Right button and wheel (the engine's kMouseRight... and kWheel...).
    virtual void OnExtendedMouse(const KS50::TPoint& /*point*/, uint32_t /*parameter*/) {}
    virtual void OnAppearTransitionFinished();
    virtual void OnDisappearTransitionFinished();
    virtual void OnRectangleChanged(const KS50::TRect& renderRect);
    virtual bool ShouldRenderOverSurface() { return true; }
    virtual bool ShouldRenderUnderSurface() { return true; }

    // Hides the surface, then fires CloseAsked with it.
    void RequestClose();
    // Once a frame: pending show, transitions, then the companions' and
    // the surface's own update while shown.
    void UpdateVisibility();
    // Once, when the surface enters a container: the companions, then
    // Initialize and Update, then Loaded.
    void LoadRecursive();
    // Runs "scripts/surfaces/<kind>.lua" in the game script with the global
    // "GetSurfaceRoot" answering the surface root, and answers the global
    // table "surface" it made. A script that fails or makes no table is
    // fatal.
    std::unique_ptr<KS50::TLuaTable> LoadSurfaceTable(const KS50::str& kind);

    // The surfaces draw directly: 0 is the only source.
    void SetRenderSource(int32_t source);
    int32_t GetRenderSource() const { return renderSource; }
    KS50::TRect GetRenderRectangle() const { return rect; }

    // Called by the container on the first surface of a chain; each walks
    // over surface, surface, under surface and ends at a paused or hidden
    // surface (and, for the pointer, at one in transition).
    void RouteMouseMove(const KS50::TPoint& point, bool& handled);
    void RouteMouseDown(const KS50::TPoint& point, bool& handled);
    void RouteMouseUp(const KS50::TPoint& point, bool& handled);
    void RouteKey(uint32_t character, uint32_t keyCode, bool& handled);
    // The other way: under surface, surface, over surface.
    void RouteMouseLeave();

    SubscriberList& GetCloseAskedEvent() { return closeAsked; }
    SubscriberList& GetLoadedEvent() { return loaded; }
    SubscriberList& GetDestroyedEvent() { return destroyed; }
    SubscriberList& GetActivatedEvent() { return activated; }
    SubscriberList& GetDeactivatedEvent() { return deactivated; }
    SubscriberList& GetVisibilityChangedEvent() { return visibilityChanged; }
    SubscriberList& GetSurfaceVisibilityChangedEvent() { return surfaceVisibilityChanged; }

    KS50::str GetSurfaceRoot() const { return surfaceRoot; }
    void SetSurfaceRoot(const KS50::str& root) { surfaceRoot = root; }
    const KS50::str& GetName() const { return name; }
    void SetName(const KS50::str& value) { name = value; }
    SurfaceVisibility::Visibility GetVisibility() const { return visibility; }
    bool IsPendingShow() const { return pendingShow; }
    bool IsActive() const { return active; }
    bool IsPaused() const { return paused; }
    void SetPaused(bool value) { paused = value; }
    bool IsPervasive() const { return pervasive; }
    void SetPervasive(bool value) { pervasive = value; }
    bool IsInputEverywhere() const { return inputEverywhere; }
    void SetInputEverywhere(bool value) { inputEverywhere = value; }
    const KS50::TRect& GetRectangle() const { return rect; }
    ClockStack::ClockType GetClockType() const { return clockType; }
    void SetClockType(ClockStack::ClockType type) { clockType = type; }
    ContainerSurfaceType::Type GetContainerType() const { return containerType; }
    void SetContainerType(ContainerSurfaceType::Type type) { containerType = type; }
    const boost::shared_ptr<SurfaceClock>& GetClock() const { return clock; }

protected:
    enum class PointerRoute { kMove, kDown, kUp };

    bool Contains(const KS50::TPoint& point) const;
    // False when the walk ends at this surface.
    bool WalkPointer(PointerRoute route, const KS50::TPoint& point, bool& handled);
    bool WalkKey(uint32_t character, uint32_t keyCode, bool& handled);
    bool WalkLeave();
    // Draws the content inside the rectangle.
    void RenderClipped();
    void ReplaceCompanion(Ptr& slot, const Ptr& surface);
    // A companion's CloseAsked.
    void RequestCloseFor(Ptr companion);
    void ReplaceTransition(TransitionBase*& slot, TransitionBase* transition,
                           void (BasicSurface::*finished)());
    void FireVisibility();

    SubscriberList closeAsked;
    SubscriberList loaded;
    SubscriberList destroyed;
    SubscriberList activated;
    SubscriberList deactivated;
    SubscriberList visibilityChanged;
    SubscriberList surfaceVisibilityChanged;

    KS50::str surfaceRoot;
    SurfaceVisibility::Visibility visibility = SurfaceVisibility::kShown;
    Ptr underSurface;
    Ptr overSurface;
    bool useAltAppear = false;
    bool useAltDisappear = false;
    TransitionBase* appearTransition = nullptr;
    TransitionBase* altAppearTransition = nullptr;
    TransitionBase* disappearTransition = nullptr;
    TransitionBase* altDisappearTransition = nullptr;
    KS50::str name;
    bool pendingShow = false;
    bool active = false;
    bool paused = false;
    bool pervasive = false;
    bool inputEverywhere = false;
    KS50::TRect rect;
    ClockStack::ClockType clockType = ClockStack::ctGameClock;
    ContainerSurfaceType::Type containerType = ContainerSurfaceType::Type(0);
    boost::shared_ptr<SurfaceClock> clock;
    int32_t renderSource = 0;
};

}  // namespace lantern_works
