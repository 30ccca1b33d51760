/*
 * Builds, places, draws and hit-tests one textured sprite. Init sets up the sprite and its draw
 * parameters for ReadFromTable and LoadFromFile; from then on the setters change the image's own
 * vectors and carry the result into those parameters, which the drawing and pixel tests read.
 * Drawing or testing at another place goes through WithTransform, which alters the parameters for
 * one call and puts them back. Masked drawing takes a path of its own: it builds plain quads from
 * the image's vectors and does not use the sprite's transform.
 */
#include "engine/visualitem/Image.h"

#include <cmath>
#include <cstdlib>

#include "core/lua/TLuaTable.h"
#include "core/render/TEffect.h"
#include "core/render/TRenderer.h"
#include "core/texture/TTexture.h"
#include "engine/core/Common.h"
#include "engine/core/LuaReaders.h"

using KS50::str;
using KS50::TDrawParams;
using KS50::TPoint;
using KS50::TRect;
using KS50::kPi;
using KS50::TVec2;

namespace lantern_works {

namespace {

// The position in kNames is the mode number itself, so the order of the names must stay: "add"
// gives 2 and "sub" gives 3. An unknown name is a fatal error.
int32_t BlendModeByName(const str& name) {
    static const char* const kNames[] = {"normal", "opaque", "add", "sub", "multiply"};
    for (int32_t mode = 0; mode < 5; ++mode) {
        if (name == kNames[mode]) return mode;
    }
    RaiseFatalError(str::getFormatted("Incorrect sprite blend mode '%s'", name));
}

// An untransformed, white, opaque quad of the image's size on its position
// with offset, showing its source rectangle, at depth z.
void BuildFlatQuad(const Image& image, float z, KS50::TLitVert out[4]) {
    // Size, place and source rectangle come from the image's own fields, so a shift made by
    // SetTextureOffset does not show in this quad. The image must have a sprite; DrawMasked checks
    // that for both images.
    const TPoint size = image.GetSize();
    const TVec2 center = image.GetPosition(false);
    const float halfW = size.x / 2.0f;
    const float halfH = size.y / 2.0f;
    // The corners go round the rectangle from the top left, as the triangle fan needs them.
    const TVec2 corners[4] = {
        TVec2(center.x - halfW, center.y - halfH), TVec2(center.x + halfW, center.y - halfH),
        TVec2(center.x + halfW, center.y + halfH), TVec2(center.x - halfW, center.y + halfH)};
    const boost::shared_ptr<KS50::TTexture>& texture = image.sprite->GetTexture();
    // Texture coordinates are fractions of the texture: pixel 64 of a 256 wide one becomes 0.25.
    // The lower limit of 1 avoids a division by zero.
    const float width = texture ? float(std::max(texture->GetWidth(), 1)) : 1.0f;
    const float height = texture ? float(std::max(texture->GetHeight(), 1)) : 1.0f;
    const TRect& source = image.sourceRect;
    const TVec2 uv[2] = {TVec2(source.left / width, source.top / height),
                         TVec2(source.right / width, source.bottom / height)};
    KS50::BuildQuadVerticesAt(out, corners, uv, 1.0f, KS50::TVec3(1, 1, 1));
    // The corners are flat, so the depth that decides the masking is written afterwards.
    for (int i = 0; i < 4; ++i) out[i].position.z = z;
}

void DrawFlatQuad(KS50::TRenderer* renderer, const Image& image, float z) {
    KS50::TLitVert quad[4];
    BuildFlatQuad(image, z, quad);
    // The texture stays set on the effect; DrawMasked puts the former one back after both quads.
    renderer->Get2dEffect()->SetTexture(image.sprite->GetTexture());
    renderer->DrawVertices(KS50::kPrimTriangleFan, KS50::TVertexSet(quad, 4));
}

void DrawSprite(KS50::TSprite& sprite) { sprite.Draw(TDrawParams(), 0); }

}  // namespace

Image::Image(const boost::shared_ptr<KS50::TTexture>& texture)
    : sprite(KS50::TSprite::Create(0, texture)), scale(0, 0), baseScale(0, 0) {}

Image::~Image() = default;

void Image::ReadFromTable(KS50::TLuaTable& table, const DynamicTextureVector& textures, const str& item) {
    const double threshold = ReadNumber(table, "alpha_treshold", kDefaultAlphaThreshold);
    // 256 is one more than the highest alpha of a pixel, so a threshold of 300 is stored as 256
    // and HitTest then rejects every pixel.
    alphaThreshold = threshold > 256 ? 256 : SaturateToUnsigned(threshold);
    const str name = GetRequiredString(table, "image", "Name of image file must be specified");
    ReadString(table, "alpha", str());  // alpha files belong to the "Textures" entries

    const TVec2 topLeft(float(ReadFiniteNumber(table, "x", 0, item)),
                        float(ReadFiniteNumber(table, "y", 0, item)));
    const TVec2 readScale(float(ReadFiniteNumber(table, "scale_x", 1, item)),
                          float(ReadFiniteNumber(table, "scale_y", 1, item)));
    const DynamicTextureInfo& texture = *FindDynamicTexture(textures, name);
    TRect source(0, 0, int32_t(texture.width), int32_t(texture.height));
    const bool hasSource = GetRect(source, table, "source_rectangle", source);
    Init(texture, topLeft, hasSource ? &source : nullptr, readScale);
    textureName = name;
    // Init resets all draw parameters, so the blend mode has to be set after it.
    sprite->params.blendMode = BlendModeByName(ReadString(table, "blend", "normal"));
}

void Image::LoadFromFile(const str& file, const str& alphaFile) {
    const boost::shared_ptr<KS50::TTexture> texture = GetCachedTexture(file, alphaFile, true, file);
    const DynamicTextureInfo info =
        *MakeDynamicTextureInfo(file, alphaFile, uint32_t(std::max(texture->GetWidth(), 0)),
                                uint32_t(std::max(texture->GetHeight(), 0)), texture);
    // Init leaves the threshold alone, so one read earlier from a table would otherwise carry over
    // to the new picture.
    alphaThreshold = kDefaultAlphaThreshold;
    Init(info, TVec2(0, 0), nullptr, TVec2(1, 1));
}

void Image::Init(const DynamicTextureInfo& texture, const TVec2& topLeft, const TRect* source,
                 const TVec2& scaleAtLoad) {
    sprite = KS50::TSprite::Create(0, texture.texture);
    sourceRect = source ? *source : TRect(0, 0, int32_t(texture.width), int32_t(texture.height));
    baseScale = scaleAtLoad;
    // Tables give the top-left corner, the sprite wants the centre. A 200 by 100 source at (100,
    // 50) with base scale 0.5 gets its centre at (150, 75).
    const TVec2 center(topLeft.x + sourceRect.Width() * baseScale.x / 2,
                       topLeft.y + sourceRect.Height() * baseScale.y / 2);
    basePosition = loadBasePosition = position = loadPosition = center;
    TDrawParams& params = sprite->params;
    params = TDrawParams();
    params.transform.rows[2] = KS50::TVec3(center.x, center.y, 1);
    params.sourceRect = sourceRect;
    params.flags = TDrawParams::kUseSourceRect;
    params.transform.Scale(baseScale.x, baseScale.y);
    scale = TVec2(1, 1);
    // Init does not clear offset, so an image loaded again keeps it; this call puts it back into
    // the translation.
    UpdateSpritePosition();
}

void Image::CopyStateFrom(const Image& other) {
    alphaThreshold = other.alphaThreshold;
    // The other image's current place also becomes the load place, so a later ResetPosition
    // returns here and not to where this image was loaded.
    position = loadPosition = other.position;
    scrollRemainder = other.scrollRemainder;
    basePosition = loadBasePosition = other.basePosition;
    scale = other.scale;
    baseScale = other.baseScale;
    if (sprite && other.sprite) {
        // Copied field by field, because the whole parameters would bring along the other image's
        // source rectangle, which belongs to its own texture.
        const TDrawParams& from = other.sprite->params;
        TDrawParams& to = sprite->params;
        to.transform = from.transform;
        to.alpha = from.alpha;
        to.tint = from.tint;
        to.blendMode = from.blendMode;
        to.flags = from.flags;
    }
    // The copied transform still holds the other image's offset; this replaces it with the one
    // kept here.
    UpdateSpritePosition();
}

// The caller owns the result. The texture and the mask are shared with the source, so the mask
// must outlive the clone's use of it too.
Image* CloneImage(const Image* source) {
    if (!source) return nullptr;
    Image* image = new Image();
    image->alphaThreshold = source->alphaThreshold;
    image->position = image->loadPosition = source->position;
    image->scrollRemainder = source->scrollRemainder;
    image->basePosition = image->loadBasePosition = source->basePosition;
    image->sourceRect = source->sourceRect;
    image->mask = source->mask;
    image->scale = source->scale;
    image->baseScale = source->baseScale;
    if (source->sprite) {
        image->sprite = KS50::TSprite::Create(0, source->sprite->GetTexture());
        image->sprite->params = source->sprite->params;
    }
    // The copied transform includes the source's offset; the clone's own is zero, so this takes it
    // out.
    image->UpdateSpritePosition();
    return image;
}

TVec2 Image::GetPosition(bool ignoreOffset) const { return ignoreOffset ? position : position + offset; }

TPoint Image::GetSize() const {
    // fabs keeps the size positive for a mirrored image: a width of 200 at scale 0.5 and base
    // scale -1 gives 100.
    return TPoint(SaturateToInt(std::fabs(sourceRect.Width() * scale.x * baseScale.x)),
                  SaturateToInt(std::fabs(sourceRect.Height() * scale.y * baseScale.y)));
}

TRect Image::GetBoundingRect(bool ignoreOffset) const {
    const TVec2 at = GetPosition(ignoreOffset);
    const TPoint size = GetSize();
    const float halfW = size.x / 2.0f;
    const float halfH = size.y / 2.0f;
    return TRect(SaturateToInt(at.x - halfW), SaturateToInt(at.y - halfH), SaturateToInt(at.x + halfW),
                 SaturateToInt(at.y + halfH));
}

void Image::SetPosition(const TVec2& value) {
    position = value;
    UpdateSpritePosition();
}

void Image::SetOffset(const TVec2& value) {
    offset = value;
    UpdateSpritePosition();
}

void Image::Move(const TVec2& by) {
    // Both positions shift together, so the distance between them is kept. The load positions
    // stay, which lets ResetPosition undo the move.
    basePosition += by;
    position += by;
    UpdateSpritePosition();
}

void Image::ResetPosition() {
    basePosition = loadBasePosition;
    position = loadPosition;
    UpdateSpritePosition();
}

void Image::SetScale(const TVec2& value) {
    if (value == scale) return;
    scale = value;
    if (!sprite) return;
    // The two cells are overwritten rather than multiplied, so repeated calls do not build up.
    // This relies on the stored transform having no rotation, which is why the draw calls undo
    // theirs.
    sprite->params.transform(0, 0) = value.x * baseScale.x;
    sprite->params.transform(1, 1) = value.y * baseScale.y;
}

void Image::SetColor(float r, float g, float b, float a) {
    if (sprite) sprite->params.tint = KS50::TVec4(r, g, b, a);
}

void Image::SetAlpha(float alpha) {
    if (sprite) sprite->params.alpha = alpha;
}

void Image::SetTextureOffset(const TVec2& by) {
    // floor and not truncation, so the remainder is never negative: 10.75 shifts by 10 and leaves
    // 0.75, while -0.25 shifts by -1 and also leaves 0.75.
    const TVec2 whole(std::floor(by.x), std::floor(by.y));
    if (sprite) {
        TRect& shown = sprite->params.sourceRect;
        // Starts again from sourceRect, so a new offset replaces the last one instead of adding to
        // it.
        shown = sourceRect;
        shown.left += int32_t(whole.x);
        shown.right += int32_t(whole.x);
        shown.top += int32_t(whole.y);
        shown.bottom += int32_t(whole.y);
    }
    scrollRemainder = by - whole;
}

void Image::UpdateSpritePosition() {
    if (!sprite) return;
    const TVec2 at = position + offset;
    sprite->params.transform.rows[2] = KS50::TVec3(at.x, at.y, 1);
}

void Image::DrawSelf() {
    if (!sprite || sprite->params.alpha <= 0) return;
    // A mask that has no sprite yet counts as no mask.
    if (mask && mask->sprite) {
        DrawMasked();
        return;
    }
    DrawSprite(*sprite);
}

void Image::Draw(float angle) {
    if (!sprite || sprite->params.alpha <= 0) return;
    if (angle == 0) {
        DrawSprite(*sprite);
        return;
    }
    // Rotate changes the stored transform in place; without the restore the turn would grow with
    // every draw.
    const TDrawParams saved = sprite->params;
    sprite->params.transform.Rotate(angle);
    DrawSprite(*sprite);
    sprite->params = saved;
}

template <class F>
auto Image::WithTransform(const TVec2& atPosition, const TVec2& scaleBy, float radians, F&& f)
    -> decltype(f()) {
    // The destructor puts the parameters back after f has produced its result, and also when f
    // throws. Only transform, alpha and flags are restored, so f must not change tint, blend mode
    // or source rectangle.
    struct Restore {
        KS50::TSprite& sprite;
        const TDrawParams saved;
        ~Restore() {
            sprite.params.transform = saved.transform;
            sprite.params.alpha = saved.alpha;
            sprite.params.flags = saved.flags;
        }
    } restore{*sprite, sprite->params};
    KS50::TMat3& transform = sprite->params.transform;
    // This replaces position + offset outright, while the scale and rotation below come on top of
    // the scales already in the transform.
    transform.rows[2] = KS50::TVec3(atPosition.x, atPosition.y, 1);
    if (scaleBy != TVec2(1, 1)) transform.Scale(scaleBy.x, scaleBy.y);
    if (radians != 0) transform.Rotate(radians);
    return f();
}

void Image::DrawAt(const TVec2& at, const TVec2& scaleBy, float alphaFactor, float angle,
                   uint32_t drawFlags) {
    if (!sprite || sprite->params.alpha <= 0) return;
    WithTransform(at, scaleBy, angle, [&] {
        sprite->params.flags |= drawFlags;
        sprite->params.alpha *= alphaFactor;
        DrawSprite(*sprite);
    });
}

void Image::DrawAtScaled(const TVec2& at, float scaleBy, float alphaFactor, uint32_t drawFlags) {
    DrawAt(at, TVec2(scaleBy, scaleBy), alphaFactor, 0, drawFlags);
}

void Image::DrawAtPoint(const TPoint& point, float scaleBy) {
    DrawAtScaled(TVec2(float(point.x), float(point.y)), scaleBy, 1.0f, 0);
}

void Image::DrawTiled(const TRect& rect, float alphaFactor) {
    const TPoint size = GetSize();
    // Nothing to tile with: the copies would never cover the rectangle.
    if (size.x <= 0 || size.y <= 0) return;
    // The copies start at this clamped corner, not at the corner of rect, when rect reaches off
    // the screen.
    const TRect clamped(std::min(std::max(rect.left, 0), 1024), std::min(std::max(rect.top, 0), 768),
                        std::min(std::max(rect.right, 0), 1024), std::min(std::max(rect.bottom, 0), 768));
    // A rectangle across the whole integer range is wider than an int32.
    const float columns = float(int64_t(rect.right) - rect.left) / size.x;
    // The counts may be fractions and the loops include them, so a partly visible last copy is
    // drawn. A width of 250 with copies of 100 gives 2.5: i runs 0, 1, 2 and the clip cuts the
    // third. A width of 200 stops before i = 2, which would start on the right edge.
    const float rows = float(int64_t(rect.bottom) - rect.top) / size.y;
    ScreenClip clip(clamped.left, clamped.top, clamped.right, clamped.bottom);
    if (!clip.IsActive()) return;
    // Copies starting past the clamped edges would be clipped away.
    for (int i = 0; i <= columns && (i == 0 || clamped.left + i * size.x < clamped.right); ++i) {
        for (int j = 0; j <= rows && (j == 0 || clamped.top + j * size.y < clamped.bottom); ++j) {
            const TVec2 at(float(clamped.left + size.x / 2 + i * size.x),
                           float(clamped.top + size.y / 2 + j * size.y));
            DrawAtScaled(at, 1.0f, alphaFactor, 0);
        }
    }
}

void Image::DrawMasked() {
    KS50::TRenderer* renderer = KS50::TRenderer::PeekInstance();
    if (!renderer || !sprite || !mask || !mask->sprite) return;
    const boost::shared_ptr<KS50::T2dEffect> effect = renderer->Get2dEffect();
    if (!effect) return;
    // These settings belong to the renderer's 2D effect and would leak into later drawing, so they
    // are saved here and put back at the end.
    const bool colorWrite = effect->GetColorWrite();
    const bool depthWrite = effect->GetDepthWrite();
    const bool depthTest = effect->GetDepthTest();
    const int32_t blendMode = effect->GetBlendMode();
    const boost::shared_ptr<KS50::TTexture> texture = effect->GetTexture();

    // Depth left by an earlier masked image would otherwise hide parts of this one.
    renderer->ClearDepthBuffer();
    // Mode 0's alpha test keeps the mask's fully transparent pixels out of
    // the depth buffer. OpenGL writes depth only while the depth test is on;
    // against the cleared buffer the mask passes it everywhere.
    effect->SetBlendMode(KS50::TEffect::kBlendNormal);
    effect->SetColorWrite(false);
    effect->SetDepthWrite(true);
    effect->SetDepthTest(true);
    // The mask lies nearer than the image, 0.1 against 0.5, so the image fails the depth test
    // wherever the mask has written depth. Colour writing is off, which keeps the mask itself
    // invisible.
    DrawFlatQuad(renderer, *mask, 0.1f);
    effect->SetDepthWrite(false);
    effect->SetColorWrite(true);
    DrawFlatQuad(renderer, *this, 0.5f);
    effect->SetDepthTest(depthTest);
    effect->SetDepthWrite(depthWrite);
    effect->SetColorWrite(colorWrite);
    effect->SetBlendMode(blendMode);
    effect->SetTexture(texture);
}

bool Image::HitTest(const TPoint& point, uint32_t flags) {
    if (!sprite) return false;
    const TVec2 d = TVec2(float(point.x), float(point.y)) - GetPosition(false);
    const TPoint size = GetSize();
    // Scripts may have put the image anywhere: no number misses, a huge one saturates.
    if (std::isnan(d.x) || std::isnan(d.y)) return false;
    // Widened to 64 bits because the absolute value of the lowest int32 does not fit an int32. An
    // image 100 wide centred on x = 200 accepts 150 to 250.
    if (std::abs(int64_t(SaturateToInt(d.x))) > size.x / 2.0f ||
        std::abs(int64_t(SaturateToInt(d.y))) > size.y / 2.0f)
        return false;
    if (flags & kBoundingBoxOnly) return true;
    // The cheap answers come first, so the sprite is tested only for thresholds 1 to 255. It gets
    // one less than the threshold: the default 32 is passed as 31.
    if (alphaThreshold > 255) return false;
    if (alphaThreshold == 0) return true;
    return sprite->HitTest(point, TDrawParams(), int(alphaThreshold) - 1, 0);
}

bool Image::HitTestTransformed(const TPoint& point, uint32_t flags, const TVec2& atPosition,
                               const TVec2& scaleBy, float turns) {
    if (!sprite) return false;
    if (flags & kBoundingBoxOnly)
        RaiseFatalError("There are some troubles with hit test using only bounding box test. Investigate.");
    if (alphaThreshold > 255) return false;
    // Turns become radians here: 0.25 is half of pi. There is no box test before the pixel test,
    // and offset is not added to atPosition.
    return WithTransform(atPosition, scaleBy, turns * 2 * kPi,
                         [&] { return sprite->HitTest(point, TDrawParams(), int(alphaThreshold) - 1, 0); });
}

TRect Image::GetTransformedBounds(const TVec2& atPosition, float scaleBy, float turns) {
    if (!sprite) return TRect();
    // The sprite is placed only while its bounds are read, so asking for them does not move the
    // image.
    return WithTransform(atPosition, TVec2(scaleBy, scaleBy), turns * 2 * kPi,
                         [&] { return sprite->GetBounds(TDrawParams(), 0); });
}

}  // namespace lantern_works
