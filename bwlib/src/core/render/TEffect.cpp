#include "core/render/TEffect.h"

#include "core/foundation/LogLine.h"
#include "core/foundation/str.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererImpl.h"
#include "core/texture/TTexture.h"

namespace KS50 {

namespace {

bool SameColor(const TVec4& a, const TVec4& b) { return a == b; }

bool SameMaterial(const TMaterial& a, const TMaterial& b) {
    return SameColor(a.diffuse, b.diffuse) && SameColor(a.ambient, b.ambient) &&
           SameColor(a.specular, b.specular) && SameColor(a.emissive, b.emissive) &&
           a.shininess == b.shininess;
}

bool SameLight(const TLight& a, const TLight& b) {
    return a.type == b.type && a.diffuse == b.diffuse && a.specular == b.specular && a.ambient == b.ambient &&
           a.position == b.position && a.direction == b.direction && a.range == b.range &&
           a.attenuation0 == b.attenuation0 && a.attenuation1 == b.attenuation1 &&
           a.attenuation2 == b.attenuation2 && a.reserved0 == b.reserved0 && a.reserved1 == b.reserved1 &&
           a.enabled == b.enabled;
}

void DisableAll(TLight* lights, int count) {
    for (int i = 0; i < count; ++i) lights[i].enabled = false;
}

// Sets the enabled ones of the effect's own lights first, then the renderer's
// enabled lights, up to maxLights back-end lights in all.
void ApplyLights(TRendererImpl* impl, TRenderer* renderer, const TLight* own, int ownCount, int maxLights) {
    int counter = 0;
    for (int i = 0; i < ownCount; ++i) {
        if (!own[i].enabled) continue;
        impl->SetLight(counter, &own[i]);
        ++counter;
    }
    if (!renderer) return;
    for (const TLight& light : renderer->GetLights()) {
        if (counter >= maxLights) break;
        if (!light.enabled) continue;
        impl->SetLight(counter, &light);
        ++counter;
    }
}

bool LightIndexValid(const char* owner, int index, int count) {
    if (index >= 0 && index < count) return true;
    LogLine(str::sprintf("%s::SetLight: light index %d is outside 0..%d", owner, index, count - 1).c_str());
    return false;
}

}  // namespace

// ---- TEffect ----

TEffect::TEffect(const TEffect& other)
    : boost::enable_shared_from_this<TEffect>(),
      mNext(other.mNext),
      mBlendMode(other.mBlendMode),
      mCullMode(other.mCullMode),
      mColorWrite(other.mColorWrite),
      mAlphaWrite(other.mAlphaWrite),
      mDepthTest(other.mDepthTest),
      mDepthWrite(other.mDepthWrite),
      mAlphaRef(other.mAlphaRef),
      mChanged(other.mChanged) {}

TEffect::~TEffect() = default;

boost::shared_ptr<TEffect> TEffect::Create() { return boost::shared_ptr<TEffect>(new TEffect()); }

bool TEffect::IsKindOf(TClassIdFn id) const { return id == ClassIdOf<TEffect>(); }

bool TEffect::IsKindOf(TClassIdInt id) const { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }

boost::shared_ptr<TEffect> TEffect::Clone() const { return boost::shared_ptr<TEffect>(new TEffect(*this)); }

bool TEffect::Apply(TRendererImpl* impl, TRenderer*) {
    if (!impl) return true;
    impl->SetBlendMode(mBlendMode);
    impl->SetColorWrite(mColorWrite);
    impl->SetAlphaWrite(mAlphaWrite);
    impl->SetAlphaRef(mAlphaRef);
    impl->SetCullMode(mCullMode);
    impl->SetDepthTest(mDepthTest);
    impl->SetDepthWrite(mDepthWrite);
    return true;
}

void TEffect::Draw(TRenderer*, int, const TVertexSet&, const uint16_t*, int) {}

bool TEffect::HasChanged() {
    // Iterative, so a long chain cannot deepen the stack.
    for (TEffect* effect = this; effect; effect = effect->mNext.get()) {
        if (effect->mChanged) {
            effect->mChanged = false;
            return true;
        }
    }
    return false;
}

void TEffect::SetDefaults() {
    mCullMode = kCullClockwise;
    mDepthTest = true;
    mDepthWrite = true;
}

boost::shared_ptr<TTexture> TEffect::GetTexture() const { return boost::shared_ptr<TTexture>(); }

void TEffect::SetNext(const boost::shared_ptr<TEffect>& next) {
    if (next == mNext) return;
    mNext = next;
    mChanged = true;
}

void TEffect::SetBlendMode(int32_t mode) {
    Update(mBlendMode, mode);
    const uint8_t reference = (mode == kBlendOpaque || mode == kBlendCopy) ? 0 : 1;
    Update(mAlphaRef, reference);
}

void TEffect::SetCullMode(int32_t mode) { Update(mCullMode, mode); }

void TEffect::SetColorWrite(bool on) { Update(mColorWrite, on); }

void TEffect::SetAlphaWrite(bool on) { Update(mAlphaWrite, on); }

void TEffect::SetDepthTest(bool on) { Update(mDepthTest, on); }

void TEffect::SetDepthWrite(bool on) { Update(mDepthWrite, on); }

// ---- TBasicEffect ----

TBasicEffect::~TBasicEffect() = default;

bool TBasicEffect::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TBasicEffect>() || TEffect::IsKindOf(id);
}

bool TBasicEffect::IsKindOf(TClassIdInt id) const { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }

boost::shared_ptr<TEffect> TBasicEffect::Clone() const {
    return boost::shared_ptr<TEffect>(new TBasicEffect(*this));
}

bool TBasicEffect::Apply(TRendererImpl* impl, TRenderer* renderer) {
    if (impl) {
        impl->SetFilter(mFilter);
        impl->SetWrap(mWrapS, mWrapT, 0);
    }
    return TEffect::Apply(impl, renderer);
}

void TBasicEffect::SetDefaults() {
    mWrapS = kWrapRepeat;
    mWrapT = kWrapRepeat;
    TEffect::SetDefaults();
}

void TBasicEffect::SetFilter(int32_t filter) { Update(mFilter, filter); }

void TBasicEffect::SetWrap(int32_t wrapS, int32_t wrapT) {
    Update(mWrapS, wrapS);
    Update(mWrapT, wrapT);
}

// ---- T2dEffect ----

T2dEffect::~T2dEffect() = default;

boost::shared_ptr<TEffect> T2dEffect::Create() { return boost::shared_ptr<TEffect>(new T2dEffect()); }

bool T2dEffect::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<T2dEffect>() || TBasicEffect::IsKindOf(id);
}

bool T2dEffect::IsKindOf(TClassIdInt id) const { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }

boost::shared_ptr<TEffect> T2dEffect::Clone() const {
    return boost::shared_ptr<TEffect>(new T2dEffect(*this));
}

// ---- T3dEffect ----

T3dEffect::T3dEffect() {
    DisableAll(mLights, kLightCount);
    TBasicEffect::SetDefaults();
}

T3dEffect::~T3dEffect() = default;

boost::shared_ptr<TEffect> T3dEffect::Create() { return boost::shared_ptr<TEffect>(new T3dEffect()); }

bool T3dEffect::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<T3dEffect>() || TBasicEffect::IsKindOf(id);
}

bool T3dEffect::IsKindOf(TClassIdInt id) const { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }

boost::shared_ptr<TEffect> T3dEffect::Clone() const {
    return boost::shared_ptr<TEffect>(new T3dEffect(*this));
}

bool T3dEffect::Apply(TRendererImpl* impl, TRenderer* renderer) {
    const bool result = TBasicEffect::Apply(impl, renderer);
    if (!impl) return result;
    impl->SetMaterial(mMaterial);
    impl->SetShadeModel(mShadeModel);
    if (mUseOwnAmbient) {
        impl->SetAmbient(mAmbientColor);
    } else if (renderer) {
        impl->SetAmbient(renderer->GetAmbientColor());
    }
    ApplyLights(impl, renderer, mLights, kLightCount, kLightCount);
    return result;
}

void T3dEffect::SetMaterial(const TMaterial& material) {
    if (SameMaterial(mMaterial, material)) return;
    mMaterial = material;
    MarkChanged();
}

void T3dEffect::SetLight(int index, const TLight& light) {
    if (!LightIndexValid("T3dEffect", index, kLightCount)) return;
    if (SameLight(mLights[index], light)) return;
    mLights[index] = light;
    MarkChanged();
}

const TLight& T3dEffect::GetLight(int index) const {
    return mLights[(index >= 0 && index < kLightCount) ? index : 0];
}

void T3dEffect::SetAmbientColor(const TVec4& color) { Update(mAmbientColor, color); }

void T3dEffect::SetUseOwnAmbient(bool on) { Update(mUseOwnAmbient, on); }

// ---- TToonShadingEffect ----

TToonShadingEffect::TToonShadingEffect() {
    DisableAll(mLights, kLightCount);
    TEffect::SetDefaults();
}

TToonShadingEffect::~TToonShadingEffect() = default;

boost::shared_ptr<TEffect> TToonShadingEffect::Create() {
    return boost::shared_ptr<TEffect>(new TToonShadingEffect());
}

bool TToonShadingEffect::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TToonShadingEffect>() || TEffect::IsKindOf(id);
}

bool TToonShadingEffect::IsKindOf(TClassIdInt id) const { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }

boost::shared_ptr<TEffect> TToonShadingEffect::Clone() const {
    return boost::shared_ptr<TEffect>(new TToonShadingEffect(*this));
}

bool TToonShadingEffect::Apply(TRendererImpl* impl, TRenderer* renderer) {
    if (impl) {
        impl->SetToonTexture(mShadingTexture);
        impl->SetTexture(renderer ? renderer->ResolveTexture(mTexture) : mTexture);
        ApplyLights(impl, renderer, mLights, kLightCount, kLightCount);
        if (mUseOwnAmbient) impl->SetAmbient(mAmbientColor);
        impl->SetMaterial(mMaterial);
        impl->SetShadeModel(3);
    }
    return TEffect::Apply(impl, renderer);
}

void TToonShadingEffect::SetMaterial(const TMaterial& material) {
    if (SameMaterial(mMaterial, material)) return;
    mMaterial = material;
    MarkChanged();
}

void TToonShadingEffect::SetLight(int index, const TLight& light) {
    if (!LightIndexValid("TToonShadingEffect", index, kLightCount)) return;
    if (SameLight(mLights[index], light)) return;
    mLights[index] = light;
    MarkChanged();
}

const TLight& TToonShadingEffect::GetLight(int index) const {
    return mLights[(index >= 0 && index < kLightCount) ? index : 0];
}

void TToonShadingEffect::SetAmbientColor(const TVec4& color) { Update(mAmbientColor, color); }

void TToonShadingEffect::SetUseOwnAmbient(bool on) { Update(mUseOwnAmbient, on); }

}  // namespace KS50
