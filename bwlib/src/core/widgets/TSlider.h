#pragma once

#include <boost/shared_ptr.hpp>

#include "core/window/TWindow.h"

namespace KS50 {

class TImage;
class TTexture;

// A horizontal or vertical slider: a rail of three textures (top, stretched
// middle, bottom) and a thumb image to drag. Its value runs from 0 to 1;
// dragging, paging clicks and letting go are reported to the parent as
// kSliderValChanged, kSliderPageUp or kSliderPageDown, and kSliderMouseUp.
// Scripts make it as "Slider".
class TSlider : public TWindow {
public:
    static TWindow* Create();
    static TClassIdFn ClassId() { return AsClassId(&Create); }

    TSlider();
    const char* GetClassName() const override { return "TSlider"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    ~TSlider() override;
    // The window's keys, then once: "hslider" (or "w" and "h"), "railtop",
    // "railmid", "railbot", "sliderimage", "sliderrollimage", "scale",
    // "yoffset" and "value".
    void Init(TWindowStyle* style) override;
    void Draw() override;
    bool OnMouseDown(TPoint* point) override;
    bool OnMouseUp(TPoint* point) override;
    bool OnMouseMove(TPoint* point) override;
    bool OnMouseLeave() override;

    // Clamped to 0..1; unless silent, the parent hears of it.
    void SetValue(float value, bool silent);
    float GetValue() const { return mValue; }
    void SetRailImages(const boost::shared_ptr<TTexture>& top, const boost::shared_ptr<TTexture>& middle,
                       const boost::shared_ptr<TTexture>& bottom);
    // The thumb shows normal, and hover while the mouse is on it or drags it.
    void SetThumbImages(const boost::shared_ptr<TTexture>& normal, const boost::shared_ptr<TTexture>& hover);
    bool IsHorizontal() const { return mHorizontal; }
    void SetHorizontal(bool on) { mHorizontal = on; }
    bool IsDragging() const { return mDragging; }
    TImage* GetThumb() const { return mThumb; }

private:
    void PlaceThumb();
    void UpdateThickness();
    void ShowThumb(bool hover);
    void Deliver(int kind);
    TRect ThumbRect() const;

    bool mDragging = false;
    bool mInitialised = false;
    // Owned until it becomes a child.
    TImage* mThumb;
    boost::shared_ptr<TTexture> mThumbNormal;
    boost::shared_ptr<TTexture> mThumbHover;
    boost::shared_ptr<TTexture> mRail[3];
    float mValue = 0.0f;
    float mScale = 1.0f;
    float mAlpha = 1.0f;
    int mThumbOffset = 0;
    int mThickness = 0;
    TPoint mDragPoint;
    bool mHorizontal = false;
};

template <>
inline TClassIdFn ClassIdOf<TSlider>() {
    return TSlider::ClassId();
}

}  // namespace KS50
