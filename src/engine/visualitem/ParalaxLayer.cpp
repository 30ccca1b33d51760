/*
 * Moves a list of picture layers sideways at their own speeds, each layer's position held as a
 * fraction of a texture width. Layers are added one by one or from a Lua list; each update then
 * turns elapsed clock time into a change of offset, wraps it and writes the pixel position into
 * the set's current item. Tiled layers repeat without end, while untiled ones leave on one side,
 * fire an event and come back from the other. After a break, a restart has to come before the next
 * running update, or the time away counts as movement.
 */
#include "engine/visualitem/ParalaxLayer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/foundation/TPlatform.h"
#include "core/lua/TLuaTable.h"
#include "engine/core/Common.h"
#include "engine/core/LuaReaders.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItemManager.h"

using KS50::str;
using KS50::TLuaTable;
using KS50::TPoint;
using KS50::TVec2;

namespace lantern_works {

namespace {

// A layer that does not move stays within what a float can still move by.
constexpr float kFarthestOffset = 1.7014117e38f;

uint32_t PlatformRandom() {
    KS50::TPlatform* platform = KS50::TPlatform::GetInstance();
    return platform ? platform->Random() : 0;
}

// Shared by all layer vectors and never null, so RandomFraction calls it unchecked.
ParalaxRandomSource gRandom = &PlatformRandom;

// In [0, 1).
float RandomFraction() { return float(double(gRandom()) * (1.0 / 4294967296.0)); }

struct LayerReader {
    void Read(TLuaTable& entry) {
        layers.AddLayer(ReadString(entry, "set", str()), float(ReadNumber(entry, "own_speed", 0)),
                        entry.GetBool("tiled", true), float(ReadNumber(entry, "offset_scale", 1)),
                        ReadString(entry, "texture_size_source", str()), manager, group,
                        entry.GetBool("random_offset", true), float(ReadNumber(entry, "starting_offset", 0)));
    }
    // Filled by position in ReadLayers, so the order of these three must match the braces there.
    ParalaxLayerVector& layers;
    VisualItemManager& manager;
    uint32_t group;
};

}  // namespace

// Null brings back the platform's generator. The returned source is never null and can be passed
// in again to restore it.
ParalaxRandomSource SetParalaxRandomSource(ParalaxRandomSource source) {
    const ParalaxRandomSource previous = gRandom;
    gRandom = source ? source : &PlatformRandom;
    return previous;
}

// lastReading is initialised from clock, so the class must declare clock first.
ParalaxLayerVector::ParalaxLayerVector(uint32_t duration)
    : sequencer(MakeBasicSequencer(duration, 0, false, false)),
      clock(GetClockStack()->GetCurrentClock()),
      lastReading(clock ? clock->GetTime() : 0) {}

// Takes ownership of the list, which is deleted on return; null adds nothing.
void ParalaxLayerVector::ReadLayers(TLuaTable* list, VisualItemManager& manager, uint32_t group) {
    const std::unique_ptr<TLuaTable> owned(list);
    if (!owned) return;
    LayerReader reader{*this, manager, group};
    ForEachSubtable(*owned, reader, &LayerReader::Read);
}

uint32_t ParalaxLayerVector::AddLayer(const str& setName, float ownSpeed, bool tiled, float offsetScale,
                                      const str& textureSizeSource, VisualItemManager& manager, uint32_t group,
                                      bool randomOffset, float startingOffset) {
    ParalaxLayer layer;
    layer.set = manager.GetSet(setName, false);
    layer.ownSpeed = ownSpeed;
    layer.tiled = tiled;
    layer.layerOffset = startingOffset;
    layer.offsetScale = offsetScale;
    layer.group = group;
    // Applies only when an untiled layer wraps; the starting offset is taken as given.
    layer.randomOffset = randomOffset;
    if (textureSizeSource.length() != 0) {
        // A source without a picture in slot 0 leaves the layer its own width.
        const VisualItem* source = manager.GetSet(textureSizeSource, false)->GetItem(0);
        if (source && source->image) layer.textureWidth = SaturateToUnsigned(source->image->GetSize().x);
    }
    push_back(layer);
    return uint32_t(size() - 1);
}

void ParalaxLayerVector::Update(const TVec2& point, bool frozen) {
    float seconds = 0;
    // A frozen pass leaves lastReading where it was and moves no offset, but clicks and placement
    // are still handled.
    if (!frozen) {
        sequencer->Update();
        seconds = float(TakeClockDelta(clock.get(), lastReading)) / 1000.0f;
    }
    for (ParalaxLayer& layer : *this) UpdateLayer(layer, point, seconds);
}

void ParalaxLayerVector::UpdateLayer(ParalaxLayer& layer, const TVec2& point, float seconds) {
    VisualItem* item = layer.set->GetCurrentItem();
    Image* image = item ? item->image.get() : nullptr;
    if (!image) return;

    // A negative x in the point means no click is tested.
    if (layer.set->IsSelectable() && point.x >= 0 && image->HitTest(ToPoint(point), Image::kBoundingBoxOnly))
        FireEvent<VisualItemSet*>(layerClickedEvent, layer.set);

    // With speed 0.1, scale 1 and 500 ms, the offset grows by 0.05, which is 51.2 pixels on a
    // width of 1024.
    layer.layerOffset += seconds * layer.ownSpeed * layer.offsetScale;
    const float span = SpanOf(layer, float(image->GetSize().x));
    if (layer.tiled) {
        // The remainder keeps its sign: -1.25 becomes -0.25, so a layer moving left stays on the
        // negative side.
        layer.layerOffset = std::fmod(layer.layerOffset, 1.0f);
        PlaceLayer(layer, span);
        return;
    }

    if (std::fabs(layer.ownSpeed) < 0.00001f) {
        layer.layerOffset = std::min(std::max(layer.layerOffset, -kFarthestOffset), kFarthestOffset);
    } else if (layer.layerOffset > 1 && layer.ownSpeed > 0) {
        FireEvent<str>(layerWrappedEvent, layer.set->GetName());
        // The random part delays the return: a fraction of 0.5 gives -1.5, half a width further
        // out than -1.
        layer.layerOffset = -1 - (layer.randomOffset ? RandomFraction() : 0);
    } else if (layer.layerOffset < -1 && layer.ownSpeed < 0) {
        FireEvent<str>(layerWrappedEvent, layer.set->GetName());
        layer.layerOffset = 1 + (layer.randomOffset ? RandomFraction() : 0);
    }
    // The wrapped offset shows from the next update.
    PlaceLayer(layer, span);
}

// A texture width of 0 means the picture's own width. At offset 0.25, a texture width of 2048
// gives 512 pixels.
float ParalaxLayerVector::SpanOf(const ParalaxLayer& layer, float width) {
    return (layer.textureWidth != 0 ? float(layer.textureWidth) : width) * layer.layerOffset;
}

// Works from the stored offset, whereas UpdateLayer passes a span taken before wrapping.
void ParalaxLayerVector::PlaceLayer(const ParalaxLayer& layer) {
    VisualItem* item = layer.set->GetCurrentItem();
    if (!item || !item->image) return;
    PlaceLayer(layer, SpanOf(layer, float(item->image->GetSize().x)));
}

void ParalaxLayerVector::PlaceLayer(const ParalaxLayer& layer, float span) {
    VisualItem* item = layer.set->GetCurrentItem();
    if (!item || !item->image) return;
    if (layer.tiled) {
        const float width = float(item->image->GetSize().x);
        item->tiled = true;
        item->tileOffsetA = TVec2(span, 0);
        item->SetOffset(TVec2(span, 0));
        // The second copy covers the side the first has left: span 51.2 on width 1024 puts it at
        // -972.8.
        item->tileOffsetB = TVec2(span >= 0 ? span - width : span + width, 0);
        return;
    }
    const boost::shared_ptr<KeyedAnimation> path = layer.set->GetAnimation(AnimationType::atPosition);
    const KS50::TVec3 along = path ? path->GetValue() : KS50::TVec3(0, 0, 0);
    item->SetOffset(TVec2(span + along.x, along.y));
}

void ParalaxLayerVector::Restart() {
    // Drops the time since the last reading, so that layers carry on from their old offsets
    // without a jump.
    if (clock) lastReading = clock->GetTime();
    for (ParalaxLayer& layer : *this) {
        VisualItem* item = layer.set->GetCurrentItem();
        if (!item) continue;
        // A picked item's fade-out would hide it again once it is back.
        layer.set->StopFading();
        item->SetAlpha(1.0f);
        // Drawn where the layer stands now, not where it stood when it last moved.
        PlaceLayer(layer);
    }
}

// Affects only the first layer whose set has this name, and fires no wrap event. The new offset
// shows at the next placement.
void ParalaxLayerVector::RewindLayer(const str& setName) {
    if (setName.length() == 0) return;
    const iterator layer =
        std::find_if(begin(), end(), [&](const ParalaxLayer& each) { return each.set->GetName() == setName; });
    if (layer == end()) return;
    const float x = layer->set->GetCenter().x;
    // A set centred within this range moves back one whole width, keeping its relative place (0.3
    // becomes -0.7); otherwise the offset is exactly -1.
    if (x > 0 && x < 1024)
        layer->layerOffset -= 1;
    else
        layer->layerOffset = -1;
}

}  // namespace lantern_works
