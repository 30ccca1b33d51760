#pragma once
// A game window's stack of screen layers. Each layer (a container surface
// type) holds one surface; a stack of active layers says which one takes the
// game. The container keeps the surfaces a location may need by name, draws
// its layers and offers them input in a fixed order, and exchanges the
// surface of a layer: the old one disappears with its transition, then the
// new one takes the layer and appears. It fires its surfaces' events again
// as its own, so listeners need only the container. Main thread only.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <vector>

#include "core/foundation/TRect.h"
#include "core/foundation/str.h"
#include "engine/core/Events.h"
#include "implementation/BasicSurface.h"
#include "implementation/SurfaceTypes.h"

namespace KS50 {
class TWindow;
}

namespace lantern_works {

class VisualItemSet;

// One layer: its type and the surface that fills it now. An exchange
// replaces the surface in place; a pair is never assigned as a whole.
struct SurfacePair {
    SurfacePair(ContainerSurfaceType::Type type, const BasicSurface::Ptr& surface)
        : type(type), surface(surface) {}
    SurfacePair(const SurfacePair&) = default;
    SurfacePair& operator=(const SurfacePair&) = delete;

    ContainerSurfaceType::Type type;
    BasicSurface::Ptr surface;
};

// A pending exchange of a layer: the incoming surface's name, the origin of
// the transitions, and whether the incoming one uses its alternative appear
// transition.
struct ExchangeStructure {
    KS50::str name;
    int32_t x = 0;
    int32_t y = 0;
    bool useAlt = false;
};

class SurfaceContainer {
public:
    typedef std::map<KS50::str, BasicSurface::Ptr> SurfaceMap;

    // The window it lives in, which its last layer closes; none for one on its own.
    explicit SurfaceContainer(KS50::TWindow* window = nullptr) : window(window) {}
    SurfaceContainer(const SurfaceContainer&) = delete;
    SurfaceContainer& operator=(const SurfaceContainer&) = delete;
    // Lets go of every surface; those that outlive it no longer report here.
    ~SurfaceContainer();

    // Drops every layer, the active stack, the prepared surfaces and the
    // pending exchanges, then the registered cloned item sets.
    void Clear();

    // Without noThrow a miss is fatal.
    BasicSurface::Ptr GetSurfaceByType(ContainerSurfaceType::Type type, bool noThrow = false) const;
    // 0 on a miss with noThrow.
    ContainerSurfaceType::Type GetTypeOfSurface(const BasicSurface::Ptr& surface, bool noThrow = false) const;
    // Among the layers, ASCII case ignored.
    BasicSurface::Ptr GetSurfaceByName(const KS50::str& name, bool noThrow = false) const;
    // The layers, then the prepared surfaces by exact name.
    BasicSurface::Ptr FindSurface(const KS50::str& name, bool noThrow = false) const;
    // Empty with no active layer.
    BasicSurface::Ptr GetActiveSurface() const;
    bool IsActiveSurfaceReady() const;
    // 0 with no active layer.
    ContainerSurfaceType::Type GetActiveSurfaceType() const;
    // Empty when the layer's surface is not a T.
    template <class T>
    boost::shared_ptr<T> GetSurface(ContainerSurfaceType::Type type, bool noThrow = false) const {
        return boost::dynamic_pointer_cast<T>(GetSurfaceByType(type, noThrow));
    }

    // Appends a layer of the surface's type; a second surface of a type, or
    // a surface that holds a layer already, is fatal.
    void AddSurface(const BasicSurface::Ptr& surface);
    // The type becomes the top: the previous top is deactivated, the new one
    // activated. Pushing the top again does nothing; a type deeper down is
    // pushed again.
    void PushActiveType(ContainerSurfaceType::Type type);
    void PushActiveSurface(const BasicSurface::Ptr& surface);
    // Deactivates the top layer (it stays visible); popping the last one
    // closes the modal window of the container's window while it is open.
    void PopActiveType();
    void PopActiveTypeIfTop(ContainerSurfaceType::Type type);

    // The surface of the name, built and loaded when it is not kept yet.
    void PrepareSurface(const KS50::str& name);
    // Keeps only the listed surfaces (and those a pending exchange names),
    // building the missing ones; the others go unless someone holds them.
    void PrepareSurfaces(const std::list<KS50::str>& names);
    // The layer of the named surface exchanges it in once its current
    // surface has disappeared. The transitions start from the origin; a
    // later request for the layer replaces this one.
    void RequestExchange(const KS50::str& name, const KS50::TPoint& origin, bool useNormalTransitions);
    // Once a frame: ready surfaces, pending exchanges, the layers' updates.
    void Update();

    // Every layer, first to last, while the active surface is ready.
    void Render();
    // Last layer to first, sharing one handled flag.
    bool DispatchMouseMove(const KS50::TPoint& point);
    bool DispatchMouseDown(const KS50::TPoint& point);
    void DispatchMouseUp(const KS50::TPoint& point);
    // First layer to last.
    bool DispatchKey(uint32_t character, uint32_t keyCode);
    void DispatchMouseLeave();
    bool DispatchExtendedMouse(const KS50::TPoint& point, uint32_t parameter);

    // The layers, then the prepared surfaces that are ready.
    void RefreshAll();
    // The pointer leaves every hovered set of the layers.
    void ClearMouseOverStates();

    // Loaded, Destroyed and VisibilityChanged of a surface the container
    // keeps reach the container's events.
    void MakePreparationSubscriptions(const BasicSurface::Ptr& surface);

    // (surface, VisualItemSet*)
    SubscriberList& GetItemSetClickedEvent() { return itemSetClicked; }
    SubscriberList& GetItemSetReleasedEvent() { return itemSetReleased; }
    SubscriberList& GetItemSetEnteredEvent() { return itemSetEntered; }
    SubscriberList& GetItemSetHoveredEvent() { return itemSetHovered; }
    // (surface)
    SubscriberList& GetSurfaceActivatedEvent() { return surfaceActivated; }
    SubscriberList& GetSurfaceDeactivatedEvent() { return surfaceDeactivated; }
    SubscriberList& GetSurfaceExchangedEvent() { return surfaceExchanged; }
    SubscriberList& GetSurfaceReadyEvent() { return surfaceReady; }
    SubscriberList& GetSurfaceLoadedEvent() { return surfaceLoaded; }
    // (name)
    SubscriberList& GetSurfaceDestroyedEvent() { return surfaceDestroyed; }
    // (surface, VisualItemSet*)
    SubscriberList& GetItemSetLeftEvent() { return itemSetLeft; }
    // (const TPoint&, parameter)
    SubscriberList& GetExtendedMouseEvent() { return extendedMouse; }
    // (surface, visibility)
    SubscriberList& GetSurfaceVisibilityChangedEvent() { return surfaceVisibilityChanged; }
    // No arguments; read IsTransitionRunning.
    SubscriberList& GetTransitionStateChangedEvent() { return transitionStateChanged; }

    const std::vector<SurfacePair>& GetPairs() const { return pairs; }
    const std::deque<ContainerSurfaceType::Type>& GetActiveTypes() const { return activeTypes; }
    const SurfaceMap& GetLoadingSurfaces() const { return loadingSurfaces; }
    const SurfaceMap& GetLoadedSurfaces() const { return loadedSurfaces; }
    const std::map<ContainerSurfaceType::Type, ExchangeStructure>& GetPendingExchanges() const {
        return pendingExchanges;
    }
    bool IsTransitionRunning() const { return transitionRunning; }

private:
    typedef void (BasicSurface::*PointerRoute)(const KS50::TPoint& point, bool& handled);

    // Last layer to first; answers the shared handled flag.
    bool DispatchPointer(PointerRoute route, const KS50::TPoint& point);
    SurfacePair* FindPair(ContainerSurfaceType::Type type);
    bool IsKept(const BasicSurface::Ptr& surface) const;
    // Built by the factory, subscribed and loaded.
    BasicSurface::Ptr CreatePrepared(const KS50::str& name, bool relayVisibility);
    void PromoteReadySurfaces();
    void ExchangeSurface(const ExchangeStructure& pending);
    void SubscribeSurface(const BasicSurface::Ptr& surface);
    void UnsubscribeSurface(const BasicSurface::Ptr& surface);
    void Track(const BasicSurface::Ptr& surface);
    void SubscribeVisibilityRelay(const BasicSurface::Ptr& surface);

    void OnCloseAsked(BasicSurface::Ptr surface);
    void OnActivated(BasicSurface::Ptr surface);
    void OnDeactivated(BasicSurface::Ptr surface);
    void OnSurfaceVisibilityChanged(BasicSurface::Ptr surface, SurfaceVisibility::Visibility visibility);
    void OnSetClicked(BasicSurface::Ptr surface, VisualItemSet* set);
    void OnSetReleased(BasicSurface::Ptr surface, VisualItemSet* set);
    void OnSetEntered(BasicSurface::Ptr surface, VisualItemSet* set);
    void OnSetHovered(BasicSurface::Ptr surface, VisualItemSet* set);
    void OnSetLeft(BasicSurface::Ptr surface, VisualItemSet* set);
    void OnLoaded(BasicSurface::Ptr surface);
    void OnDestroyed(KS50::str name);
    void OnVisibilityChanged(SurfaceVisibility::Visibility visibility);

    SubscriberList itemSetClicked;
    SubscriberList itemSetReleased;
    SubscriberList itemSetEntered;
    SubscriberList itemSetHovered;
    SubscriberList surfaceActivated;
    SubscriberList surfaceDeactivated;
    SubscriberList surfaceExchanged;
    SubscriberList surfaceReady;
    SubscriberList surfaceLoaded;
    SubscriberList surfaceDestroyed;
    SubscriberList itemSetLeft;
    SubscriberList extendedMouse;
    SubscriberList surfaceVisibilityChanged;
    SubscriberList transitionStateChanged;

    KS50::TWindow* const window;
    std::vector<SurfacePair> pairs;
    // The front is the top.
    std::deque<ContainerSurfaceType::Type> activeTypes;
    // Prepared, not ready yet.
    SurfaceMap loadingSurfaces;
    // Prepared and ready, in a layer or not.
    SurfaceMap loadedSurfaces;
    std::map<ContainerSurfaceType::Type, ExchangeStructure> pendingExchanges;
    bool transitionRunning = false;
    // Every surface that got a handler of this container, so that the
    // handlers go with the container.
    std::vector<boost::weak_ptr<BasicSurface>> subscribed;
};

}  // namespace lantern_works
