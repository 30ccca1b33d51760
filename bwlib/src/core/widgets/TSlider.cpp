/*
 * Turns mouse input into a value from 0 to 1 and shows it as a thumb on a rail. Init reads the
 * style, and the image setters size the widget through UpdateThickness. SetValue is where mValue
 * changes; it moves the thumb through PlaceThumb and, unless silent, tells the parent through
 * Deliver. A press on the thumb starts a drag that OnMouseMove turns into values and OnMouseUp
 * ends, while a press beside it only sends a paging message.
 */
#include "core/widgets/TSlider.h"

#include <algorithm>
#include <cstdlib>

#include "core/foundation/SaturatedCast.h"
#include "core/foundation/TMessage.h"
#include "core/render/TEffect.h"
#include "core/render/TRenderer.h"
#include "core/texture/TTexture.h"
#include "core/widgets/TImage.h"
#include "core/window/TWindowStyle.h"

namespace KS50 {

namespace {

// The two triangles of a piece as (across, along) fractions; they are its
// texture coordinates too.
const TVec2 kPieceCorners[6] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};

// The new value for a thumb at offset along a free run of travel; a thumb
// as long as the rail has no run, and goes to whichever end it was pushed.
float DragValue(int offset, int travel) {
    if (travel == 0) return offset > 0 ? 1.0f : 0.0f;
    return std::min(std::max(float(offset) / float(travel), 0.0f), 1.0f);
}

boost::shared_ptr<TTexture> TextureOf(const TWindowStyle& style, const char* key) {
    const str name = style.GetString(key, str());
    return name.length() > 0 ? TTexture::Get(name) : boost::shared_ptr<TTexture>();
}

}  // namespace

TWindow* TSlider::Create() { return new TSlider(); }

TSlider::TSlider() : mThumb(new TImage(true)) {}

bool TSlider::IsKindOf(TClassIdFn id) const { return id == ClassIdOf<TSlider>() || TWindow::IsKindOf(id); }

bool TSlider::IsKindOf(TClassIdInt id) const { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }

TSlider::~TSlider() {
    // A thumb that became a child goes with the children.
    if (!mThumb->GetParent()) delete mThumb;
}

void TSlider::Init(TWindowStyle* style) {
    TWindow::Init(style);
    // Without a style the flag stays clear, so a later call with one still does the setup; after
    // that only the base Init runs again.
    if (mInitialised || !style) return;
    mInitialised = true;
    const int width = style->GetInt("w", 0);
    const int height = style->GetInt("h", 0);
    // A numeric "hslider" decides; otherwise the longer side does, so 100 by 20 is horizontal and
    // a square is vertical.
    mHorizontal = style->IsNumber("hslider") ? style->GetNumber("hslider", 0.0) != 0.0 : height < width;
    const boost::shared_ptr<TTexture> top = TextureOf(*style, "railtop");
    const boost::shared_ptr<TTexture> middle = TextureOf(*style, "railmid");
    const boost::shared_ptr<TTexture> bottom = TextureOf(*style, "railbot");
    const boost::shared_ptr<TTexture> normal = TextureOf(*style, "sliderimage");
    const boost::shared_ptr<TTexture> hover = TextureOf(*style, "sliderrollimage");
    // Scale and offset come before the image setters, because UpdateThickness and SetTexture use
    // them.
    mScale = static_cast<float>(style->GetNumber("scale", 1.0));
    mThumbOffset = style->GetInt("yoffset", 0);
    SetValue(static_cast<float>(style->GetNumber("value", 0.0)), true);
    SetRailImages(top, middle, bottom);
    SetThumbImages(normal, hover);
    // SetValue above placed the thumb before it had its picture, so it is placed again now that
    // its size and the rail's are known.
    PlaceThumb();
}

void TSlider::SetValue(float value, bool silent) {
    // Written so that NaN fails the comparison and becomes 0.
    mValue = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
    PlaceThumb();
    if (!silent) Deliver(TMessage::kSliderValChanged);
}

void TSlider::SetRailImages(const boost::shared_ptr<TTexture>& top, const boost::shared_ptr<TTexture>& middle,
                            const boost::shared_ptr<TTexture>& bottom) {
    mRail[0] = top;
    mRail[1] = middle;
    mRail[2] = bottom;
    UpdateThickness();
}

void TSlider::SetThumbImages(const boost::shared_ptr<TTexture>& normal,
                             const boost::shared_ptr<TTexture>& hover) {
    mThumbNormal = normal;
    mThumbHover = hover;
    mThumb->SetTexture(normal, mScale);
    // The thumb joins the window on the first call only; from then on the children own it and the
    // destructor leaves it alone.
    if (!mThumb->GetParent()) AddChild(mThumb, true);
    UpdateThickness();
}

void TSlider::UpdateThickness() {
    int32_t thickness = 0;
    for (const boost::shared_ptr<TTexture>& piece : mRail) {
        if (piece) thickness = std::max(thickness, SaturatedInt32(double(piece->GetWidth()) * mScale));
    }
    const int32_t across = mHorizontal ? mThumb->GetHeight() : mThumb->GetWidth();
    // The offset widens the slider in either direction: a thumb 20 across with an offset of -5
    // needs 25.
    thickness = std::max(thickness, across + std::abs(mThumbOffset));
    mThickness = thickness;
    if (mHorizontal) {
        SetSize(GetWidth(), thickness);
    } else {
        SetSize(thickness, GetHeight());
    }
}

void TSlider::PlaceThumb() {
    if (mHorizontal) {
        // The thumb travels the rail's length less its own: at 200 long with a thumb of 20, a
        // value of 0.5 puts it at 90.
        mThumb->SetPosition(SaturatedInt32(double(GetWidth() - mThumb->GetWidth()) * mValue), mThumbOffset);
    } else {
        mThumb->SetPosition(mThumbOffset, SaturatedInt32(double(GetHeight() - mThumb->GetHeight()) * mValue));
    }
}

void TSlider::ShowThumb(bool hover) {
    // A slider without a roll-over picture keeps its thumb as it is.
    const boost::shared_ptr<TTexture>& texture = hover && mThumbHover ? mThumbHover : mThumbNormal;
    if (texture != mThumb->GetTexture()) mThumb->SetTexture(texture, mScale);
}

void TSlider::Deliver(int kind) {
    if (TWindow* parent = GetParent()) parent->DeliverMessage(new TMessage(kind, GetName(), this));
}

TRect TSlider::ThumbRect() const { return mThumb->GetRect(); }

void TSlider::Draw() {
    TRenderer* renderer = TRenderer::GetInstance();
    T2dScope scope;
    if (!T2dScope::Begin(scope)) return;
    const boost::shared_ptr<T2dEffect> effect = renderer->Get2dEffect();
    if (!effect) return;
    effect->SetBlendMode(TEffect::kBlendNormal);
    effect->SetCullMode(TEffect::kCullNone);
    const int length = mHorizontal ? GetWidth() : GetHeight();
    const int across = mHorizontal ? GetHeight() : GetWidth();
    const int topLength = mRail[0] ? mRail[0]->GetHeight() : 0;
    const int bottomLength = mRail[2] ? mRail[2]->GetHeight() : 0;
    // With a length of 200 and ends of 10 and 15, the pieces start at 0, 10 and 185 and the middle
    // stretches to 175. A missing end has length 0, so the middle reaches that edge.
    const int starts[3] = {0, topLength, length - bottomLength};
    const int lengths[3] = {topLength, length - topLength - bottomLength, bottomLength};
    const TColor32 color(255, 255, 255, static_cast<uint8_t>(std::min(std::max(mAlpha, 0.0f), 1.0f) * 255));
    for (int piece = 0; piece < 3; ++piece) {
        const boost::shared_ptr<TTexture>& texture = mRail[piece];
        if (!texture) continue;
        const float width = float(texture->GetWidth());
        const float offset = float((across - texture->GetWidth()) / 2);
        TLitVert vertices[6];
        for (int i = 0; i < 6; ++i) {
            const TVec2& corner = kPieceCorners[i];
            const float a = offset + corner.x * width;
            const float b = float(starts[piece]) + corner.y * float(lengths[piece]);
            // Across and along swap axes here, so a horizontal rail uses the same pictures turned
            // on their side.
            vertices[i].position = mHorizontal ? TVec3(b, a, 0.1f) : TVec3(a, b, 0.1f);
            vertices[i].color = color;
            vertices[i].uv = corner;
        }
        effect->SetTexture(texture);
        renderer->DrawVertices(kPrimTriangleList, TVertexSet(vertices, 6));
    }
    // The shared effect must not keep the rail's pictures alive.
    effect->SetTexture(boost::shared_ptr<TTexture>());
}

bool TSlider::OnMouseDown(TPoint* point) {
    if (!mThumb->GetParent()) return false;
    const TRect thumb = ThumbRect();
    if (thumb.Contains(*point)) {
        // Keeps where in the thumb it was grabbed, so that the thumb does not jump: grabbed at 46
        // with its left at 40 this is 6, and a move to 66 asks for offset 60.
        mDragPoint = TPoint(point->x - thumb.left, point->y - thumb.top);
        mDragging = true;
        SetCapture(true);
        return true;
    }
    // The value is not changed here; the parent only hears on which side of the thumb the press
    // fell.
    const bool before = mHorizontal ? point->x < thumb.left : point->y < thumb.top;
    Deliver(before ? TMessage::kSliderPageUp : TMessage::kSliderPageDown);
    return true;
}

bool TSlider::OnMouseMove(TPoint* point) {
    const bool onThumb = ThumbRect().Contains(*point);
    ShowThumb(onThumb || mDragging);
    SetCapture(onThumb || mDragging);
    if (!mDragging) return false;
    if (mHorizontal) {
        SetValue(DragValue(point->x - mDragPoint.x, GetWidth() - mThumb->GetWidth()), false);
    } else {
        SetValue(DragValue(point->y - mDragPoint.y, GetHeight() - mThumb->GetHeight()), false);
    }
    return true;
}

bool TSlider::OnMouseUp(TPoint* point) {
    if (!mDragging) return false;
    // Cleared before the message goes out, so a parent that asks IsDragging on kSliderMouseUp gets
    // false.
    mDragging = false;
    const bool onThumb = ThumbRect().Contains(*point);
    ShowThumb(onThumb);
    if (!onThumb) SetCapture(false);
    Deliver(TMessage::kSliderMouseUp);
    mDragPoint = TPoint();
    return true;
}

bool TSlider::OnMouseLeave() {
    // A drag outlives leaving the window; OnMouseUp then drops the capture if the pointer is off
    // the thumb.
    if (mDragging) return true;
    ShowThumb(false);
    SetCapture(false);
    return true;
}

}  // namespace KS50
