/*
 * Connects a set of moving layers with the area item that has the surface's name. Initialize loads
 * the layers and then subscribes to the area; from then on Update hands the stored press point to
 * the layers, and their click and wrap events are passed on to the area. In the other direction, a
 * set entering the area rewinds its layer. The surface owns the layers but holds the area as a
 * plain pointer obtained from the logical sequence, and either may be absent.
 */
#include "implementation/ParalaxSurface.h"

#include "core/foundation/LogLine.h"
#include "engine/core/Common.h"
#include "engine/core/Events.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/ParalaxAreaItem.h"
#include "engine/visualitem/ParalaxLayer.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"

using KS50::str;
using KS50::TLuaTable;

namespace lantern_works {

namespace {

// The group values the layer set keeps for each list.
constexpr uint32_t kBackgroundGroup = 2;
constexpr uint32_t kForegroundGroup = 4;

typedef ParametricHandler<ParalaxSurface, str> WrappedHandler;
typedef ParametricHandler<ParalaxSurface, VisualItemSet*> SetHandler;

}  // namespace

ParalaxSurface::ParalaxSurface(const str& surfaceRoot) : GameplaySurface(surfaceRoot) {}

ParalaxSurface::~ParalaxSurface() {
    ReleaseLayers();
    // The area came from the sequence, so its pointer is touched only while the sequence still
    // exists.
    if (areaItem && PuzzleLogicalSequence::HasInstance())
        Unsubscribe(areaItem->setEnteredEvent, new SetHandler(this, &ParalaxSurface::OnAreaSetEntered));
}

bool ParalaxSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kParalaxSurface || GameplaySurface::IsKindOf(kind);
}

void ParalaxSurface::Initialize() {
    GameplaySurface::Initialize();
    std::unique_ptr<TLuaTable> table = LoadSurfaceTable(kKind);
    LoadLayers(std::unique_ptr<TLuaTable>(table ? table->GetTable(kMapsKey) : nullptr));
    PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance();
    // Without a sequence the layers still move, but areaItem stays null and presses go to the base
    // surface.
    if (!sequence) return;
    areaItem = sequence->GetParalaxArea(GetName());
    if (areaItem)
        Subscribe(areaItem->setEnteredEvent, new SetHandler(this, &ParalaxSurface::OnAreaSetEntered));
}

void ParalaxSurface::LoadLayers(std::unique_ptr<TLuaTable> table) {
    if (!table) return;
    // After the null check, so only a real description replaces the layers, and the old ones lose
    // their handlers first.
    ReleaseLayers();
    layers.reset(new ParalaxLayerVector(SaturateToUnsigned(table->GetNumber("vertical_movement", 0))));
    VisualItemManager& manager = *GetVisualItemManager();
    layers->ReadLayers(table->GetTable("background_layers"), manager, kBackgroundGroup);
    layers->ReadLayers(table->GetTable("foreground_layers"), manager, kForegroundGroup);
    // An empty set is dropped before anything subscribes, so non-null layers from here have both
    // handlers attached, which ReleaseLayers relies on.
    if (layers->empty()) {
        layers.reset();
        return;
    }
    Subscribe(layers->layerWrappedEvent, new WrappedHandler(this, &ParalaxSurface::OnLayerWrapped));
    Subscribe(layers->layerClickedEvent, new SetHandler(this, &ParalaxSurface::OnLayerClicked));
}

void ParalaxSurface::ReleaseLayers() {
    if (!layers) return;
    Unsubscribe(layers->layerWrappedEvent, new WrappedHandler(this, &ParalaxSurface::OnLayerWrapped));
    Unsubscribe(layers->layerClickedEvent, new SetHandler(this, &ParalaxSurface::OnLayerClicked));
    layers.reset();
}

void ParalaxSurface::RestartLayers() {
    if (layers) layers->Restart();
}

void ParalaxSurface::Update() {
    GameplaySurface::Update();
    // The point goes in at each update, not just at the press: one at (300, 200) stays armed until
    // a layer click is reported or a new press replaces it.
    if (layers) layers->Update(KS50::TVec2(float(pressPoint.x), float(pressPoint.y)), false);
}

void ParalaxSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    // Without an area pressPoint keeps its initial -1, so the layers see no press.
    if (!areaItem) {
        GameplaySurface::OnMouseDown(point, handled);
        return;
    }
    pressPoint = point;
}

void ParalaxSurface::OnLayerWrapped(str setName) {
    if (areaItem) areaItem->SendAwayWide(setName);
}

void ParalaxSurface::OnLayerClicked(VisualItemSet* set) {
    // Needs the point still armed, so this test comes before the reset below.
    if (areaItem && GetVisualItemManager()->IsSetUnderPoint(pressPoint, 0, set)) {
        // As the flow notes the clicks it routes.
        if (areaItem->OnClick(set, false) && set)
            KS50::LogLine(str::sprintf("Clicked on %s", set->GetName().c_str()).c_str());
    }
    // Only x marks the state: (300, 200) becomes (-1, 200), which counts as no press.
    pressPoint.x = -1;
}

// The area and the layers share no handles here; the set's name picks the layer to rewind.
void ParalaxSurface::OnAreaSetEntered(VisualItemSet* set) {
    if (set && layers) layers->RewindLayer(set->GetName());
}

}  // namespace lantern_works
