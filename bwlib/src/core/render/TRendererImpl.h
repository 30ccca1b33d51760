#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/foundation/TMatrix.h"
#include "core/foundation/TRect.h"
#include "core/foundation/str.h"
#include "core/render/TRenderTypes.h"

namespace KS50 {

class TTexture;

// The renderer's back end: the only layer of the drawing path that talks to
// the graphics API. The OpenGL one draws; tests use a recording one.
class TRendererImpl {
public:
    virtual ~TRendererImpl() = default;

    virtual bool BeginFrame() = 0;
    virtual void Flush(bool flush) = 0;
    virtual void EndFrame(bool flush) = 0;
    virtual bool Begin2dState() = 0;
    virtual void End2dState() = 0;

    virtual void SetBlendMode(int mode) = 0;
    virtual void SetColorWrite(bool on) = 0;
    virtual void SetAlphaWrite(bool on) = 0;
    virtual void SetAlphaRef(uint8_t reference) = 0;
    virtual void SetCullMode(int mode) = 0;
    virtual void SetDepthTest(bool on) = 0;
    virtual void SetDepthWrite(bool on) = 0;
    virtual void SetShadeModel(int model) = 0;
    virtual void SetFilter(int filter) = 0;
    virtual void SetWrap(int wrapS, int wrapT, int unit) = 0;
    virtual void SetMaterial(const TMaterial& material) = 0;
    virtual void SetAmbient(const TVec4& color) = 0;
    virtual void SetLight(int index, const TLight* light) = 0;

    // Only recorded; bound when a draw needs it.
    virtual void SetTexture(const boost::shared_ptr<TTexture>& texture) = 0;
    virtual boost::shared_ptr<TTexture> GetTexture() const = 0;
    // The texture without taking a reference, for looking at it on every draw.
    virtual const TTexture* PeekTexture() const { return GetTexture().get(); }
    virtual void SetToonTexture(const boost::shared_ptr<TTexture>& texture) = 0;

    virtual void SetWorld(const TMat4& m) = 0;
    virtual void SetView(const TMat4& m) = 0;
    virtual void SetProjection(const TMat4& m) = 0;
    virtual TMat4 GetWorld() const = 0;
    virtual TMat4 GetView() const = 0;
    virtual TMat4 GetProjection() const = 0;
    // The pixel-exact 2D projection of the current viewport.
    virtual void SetOrtho(float nearZ, float farZ) = 0;

    virtual void SetScissor(const TRect& r) = 0;
    virtual void SetViewport(const TRect& r) = 0;
    virtual TRect GetViewport() const = 0;
    virtual void ClearDepth() = 0;

    virtual bool BeginRenderTarget(const boost::shared_ptr<TTexture>& texture) = 0;
    virtual void EndRenderTarget() = 0;

    // Without indices, a vertex count of 0 draws nothing.
    virtual void DrawVertices(int kind, const TVertexSet& set, const uint16_t* indices = nullptr,
                              int indexCount = 0) = 0;
    // colour: red, green, blue, alpha in 0..1; a texture fills its pixels.
    virtual void FillRect(int left, int top, int right, int bottom, const TVec4& color,
                          const boost::shared_ptr<TTexture>& texture) = 0;

    virtual void ApplySetting(const str& key, const str& value) = 0;
    virtual str LookupResource(const str& name) = 0;
    // Whether draws sample their textures (false for back ends that record or
    // drop draws).
    virtual bool SamplesTextures() const { return false; }
};

}  // namespace KS50
