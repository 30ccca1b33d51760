/*
 * Holds the render state for a batch and pushes it to the back end. Setters store a value and
 * raise mChanged only when it differs; HasChanged finds and clears that flag along the mNext
 * chain. Apply then sends the stored state, each subclass adding its own share to that of its base
 * class. The second half converts effects to and from model-file messages: CreateFromMessage picks
 * a class, its virtual ReadMessage fills it in, and the TEffect part of that read calls
 * CreateFromMessage again for the next effect in the chain.
 */
#include "core/render/TEffect.h"

#include <cstring>

#include "core/foundation/LogLine.h"
#include "core/p3dfile/P3dConverters.h"
#include "effect.pb.h"
#include "core/foundation/str.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererImpl.h"
#include "core/texture/TTexture.h"

namespace KS50 {

namespace {

bool SameColor(const TVec4& a, const TVec4& b) { return a == b; }

// Decides whether SetMaterial stores anything at all. A field added to TMaterial has to be
// compared here as well, or a change in that field alone would be taken for no change and dropped.
bool SameMaterial(const TMaterial& a, const TMaterial& b) {
    return SameColor(a.diffuse, b.diffuse) && SameColor(a.ambient, b.ambient) &&
           SameColor(a.specular, b.specular) && SameColor(a.emissive, b.emissive) &&
           a.shininess == b.shininess;
}

// The same gate for SetLight, so every field that matters must be listed. Two disabled lights that
// differ in another field still count as different, and storing one over the other raises the
// changed flag.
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
    // Counts back-end slots, not array positions, so enabled lights are packed without gaps. With
    // own lights 0 and 2 enabled and a maximum of 4, they take slots 0 and 1; of three enabled
    // renderer lights the first two take slots 2 and 3, and the third is left out.
    int counter = 0;
    // This loop doesn't test maxLights. It relies on ownCount being no larger than maxLights,
    // which holds because both callers pass kLightCount for the two.
    for (int i = 0; i < ownCount; ++i) {
        if (!own[i].enabled) continue;
        impl->SetLight(counter, &own[i]);
        ++counter;
    }
    // Without a renderer, the effect's own lights are the only ones set.
    if (!renderer) return;
    for (const TLight& light : renderer->GetLights()) {
        if (counter >= maxLights) break;
        if (!light.enabled) continue;
        impl->SetLight(counter, &light);
        ++counter;
    }
}

// Must run before the light array is indexed, since the callers use the index directly once this
// returns true. Index 4 with a count of 4 logs "T3dEffect::SetLight: light index 4 is outside
// 0..3" and returns false.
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

// Each class compares its own id and then asks its base class, so an object answers true for its
// own class and for its ancestors up to TEffect.
bool TEffect::IsKindOf(TClassIdFn id) const { return id == ClassIdOf<TEffect>(); }

// Converts the integer form of an id and calls the other overload virtually, so the most derived
// class answers. Subclasses override both overloads, because declaring just one would hide the
// other from calls made through the subclass type.
bool TEffect::IsKindOf(TClassIdInt id) const { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }

// The copy takes over the changed flag too, so a clone of a changed effect starts out changed.
// Each subclass needs its own override, otherwise cloning it would yield only the base part. The
// copy constructor is protected, hence the plain new inside a member.
boost::shared_ptr<TEffect> TEffect::Clone() const { return boost::shared_ptr<TEffect>(new TEffect(*this)); }

bool TEffect::Apply(TRendererImpl* impl, TRenderer*) {
    // With no back end there is nothing to set, yet the answer is still true, which is the
    // batching answer.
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

// Assigns the fields directly instead of through Update, so the changed flag stays as it was.
// Blend mode and the write masks for colour and alpha are not touched.
void TEffect::SetDefaults() {
    mCullMode = kCullClockwise;
    mDepthTest = true;
    mDepthWrite = true;
}

boost::shared_ptr<TTexture> TEffect::GetTexture() const { return boost::shared_ptr<TTexture>(); }

void TEffect::SetNext(const boost::shared_ptr<TEffect>& next) {
    // Compares pointers, not contents: setting an equal clone as the next effect counts as a
    // change, setting the same object again does not.
    if (next == mNext) return;
    mNext = next;
    mChanged = true;
}

void TEffect::SetBlendMode(int32_t mode) {
    Update(mBlendMode, mode);
    // Typed uint8_t to match mAlphaRef, because Update deduces one type from both arguments and an
    // int would not compile. Going from kBlendNormal to kBlendOpaque takes the reference from 1 to
    // 0; going on to kBlendAdditive takes it back to 1.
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

// Sends the filter and wrap modes but not mTexture. The null check guards only this class's own
// calls; the base is called either way and supplies the result.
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

// Both values go through Update, so a change in either direction alone is enough to raise the
// flag.
void TBasicEffect::SetWrap(int32_t wrapS, int32_t wrapT) {
    Update(mWrapS, wrapS);
    Update(mWrapT, wrapT);
}

// ---- T2dEffect ----

T2dEffect::~T2dEffect() = default;

// The constructor doesn't call SetDefaults, so a new 2D effect keeps the member initialisers:
// clamped wrapping, linear filter, no culling, and depth test and depth writes off.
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
    // Starts with no enabled lights of its own, which leaves all four slots to the renderer's
    // lights until SetLight stores an enabled one.
    DisableAll(mLights, kLightCount);
    // Replaces the initialisers that suit 2D drawing: wrapping goes from clamp to repeat, culling
    // from none to clockwise, and depth test and depth writes are turned on.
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
    // The base classes accept a null back end, but the calls below dereference it.
    if (!impl) return result;
    impl->SetMaterial(mMaterial);
    impl->SetShadeModel(mShadeModel);
    // With the own colour switched off and no renderer given, neither branch runs and the back end
    // keeps the ambient colour it had.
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
    // The range check comes first because the comparison after it already reads mLights[index].
    if (!LightIndexValid("T3dEffect", index, kLightCount)) return;
    if (SameLight(mLights[index], light)) return;
    mLights[index] = light;
    MarkChanged();
}

const TLight& T3dEffect::GetLight(int index) const {
    // Falls back to index 0 so that a reference to an existing light can be returned for any
    // index, without logging.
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
        // Unlike TBasicEffect, this effect hands its textures to the back end itself. The surface
        // texture passes through the renderer's ResolveTexture when there is a renderer and is
        // bound as it stands otherwise; the shading texture is always bound as it stands.
        impl->SetTexture(renderer ? renderer->ResolveTexture(mTexture) : mTexture);
        ApplyLights(impl, renderer, mLights, kLightCount, kLightCount);
        if (mUseOwnAmbient) impl->SetAmbient(mAmbientColor);
        impl->SetMaterial(mMaterial);
        impl->SetShadeModel(3);
    }
    // Runs last and also for a null back end, in which case it just returns true.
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

// Model-file messages. Message value 1 is every enum's "none".

namespace {

using KsProtoBuf::AbstractEffect;
using KsProtoBuf::BasicEffect;
using KsProtoBuf::Effect3d;

// Takes a plain int, so the unset value and any value without a case end up as kBlendNone.
int32_t BlendFromMessage(int value) {
    switch (value) {
        case AbstractEffect::BlendMode_Alpha: return TEffect::kBlendNormal;
        case AbstractEffect::BlendMode_Opaque: return TEffect::kBlendOpaque;
        case AbstractEffect::BlendMode_Additive: return TEffect::kBlendAdditive;
        case AbstractEffect::BlendMode_Subtractive: return TEffect::kBlendSubtractive;
        case AbstractEffect::BlendMode_Multiplicative: return TEffect::kBlendMultiplicative;
        default: return TEffect::kBlendNone;
    }
}

// Not a full inverse of BlendFromMessage: kBlendCopy (5) is written as unset and so reads back as
// kBlendNone (-1).
AbstractEffect::BlendMode BlendToMessage(int32_t mode) {
    switch (mode) {
        case TEffect::kBlendNormal: return AbstractEffect::BlendMode_Alpha;
        case TEffect::kBlendOpaque: return AbstractEffect::BlendMode_Opaque;
        case TEffect::kBlendAdditive: return AbstractEffect::BlendMode_Additive;
        case TEffect::kBlendSubtractive: return AbstractEffect::BlendMode_Subtractive;
        case TEffect::kBlendMultiplicative: return AbstractEffect::BlendMode_Multiplicative;
        default: return AbstractEffect::BlendMode_Unset;  // copy and separate alpha have no value
    }
}

int32_t CullFromMessage(int value) {
    switch (value) {
        case AbstractEffect::CullMode_None: return TEffect::kCullNone;
        case AbstractEffect::CullMode_CounterClockwise: return TEffect::kCullCounterClockwise;
        case AbstractEffect::CullMode_Clockwise: return TEffect::kCullClockwise;
        // This -1 has no named cull mode. CullToMessage turns it back into unset, so an unset mode
        // survives a read followed by a write.
        default: return -1;
    }
}

AbstractEffect::CullMode CullToMessage(int32_t mode) {
    // Covers the -1 from CullFromMessage, and 0. Positive values other than the two tested below
    // are written as clockwise, so 7 would read back as 3.
    if (mode <= 0) return AbstractEffect::CullMode_Unset;
    if (mode == TEffect::kCullNone) return AbstractEffect::CullMode_None;
    if (mode == TEffect::kCullCounterClockwise) return AbstractEffect::CullMode_CounterClockwise;
    return AbstractEffect::CullMode_Clockwise;
}

int32_t FilterFromMessage(int value) {
    switch (value) {
        case BasicEffect::Filter_Nearest: return TBasicEffect::kFilterNearest;
        case BasicEffect::Filter_Linear: return TBasicEffect::kFilterLinear;
        default: return TBasicEffect::kFilterNone;
    }
}

BasicEffect::Filter FilterToMessage(int32_t filter) {
    switch (filter) {
        case TBasicEffect::kFilterNearest: return BasicEffect::Filter_Nearest;
        case TBasicEffect::kFilterLinear: return BasicEffect::Filter_Linear;
        default: return BasicEffect::Filter_Unset;
    }
}

int32_t WrapFromMessage(int value) {
    switch (value) {
        case BasicEffect::WrapMode_Clamp: return TBasicEffect::kWrapClamp;
        case BasicEffect::WrapMode_Repeat: return TBasicEffect::kWrapRepeat;
        case BasicEffect::WrapMode_Mirror: return TBasicEffect::kWrapMirroredRepeat;
        default: return TBasicEffect::kWrapNone;
    }
}

BasicEffect::WrapMode WrapToMessage(int32_t wrap) {
    switch (wrap) {
        case TBasicEffect::kWrapClamp: return BasicEffect::WrapMode_Clamp;
        case TBasicEffect::kWrapRepeat: return BasicEffect::WrapMode_Repeat;
        case TBasicEffect::kWrapMirroredRepeat: return BasicEffect::WrapMode_Mirror;
        default: return BasicEffect::WrapMode_Unset;
    }
}

int32_t ShadeFromMessage(int value) {
    switch (value) {
        case Effect3d::ShadeMode_Flat: return T3dEffect::kShadeFlat;
        case Effect3d::ShadeMode_Smooth: return T3dEffect::kShadeSmooth;
        default: return T3dEffect::kShadeNone;
    }
}

// Any model other than flat or smooth, such as one stored through SetShadeModel, is written as
// unset and reads back as kShadeNone.
Effect3d::ShadeMode ShadeToMessage(int32_t model) {
    switch (model) {
        case T3dEffect::kShadeFlat: return Effect3d::ShadeMode_Flat;
        case T3dEffect::kShadeSmooth: return Effect3d::ShadeMode_Smooth;
        default: return Effect3d::ShadeMode_Unset;
    }
}

// Returns a reference to the single stored pointer, so SetInkingCreator can assign through it. It
// is null until a creator is installed.
TEffect::TInkingCreator& InkingCreator() {
    static TEffect::TInkingCreator creator = nullptr;
    return creator;
}

// The texture beside the model file first, then by its bare name.
boost::shared_ptr<TTexture> TextureBesideModel(const str& modelFileName, const std::string& textureName) {
    const char* bytes = modelFileName.c_str();
    const char* slash = strrchr(bytes, '/');
    // The folder is cut before the last slash, so the join below puts one back. For "models/a.p3d"
    // and texture "skin.png", the lookups are "models/skin.png" and then "skin.png".
    const str folder = slash ? str(bytes, static_cast<int>(slash - bytes)) : str();
    const str bare = ReadStringFromProto(textureName);
    if (boost::shared_ptr<TTexture> found = TTexture::Get(folder + str("/") + bare)) return found;
    return TTexture::Get(bare);
}

}  // namespace

// Returning the previous creator lets a caller put it back later. Passing null removes the current
// one.
TEffect::TInkingCreator TEffect::SetInkingCreator(TInkingCreator creator) {
    TInkingCreator previous = InkingCreator();
    InkingCreator() = creator;
    return previous;
}

boost::shared_ptr<TEffect> TEffect::CreateFromMessage(const str& modelFileName, const KsProtoBuf::Effect& message) {
    boost::shared_ptr<TEffect> effect;
    if (message.has_inking_effect()) {
        if (TInkingCreator creator = InkingCreator()) {
            effect = creator();
        } else {
            LogLine("TEffect : no outline effects can be made here; the outline effect is read as its other parts");
        }
    }
    // Also reached when an installed creator returned an empty pointer, so the message's other
    // parts still get their chance.
    if (!effect) {
        // The order of these tests matters, from most to least derived. A written T3dEffect also
        // carries the basic and abstract parts of its base classes, so testing either of those
        // first would pick the wrong case.
        if (message.has_toon_shading_effect()) {
            effect = TToonShadingEffect::Create();
        } else if (message.has_effect3d()) {
            effect = T3dEffect::Create();
        } else if (message.has_effect2d()) {
            effect = T2dEffect::Create();
        } else if (message.has_basic_effect()) {
            LogLine("An un-subclassed TBasicEffect was found in the p3d file.  TBasicEffects cannot be instantiated.");
            return effect;
        } else if (message.has_abstract_effect()) {
            effect = TEffect::Create();
        } else {
            return effect;
        }
    }
    // A virtual call, so the chosen class reads its own part and its base classes read theirs. A
    // chained message recurses through here, one level for each next effect.
    effect->ReadMessage(modelFileName, message);
    return effect;
}

void TEffect::WriteMessage(KsProtoBuf::Effect& message) const {
    AbstractEffect& part = *message.mutable_abstract_effect();
    part.set_depth_write(mDepthWrite);
    part.set_depth_test(mDepthTest);
    part.set_color_write(mColorWrite);
    part.set_blend_mode(BlendToMessage(mBlendMode));
    part.set_cull_mode(CullToMessage(mCullMode));
    // The nested message is created only when there is a next effect, because its mere presence
    // makes ReadMessage try to build one.
    if (mNext) mNext->WriteMessage(*message.mutable_next_effect());
}

void TEffect::ReadMessage(const str& modelFileName, const KsProtoBuf::Effect& message) {
    // Needs no presence check: protobuf returns a default instance for an absent part. The values
    // are stored directly, without raising the changed flag.
    const AbstractEffect& part = message.abstract_effect();
    mDepthWrite = part.depth_write();
    mDepthTest = part.depth_test();
    mColorWrite = part.color_write();
    mBlendMode = BlendFromMessage(part.blend_mode());
    mCullMode = CullFromMessage(part.cull_mode());
    if (message.has_next_effect()) {
        // Only a next effect that could be created is linked, and linking it raises the changed
        // flag through SetNext. If creation yields nothing, whatever is chained inside that nested
        // message isn't read either.
        if (boost::shared_ptr<TEffect> next = CreateFromMessage(modelFileName, message.next_effect())) SetNext(next);
    }
}

void TBasicEffect::WriteMessage(KsProtoBuf::Effect& message) const {
    BasicEffect& part = *message.mutable_basic_effect();
    part.set_filter(FilterToMessage(mFilter));
    part.set_wrap_s(WrapToMessage(mWrapS));
    part.set_wrap_t(WrapToMessage(mWrapT));
    // An effect without a texture leaves the field out, and ReadMessage then keeps the mTexture it
    // already has.
    if (mTexture) part.set_texture(WriteStringToProto(mTexture->GetName()));
    TEffect::WriteMessage(message);
}

void TBasicEffect::ReadMessage(const str& modelFileName, const KsProtoBuf::Effect& message) {
    const BasicEffect& part = message.basic_effect();
    mFilter = FilterFromMessage(part.filter());
    mWrapS = WrapFromMessage(part.wrap_s());
    mWrapT = WrapFromMessage(part.wrap_t());
    if (part.has_texture()) mTexture = TextureBesideModel(modelFileName, part.texture());
    TEffect::ReadMessage(modelFileName, message);
}

// Fills three parts in all, since the base calls add the basic and abstract ones. The effect's own
// lights are not written.
void T3dEffect::WriteMessage(KsProtoBuf::Effect& message) const {
    TBasicEffect::WriteMessage(message);
    Effect3d& part = *message.mutable_effect3d();
    WriteMaterialToProto(mMaterial, *part.mutable_material());
    part.set_use_color(mUseOwnAmbient);
    part.set_mode(ShadeToMessage(mShadeModel));
    // Written even when the own ambient colour is switched off, so the stored colour is kept along
    // with the flag.
    WriteColorToProto(mAmbientColor, *part.mutable_color());
}

// Leaves mLights untouched. An effect made by T3dEffect::Create and then read therefore still has
// its own lights disabled and is lit by the renderer's lights.
void T3dEffect::ReadMessage(const str& modelFileName, const KsProtoBuf::Effect& message) {
    TBasicEffect::ReadMessage(modelFileName, message);
    const Effect3d& part = message.effect3d();
    ReadMaterialFromProto(part.material(), mMaterial);
    mUseOwnAmbient = part.use_color();
    mShadeModel = ShadeFromMessage(part.mode());
    ReadColorFromProto(part.color(), mAmbientColor);
}

void TToonShadingEffect::WriteMessage(KsProtoBuf::Effect& message) const {
    KsProtoBuf::ToonShadingEffect& part = *message.mutable_toon_shading_effect();
    if (mTexture) part.set_texture(WriteStringToProto(mTexture->GetName()));
    if (mShadingTexture) part.set_luminance_map(WriteStringToProto(mShadingTexture->GetName()));
    part.set_use_color(mUseOwnAmbient);
    WriteColorToProto(mAmbientColor, *part.mutable_color());
    WriteMaterialToProto(mMaterial, *part.mutable_material());
    // Calling the base last here and first in T3dEffect gives the same kind of result, because
    // each class fills a separate part of the message.
    TEffect::WriteMessage(message);
}

void TToonShadingEffect::ReadMessage(const str& modelFileName, const KsProtoBuf::Effect& message) {
    const KsProtoBuf::ToonShadingEffect& part = message.toon_shading_effect();
    // Both textures are looked up by the stored name alone. The model file name is only passed on
    // to the base, which needs it for the next effect.
    if (part.has_texture()) mTexture = TTexture::Get(ReadStringFromProto(part.texture()));
    if (part.has_luminance_map()) mShadingTexture = TTexture::Get(ReadStringFromProto(part.luminance_map()));
    mUseOwnAmbient = part.use_color();
    ReadColorFromProto(part.color(), mAmbientColor);
    ReadMaterialFromProto(part.material(), mMaterial);
    TEffect::ReadMessage(modelFileName, message);
}

}  // namespace KS50
