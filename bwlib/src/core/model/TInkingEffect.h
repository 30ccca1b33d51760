#pragma once

#include "core/render/TEffect.h"

namespace KS50 {

// Draws the outline of a lit mesh as screen-space strips of a constant pixel
// width instead of the mesh itself.
class TInkingEffect : public T3dEffect {
public:
    KS50_CLASS_ID

    TInkingEffect();

    static boost::shared_ptr<TEffect> Create();

    const char* GetClassName() const override { return "TInkingEffect"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    ~TInkingEffect() override;
    boost::shared_ptr<TEffect> Clone() const override;
    // Puts the back end into flat, unculled ink colour; always false, so the
    // renderer hands the vertices to Draw.
    bool Apply(TRendererImpl* impl, TRenderer* renderer) override;
    // Builds the silhouette and draws it with a screen projection; the
    // renderer's matrices come back as they were. Only 32-byte vertices have
    // the normals an outline needs: other sets draw nothing.
    void Draw(TRenderer* renderer, int kind, const TVertexSet& set, const uint16_t* indices,
              int indexCount) override;
    void WriteMessage(KsProtoBuf::Effect& message) const override;
    void ReadMessage(const str& modelFileName, const KsProtoBuf::Effect& message) override;

    void SetInkColor(const TVec4& color) { mInkColor = color; }
    void SetInkWidth(float width) { mInkWidth = width; }
    const TVec4& GetInkColor() const { return mInkColor; }
    float GetInkWidth() const { return mInkWidth; }

protected:
    TInkingEffect(const TInkingEffect& other) = default;

    TVec4 mInkColor{0, 0, 0, 1};
    float mInkWidth = 3;
};

// Lets model-file messages make inking effects.
void RegisterInkingEffect();

}  // namespace KS50
