#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/foundation/TClassId.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "core/render/TRenderTypes.h"

namespace KsProtoBuf {
class Effect;
}

namespace KS50 {

class TRenderer;
class TRendererImpl;
class TTexture;

// The render state the back end must be in before a batch is drawn. Effects
// chain: the renderer draws the same vertices once per effect of the chain.
// Setters compare first and raise the changed flag only on a real change, so
// the renderer flushes its batch only when the state really moves.
class TEffect : public boost::enable_shared_from_this<TEffect> {
public:
    KS50_CLASS_ID

    // Blend modes of the back end; kBlendNone leaves blending as it was.
    enum : int32_t {
        kBlendNone = -1,
        kBlendNormal = 0,
        kBlendOpaque = 1,
        kBlendAdditive = 2,
        kBlendSubtractive = 3,
        kBlendMultiplicative = 4,
        kBlendCopy = 5,
        kBlendNormalSeparateAlpha = 6,
    };
    // Cull modes: anything but kCullNone and kCullCounterClockwise culls clockwise.
    enum : int32_t {
        kCullNone = 1,
        kCullCounterClockwise = 2,
        kCullClockwise = 3,
    };

    TEffect() = default;
    TEffect& operator=(const TEffect&) = delete;

    static boost::shared_ptr<TEffect> Create();
    // The effect a model-file message describes, read from it: the most derived
    // part present picks the class. Empty for a message with no part, or with a
    // basic part alone (logged). Textures are looked for beside the model file
    // first.
    static boost::shared_ptr<TEffect> CreateFromMessage(const str& modelFileName, const KsProtoBuf::Effect& message);
    // Makes outline effects for the outline part of a message. Without one such a
    // message is read as its next most derived part (logged). Returns the
    // creator installed before.
    using TInkingCreator = boost::shared_ptr<TEffect> (*)();
    static TInkingCreator SetInkingCreator(TInkingCreator creator);

    virtual const char* GetClassName() const { return "TEffect"; }
    virtual bool IsKindOf(TClassIdFn id) const;
    virtual bool IsKindOf(TClassIdInt id) const;
    virtual ~TEffect();
    // A new effect of the same class sharing texture(s) and next effect.
    virtual boost::shared_ptr<TEffect> Clone() const;
    // Puts the back end into this effect's state. True: the renderer batches
    // the vertices; false: the renderer calls Draw with them instead.
    virtual bool Apply(TRendererImpl* impl, TRenderer* renderer);
    virtual void Draw(TRenderer* renderer, int kind, const TVertexSet& set, const uint16_t* indices,
                      int indexCount);
    // True once after a change of this effect or of any effect further down the
    // chain; clears only the flag it found set.
    virtual bool HasChanged();
    // The 3D defaults: culling clockwise, depth test and depth writes on.
    virtual void SetDefaults();
    virtual boost::shared_ptr<TTexture> GetTexture() const;
    // The texture without taking a reference, for comparing it on every draw.
    virtual const TTexture* PeekTexture() const { return GetTexture().get(); }
    // Fills the message parts this class owns, creating them on the way; a next
    // effect writes itself into the nested message.
    virtual void WriteMessage(KsProtoBuf::Effect& message) const;
    // Reads the parts this class owns; an absent part reads as its defaults.
    virtual void ReadMessage(const str& modelFileName, const KsProtoBuf::Effect& message);

    void SetNext(const boost::shared_ptr<TEffect>& next);
    const boost::shared_ptr<TEffect>& GetNext() const { return mNext; }

    // Opaque and copy switch the alpha test off; every other mode discards
    // fully transparent fragments.
    void SetBlendMode(int32_t mode);
    void SetCullMode(int32_t mode);
    void SetColorWrite(bool on);
    void SetAlphaWrite(bool on);
    void SetDepthTest(bool on);
    void SetDepthWrite(bool on);

    int32_t GetBlendMode() const { return mBlendMode; }
    int32_t GetCullMode() const { return mCullMode; }
    bool GetColorWrite() const { return mColorWrite; }
    bool GetAlphaWrite() const { return mAlphaWrite; }
    bool GetDepthTest() const { return mDepthTest; }
    bool GetDepthWrite() const { return mDepthWrite; }
    // 0: no alpha test; n: fragments pass with alpha >= n / 255.
    uint8_t GetAlphaRef() const { return mAlphaRef; }
    // Peeks at this effect's own flag without clearing it.
    bool IsChanged() const { return mChanged; }

protected:
    TEffect(const TEffect& other);

    // Stores value and raises the changed flag when it differs.
    template <class T>
    void Update(T& field, const T& value) {
        if (field == value) return;
        field = value;
        mChanged = true;
    }
    void MarkChanged() { mChanged = true; }

    boost::shared_ptr<TEffect> mNext;
    int32_t mBlendMode = kBlendNormal;
    int32_t mCullMode = kCullNone;
    bool mColorWrite = true;
    bool mAlphaWrite = true;
    bool mDepthTest = false;
    bool mDepthWrite = false;
    uint8_t mAlphaRef = 1;
    bool mChanged = false;
};

// An effect with a texture, a filter and wrap modes. Only its subclasses are
// created.
class TBasicEffect : public TEffect {
public:
    KS50_CLASS_ID

    enum : int32_t {
        kFilterNone = -1,
        kFilterNearest = 0,
        kFilterLinear = 1,
    };
    enum : int32_t {
        kWrapNone = -1,
        kWrapClamp = 0,
        kWrapRepeat = 1,
        kWrapMirroredRepeat = 2,
    };

    const char* GetClassName() const override { return "TBasicEffect"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    ~TBasicEffect() override;
    boost::shared_ptr<TEffect> Clone() const override;
    bool Apply(TRendererImpl* impl, TRenderer* renderer) override;
    // Wraps repeat, then TEffect's defaults.
    void SetDefaults() override;
    boost::shared_ptr<TTexture> GetTexture() const override { return mTexture; }
    const TTexture* PeekTexture() const override { return mTexture.get(); }
    void WriteMessage(KsProtoBuf::Effect& message) const override;
    void ReadMessage(const str& modelFileName, const KsProtoBuf::Effect& message) override;

    // Does not raise the changed flag: the renderer binds the texture on every
    // draw and its draw cache notices texture changes itself.
    void SetTexture(const boost::shared_ptr<TTexture>& texture) {
        if (mTexture != texture) mTexture = texture;
    }
    // Whether the effect draws with that texture, without taking a reference.
    bool HasTexture(const TTexture* texture) const { return mTexture.get() == texture; }
    void SetFilter(int32_t filter);
    void SetWrap(int32_t wrapS, int32_t wrapT);

    int32_t GetFilter() const { return mFilter; }
    int32_t GetWrapS() const { return mWrapS; }
    int32_t GetWrapT() const { return mWrapT; }

protected:
    TBasicEffect() = default;
    TBasicEffect(const TBasicEffect& other) = default;

    boost::shared_ptr<TTexture> mTexture;
    int32_t mFilter = kFilterLinear;
    int32_t mWrapS = kWrapClamp;
    int32_t mWrapT = kWrapClamp;
};

// The effect all 2D drawing shares through the renderer.
class T2dEffect : public TBasicEffect {
public:
    KS50_CLASS_ID

    T2dEffect() = default;

    static boost::shared_ptr<TEffect> Create();

    const char* GetClassName() const override { return "T2dEffect"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    ~T2dEffect() override;
    boost::shared_ptr<TEffect> Clone() const override;

protected:
    T2dEffect(const T2dEffect& other) = default;
};

// A lit, textured 3D effect with up to four lights of its own.
class T3dEffect : public TBasicEffect {
public:
    KS50_CLASS_ID

    static constexpr int kLightCount = 4;
    enum : int32_t {
        kShadeNone = -1,
        kShadeFlat = 1,
        kShadeSmooth = 2,
    };

    T3dEffect();

    static boost::shared_ptr<TEffect> Create();

    const char* GetClassName() const override { return "T3dEffect"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    ~T3dEffect() override;
    boost::shared_ptr<TEffect> Clone() const override;
    bool Apply(TRendererImpl* impl, TRenderer* renderer) override;
    void WriteMessage(KsProtoBuf::Effect& message) const override;
    void ReadMessage(const str& modelFileName, const KsProtoBuf::Effect& message) override;

    void SetMaterial(const TMaterial& material);
    // An index outside 0..3 is logged and ignored.
    void SetLight(int index, const TLight& light);
    void SetAmbientColor(const TVec4& color);
    // When off, Apply uses the renderer's ambient colour.
    void SetUseOwnAmbient(bool on);
    // Does not raise the changed flag.
    void SetShadeModel(int32_t model) { mShadeModel = model; }

    const TMaterial& GetMaterial() const { return mMaterial; }
    // Light 0 for an index outside 0..3.
    const TLight& GetLight(int index) const;
    const TVec4& GetAmbientColor() const { return mAmbientColor; }
    bool GetUseOwnAmbient() const { return mUseOwnAmbient; }
    int32_t GetShadeModel() const { return mShadeModel; }

protected:
    T3dEffect(const T3dEffect& other) = default;

    TMaterial mMaterial;
    TLight mLights[kLightCount];
    TVec4 mAmbientColor;
    bool mUseOwnAmbient = false;
    int32_t mShadeModel = kShadeSmooth;
};

// Toon shading: a surface texture, a ramp texture, up to three lights.
class TToonShadingEffect : public TEffect {
public:
    KS50_CLASS_ID

    static constexpr int kLightCount = 3;

    TToonShadingEffect();

    static boost::shared_ptr<TEffect> Create();

    const char* GetClassName() const override { return "TToonShadingEffect"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    ~TToonShadingEffect() override;
    boost::shared_ptr<TEffect> Clone() const override;
    bool Apply(TRendererImpl* impl, TRenderer* renderer) override;
    // The surface texture.
    boost::shared_ptr<TTexture> GetTexture() const override { return mTexture; }
    const TTexture* PeekTexture() const override { return mTexture.get(); }
    void WriteMessage(KsProtoBuf::Effect& message) const override;
    void ReadMessage(const str& modelFileName, const KsProtoBuf::Effect& message) override;

    // Neither texture setter raises the changed flag.
    void SetTexture(const boost::shared_ptr<TTexture>& texture) { mTexture = texture; }
    void SetShadingTexture(const boost::shared_ptr<TTexture>& texture) { mShadingTexture = texture; }
    void SetMaterial(const TMaterial& material);
    // An index outside 0..2 is logged and ignored.
    void SetLight(int index, const TLight& light);
    void SetAmbientColor(const TVec4& color);
    // When off, Apply leaves the back end's ambient colour alone.
    void SetUseOwnAmbient(bool on);

    const boost::shared_ptr<TTexture>& GetShadingTexture() const { return mShadingTexture; }
    const TMaterial& GetMaterial() const { return mMaterial; }
    // Light 0 for an index outside 0..2.
    const TLight& GetLight(int index) const;
    const TVec4& GetAmbientColor() const { return mAmbientColor; }
    bool GetUseOwnAmbient() const { return mUseOwnAmbient; }

protected:
    TToonShadingEffect(const TToonShadingEffect& other) = default;

    boost::shared_ptr<TTexture> mTexture;
    boost::shared_ptr<TTexture> mShadingTexture;
    TLight mLights[kLightCount];
    TMaterial mMaterial;
    bool mUseOwnAmbient = false;
    TVec4 mAmbientColor;
};

}  // namespace KS50
