/*
 * Holds one drawable piece of a screen, made of up to three stacked pictures, a mask, a text and a
 * particle system, and carries its parts along when it is moved, tinted or drawn. ReadFromTable or
 * the copy constructor fills it; Draw checks state, layers and clip before it hands on to
 * DrawParts. Positions exist in several versions (as loaded, as shifted by Move, as drawn after
 * SetPosition or SetOffset), and a setter touches only some of them, so check which one a change
 * must reach.
 */
#include "engine/visualitem/VisualItem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "core/lua/TLuaTable.h"
#include "core/particles/TLuaParticleSystem.h"
#include "engine/core/Common.h"
#include "engine/core/LuaReaders.h"
#include "implementation/LwTextGraphic.h"

using KS50::str;
using KS50::TPoint;
using KS50::TRect;
using KS50::TVec2;
using KS50::TVec3;

namespace lantern_works {

namespace {

// Particle systems start in their steady state: 200 steps of 10 ms.
constexpr int kWarmUpSteps = 200;
constexpr int32_t kWarmUpStepMs = 10;

// Edges and offsets come from data (a surface far off the screen, a script's
// move): a sum past the integer range stops at its end.
int32_t Saturated(int64_t value) {
    // Clamped while still 64 bits wide, since narrowing first would already have wrapped:
    // 2147483000 + 1000 ends at 2147483647.
    return int32_t(std::min<int64_t>(std::max<int64_t>(value, INT32_MIN), INT32_MAX));
}

int32_t Sum(int32_t a, int64_t b) { return Saturated(int64_t(a) + b); }

TRect Moved(const TRect& rect, const TPoint& by) {
    // Each edge stops by itself, so a rectangle pushed against the end of the range gets narrower,
    // but its edges do not change order.
    return TRect(Sum(rect.left, by.x), Sum(rect.top, by.y), Sum(rect.right, by.x), Sum(rect.bottom, by.y));
}

TRect WithTopLeft(const TRect& rect, const TPoint& at) {
    // The size is taken in 64 bits, as right - left can exceed the int range. A 30 x 20 rectangle
    // put at (100, 50) becomes (100, 50, 130, 70).
    return TRect(at.x, at.y, Sum(at.x, int64_t(rect.right) - rect.left),
                 Sum(at.y, int64_t(rect.bottom) - rect.top));
}

std::unique_ptr<Image> ReadImage(KS50::TLuaTable& table, const char* key,
                                 const DynamicTextureVector& textures, const str& item) {
    std::unique_ptr<KS50::TLuaTable> subtable(GetSubtable(table, key));
    if (!subtable) return nullptr;
    std::unique_ptr<Image> image(new Image());
    image->ReadFromTable(*subtable, textures, item);
    return image;
}

std::unique_ptr<Image> Cloned(const std::unique_ptr<Image>& source, Image* mask) {
    std::unique_ptr<Image> copy(CloneImage(source.get()));
    // The picture only borrows its mask, which the item owns. A copy must therefore point at the
    // mask of its own item, not at the source's, which may go first.
    if (copy) copy->mask = mask;
    return copy;
}

// A system with a 2D renderer of its own; a file that fails is fatal.
std::unique_ptr<KS50::TLuaParticleSystem> LoadItemParticles(const str& file) {
    std::unique_ptr<KS50::TLuaParticleSystem> system(new KS50::TLuaParticleSystem(nullptr));
    if (!system->Load(file))
        RaiseFatalError(str::getFormatted("Initialization of particle system from file '%s' failed", file));
    return system;
}

// Midpoint of c and p, or p while c is still (0, 0).
TVec2 Midpoint(const TVec2& c, const TVec2& p) { return c == TVec2(0, 0) ? p : (c + p) / 2.0f; }

}  // namespace

TRect ScaleRectAroundCenter(const TRect& rect, float sx, float sy) {
    const int64_t hx = (int64_t(rect.right) - rect.left) / 2;
    const int64_t hy = (int64_t(rect.bottom) - rect.top) / 2;
    // The middle lies between the two edges, so this narrowing cannot overflow. Edges 10 and 110
    // at scale 0.5 give half 50, middle 60 and new half 25, hence 35 and 85.
    const int32_t cx = int32_t(rect.left + hx);
    const int32_t cy = int32_t(rect.top + hy);
    // A scale that is not finite or too large saturates (NaN as 0).
    const int32_t dx = SaturateToInt(float(hx) * sx);
    const int32_t dy = SaturateToInt(float(hy) * sy);
    return TRect(Sum(cx, -int64_t(dx)), Sum(cy, -int64_t(dy)), Sum(cx, dx), Sum(cy, dy));
}

VisualItem::VisualItem() = default;

VisualItem::VisualItem(const VisualItem& source)
    : enabled(source.enabled),
      rotation(source.rotation),
      visible(source.visible),
      selectable(source.selectable),
      protective(source.protective),
      name(source.name),
      index(source.index),
      visibilityLayers(source.visibilityLayers),
      mask(CloneImage(source.mask.get())),
      hitTestRegion(source.hitTestRegion),
      textOffset(source.textOffset),
      scale(source.scale),
      clipping(source.clipping),
      clipRect(source.clipRect),
      tiled(source.tiled) {
    // The mask was cloned in the initializer list, so the three copies can share the new one. The
    // text, the particles and the subscribers of drawEvent are not copied.
    underImage = Cloned(source.underImage, mask.get());
    image = Cloned(source.image, mask.get());
    overImage = Cloned(source.overImage, mask.get());
}

VisualItem::~VisualItem() = default;

// Passing false leaves the mask alone: it goes along with SetPosition and Move, but not with an
// offset, a reset or a colour change.
template <class F>
void VisualItem::ForEachImage(bool withMask, F&& f) {
    if (underImage) f(*underImage);
    if (image) f(*image);
    if (withMask && mask) f(*mask);
    if (overImage) f(*overImage);
}

void VisualItem::ReadFromTable(KS50::TLuaTable& table, const DynamicTextureVector& textures) {
    name = ReadString(table, "name", str());
    // An item is protective by its name alone: find gives a position, and 0 or more means the
    // marker occurs.
    protective = name.find(str("_pr_")) >= 0;
    index = SaturateToInt(ReadNumber(table, "index", -1));
    // The set keeps a slot for every index up to the highest.
    if (index > kMaxIndex)
        RaiseFatalError(str::getFormatted("Table element 'index' of item '%s' can not be bigger than %d.",
                                          name, kMaxIndex));
    enabled = table.GetBool("enabled", true);
    visible = table.GetBool("visible", true);
    selectable = table.GetBool("selectable", false);
    visibilityLayers = SaturateToUnsigned(ReadNumber(table, "visibility_layers", 1));

    if (GetRect(clipRect, table, "clipping_rectangle", TRect())) clipping = true;
    GetRect(hitTestRegion, table, "hit_test_region", TRect());

    underImage = ReadImage(table, "under_image", textures, name);
    image = ReadImage(table, "image", textures, name);
    overImage = ReadImage(table, "over_image", textures, name);

    text.reset(lantern_works::GetTextGraphic(textBaseRect, table, "text"));
    if (text) {
        textRect = textBaseRect;
        const bool engraved = table.GetBool("text_engraved", false);
        const bool shadow = table.GetBool("text_shadow", true);
        text->SetStyle(engraved ? LwTextGraphic::kEngraved
                       : shadow ? LwTextGraphic::kShadow
                                : LwTextGraphic::kPlain);
    }

    const str particleFile = ReadString(table, "particles", str());
    if (particleFile.length() != 0) {
        particles = LoadItemParticles(particleFile);
        // Runs the system 2000 ms ahead while loading, so the first frame shows a full stream
        // rather than its beginning.
        for (int i = 0; i < kWarmUpSteps; ++i) particles->Update(kWarmUpStepMs);
        SetParticlePositions(TVec3(float(ReadFiniteNumber(table, "particles_x", 0, name)),
                                   float(ReadFiniteNumber(table, "particles_y", 0, name)), 0));
    }
}

void VisualItem::SetParticlePositions(const TVec3& at) {
    // Three copies with different uses: ResetPosition goes back to the load position, SetOffset
    // adds to particlePosition, and the draw position is where the system is drawn.
    particlePosition = particleDrawPosition = particleLoadPosition = at;
}

void VisualItem::Draw(uint32_t layerMask, bool drawUnderOver, uint32_t flags) {
    // Fired before the tests below, so subscribers hear of hidden and disabled items too.
    FireSimpleEvent(drawEvent);
    if (!enabled && !(flags & kDrawDisabled)) return;
    if (!visible && !(flags & kDrawInvisible)) return;
    // One common bit is enough: layers 5 show under mask 4 but not under mask 2. No flag overrides
    // this test.
    if (!(visibilityLayers & layerMask)) return;
    if (!clipping) {
        DrawParts(drawUnderOver, flags);
        return;
    }
    const ScreenClip clip(clipRect.left, clipRect.top, clipRect.right, clipRect.bottom);
    // An inactive clip means that nothing is drawn, not that drawing goes unclipped.
    if (clip.IsActive()) DrawParts(drawUnderOver, flags);
}

void VisualItem::DrawParts(bool drawUnderOver, uint32_t flags) {
    if (particles && !(flags & kDrawNoParticles)) particles->Draw(particleDrawPosition);
    if (drawUnderOver) DrawImage(underImage.get());
    DrawImage(image.get());
    if (text) {
        const TVec2 at(float(textRect.left + textOffset.x), float(textRect.top + textOffset.y));
        // A rectangle with reversed edges has a negative height, which would be huge as unsigned,
        // hence the 0.
        text->Draw(at, unsigned(std::max(textRect.Height(), 0)), 1.0f, 1.0f,
                   boost::shared_ptr<KS50::TTexture>());
    }
    if (drawUnderOver) DrawImage(overImage.get());
}

void VisualItem::DrawImage(Image* which) {
    if (!which) return;
    if (rotation != 0)
        which->Draw(rotation);
    else
        which->DrawSelf();
}

bool VisualItem::HitTest(const TPoint& point, uint32_t flags) {
    if (!enabled && !(flags & kHitDisabled)) return false;
    if (!selectable && !(flags & kHitUnselectable)) return false;
    // The region adds to the picture rather than replacing it: a point outside it is still tried
    // on the picture. The text counts only when there is no picture, and visible is not asked at
    // all.
    if (hitTestRegion.Contains(point)) return true;
    if (image) return image->HitTest(point, flags);
    if (text) return Moved(textRect, textOffset).Contains(point);
    return false;
}

TVec2 VisualItem::GetCenter() const {
    // Halves step by step, so later parts weigh more: a picture at (100, 100), a text centre of
    // (200, 100) and a region centre of (250, 100) give 150 and then 200 for x.
    TVec2 c(0, 0);
    if (image) c = image->GetPosition(false);
    if (text) c = Midpoint(c, GetRectCenter(textRect));
    if (!hitTestRegion.IsEmpty()) c = Midpoint(c, GetRectCenter(hitTestRegion));
    return c;
}

void VisualItem::SetPosition(const TVec2& value) {
    ForEachImage(true, [&](Image& each) { each.SetPosition(value); });
    if (particles) {
        particleDrawPosition.x = value.x;
        particleDrawPosition.y = value.y;
    }
    const TPoint at = ToPoint(value);
    if (text) textRect = WithTopLeft(textBaseRect, at);
    hitTestRegion = WithTopLeft(hitTestRegion, at);
}

// Unlike SetPosition, this shifts the bases too, so the step survives a later SetOffset: particles
// at 100, moved by 5 and then offset by 3, are drawn at 108. Their load position stays, so
// ResetPosition takes them back.
void VisualItem::Move(const TVec2& by) {
    ForEachImage(true, [&](Image& each) { each.Move(by); });
    if (particles) {
        particlePosition.x += by.x;
        particlePosition.y += by.y;
        particleDrawPosition.x += by.x;
        particleDrawPosition.y += by.y;
    }
    const TPoint step = ToPoint(by);
    if (text) {
        textBaseRect = Moved(textBaseRect, step);
        textRect = Moved(textRect, step);
    }
    hitTestRegion = Moved(hitTestRegion, step);
    clipRect = Moved(clipRect, step);
}

void VisualItem::SetOffset(const TVec2& value) {
    ForEachImage(false, [&](Image& each) { each.SetOffset(value); });
    if (particles) {
        // Set from the base, not added to the last offset: 10 and then 4 leaves the particles 4
        // away.
        particleDrawPosition.x = particlePosition.x + value.x;
        particleDrawPosition.y = particlePosition.y + value.y;
    }
    const TPoint step = ToPoint(value);
    if (text) textOffset = step;
    hitTestRegion = Moved(hitTestRegion, step);
}

void VisualItem::ResetPosition() {
    ForEachImage(false, [](Image& each) { each.ResetPosition(); });
    particlePosition = particleDrawPosition = particleLoadPosition;
}

void VisualItem::SetScale(const TVec2& value, bool includeUnderOver) {
    if (image) image->SetScale(value);
    if (includeUnderOver) {
        if (underImage) underImage->SetScale(value);
        if (overImage) overImage->SetScale(value);
    }
    hitTestRegion = ScaleRectAroundCenter(hitTestRegion, value);
    scale = value;
}

void VisualItem::SetRotation(float angle) {
    rotation = angle;
    // Pictures read the rotation when they are drawn, but the text gets its angle and pivot now,
    // so the pivot is the middle of the rectangle as it is at this call.
    if (text) text->SetRotation(angle, textRect.Width() / 2, textRect.Height() / 2);
}

void VisualItem::SetAlpha(float alpha) {
    if (underImage) underImage->SetAlpha(alpha);
    if (image) image->SetAlpha(alpha);
    if (particles) particles->SetAlpha(alpha);
    if (text) {
        KS50::TVec4 color = text->GetColor();
        color.w = alpha;
        text->SetColor(color);
    }
    if (overImage) overImage->SetAlpha(alpha);
}

float VisualItem::GetAlpha() const {
    // The main picture speaks for the item, then the text; the under and over pictures are not
    // asked.
    if (image && image->sprite) return image->sprite->params.alpha;
    if (text) return text->GetColor().w;
    return 0;
}

void VisualItem::SetColor(float r, float g, float b, float a) {
    ForEachImage(false, [&](Image& each) { each.SetColor(r, g, b, a); });
    if (text) text->SetColor(KS50::TVec4(r, g, b, text->GetColor().w));
}

void VisualItem::SetTextureOffset(const TVec2& by) {
    ForEachImage(false, [&](Image& each) { each.SetTextureOffset(by); });
}

void VisualItem::SetText(const str& value) {
    if (text) text->SetText(value);
}

str VisualItem::GetText() const { return text ? text->GetText() : str(""); }

void VisualItem::SetTextGraphic(LwTextGraphic* graphic) { text.reset(graphic); }

void VisualItem::SetTextRect(const TRect& rect) {
    textRect = rect;
    if (text) text->SetSize(rect.Width(), rect.Height());
}

TPoint VisualItem::GetTextCenter() const {
    return TPoint((textRect.left + textRect.right) / 2 + textOffset.x,
                  (textRect.top + textRect.bottom) / 2 + textOffset.y);
}

TRect VisualItem::GetTextExtents() const {
    TRect bounds;
    if (text) text->GetTextBounds(bounds, 1.0f);
    return bounds;
}

TRect VisualItem::GetTextBounds() const {
    // The extents count from the text's own origin, which is the corner DrawParts draws at: that
    // of textRect plus textOffset.
    return Moved(GetTextExtents(), TPoint(textRect.left + textOffset.x, textRect.top + textOffset.y));
}

TRect VisualItem::GetImageRect() const { return image ? image->GetBoundingRect(false) : TRect(); }

TRect VisualItem::GetBoundingRect() const {
    TRect result;
    bool any = false;
    for (const Image* each : {image.get(), underImage.get(), overImage.get()}) {
        if (!each) continue;
        const TRect rect = each->GetBoundingRect(false);
        // Empty rectangles are passed over so that they cannot stretch the union. Pictures at (10,
        // 10, 20, 20) and (15, 5, 30, 18) give (10, 5, 30, 20).
        if (rect.IsEmpty()) continue;
        result = any ? TRect::Union(result, rect) : rect;
        any = true;
    }
    return result;
}

void VisualItem::SetImage(Image* value) {
    // Must come before the reset, which destroys the old picture the state is copied from. The
    // item owns the new one.
    if (image && value) value->CopyStateFrom(*image);
    image.reset(value);
}

void VisualItem::SetParticles(const str& file, float x, float y) {
    particles = LoadItemParticles(file);
    // Here x and y count from the item's centre, whereas the table's particles_x and particles_y
    // are used as they are. No warm-up runs here.
    const TVec2 center = GetCenter();
    SetParticlePositions(TVec3(center.x + x, center.y + y, 0));
}

bool VisualItem::UpdateParticles(int32_t milliseconds) {
    if (!particles || !enabled || !visible || particles->IsDone()) return false;
    particles->Update(milliseconds);
    return true;
}

void VisualItem::SetClippingRect(const TRect& rect) {
    clipRect = rect;
    clipping = true;
}

void VisualItem::SetClippingRectClamped(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const auto limit = [](int32_t value, uint32_t most) { return int32_t(std::min(uint32_t(value), most)); };
    clipRect = TRect(limit(left, 1024), limit(top, 768), limit(right, 1024), limit(bottom, 768));
}

bool VisualItem::Overlaps(const VisualItem* other, int mode) const {
    if (!other) return false;
    const TRect a = GetBoundingRect();
    const TRect b = other->GetBoundingRect();
    if (a.IsEmpty() || b.IsEmpty()) return false;
    if (a.left > b.right || b.left > a.right || a.top > b.bottom || b.top > a.bottom) return false;
    if (mode == 1) return true;
    const TVec2 d = GetCenter() - other->GetCenter();
    const uint32_t distance = uint32_t(std::sqrt(d.x * d.x + d.y * d.y));
    // Heights of 100 and 60 give 50 + 30 - 8 = 72: centres 71 apart overlap, 72 apart do not.
    // Widths play no part in this test.
    const uint32_t limit = uint32_t(a.Height() / 2 + b.Height() / 2 - 8);
    return distance < limit;
}

}  // namespace lantern_works
