#pragma once
// Parallax layers: item sets of a screen that slide sideways at their own
// speeds, either as endless tiled strips (the manager draws a tiled item at
// two offsets) or as single pictures that leave on one side and come back on
// the other. The layers move the current items of sets that belong to the
// screen's visual item manager; the owner updates the vector every frame.
//
// Layer entries: "set", "own_speed" (widths per second, positive moves
// right), "tiled" (true), "starting_offset" (0), "random_offset" (true),
// "offset_scale" (1) and "texture_size_source" (a set whose picture width
// the layer moves by; the layer's own picture when empty).
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <vector>

#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "engine/core/Events.h"
#include "engine/visualitem/PausableClock.h"
#include "engine/visualitem/Sequencer.h"

namespace KS50 {
class TLuaTable;
}

namespace lantern_works {

class VisualItemManager;
class VisualItemSet;

class ParalaxLayer {
public:
    virtual ~ParalaxLayer() = default;

    // Not owned; its current item moves.
    VisualItemSet* set = nullptr;
    float ownSpeed = 0;
    bool tiled = true;
    // In layer widths: 0 where the item was loaded.
    float layerOffset = 0;
    float offsetScale = 1;
    // The width the layer moves by; 0 means its current picture's width.
    uint32_t textureWidth = 0;
    // Kept for the owner.
    uint32_t group = 0;
    // A wrapping layer comes back a random part of a width further out.
    bool randomOffset = true;
};

class ParalaxLayerVector : public std::vector<ParalaxLayer> {
public:
    // sequencer: a looping run of that duration, advanced with the layers
    // for the owner.
    explicit ParalaxLayerVector(uint32_t duration);
    virtual ~ParalaxLayerVector() = default;

    // One layer per entry of the list, which it takes and deletes; null
    // reads nothing.
    void ReadLayers(KS50::TLuaTable* list, VisualItemManager& manager, uint32_t group);
    // For the manager's set of that name (absent is fatal); its index.
    uint32_t AddLayer(const KS50::str& setName, float ownSpeed, bool tiled, float offsetScale,
                      const KS50::str& textureSizeSource, VisualItemManager& manager, uint32_t group,
                      bool randomOffset, float startingOffset);
    // Moves the layers by the clock time since the last update (at most
    // 30 ms; none when frozen) and reports a click at point on a selectable
    // layer (a negative x is no click).
    void Update(const KS50::TVec2& point, bool frozen);
    // Skips the time that passed and shows every layer fully (no fade left
    // to run on it), each picture where its layer stands (a layer set read
    // anew: where it was loaded).
    void Restart();
    // One width back while the set is on screen, else to -1.
    void RewindLayer(const KS50::str& setName);

    const Sequencer::Ptr& GetSequencer() const { return sequencer; }

    // The set's name, when a wrapping layer wraps.
    SubscriberList layerWrappedEvent;
    // The set, when a selectable layer is clicked.
    SubscriberList layerClickedEvent;

private:
    void UpdateLayer(ParalaxLayer& layer, const KS50::TVec2& point, float seconds);
    // How far the layer's offset moves a picture of that width.
    static float SpanOf(const ParalaxLayer& layer, float width);
    // The layer's picture moved to where its offset (span pixels) puts it.
    static void PlaceLayer(const ParalaxLayer& layer);
    static void PlaceLayer(const ParalaxLayer& layer, float span);

    Sequencer::Ptr sequencer;
    boost::shared_ptr<PausableClock> clock;
    uint32_t lastReading = 0;
};

// Where wrapping layers take their random numbers (the platform's by
// default); returns the source installed before. Null restores the default.
typedef uint32_t (*ParalaxRandomSource)();
ParalaxRandomSource SetParalaxRandomSource(ParalaxRandomSource source);

}  // namespace lantern_works
