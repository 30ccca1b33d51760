/*
 * Stores the state it is given, works out an orthographic projection and counts draw submissions.
 * Beginning a render target keeps the texture and pushes its size through the renderer, which
 * calls back into SetViewport and SetScissor here; ending it pops both again. While a target is
 * set, its size replaces the screen size from the settings, which is 0 by 0 until they arrive.
 */
#include "core/render/TNullRendererImpl.h"

#include "core/render/TRenderer.h"
#include "core/texture/TTexture.h"

namespace KS50 {

void TNullRendererImpl::GetTargetSize(int& width, int& height) const {
    if (mRenderTarget) {
        width = mRenderTarget->GetWidth();
        height = mRenderTarget->GetHeight();
        return;
    }
    width = mScreenWidth;
    height = mScreenHeight;
}

void TNullRendererImpl::SetOrtho(float nearZ, float farZ) {
    // One unit per pixel from the top-left corner of the logical viewport,
    // also when the viewport reaches past the target.
    int w = 0;
    int h = 0;
    GetTargetSize(w, h);
    const TRect& v = mViewport;
    // Cuts off what lies outside the target. With a viewport from -10 to 90 on a target 80 wide,
    // left is 10 and right is 100 - 10 = 90: 80 units for 80 pixels.
    const float left = v.left < 0 ? static_cast<float>(-v.left) : 0.0f;
    const float top = v.top < 0 ? static_cast<float>(-v.top) : 0.0f;
    float right = static_cast<float>(v.right - v.left);
    float bottom = static_cast<float>(v.bottom - v.top);
    if (v.right > w) right -= static_cast<float>(v.right - w);
    if (v.bottom > h) bottom -= static_cast<float>(v.bottom - h);
    mProjection.SetOrtho(left, right, bottom, top, nearZ, farZ);
}

bool TNullRendererImpl::BeginRenderTarget(const boost::shared_ptr<TTexture>& texture) {
    mRenderTarget = texture;
    if (!texture) return false;
    if (TRenderer* renderer = TRenderer::PeekInstance()) {
        const TRect whole(0, 0, texture->GetWidth(), texture->GetHeight());
        renderer->PushViewport(whole);
        renderer->PushClipRect(whole);
    }
    return true;
}

void TNullRendererImpl::EndRenderTarget() {
    if (TRenderer* renderer = TRenderer::PeekInstance()) {
        renderer->PopViewport();
        renderer->PopClipRect();
    }
    mRenderTarget.reset();
}

void TNullRendererImpl::DrawVertices(int, const TVertexSet& set, const uint16_t* indices, int) {
    // An indexed call counts whatever its vertex count.
    if (!indices && set.count == 0) return;
    ++mDrawCount;
}

void TNullRendererImpl::ApplySetting(const str& key, const str& value) {
    if (key == "width") {
        mScreenWidth = value.toInt();
    } else if (key == "height") {
        mScreenHeight = value.toInt();
    }
}

str TNullRendererImpl::LookupResource(const str& name) { return name == "gfxnull" ? str("1") : str(); }

}  // namespace KS50
