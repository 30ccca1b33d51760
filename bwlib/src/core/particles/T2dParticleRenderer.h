#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/particles/TParticleRenderer.h"
#include "core/render/TRenderTypes.h"

namespace KS50 {

// Draws each live particle as a coloured quad turned by its up vector, with a
// blend mode and optionally on the frame of an animated texture that the
// particle picks. All 2D particle renderers share one vertex buffer and one
// index buffer.
//
// Members, first in every record: pPosition (the quad's centre), pUp (towards
// the texture's top edge; its length scales the quad), pScale (times the
// texture size), pColor (red, green, blue, alpha in 0..1) and pFrame.
class T2dParticleRenderer : public TParticleRenderer {
public:
    static constexpr int32_t kFloatsPerParticle = 10;
    // The largest run of quads one draw takes: 16-bit indices reach vertex
    // 65535, and the draw cache takes at most that many vertices per set.
    static constexpr int32_t kMaxIndexedQuads = 16383;
    static constexpr int32_t kMaxUnindexedParticles = 10922;

    T2dParticleRenderer();
    ~T2dParticleRenderer() override;

    void Draw(const TVec3& position, float alpha, TBwList<float*>& live, int32_t capacity) override;
    void SetTexture(const boost::shared_ptr<TTexture>& texture) override;
    // "blendmode": the blend mode of the drawing, values[0] as an unsigned
    // number; other names are ignored.
    void SetOption(const str& name, const float* values) override;
    const float* GetDefaults() override { return mDefaults; }
    int32_t GetFloatsPerParticle() override { return kFloatsPerParticle; }
    str GetMemberScript() override;

    uint32_t GetBlendMode() const { return mBlendMode; }
    TVec2 GetTextureSize() const { return mTextureSize; }
    const boost::shared_ptr<TTexture>& GetTexture() const { return mTexture; }
    // Six unindexed vertices per particle (the setting "brokenindexedverts").
    bool IsBrokenIndexedVerts() const { return mBrokenIndexedVerts; }

    // The shared buffers hold n particles.
    void EnsureCapacity(int32_t n);
    // The four corners of the particle's quad, in the order top-left,
    // top-right, bottom-left, bottom-right of the upright texture.
    void BuildQuad(TLitVert* vertices, const float* particle, const TVec3& offset, float alpha) const;

    // The shared buffers, for tests.
    static int32_t GetVertexCapacity();
    static int32_t GetIndexCount();
    static const TLitVert* GetVertices();
    static const uint16_t* GetIndices();

private:
    void DrawPending(int32_t quads);

    uint32_t mBlendMode = 0;
    TVec2 mTextureSize{1.0f, 1.0f};
    float mDefaults[kFloatsPerParticle];
    boost::shared_ptr<TTexture> mTexture;
    bool mBrokenIndexedVerts = false;
};

}  // namespace KS50
