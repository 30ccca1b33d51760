#pragma once
// The drawable picture of a visual item and of many screens: one engine
// sprite on a texture, the part of the texture shown, a centre position with
// an offset, a run-time scale over the scale it was loaded with, an optional
// mask drawn through the depth buffer and an alpha threshold for hit tests.
// The sprite's translation is always position + offset.
#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "core/sprite/TSprite.h"
#include "engine/visualitem/DynamicTexture.h"

namespace KS50 {
class TLuaTable;
class TTexture;
}  // namespace KS50

namespace lantern_works {

class Image {
public:
    enum HitTestFlags { kBoundingBoxOnly = 1 };
    static constexpr uint32_t kDefaultAlphaThreshold = 32;

    // Without a sprite until ReadFromTable or LoadFromFile.
    Image() = default;
    // A sprite on the texture with every vector, the scales included, and the
    // source rectangle zero: it has no size until a caller gives it one.
    explicit Image(const boost::shared_ptr<KS50::TTexture>& texture);
    // Shares the sprite: both images move and draw the same one.
    Image(const Image&) = default;
    Image& operator=(const Image&) = default;
    virtual ~Image();

    // From an image table of an item entry, on one of the manager's textures.
    // item names the item in the message when a number is not finite.
    void ReadFromTable(KS50::TLuaTable& table, const DynamicTextureVector& textures,
                       const KS50::str& item = KS50::str());
    // The whole picture of a file (alpha from alphaFile when not empty), its
    // top-left corner at (0, 0); loads it now unless cached.
    void LoadFromFile(const KS50::str& file, const KS50::str& alphaFile);
    // A new sprite on the texture; sourceRect null means the declared size.
    void Init(const DynamicTextureInfo& texture, const KS50::TVec2& topLeft, const KS50::TRect* sourceRect,
              const KS50::TVec2& baseScale);
    // Takes over another image's place, scales, threshold and sprite state;
    // keeps its own texture, source rectangle and offset.
    void CopyStateFrom(const Image& other);

    KS50::TVec2 GetPosition(bool ignoreOffset) const;
    const KS50::TVec2& GetBasePosition() const { return basePosition; }
    const KS50::TVec2& GetScale() const { return scale; }
    // Whole pixels of the source rectangle times both scales.
    KS50::TPoint GetSize() const;
    KS50::TRect GetBoundingRect(bool ignoreOffset) const;

    void SetPosition(const KS50::TVec2& value);
    void SetOffset(const KS50::TVec2& value);
    void Move(const KS50::TVec2& by);
    void ResetPosition();
    void SetScale(const KS50::TVec2& value);
    void SetColor(float r, float g, float b, float a);
    void SetAlpha(float alpha);
    // Shows the source rectangle moved by the whole part of by; the fraction
    // is kept in scrollRemainder.
    void SetTextureOffset(const KS50::TVec2& by);

    // At its own transform; through the mask when there is one.
    void DrawSelf();
    // Rotated by angle (radians), never masked.
    void Draw(float angle);
    // For this one draw only: at position, scaled, rotated (radians), alpha
    // times alphaFactor, with drawFlags added. Never masked.
    void DrawAt(const KS50::TVec2& position, const KS50::TVec2& scaleBy, float alphaFactor, float angle,
                uint32_t drawFlags);
    void DrawAtScaled(const KS50::TVec2& position, float scaleBy, float alphaFactor, uint32_t drawFlags);
    void DrawAtPoint(const KS50::TPoint& point, float scaleBy);
    // Copies side by side over rect, clipped to it and to the screen.
    void DrawTiled(const KS50::TRect& rect, float alphaFactor);
    // Hidden wherever the mask's pixels are not fully transparent. Ignores
    // tint, alpha, rotation and blend mode.
    void DrawMasked();

    // Edges of the bounding box count as inside. Pixel tests render the
    // sprite, so they run between frames only.
    bool HitTest(const KS50::TPoint& point, uint32_t flags);
    // As drawn at position, scaled and turned (turns); flag 1 is fatal.
    bool HitTestTransformed(const KS50::TPoint& point, uint32_t flags, const KS50::TVec2& atPosition,
                            const KS50::TVec2& scaleBy, float turns);
    KS50::TRect GetTransformedBounds(const KS50::TVec2& atPosition, float scaleBy, float turns);

    void UpdateSpritePosition();

    boost::shared_ptr<KS50::TSprite> sprite;
    // 0 .. 256: 0 hits the whole box, 256 never hits.
    uint32_t alphaThreshold = kDefaultAlphaThreshold;
    KS50::TVec2 basePosition;
    KS50::TVec2 loadBasePosition;
    KS50::TRect sourceRect;
    // Kept by the owning item.
    Image* mask = nullptr;
    KS50::TVec2 scale{1, 1};
    KS50::TVec2 baseScale{1, 1};
    KS50::TVec2 position;
    KS50::TVec2 offset;
    KS50::TVec2 loadPosition;
    KS50::TVec2 scrollRemainder;
    KS50::str textureName;

private:
    // Applies a one-off transform, runs f, then restores the sprite's params.
    template <class F>
    auto WithTransform(const KS50::TVec2& atPosition, const KS50::TVec2& scaleBy, float radians, F&& f)
        -> decltype(f());
};

// A copy on a sprite of its own, at offset (0, 0); null gives null.
Image* CloneImage(const Image* source);

}  // namespace lantern_works
