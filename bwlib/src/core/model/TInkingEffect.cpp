/*
 * Draws a mesh's outline in a flat ink colour. Apply sets up the material and back-end state and
 * returns false, which leads the renderer to call Draw; Draw builds the outline triangles and
 * queues them under a temporary pixel projection. Message reading and writing add the ink width
 * and colour to what the base effect stores.
 */
#include "core/model/TInkingEffect.h"

#include "core/model/TSilhouette.h"
#include "core/p3dfile/P3dConverters.h"
#include "core/render/TDrawCache.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererImpl.h"
#include "effect.pb.h"

namespace KS50 {

TInkingEffect::TInkingEffect() { TBasicEffect::SetDefaults(); }

TInkingEffect::~TInkingEffect() = default;

boost::shared_ptr<TEffect> TInkingEffect::Create() { return boost::shared_ptr<TEffect>(new TInkingEffect()); }

bool TInkingEffect::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TInkingEffect>() || T3dEffect::IsKindOf(id);
}

bool TInkingEffect::IsKindOf(TClassIdInt id) const { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }

boost::shared_ptr<TEffect> TInkingEffect::Clone() const {
    return boost::shared_ptr<TEffect>(new TInkingEffect(*this));
}

bool TInkingEffect::Apply(TRendererImpl* impl, TRenderer* renderer) {
    TMaterial ink;
    // Every material colour is the ink colour, so lighting has no other surface colour to bring
    // in.
    ink.diffuse = ink.ambient = ink.specular = ink.emissive = mInkColor;
    ink.shininess = 0;
    SetMaterial(ink);
    SetAmbientColor(mInkColor);
    SetUseOwnAmbient(true);
    // Runs after the material and ambient are set, so that it works with them, and before the
    // shade and cull calls, so that those have the last word.
    T3dEffect::Apply(impl, renderer);
    if (impl) {
        impl->SetShadeModel(kShadeFlat);
        impl->SetCullMode(kCullNone);
    }
    return false;
}

void TInkingEffect::Draw(TRenderer* renderer, int, const TVertexSet& set, const uint16_t* indices,
                         int indexCount) {
    // The cast to TVert below is only valid for this vertex type.
    if (!renderer || set.type != kVertexLit3d || set.count <= 0 || !set.vertices) return;
    TSilhouette silhouette(mInkWidth, mInkColor.x, mInkColor.y, mInkColor.z, mInkColor.w);
    int count = 0;
    TLitVert* outline =
        silhouette.Build(static_cast<const TVert*>(set.vertices), set.count, indices, indexCount, &count);

    // Held as copies, so the setters below cannot change what is restored at the end.
    const TMat4 world = renderer->GetWorldMatrix();
    const TMat4 view = renderer->GetViewMatrix();
    const TMat4 projection = renderer->GetProjectionMatrix();
    renderer->SetWorldMatrix(TMat4());
    renderer->SetViewMatrix(TMat4());
    const TRect viewport = renderer->GetViewport();
    TMat4 screen;
    // Maps pixels to the screen with y = 0 at the top. Only the viewport's size counts: left 100
    // and right 900 give a width of 800.
    screen.SetOrtho(0, static_cast<float>(viewport.right - viewport.left),
                    static_cast<float>(viewport.bottom - viewport.top), 0, 0, 1);
    renderer->SetProjectionMatrix(screen);
    if (count > 0 && renderer->GetDrawCache())
        renderer->GetDrawCache()->AddVertices(kPrimTriangleList, TVertexSet(kVertexLit2d, outline, count));
    renderer->SetWorldMatrix(world);
    renderer->SetViewMatrix(view);
    renderer->SetProjectionMatrix(projection);
}

void TInkingEffect::WriteMessage(KsProtoBuf::Effect& message) const {
    T3dEffect::WriteMessage(message);
    KsProtoBuf::InkingEffect& part = *message.mutable_inking_effect();
    part.set_ink_width(mInkWidth);
    WriteColorToProto(mInkColor, *part.mutable_ink_color());
}

void TInkingEffect::ReadMessage(const str& modelFileName, const KsProtoBuf::Effect& message) {
    T3dEffect::ReadMessage(modelFileName, message);
    const KsProtoBuf::InkingEffect& part = message.inking_effect();
    mInkWidth = part.ink_width();
    ReadColorFromProto(part.ink_color(), mInkColor);
}

// Has to run before a model file with inking effects is read, since it installs the creator used
// for them.
void RegisterInkingEffect() { TEffect::SetInkingCreator(&TInkingEffect::Create); }

}  // namespace KS50
