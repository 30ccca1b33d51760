#pragma once
// The smallest drawable thing of a game screen: up to three images at one
// place (under, main, over), a text, a particle system, a clickable region
// and a clip, read from one entry of a Lua definition table. Owned by its
// set (or by whoever cloned it); every part may be absent.
#include <cstdint>
#include <memory>

#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "engine/core/Events.h"
#include "engine/visualitem/DynamicTexture.h"
#include "engine/visualitem/Image.h"

namespace KS50 {
class TLuaParticleSystem;
class TLuaTable;
}  // namespace KS50

namespace lantern_works {

class LwTextGraphic;

// The rectangle's half sizes (integer halves) scaled about its centre, each
// product truncated.
KS50::TRect ScaleRectAroundCenter(const KS50::TRect& rect, float sx, float sy);
inline KS50::TRect ScaleRectAroundCenter(const KS50::TRect& rect, const KS50::TVec2& by) {
    return ScaleRectAroundCenter(rect, by.x, by.y);
}

class VisualItem {
public:
    enum DrawFlags { kDrawDisabled = 1, kDrawInvisible = 2, kDrawNoParticles = 4 };
    enum HitFlags { kHitBoundingBox = 1, kHitDisabled = 2, kHitUnselectable = 4 };

    VisualItem();
    // Copies the images (each on its own sprite), flags, clip and hit region;
    // the copy has no text, no particles and no subscribers.
    VisualItem(const VisualItem& source);
    VisualItem& operator=(const VisualItem&) = delete;
    virtual ~VisualItem();

    // From one Lua entry; images find their textures in textures.
    void ReadFromTable(KS50::TLuaTable& table, const DynamicTextureVector& textures);

    void Draw(uint32_t layerMask, bool drawUnderOver, uint32_t flags);
    bool HitTest(const KS50::TPoint& point, uint32_t flags);
    // The running midpoint of the main image, the text and the hit region.
    KS50::TVec2 GetCenter() const;

    void SetPosition(const KS50::TVec2& value);
    void Move(const KS50::TVec2& by);
    void SetOffset(const KS50::TVec2& value);
    void ResetPosition();
    void SetScale(const KS50::TVec2& value, bool includeUnderOver);
    void SetRotation(float angle);
    void SetAlpha(float alpha);
    float GetAlpha() const;
    void SetColor(float r, float g, float b, float a);
    void SetTextureOffset(const KS50::TVec2& by);

    void SetText(const KS50::str& value);
    KS50::str GetText() const;
    // Takes the graphic (may be null).
    void SetTextGraphic(LwTextGraphic* graphic);
    void SetTextRect(const KS50::TRect& rect);
    void SetTextBaseRect(const KS50::TRect& rect) { textBaseRect = rect; }
    KS50::TPoint GetTextCenter() const;
    KS50::TRect GetTextExtents() const;
    KS50::TRect GetTextBounds() const;

    KS50::TRect GetImageRect() const;
    KS50::TRect GetBoundingRect() const;
    // Takes the image; the new one first takes over the old one's state.
    void SetImage(Image* value);
    // A new system from the file, emitting at GetCenter() + (x, y).
    void SetParticles(const KS50::str& file, float x, float y);
    bool UpdateParticles(int32_t milliseconds);

    void SetClipping(bool on) { clipping = on; }
    void SetClippingRect(const KS50::TRect& rect);
    void SetClippingRectClamped(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetVisibilityLayers(uint32_t layers) { visibilityLayers = layers; }
    // Mode 1: the bounding rectangles touch; other modes also ask for the
    // centres to lie closer than the half heights less 8.
    bool Overlaps(const VisualItem* other, int mode) const;

    bool enabled = true;
    float rotation = 0;
    bool visible = true;
    bool selectable = false;
    // The name holds "_pr_": hit searches stop at this item.
    bool protective = false;
    KS50::str name;
    static constexpr int kMaxIndex = 65535;
    int index = -1;
    uint32_t visibilityLayers = 1;
    std::unique_ptr<Image> underImage;
    std::unique_ptr<Image> image;
    // Shared by the three images; set by the manager.
    std::unique_ptr<Image> mask;
    std::unique_ptr<KS50::TLuaParticleSystem> particles;
    std::unique_ptr<LwTextGraphic> text;
    std::unique_ptr<Image> overImage;
    KS50::TRect hitTestRegion;
    KS50::TVec3 particlePosition;
    KS50::TVec3 particleDrawPosition;
    KS50::TVec3 particleLoadPosition;
    KS50::TRect textBaseRect;
    KS50::TPoint textOffset;
    KS50::TRect textRect;
    KS50::TVec2 scale{1, 1};
    bool clipping = false;
    KS50::TRect clipRect;
    // The manager draws a tiled item at both offsets.
    bool tiled = false;
    KS50::TVec2 tileOffsetA;
    KS50::TVec2 tileOffsetB;
    // Fired at the start of every Draw, before any test.
    SubscriberList drawEvent;

private:
    void DrawParts(bool drawUnderOver, uint32_t flags);
    void DrawImage(Image* which);
    void SetParticlePositions(const KS50::TVec3& at);
    // Runs f on the under, main and over images that exist (and the mask
    // when withMask).
    template <class F>
    void ForEachImage(bool withMask, F&& f);
};

}  // namespace lantern_works
