/*
 * Holds the surfaces of a window's layers, moves prepared surfaces from loading to ready, swaps
 * them into layers and passes frames and input on to them. A surface built by name waits in
 * loadingSurfaces until Update finds it ready and moves it to loadedSurfaces; a requested exchange
 * puts it in its layer once the layer's current surface is hidden. The active stack stores types
 * only, so a type on it must have a layer in pairs. Surface events come in through the On handlers
 * and are fired again from the container's own lists. Those listeners may call back in, so Update,
 * Render and the input calls go by index and hold a shared pointer to the surface they call.
 */
#include "implementation/SurfaceContainer.h"

#include <algorithm>
#include <array>
#include <climits>

#include "core/foundation/LogLine.h"
#include "core/window/TModalWindow.h"
#include "core/window/TWindowManager.h"
#include "engine/core/Common.h"
#include "engine/visualitem/TextureCache.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/SurfaceFactory.h"
#include "implementation/TransitionBase.h"
#include "implementation/VisualItemSurface.h"
#include "implementation/surfaces/hud/HudLink.h"

namespace lantern_works {

namespace {

typedef BasicSurface::Ptr Ptr;
typedef Parametric2Handler<SurfaceContainer, Ptr, VisualItemSet*> SetRelay;

// Null for a surface of another kind, so callers can test and use it in one step. The surface
// itself must not be empty, as it is dereferenced at once.
VisualItemSurface* AsVisualItemSurface(const Ptr& surface) {
    return surface->IsKindOf(SurfaceKind::kVisualItemSurface)
               ? dynamic_cast<VisualItemSurface*>(surface.get())
               : nullptr;
}

HudLink* AsHud(const Ptr& surface) {
    return surface->IsKindOf(SurfaceKind::kHudSurface) ? dynamic_cast<HudLink*>(surface.get()) : nullptr;
}

// The five lists SubscribeSurface fills for a surface with item sets, gathered so that the
// destructor and UnsubscribeSurface go through the same ones.
std::array<SubscriberList*, 5> SetEventsOf(VisualItemSurface& surface) {
    return {{&surface.GetSetClickedEvent(), &surface.GetSetReleasedEvent(), &surface.GetSetEnteredEvent(),
             &surface.GetSetHoveredEvent(), &surface.GetSetLeftEvent()}};
}

// Empty on a miss. Unlike operator[] it adds no entry, and unlike GetSurfaceByName it needs the
// exact key.
Ptr Lookup(const SurfaceContainer::SurfaceMap& map, const KS50::str& name) {
    const SurfaceContainer::SurfaceMap::const_iterator found = map.find(name);
    return found == map.end() ? Ptr() : found->second;
}

// The one-pixel rectangle the transitions take their origin from.
KS50::TRect OriginRect(int32_t x, int32_t y) {
    // The point (10, 20) gives 10, 20, 11, 21. At INT32_MAX adding one would overflow, so the edge
    // stays put and the rectangle has no extent that way.
    return KS50::TRect(x, y, x == INT32_MAX ? x : x + 1, y == INT32_MAX ? y : y + 1);
}

void RaiseNoLayerFor() { RaiseFatalError("We didn't find sutitable ContainerSurfaceType for this surface"); }

}  // namespace

// Goes through subscribed, not pairs, because a surface that has left its layer and both maps can
// still carry handlers of this container.
SurfaceContainer::~SurfaceContainer() {
    // A surface someone else still holds must not call into a freed
    // container: every handler of this container leaves it.
    for (const boost::weak_ptr<BasicSurface>& weak : subscribed) {
        // The lock keeps the surface alive while its lists are changed; one that is already gone
        // has nothing to unsubscribe.
        const Ptr surface = weak.lock();
        if (!surface) continue;
        for (SubscriberList* list :
             {&surface->GetCloseAskedEvent(), &surface->GetActivatedEvent(), &surface->GetDeactivatedEvent(),
              &surface->GetSurfaceVisibilityChangedEvent(), &surface->GetLoadedEvent(),
              &surface->GetDestroyedEvent(), &surface->GetVisibilityChangedEvent()}) {
            // The handler built here only names this container as the target, so it needs no
            // method.
            Unsubscribe(*list, new SimpleHandler<SurfaceContainer>(this, nullptr));
        }
        if (VisualItemSurface* visual = AsVisualItemSurface(surface)) {
            for (SubscriberList* list : SetEventsOf(*visual)) {
                Unsubscribe(*list, new SimpleHandler<SurfaceContainer>(this, nullptr));
            }
        }
    }
    // Comes after the unsubscribing, so that surfaces destroyed by it no longer report to a
    // container that is itself going.
    Clear();
}

void SurfaceContainer::Clear() {
    // Destroyed surfaces report while this runs: the members are emptied
    // before the surfaces go.
    std::vector<SurfacePair> oldPairs;
    // Empties the member at once while oldPairs keeps the surfaces alive for the loop below.
    oldPairs.swap(pairs);
    for (const SurfacePair& pair : oldPairs) {
        pair.surface->ClearEventSubscribers();
        if (HudLink* hud = AsHud(pair.surface)) {
            // The container's own click list points at the HUD by raw pointer. The handler must
            // leave before the HUD can be destroyed, or a later click would call a dead object.
            Unsubscribe(itemSetClicked, new Parametric2Handler<HudLink, Ptr, VisualItemSet*>(hud, nullptr));
        }
    }
    // Goes together with the layers: a type left on the stack with no layer would make
    // GetActiveSurface fatal for anyone who asks during the teardown.
    activeTypes.clear();
    SurfaceMap oldLoading;
    SurfaceMap oldLoaded;
    oldLoading.swap(loadingSurfaces);
    oldLoaded.swap(loadedSurfaces);
    pendingExchanges.clear();
    // Only from here can surfaces be destroyed by this call. One that was both in a layer and in a
    // map goes with the last of these references.
    oldPairs.clear();
    oldLoading.clear();
    oldLoaded.clear();
    DeleteRegisteredSets();
}

// Null on a miss. The pointer leads into the vector, so it holds only until layers are added or
// cleared; look it up again after calling anything that fires events.
SurfacePair* SurfaceContainer::FindPair(ContainerSurfaceType::Type type) {
    for (SurfacePair& pair : pairs) {
        if (pair.type == type) return &pair;
    }
    return nullptr;
}

Ptr SurfaceContainer::GetSurfaceByType(ContainerSurfaceType::Type type, bool noThrow) const {
    for (const SurfacePair& pair : pairs) {
        if (pair.type == type) return pair.surface;
    }
    if (!noThrow) RaiseFatalError("Can not locate surface by type");
    return Ptr();
}

ContainerSurfaceType::Type SurfaceContainer::GetTypeOfSurface(const Ptr& surface, bool noThrow) const {
    for (const SurfacePair& pair : pairs) {
        // An empty pointer counts as a miss, even against the layers.
        if (surface && pair.surface == surface) return pair.type;
    }
    if (!noThrow) RaiseFatalError("Can not locate surface by pointer");
    // AddSurface reads this 0 as "in no layer".
    return ContainerSurfaceType::Type(0);
}

Ptr SurfaceContainer::GetSurfaceByName(const KS50::str& name, bool noThrow) const {
    for (const SurfacePair& pair : pairs) {
        if (pair.surface->GetName().compare(name, KS50::str::kIgnoreCase) == 0) return pair.surface;
    }
    if (!noThrow) RaiseFatalError(KS50::str::getFormatted("Can not locate surface by name %s", name));
    return Ptr();
}

Ptr SurfaceContainer::FindSurface(const KS50::str& name, bool noThrow) const {
    // The layers are asked first and ignore case; the two maps after them need the exact name.
    Ptr surface = GetSurfaceByName(name, true);
    if (!surface) surface = Lookup(loadedSurfaces, name);
    if (!surface) surface = Lookup(loadingSurfaces, name);
    if (!surface && !noThrow)
        RaiseFatalError(KS50::str::getFormatted("Can not find surface by name %s", name));
    return surface;
}

Ptr SurfaceContainer::GetActiveSurface() const {
    // An empty stack is a normal state and gives an empty pointer, while a stacked type without a
    // layer is fatal below.
    if (activeTypes.empty()) return Ptr();
    return GetSurfaceByType(activeTypes.front(), false);
}

bool SurfaceContainer::IsActiveSurfaceReady() const {
    const Ptr surface = GetActiveSurface();
    return surface && surface->IsReady();
}

ContainerSurfaceType::Type SurfaceContainer::GetActiveSurfaceType() const {
    const Ptr surface = GetActiveSurface();
    return surface ? GetTypeOfSurface(surface, false) : ContainerSurfaceType::Type(0);
}

void SurfaceContainer::AddSurface(const Ptr& surface) {
    if (!surface) return;
    // Both checks come before any change. Since types stay unique, the lookups by type can stop at
    // the first match.
    if (FindPair(surface->GetContainerType())) {
        RaiseFatalError("Surface with given type allready exists in container");
    }
    if (GetTypeOfSurface(surface, true) != 0)
        RaiseFatalError("Surface is allready enqued in surface container");
    // The place in this vector sets the order of everything: the first layer added is drawn first
    // and gets the pointer last. The new layer is not active until its type is pushed.
    pairs.emplace_back(surface->GetContainerType(), surface);
    SubscribeSurface(surface);
    TextureCache::Purge();
}

void SurfaceContainer::PushActiveType(ContainerSurfaceType::Type type) {
    // Looked up before the stack is touched, so a type without a layer is reported with the stack
    // still intact.
    const Ptr surface = GetSurfaceByType(type, false);
    if (!activeTypes.empty()) {
        if (activeTypes.front() == type) return;
        // The old top is deactivated but stays on the stack, so popping the new one brings it
        // back.
        GetSurfaceByType(activeTypes.front(), false)->Deactivate();
    }
    // Pushed before the activation, so listeners that hear of it already find this type on top.
    // Pushing A, B and A again leaves A, B, A.
    activeTypes.push_front(type);
    surface->Activate();
}

void SurfaceContainer::PushActiveSurface(const Ptr& surface) {
    // noThrow only moves the miss on: the type 0 it gives is looked up in PushActiveType, where a
    // missing layer is fatal.
    PushActiveType(GetTypeOfSurface(surface, true));
}

void SurfaceContainer::PopActiveType() {
    if (activeTypes.empty()) {
        KS50::LogLine("SurfaceContainer: no active layer to pop");
        return;
    }
    const Ptr popped = GetSurfaceByType(activeTypes.front(), false);
    // Taken off before the surface is deactivated, so handlers that read the stack no longer find
    // it on top.
    activeTypes.pop_front();
    popped->Deactivate();
    FireEvent<Ptr>(surfaceDeactivated, popped);
    // Tested after the events, since their handlers may have pushed or popped layers themselves.
    if (activeTypes.empty()) {
        // Only while its own is open: a window already closed, whose deletion
        // waits for a safe point, still hears the game's events and would
        // close whatever is on top by then.
        KS50::TWindowManager* manager = KS50::TWindowManager::GetInstance();
        // A container without a window has nothing to close.
        KS50::TModalWindow* modal = window ? window->GetModalParent() : nullptr;
        if (!manager || !modal) return;
        const std::list<KS50::TModalWindow*>& open = manager->GetModalStack();
        // The open windows are searched by pointer, and the name is asked for only once the window
        // is found among them.
        if (std::find(open.begin(), open.end(), modal) != open.end())
            manager->DoPopModal(modal->GetUniqueName());
        return;
    }
    const Ptr top = GetSurfaceByType(activeTypes.front(), false);
    // Listeners hear of the new top before its surface is activated.
    FireEvent<Ptr>(surfaceActivated, top);
    top->Activate();
}

void SurfaceContainer::PopActiveTypeIfTop(ContainerSurfaceType::Type type) {
    if (activeTypes.empty()) {
        KS50::LogLine("SurfaceContainer: no active layer to pop");
        return;
    }
    // A type further down the stack is left where it is.
    if (activeTypes.front() == type) PopActiveType();
}

// Compares surfaces, not keys: PrepareSurfaces can file a layer's surface under the wanted name
// and PrepareSurface under its own, and the two may differ in case.
bool SurfaceContainer::IsKept(const Ptr& surface) const {
    for (const SurfaceMap* map : {&loadingSurfaces, &loadedSurfaces}) {
        for (const SurfaceMap::value_type& entry : *map) {
            if (entry.second == surface) return true;
        }
    }
    return false;
}

Ptr SurfaceContainer::CreatePrepared(const KS50::str& name, bool relayVisibility) {
    const Ptr surface = SurfaceFactory::Instance().LoadSurfaceByName(name);
    // Subscribed before loading starts, so that events fired during the load reach the container
    // too.
    MakePreparationSubscriptions(surface);
    if (relayVisibility) SubscribeVisibilityRelay(surface);
    surface->LoadRecursive();
    return surface;
}

void SurfaceContainer::PrepareSurface(const KS50::str& name) {
    const Ptr found = FindSurface(name, true);
    if (found) {
        // A surface known only from its layer is filed as well, so that a later request finds it
        // by name in the maps.
        if (!IsKept(found)) loadedSurfaces[found->GetName()] = found;
        return;
    }
    const Ptr surface = CreatePrepared(name, false);
    // Goes to the loading map even if it is ready at once; the next Update promotes it and fires
    // the ready event.
    loadingSurfaces[surface->GetName()] = surface;
}

void SurfaceContainer::PrepareSurfaces(const std::list<KS50::str>& names) {
    // A pending exchange needs its incoming surface when it runs.
    std::list<KS50::str> wanted = names;
    // With A and B kept and B and C wanted, B stays, A is let go and C is built. If an exchange to
    // A is pending, A is added to the wanted names and stays too.
    for (const auto& pending : pendingExchanges) {
        if (std::find(wanted.begin(), wanted.end(), pending.second.name) == wanted.end()) {
            wanted.push_back(pending.second.name);
        }
    }
    const auto listed = [&wanted](const KS50::str& name) {
        return std::find(wanted.begin(), wanted.end(), name) != wanted.end();
    };
    SurfaceMap oldLoading;
    SurfaceMap oldLoaded;
    for (const SurfaceMap::value_type& entry : loadingSurfaces) {
        if (listed(entry.first)) oldLoading[entry.second->GetName()] = entry.second;
    }
    for (const SurfaceMap::value_type& entry : loadedSurfaces) {
        if (listed(entry.first)) oldLoaded[entry.second->GetName()] = entry.second;
    }
    // The survivors become the members, and the former contents move to the local maps. The
    // members are thus complete before any surface is destroyed.
    oldLoading.swap(loadingSurfaces);
    oldLoaded.swap(loadedSurfaces);
    // The surfaces held only by the old maps go here.
    oldLoading.clear();
    oldLoaded.clear();
    for (const KS50::str& name : wanted) {
        // Also skips a name listed twice, since its first turn has filed it.
        if (loadedSurfaces.count(name) || loadingSurfaces.count(name)) continue;
        if (const Ptr inLayer = GetSurfaceByName(name, true)) {
            // A surface that already fills a layer is shared, not built a second time.
            loadedSurfaces[name] = inLayer;
        } else {
            loadingSurfaces[name] = CreatePrepared(name, true);
        }
    }
}

void SurfaceContainer::PromoteReadySurfaces() {
    // Collected first, because a ready event's handler may prepare or drop surfaces and so change
    // the map under the loop.
    std::vector<SurfaceMap::value_type> ready;
    for (const SurfaceMap::value_type& entry : loadingSurfaces) {
        if (entry.second->IsReady()) ready.push_back(entry);
    }
    for (const SurfaceMap::value_type& entry : ready) {
        const SurfaceMap::iterator still = loadingSurfaces.find(entry.first);
        // A handler of an earlier entry may have removed this one or put another surface under its
        // name; then it is not announced.
        if (still == loadingSurfaces.end() || still->second != entry.second) continue;
        // Moved before the event fires, so listeners find the surface among the loaded ones.
        loadingSurfaces.erase(still);
        loadedSurfaces.insert(entry);
        FireEvent<Ptr>(surfaceReady, entry.second);
    }
}

void SurfaceContainer::RequestExchange(const KS50::str& name, const KS50::TPoint& origin,
                                       bool useNormalTransitions) {
    PrepareSurface(name);
    Ptr incoming = Lookup(loadedSurfaces, name);
    if (!incoming) incoming = Lookup(loadingSurfaces, name);
    if (!incoming) RaiseFatalError(KS50::str::getFormatted("Can not find surface %s", name));
    SurfacePair* pair = FindPair(incoming->GetContainerType());
    if (!pair) RaiseNoLayerFor();
    // One entry per layer: a later request overwrites every field of the earlier one.
    ExchangeStructure& pending = pendingExchanges[pair->type];
    pending.name = name;
    pending.x = origin.x;
    pending.y = origin.y;
    pending.useAlt = !useNormalTransitions;
    const Ptr outgoing = pair->surface;
    // A surface already disappearing keeps its running transition: the
    // other one was never started and would never end.
    if (outgoing->GetVisibility() != SurfaceVisibility::kDisappearing) {
        outgoing->UseAltDisappearTransition(!useNormalTransitions);
    }
    if (TransitionBase* transition = outgoing->GetDisappearTransition()) {
        transition->SetOrigin(OriginRect(origin.x, origin.y));
    }
    outgoing->SetPaused(false);
    // Only starts the disappearance. Update makes the swap when this surface is hidden; if it is
    // hidden already, that is the next Update.
    outgoing->Show(false);
}

void SurfaceContainer::Update() {
    PromoteReadySurfaces();
    // The size is read on each pass, since handlers may add or clear layers.
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Ptr surface = pairs[i].surface;
        const auto pending = pendingExchanges.find(pairs[i].type);
        if (pending != pendingExchanges.end() && surface->GetVisibility() == SurfaceVisibility::kHidden) {
            // Copied and erased before the exchange runs. A handler may request another exchange
            // of the same layer meanwhile, and that new entry must survive.
            const ExchangeStructure exchange = pending->second;
            pendingExchanges.erase(pending);
            ExchangeSurface(exchange);
        } else {
            // Also runs for a layer with a pending exchange, so that its old surface can finish
            // disappearing.
            surface->UpdateVisibility();
        }
    }
}

void SurfaceContainer::ExchangeSurface(const ExchangeStructure& pending) {
    Ptr incoming = Lookup(loadedSurfaces, pending.name);
    // The incoming surface may still be loading. Once its layer is on top, Render draws nothing
    // until it is ready.
    if (!incoming) incoming = Lookup(loadingSurfaces, pending.name);
    if (!incoming) RaiseFatalError(KS50::str::getFormatted("Can not find surface %s", pending.name));
    const SurfacePair* pair = FindPair(incoming->GetContainerType());
    if (!pair) RaiseNoLayerFor();
    // Copied out, because the pair pointer may no longer hold after the handlers below have run.
    const ContainerSurfaceType::Type type = pair->type;
    const Ptr outgoing = pair->surface;
    if (!activeTypes.empty()) {
        if (activeTypes.front() == type) {
            // The type stays on the stack; only the surface that stands for it changes.
            outgoing->Deactivate();
        } else if (activeTypes.front() != ContainerSurfaceType::kScene) {
            // Another layer on top is popped unless it is the scene, which stays active beneath.
            // With a dialog type over the scene, exchanging the scene takes the dialog's type off
            // first.
            PopActiveType();
        }
    }
    // Comes after the deactivation, so listeners of the container still hear of it.
    UnsubscribeSurface(outgoing);
    // Kept under its own name, so it can be exchanged back in without being built again.
    loadedSurfaces[outgoing->GetName()] = outgoing;
    // The handlers above may have changed the layers: the pair is looked up
    // again.
    SurfacePair* layer = FindPair(type);
    if (!layer) RaiseNoLayerFor();
    // Replaced in place, which keeps the layer's position for drawing and input.
    layer->surface = incoming;
    SubscribeSurface(incoming);
    incoming->UseAltAppearTransition(pending.useAlt);
    const KS50::TRect origin = OriginRect(pending.x, pending.y);
    if (TransitionBase* transition = incoming->GetAppearTransition()) transition->SetOrigin(origin);
    if (TransitionBase* transition = incoming->GetDisappearTransition()) transition->SetOrigin(origin);
    // PushActiveType returns early for a type already on top and would leave the new surface
    // inactive, so it is activated directly.
    if (!activeTypes.empty() && activeTypes.front() == type) {
        incoming->Activate();
    } else {
        PushActiveType(type);
    }
    incoming->Show(true);
    FireEvent<Ptr>(surfaceExchanged, incoming);
}

void SurfaceContainer::Render() {
    // The active surface decides for all layers: while it is not ready, or the stack is empty,
    // none is drawn.
    if (!IsActiveSurfaceReady()) return;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Ptr surface = pairs[i].surface;
        surface->Render(RenderType::kAll);
    }
}

bool SurfaceContainer::DispatchPointer(PointerRoute route, const KS50::TPoint& point) {
    bool handled = false;
    // Counts down without the unsigned index wrapping: three layers give 2, 1, 0.
    for (size_t i = pairs.size(); i-- > 0;) {
        // A handler may have removed layers meanwhile, so an index past the end is skipped.
        if (i >= pairs.size()) continue;
        const Ptr surface = pairs[i].surface;
        ((*surface).*route)(point, handled);
    }
    return handled;
}

bool SurfaceContainer::DispatchMouseMove(const KS50::TPoint& point) {
    return DispatchPointer(&BasicSurface::RouteMouseMove, point);
}

bool SurfaceContainer::DispatchMouseDown(const KS50::TPoint& point) {
    return DispatchPointer(&BasicSurface::RouteMouseDown, point);
}

void SurfaceContainer::DispatchMouseUp(const KS50::TPoint& point) {
    DispatchPointer(&BasicSurface::RouteMouseUp, point);
}

bool SurfaceContainer::DispatchKey(uint32_t character, uint32_t keyCode) {
    bool handled = false;
    // Runs opposite to the pointer calls. A set flag does not end the loop; each surface gets it
    // and can take it into account.
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Ptr surface = pairs[i].surface;
        surface->RouteKey(character, keyCode, handled);
    }
    return handled;
}

void SurfaceContainer::DispatchMouseLeave() {
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Ptr surface = pairs[i].surface;
        surface->RouteMouseLeave();
    }
}

bool SurfaceContainer::DispatchExtendedMouse(const KS50::TPoint& point, uint32_t parameter) {
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Ptr surface = pairs[i].surface;
        surface->OnExtendedMouse(point, parameter);
    }
    FireEvent<const KS50::TPoint&, uint32_t>(extendedMouse, point, parameter);
    // Reported as handled whatever the surfaces did with it.
    return true;
}

void SurfaceContainer::RefreshAll() {
    // Works on a copy of shared pointers, so a refresh that changes the layers or maps cannot
    // upset the loop. Surfaces still loading are left out.
    std::vector<Ptr> surfaces;
    for (const SurfacePair& pair : pairs) surfaces.push_back(pair.surface);
    for (const SurfaceMap::value_type& entry : loadedSurfaces) surfaces.push_back(entry.second);
    for (const Ptr& surface : surfaces) surface->Refresh();
}

void SurfaceContainer::ClearMouseOverStates() {
    std::vector<Ptr> surfaces;
    for (const SurfacePair& pair : pairs) surfaces.push_back(pair.surface);
    for (const Ptr& surface : surfaces) {
        if (VisualItemSurface* visual = AsVisualItemSurface(surface))
            visual->GetActivityRegistry()->ClearHovered();
    }
}

void SurfaceContainer::Track(const Ptr& surface) {
    bool known = false;
    // One pass does two jobs: it drops entries whose surface is gone and notes whether this one is
    // listed, so repeated subscriptions do not make the list grow.
    subscribed.erase(std::remove_if(subscribed.begin(), subscribed.end(),
                                    [&](const boost::weak_ptr<BasicSurface>& weak) {
                                        const Ptr held = weak.lock();
                                        if (held == surface) known = true;
                                        return !held;
                                    }),
                     subscribed.end());
    if (!known) subscribed.push_back(surface);
}

// UnsubscribeSurface leaves these three in place, so a surface that has lost its layer still
// reports them.
void SurfaceContainer::MakePreparationSubscriptions(const Ptr& surface) {
    Track(surface);
    Subscribe(surface->GetLoadedEvent(),
              new ParametricHandler<SurfaceContainer, Ptr>(this, &SurfaceContainer::OnLoaded));
    Subscribe(surface->GetDestroyedEvent(),
              new ParametricHandler<SurfaceContainer, KS50::str>(this, &SurfaceContainer::OnDestroyed));
    Subscribe(surface->GetVisibilityChangedEvent(),
              new ParametricHandler<SurfaceContainer, SurfaceVisibility::Visibility>(
                  this, &SurfaceContainer::OnVisibilityChanged));
}

void SurfaceContainer::SubscribeVisibilityRelay(const Ptr& surface) {
    Track(surface);
    // One handler per target: a surface subscribed at preparation and again
    // when it takes a layer relays each change once.
    Subscribe(surface->GetSurfaceVisibilityChangedEvent(),
              new Parametric2Handler<SurfaceContainer, Ptr, SurfaceVisibility::Visibility>(
                  this, &SurfaceContainer::OnSurfaceVisibilityChanged));
}

// Leaves out Loaded, Destroyed and VisibilityChanged: a surface built elsewhere and handed to
// AddSurface needs MakePreparationSubscriptions for those.
void SurfaceContainer::SubscribeSurface(const Ptr& surface) {
    Track(surface);
    Subscribe(surface->GetCloseAskedEvent(),
              new ParametricHandler<SurfaceContainer, Ptr>(this, &SurfaceContainer::OnCloseAsked));
    Subscribe(surface->GetActivatedEvent(),
              new ParametricHandler<SurfaceContainer, Ptr>(this, &SurfaceContainer::OnActivated));
    Subscribe(surface->GetDeactivatedEvent(),
              new ParametricHandler<SurfaceContainer, Ptr>(this, &SurfaceContainer::OnDeactivated));
    SubscribeVisibilityRelay(surface);
    if (VisualItemSurface* visual = AsVisualItemSurface(surface)) {
        Subscribe(visual->GetSetClickedEvent(), new SetRelay(this, &SurfaceContainer::OnSetClicked));
        Subscribe(visual->GetSetReleasedEvent(), new SetRelay(this, &SurfaceContainer::OnSetReleased));
        Subscribe(visual->GetSetEnteredEvent(), new SetRelay(this, &SurfaceContainer::OnSetEntered));
        Subscribe(visual->GetSetHoveredEvent(), new SetRelay(this, &SurfaceContainer::OnSetHovered));
        Subscribe(visual->GetSetLeftEvent(), new SetRelay(this, &SurfaceContainer::OnSetLeft));
    }
    // This link runs the other way, from the container's click event to the HUD. It is held by raw
    // pointer, so whatever takes the HUD out of its layer must remove it.
    if (HudLink* hud = AsHud(surface)) {
        Subscribe(itemSetClicked,
                  new Parametric2Handler<HudLink, Ptr, VisualItemSet*>(hud, &HudLink::OnSetClicked));
    }
}

void SurfaceContainer::UnsubscribeSurface(const Ptr& surface) {
    // Empties the whole lists, including handlers other listeners put there; the destructor, by
    // contrast, removes only this container's own.
    surface->GetCloseAskedEvent().clear();
    surface->GetActivatedEvent().clear();
    surface->GetDeactivatedEvent().clear();
    surface->GetSurfaceVisibilityChangedEvent().clear();
    if (VisualItemSurface* visual = AsVisualItemSurface(surface)) {
        for (SubscriberList* list : SetEventsOf(*visual)) list->clear();
    }
    if (HudLink* hud = AsHud(surface)) {
        Unsubscribe(itemSetClicked, new Parametric2Handler<HudLink, Ptr, VisualItemSet*>(hud, nullptr));
    }
}

// Pops the top layer, whichever surface asked.
void SurfaceContainer::OnCloseAsked(Ptr /*surface*/) { PopActiveType(); }

void SurfaceContainer::OnActivated(Ptr surface) { FireEvent<Ptr>(surfaceActivated, surface); }

void SurfaceContainer::OnDeactivated(Ptr surface) { FireEvent<Ptr>(surfaceDeactivated, surface); }

void SurfaceContainer::OnSurfaceVisibilityChanged(Ptr surface, SurfaceVisibility::Visibility visibility) {
    FireEvent<Ptr, SurfaceVisibility::Visibility>(surfaceVisibilityChanged, surface, visibility);
}

// A HUD in a layer is subscribed to this event too, so it hears the clicks of all layers.
void SurfaceContainer::OnSetClicked(Ptr surface, VisualItemSet* set) {
    FireEvent<Ptr, VisualItemSet*>(itemSetClicked, surface, set);
}

void SurfaceContainer::OnSetReleased(Ptr surface, VisualItemSet* set) {
    FireEvent<Ptr, VisualItemSet*>(itemSetReleased, surface, set);
}

void SurfaceContainer::OnSetEntered(Ptr surface, VisualItemSet* set) {
    FireEvent<Ptr, VisualItemSet*>(itemSetEntered, surface, set);
}

void SurfaceContainer::OnSetHovered(Ptr surface, VisualItemSet* set) {
    FireEvent<Ptr, VisualItemSet*>(itemSetHovered, surface, set);
}

void SurfaceContainer::OnSetLeft(Ptr surface, VisualItemSet* set) {
    FireEvent<Ptr, VisualItemSet*>(itemSetLeft, surface, set);
}

void SurfaceContainer::OnLoaded(Ptr surface) { FireEvent<Ptr>(surfaceLoaded, surface); }

void SurfaceContainer::OnDestroyed(KS50::str name) { FireEvent<KS50::str>(surfaceDestroyed, name); }

void SurfaceContainer::OnVisibilityChanged(SurfaceVisibility::Visibility visibility) {
    // One flag serves all surfaces and follows the latest change: kAppearing sets it, a following
    // kHidden from any surface clears it. It is set before the event, which has no arguments and
    // sends listeners to read it.
    transitionRunning =
        visibility == SurfaceVisibility::kAppearing || visibility == SurfaceVisibility::kDisappearing;
    FireSimpleEvent(transitionStateChanged);
}

}  // namespace lantern_works
