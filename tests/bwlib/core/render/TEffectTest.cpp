/*
 * Checks how effects hold render state and hand it to a back end. Setters raise a changed flag
 * that HasChanged looks for along the chain of next effects, and Apply sends the state as a fixed
 * sequence of calls, which StateRecorder stores as text for comparison. Lights and the ambient
 * colour can also come from a TRenderer, which RendererWithLights sets up and tears down around a
 * test. Small numbers such as a light's range or a material's shininess serve as tags that show
 * which object arrived.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/foundation/LogLine.h"
#include "core/foundation/str.h"
#include "core/render/TEffect.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererImpl.h"

using namespace KS50;

namespace {

// A back end that writes down the effect-state calls in order.
class StateRecorder : public TRendererImpl {
public:
    // Each entry is the call's name followed by its values, so one vector comparison checks both
    // order and arguments.
    std::vector<std::string> calls;
    std::vector<TLight> lights;  // by the index handed to SetLight
    boost::shared_ptr<TTexture> texture, toonTexture;

    void SetBlendMode(int mode) override { Add("blend", mode); }
    void SetColorWrite(bool on) override { Add("colorwrite", on); }
    void SetAlphaWrite(bool on) override { Add("alphawrite", on); }
    void SetAlphaRef(uint8_t reference) override { Add("alpharef", reference); }
    void SetCullMode(int mode) override { Add("cull", mode); }
    void SetDepthTest(bool on) override { Add("depthtest", on); }
    void SetDepthWrite(bool on) override { Add("depthwrite", on); }
    void SetShadeModel(int model) override { Add("shade", model); }
    void SetFilter(int filter) override { Add("filter", filter); }
    void SetWrap(int s, int t, int unit) override {
        calls.push_back("wrap " + std::to_string(s) + " " + std::to_string(t) + " " + std::to_string(unit));
    }
    // Only the shininess is recorded, cut to an integer, so tests give each material its own whole
    // number there.
    void SetMaterial(const TMaterial& m) override { Add("material", int(m.shininess)); }
    // Records ten times the x component and the plain w, both cut to integers: (0.5, 0, 0, 1)
    // becomes "ambient 5 1".
    void SetAmbient(const TVec4& c) override {
        calls.push_back("ambient " + std::to_string(int(c.x * 10)) + " " + std::to_string(int(c.w)));
    }
    void SetLight(int index, const TLight* light) override {
        // The light is copied into its slot, so tests can examine it after Apply returns. The list
        // only grows: clearing calls does not clear it, and lights from an earlier Apply stay
        // until their index is written again.
        Add("light", index);
        if (int(lights.size()) <= index) lights.resize(index + 1);
        lights[index] = *light;
    }
    void SetTexture(const boost::shared_ptr<TTexture>& t) override {
        calls.push_back("texture");
        texture = t;
    }
    boost::shared_ptr<TTexture> GetTexture() const override { return texture; }
    void SetToonTexture(const boost::shared_ptr<TTexture>& t) override {
        calls.push_back("toontexture");
        toonTexture = t;
    }

    // The remaining overrides exist to make the class concrete. They record nothing, so calls
    // holds effect state and no frame or drawing calls.
    bool BeginFrame() override { return true; }
    void Flush(bool) override {}
    void EndFrame(bool) override {}
    bool Begin2dState() override { return true; }
    void End2dState() override {}
    void SetWorld(const TMat4&) override {}
    void SetView(const TMat4&) override {}
    void SetProjection(const TMat4&) override {}
    TMat4 GetWorld() const override { return TMat4(); }
    TMat4 GetView() const override { return TMat4(); }
    TMat4 GetProjection() const override { return TMat4(); }
    void SetOrtho(float, float) override {}
    void SetScissor(const TRect&) override {}
    void SetViewport(const TRect&) override {}
    TRect GetViewport() const override { return TRect(); }
    void ClearDepth() override {}
    bool BeginRenderTarget(const boost::shared_ptr<TTexture>&) override { return false; }
    void EndRenderTarget() override {}
    void DrawVertices(int, const TVertexSet&, const uint16_t*, int) override {}
    void FillRect(int, int, int, int, const TVec4&, const boost::shared_ptr<TTexture>&) override {}
    void ApplySetting(const str&, const str&) override {}
    str LookupResource(const str&) override { return str(); }

private:
    void Add(const char* what, int value) {
        calls.push_back(std::string(what) + " " + std::to_string(value));
    }
};

using Calls = std::vector<std::string>;

// The order matters as much as the values, since tests compare whole sequences. These are the
// values of a plain TEffect and of a new T2dEffect.
const Calls kBaseState2d = {"blend 0", "colorwrite 1", "alphawrite 1", "alpharef 1",
                            "cull 1",  "depthtest 0",  "depthwrite 0"};
// Differs from the 2D state in the cull mode and in having both depth test and depth write on.
const Calls kBaseState3d = {"blend 0", "colorwrite 1", "alphawrite 1", "alpharef 1",
                            "cull 3",  "depthtest 1",  "depthwrite 1"};

// Takes the first list by value, so the shared constants passed in are not altered.
Calls Join(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The range serves as the light's identity in the tests, because the recorder keeps the whole
// light but its call text shows only the slot.
TLight LightWithRange(float range, bool enabled = true) {
    TLight light;
    light.range = range;
    light.enabled = enabled;
    return light;
}

// A renderer over the back end that draws nothing, for its ambient colour,
// light list and texture resolution.
class RendererWithLights {
public:
    explicit RendererWithLights(const std::vector<TLight>& lights) {
        // The factory has to be replaced before GetInstance is called, or a renderer created there
        // would be built with the previous one.
        mPrevious = TRenderer::SetBackendFactory(nullptr);
        renderer = TRenderer::GetInstance();
        // Nothing in the engine fills the renderer's list; tests do it in place.
        const_cast<std::vector<TLight>&>(renderer->GetLights()) = lights;
    }
    ~RendererWithLights() {
        // Destroying comes first, so that no renderer made with the replaced factory outlives this
        // object once the earlier factory is back.
        TRenderer::Destroy();
        TRenderer::SetBackendFactory(mPrevious);
    }

    TRenderer* renderer = nullptr;

private:
    // The factory that was in place before the constructor ran; the destructor hands it back.
    TRenderer::TBackendFactory mPrevious = nullptr;
};

}  // namespace

// Pins the starting state of each class. The 2D effect starts with depth off, cull mode 1 and wrap
// 0, while the 3D effect starts with depth on, cull mode 3 and wrap 1; the toon effect shares the
// 3D cull and depth values.
TEST(TEffect, NewEffectDefaults) {
    const boost::shared_ptr<TEffect> e2 = T2dEffect::Create();
    const auto* d2 = static_cast<const T2dEffect*>(e2.get());
    EXPECT_EQ(d2->GetBlendMode(), 0);
    EXPECT_EQ(d2->GetCullMode(), 1);
    EXPECT_TRUE(d2->GetColorWrite());
    EXPECT_TRUE(d2->GetAlphaWrite());
    EXPECT_FALSE(d2->GetDepthTest());
    EXPECT_FALSE(d2->GetDepthWrite());
    EXPECT_EQ(d2->GetAlphaRef(), 1);
    EXPECT_EQ(d2->GetFilter(), 1);
    EXPECT_EQ(d2->GetWrapS(), 0);
    EXPECT_EQ(d2->GetWrapT(), 0);
    EXPECT_FALSE(d2->GetTexture());
    EXPECT_FALSE(d2->GetNext());
    // Filling in the defaults must not count as a change, or each new effect would report one
    // before anybody touched it.
    EXPECT_FALSE(d2->IsChanged());
    // Create has to place the object under a shared_ptr for this to work, and the pointer obtained
    // must share ownership with the one returned.
    EXPECT_EQ(e2->shared_from_this(), e2);

    const boost::shared_ptr<TEffect> e3 = T3dEffect::Create();
    const auto* d3 = static_cast<const T3dEffect*>(e3.get());
    EXPECT_EQ(d3->GetCullMode(), 3);
    EXPECT_TRUE(d3->GetDepthTest());
    EXPECT_TRUE(d3->GetDepthWrite());
    EXPECT_EQ(d3->GetWrapS(), 1);
    EXPECT_EQ(d3->GetWrapT(), 1);
    EXPECT_EQ(d3->GetShadeModel(), 2);
    EXPECT_FALSE(d3->GetUseOwnAmbient());
    EXPECT_FALSE(d3->IsChanged());
    for (int i = 0; i < T3dEffect::kLightCount; ++i) EXPECT_FALSE(d3->GetLight(i).enabled) << i;

    const boost::shared_ptr<TEffect> toon = TToonShadingEffect::Create();
    const auto* dt = static_cast<const TToonShadingEffect*>(toon.get());
    EXPECT_EQ(dt->GetCullMode(), 3);
    EXPECT_TRUE(dt->GetDepthTest());
    EXPECT_TRUE(dt->GetDepthWrite());
    for (int i = 0; i < TToonShadingEffect::kLightCount; ++i) EXPECT_FALSE(dt->GetLight(i).enabled) << i;
}

TEST(TEffect, SettersRaiseTheFlagOnlyOnRealChanges) {
    const boost::shared_ptr<TEffect> effect = T2dEffect::Create();
    auto& e = static_cast<T2dEffect&>(*effect);

    // Setting the blend mode also sets the alpha reference: mode 1 takes it from the default 1 to
    // 0.
    e.SetBlendMode(1);
    EXPECT_EQ(e.GetAlphaRef(), 0);
    EXPECT_TRUE(e.HasChanged());
    e.SetBlendMode(1);
    // HasChanged clears the flag it reports, so a true result here could only come from the
    // repeated call.
    EXPECT_FALSE(e.HasChanged());

    struct Case {
        int mode;
        int reference;
    };
    // Modes 1 and 5 give reference 0, the others listed give 1, including -1. Each mode differs
    // from the one before it, starting from the 1 set above, so each step has to raise the flag.
    for (const Case c : {Case{5, 0}, Case{2, 1}, Case{6, 1}, Case{1, 0}, Case{0, 1}, Case{-1, 1}}) {
        e.SetBlendMode(c.mode);
        EXPECT_EQ(e.GetAlphaRef(), c.reference) << "mode " << c.mode;
        EXPECT_TRUE(e.HasChanged()) << "mode " << c.mode;
    }

    // Every other setter: the first call with a new value changes, the repeat does not.
    const std::vector<std::pair<const char*, std::function<void()>>> setters = {
        {"cull", [&] { e.SetCullMode(3); }},
        {"colorwrite", [&] { e.SetColorWrite(false); }},
        {"alphawrite", [&] { e.SetAlphaWrite(false); }},
        {"depthtest", [&] { e.SetDepthTest(true); }},
        {"depthwrite", [&] { e.SetDepthWrite(true); }},
        {"filter", [&] { e.SetFilter(0); }},
        {"wrap", [&] { e.SetWrap(1, 2); }},
    };
    // The values in the table differ from a new 2D effect's, for example cull 3 against 1 and wrap
    // 1, 2 against 0, 0. Giving a setter its default value would make the first check fail.
    for (const auto& s : setters) {
        s.second();
        EXPECT_TRUE(e.HasChanged()) << s.first;
        s.second();
        EXPECT_FALSE(e.HasChanged()) << s.first;
    }
    EXPECT_EQ(e.GetWrapS(), 1);
    EXPECT_EQ(e.GetWrapT(), 2);

    // Texture and shade model do not count as changes; SetDefaults leaves the flag alone.
    e.SetTexture(boost::shared_ptr<TTexture>());
    e.SetDefaults();
    EXPECT_FALSE(e.HasChanged());
    const boost::shared_ptr<TEffect> e3 = T3dEffect::Create();
    static_cast<T3dEffect&>(*e3).SetShadeModel(1);
    EXPECT_FALSE(e3->HasChanged());
}

TEST(TEffect, HasChangedWalksTheChainAndClearsOnlyTheFlagFound) {
    const boost::shared_ptr<TEffect> first = T2dEffect::Create();
    const boost::shared_ptr<TEffect> second = T3dEffect::Create();
    const boost::shared_ptr<TEffect> third = TEffect::Create();
    // SetNext raises the flag of the effect it is called on, so first and second are now changed
    // and third is not.
    first->SetNext(second);
    second->SetNext(third);
    EXPECT_TRUE(first->HasChanged());  // first's own SetNext
    EXPECT_TRUE(second->IsChanged());  // untouched so far
    EXPECT_TRUE(first->HasChanged());  // now second's
    EXPECT_FALSE(second->IsChanged());
    EXPECT_FALSE(first->HasChanged());

    third->SetCullMode(2);
    second->SetDepthTest(false);
    // The walk stops at the first flag it finds. It clears second's and returns, leaving third's
    // for the following call; three effects changed at once would thus take three calls to drain.
    EXPECT_TRUE(first->HasChanged());
    EXPECT_FALSE(second->IsChanged());
    EXPECT_TRUE(third->IsChanged());
    EXPECT_TRUE(first->HasChanged());
    EXPECT_FALSE(first->HasChanged());

    first->SetNext(second);  // the same pointer again
    EXPECT_FALSE(first->HasChanged());
}

TEST(TEffect, CloneKeepsClassSharesTextureAndNextCopiesFields) {
    const boost::shared_ptr<TEffect> next = TEffect::Create();
    const boost::shared_ptr<TEffect> source = T3dEffect::Create();
    auto& s = static_cast<T3dEffect&>(*source);
    s.SetNext(next);
    s.SetBlendMode(2);
    s.SetFilter(0);
    s.SetWrap(2, 0);
    s.SetShadeModel(1);
    s.SetUseOwnAmbient(true);
    s.SetAmbientColor(TVec4(0.5f, 0.25f, 0, 1));
    // A default TLight is enabled, so storing one is enough to switch slot 2 on.
    s.SetLight(2, TLight());

    const boost::shared_ptr<TEffect> copy = source->Clone();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, source);
    EXPECT_STREQ(copy->GetClassName(), "T3dEffect");
    EXPECT_TRUE(copy->IsKindOf(ClassIdOf<T3dEffect>()));
    EXPECT_EQ(copy->shared_from_this(), copy);  // its own link, not the source's
    const auto& c = static_cast<const T3dEffect&>(*copy);
    // The copy points to the same next effect; the rest of the chain is not cloned, so a change
    // made to next is seen from both.
    EXPECT_EQ(c.GetNext(), next);
    // The source was changed by the setters above and its copy reports changed too.
    EXPECT_TRUE(c.IsChanged());
    EXPECT_EQ(c.GetBlendMode(), 2);
    EXPECT_EQ(c.GetFilter(), 0);
    EXPECT_EQ(c.GetWrapS(), 2);
    EXPECT_EQ(c.GetWrapT(), 0);
    EXPECT_EQ(c.GetShadeModel(), 1);
    EXPECT_TRUE(c.GetUseOwnAmbient());
    EXPECT_EQ(c.GetAmbientColor(), TVec4(0.5f, 0.25f, 0, 1));
    EXPECT_TRUE(c.GetLight(2).enabled);
    EXPECT_FALSE(c.GetLight(1).enabled);

    // Clearing the copy's flag leaves the source's.
    EXPECT_TRUE(copy->HasChanged());
    EXPECT_TRUE(source->IsChanged());

    const boost::shared_ptr<TEffect> shared2d = T2dEffect::Create();
    const boost::shared_ptr<TEffect> toon = TToonShadingEffect::Create();
    // The pointer is to the base class, so Clone must pick the class by the object's real type for
    // the names to match.
    for (const auto& e : {shared2d, toon, next}) {
        const boost::shared_ptr<TEffect> clone = e->Clone();
        EXPECT_STREQ(clone->GetClassName(), e->GetClassName());
    }
}

// The toon effect derives from TEffect without being a TBasicEffect, so code that casts to
// TBasicEffect has to test the class first. The 2D and 3D effects are both basic, but neither is a
// kind of the other.
TEST(TEffect, ClassIdentity) {
    const boost::shared_ptr<TEffect> plain = TEffect::Create();
    const boost::shared_ptr<TEffect> e2 = T2dEffect::Create();
    const boost::shared_ptr<TEffect> e3 = T3dEffect::Create();
    const boost::shared_ptr<TEffect> toon = TToonShadingEffect::Create();
    struct Case {
        // Holds a reference, not a copy; the four effects above outlive the table.
        const boost::shared_ptr<TEffect>& effect;
        const char* name;
        bool isBasic, is2d, is3d, isToon;
    };
    const Case cases[] = {
        {plain, "TEffect", false, false, false, false},
        {e2, "T2dEffect", true, true, false, false},
        {e3, "T3dEffect", true, false, true, false},
        {toon, "TToonShadingEffect", false, false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.effect->GetClassName(), c.name);
        EXPECT_TRUE(c.effect->IsKindOf(ClassIdOf<TEffect>())) << c.name;
        EXPECT_EQ(c.effect->IsKindOf(ClassIdOf<TBasicEffect>()), c.isBasic) << c.name;
        EXPECT_EQ(c.effect->IsKindOf(ClassIdOf<T2dEffect>()), c.is2d) << c.name;
        EXPECT_EQ(c.effect->IsKindOf(ClassIdOf<T3dEffect>()), c.is3d) << c.name;
        EXPECT_EQ(c.effect->IsKindOf(ClassIdOf<TToonShadingEffect>()), c.isToon) << c.name;
        // The integer form of a class id has to give the same answer as the typed one.
        EXPECT_EQ(c.effect->IsKindOf(AsClassIdInt(ClassIdOf<TBasicEffect>())), c.isBasic) << c.name;
    }
}

TEST(TEffectApply, BaseAndBasicOrder) {
    StateRecorder impl;
    // Apply accepts a null renderer; it then has only the effect's own values to send.
    EXPECT_TRUE(TEffect::Create()->Apply(&impl, nullptr));
    EXPECT_EQ(impl.calls, kBaseState2d);

    impl.calls.clear();
    const boost::shared_ptr<TEffect> effect = T2dEffect::Create();
    effect->SetBlendMode(5);
    EXPECT_TRUE(effect->Apply(&impl, nullptr));
    // A basic effect sends filter and wrap ahead of the base state. The list is spelled out
    // because mode 5 alters two entries of the usual state: the blend mode and, through it, the
    // alpha reference.
    EXPECT_EQ(impl.calls,
              Join({"filter 1", "wrap 0 0 0"}, {"blend 5", "colorwrite 1", "alphawrite 1", "alpharef 0",
                                                "cull 1", "depthtest 0", "depthwrite 0"}));
}

TEST(TEffectApply, ThreeDimensionalWithoutRendererUsesOwnStateOnly) {
    StateRecorder impl;
    const boost::shared_ptr<TEffect> effect = T3dEffect::Create();
    auto& e = static_cast<T3dEffect&>(*effect);
    TMaterial material;
    material.shininess = 7;
    e.SetMaterial(material);
    // Slots 1 and 3 are filled and 0 and 2 stay off. Enabled lights are packed together, so slot 1
    // goes out as light 0 and slot 3 as light 1.
    e.SetLight(1, LightWithRange(11));
    e.SetLight(3, LightWithRange(13));
    e.SetUseOwnAmbient(true);
    e.SetAmbientColor(TVec4(0.5f, 0, 0, 1));

    EXPECT_TRUE(effect->Apply(&impl, nullptr));
    // Material, shade model, ambient and lights follow the base state, in that order.
    EXPECT_EQ(impl.calls, Join(Join({"filter 1", "wrap 1 1 0"}, kBaseState3d),
                               {"material 7", "shade 2", "ambient 5 1", "light 0", "light 1"}));
    ASSERT_EQ(impl.lights.size(), 2u);
    EXPECT_EQ(impl.lights[0].range, 11);
    EXPECT_EQ(impl.lights[1].range, 13);

    // Without a renderer and without an own ambient colour, ambient is left alone.
    impl.calls.clear();
    e.SetUseOwnAmbient(false);
    e.SetLight(1, TLight());  // enabled
    effect->Apply(&impl, nullptr);
    // Lights come last, and two are still on: the replaced slot 1 and the untouched slot 3.
    EXPECT_EQ(impl.calls.back(), "light 1");
    EXPECT_EQ(std::count(impl.calls.begin(), impl.calls.end(), "ambient 5 1"), 0);
}

TEST(TEffectApply, ToonOrder) {
    StateRecorder impl;
    const boost::shared_ptr<TEffect> effect = TToonShadingEffect::Create();
    auto& e = static_cast<TToonShadingEffect&>(*effect);
    TMaterial material;
    material.shininess = 4;
    e.SetMaterial(material);
    // The slots are filled in reverse to show that lights go out in slot order, not in the order
    // they were set: 0 with range 20 first, then 2 with range 22.
    e.SetLight(2, LightWithRange(22));
    e.SetLight(0, LightWithRange(20));

    EXPECT_TRUE(effect->Apply(&impl, nullptr));
    // Unlike the 3D effect, the toon effect sends its own state before the base state, and its
    // lights before the material. Both texture calls are made although no texture was set.
    EXPECT_EQ(impl.calls,
              Join({"toontexture", "texture", "light 0", "light 1", "material 4", "shade 3"}, kBaseState3d));
    EXPECT_EQ(impl.lights[0].range, 20);
    EXPECT_EQ(impl.lights[1].range, 22);

    impl.calls.clear();
    e.SetUseOwnAmbient(true);
    e.SetAmbientColor(TVec4(0.3f, 0, 0, 1));
    effect->Apply(&impl, nullptr);
    // Seven calls precede the base state once the own ambient colour is on; it goes between the
    // lights and the material.
    EXPECT_EQ(
        Calls(impl.calls.begin(), impl.calls.begin() + 7),
        Calls({"toontexture", "texture", "light 0", "light 1", "ambient 3 1", "material 4", "shade 3"}));
}

TEST(TEffect, LightIndexOutsideTheRangeIsIgnored) {
    const boost::shared_ptr<TEffect> effect = T3dEffect::Create();
    auto& e = static_cast<T3dEffect&>(*effect);
    // The lambda captures nothing, so it can reach the list only because it is static. A static
    // list survives a repeated run of the test, hence the clear.
    static std::vector<std::string> logged;
    logged.clear();
    const TLogHook previous = SetLogHook([](const char* text) { logged.push_back(text); });
    e.SetLight(4, TLight());
    e.SetLight(-1, TLight());
    // The earlier hook goes back before the checks, so nothing logged later ends up in the list.
    SetLogHook(previous);
    EXPECT_EQ(logged, Calls({"T3dEffect::SetLight: light index 4 is outside 0..3",
                             "T3dEffect::SetLight: light index -1 is outside 0..3"}));
    // A refused index must leave the effect untouched, flag included.
    EXPECT_FALSE(effect->HasChanged());
    for (int i = 0; i < T3dEffect::kLightCount; ++i) EXPECT_FALSE(e.GetLight(i).enabled) << i;
    EXPECT_FALSE(e.GetLight(9).enabled);  // falls back to light 0
}

TEST(TEffectApply, OwnLightsFirstThenTheRenderersUpToTheLimit) {
    // Ranges name the lights: 1x are the effect's, 3x the renderer's.
    RendererWithLights world({LightWithRange(30), LightWithRange(31, false), LightWithRange(32),
                              LightWithRange(33), LightWithRange(34)});

    struct Case {
        const char* label;
        boost::shared_ptr<TEffect> effect;
        std::vector<float> expected;
    };
    const boost::shared_ptr<TEffect> e3 = T3dEffect::Create();
    static_cast<T3dEffect&>(*e3).SetLight(1, LightWithRange(11));
    static_cast<T3dEffect&>(*e3).SetLight(3, LightWithRange(13));
    const boost::shared_ptr<TEffect> full3 = T3dEffect::Create();
    for (int i = 0; i < 4; ++i) static_cast<T3dEffect&>(*full3).SetLight(i, LightWithRange(10 + i));
    const boost::shared_ptr<TEffect> toon = TToonShadingEffect::Create();
    static_cast<TToonShadingEffect&>(*toon).SetLight(2, LightWithRange(12));
    const boost::shared_ptr<TEffect> bare3 = T3dEffect::Create();

    // With slots 1 and 3 its own, the first effect takes 11 and 13, then 30; 31 is disabled and
    // skipped, 32 fills the fourth place, and 33 and 34 are left out. Four own lights leave no
    // room for the renderer's. The toon effect stops at three, so one own light leaves space for
    // 30 and 32.
    const Case cases[] = {
        {"3d, two own", e3, {11, 13, 30, 32}},
        {"3d, four own", full3, {10, 11, 12, 13}},
        {"3d, none own", bare3, {30, 32, 33, 34}},
        {"toon, one own", toon, {12, 30, 32}},
    };
    for (const Case& c : cases) {
        // A fresh recorder for each case, because its light list does not shrink and a longer
        // earlier result would spoil the size check.
        StateRecorder impl;
        EXPECT_TRUE(c.effect->Apply(&impl, world.renderer)) << c.label;
        ASSERT_EQ(impl.lights.size(), c.expected.size()) << c.label;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(impl.lights[i].range, c.expected[i]) << c.label;
        // The size of the list alone could hide a slot that was sent twice or skipped, since
        // growing it fills gaps with default lights. Counting the calls rules that out.
        EXPECT_EQ(std::count_if(impl.calls.begin(), impl.calls.end(),
                                [](const std::string& s) { return s.rfind("light", 0) == 0; }),
                  long(c.expected.size()))
            << c.label;
    }
}

TEST(TEffectApply, AmbientComesFromTheRendererUnlessOwn) {
    // The renderer has no lights and neither do the effects, so the ambient call is the last one a
    // 3D effect makes.
    RendererWithLights world({});
    const boost::shared_ptr<TEffect> effect = T3dEffect::Create();
    auto& e = static_cast<T3dEffect&>(*effect);
    e.SetAmbientColor(TVec4(0.5f, 0, 0, 1));

    StateRecorder impl;
    effect->Apply(&impl, world.renderer);
    // Skips nine calls, filter, wrap and the seven of the base state. The effect has a colour of
    // its own, but as its use is off, the renderer's colour is sent, recorded as 0 and -1.
    EXPECT_EQ(Calls(impl.calls.begin() + 9, impl.calls.end()),
              Calls({"material 0", "shade 2", "ambient 0 -1"}));

    impl.calls.clear();
    e.SetUseOwnAmbient(true);
    effect->Apply(&impl, world.renderer);
    EXPECT_EQ(impl.calls.back(), "ambient 5 1");

    // The toon effect leaves the ambient colour alone unless it has its own.
    impl.calls.clear();
    // Here a renderer is present and could supply a colour, so the absence of the call shows that
    // the toon effect does not ask for it.
    TToonShadingEffect::Create()->Apply(&impl, world.renderer);
    EXPECT_EQ(std::count_if(impl.calls.begin(), impl.calls.end(),
                            [](const std::string& s) { return s.rfind("ambient", 0) == 0; }),
              0);
}
