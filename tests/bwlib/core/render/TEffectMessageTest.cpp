/*
 * Checks the translation between effects and their protobuf messages in both directions. The parts
 * present in a message decide which class CreateFromMessage builds, value tables map the engine's
 * blend and cull numbers to message numbers, and a chain of effects is written out and read back
 * with its textures found by name. Messages that name no concrete class yield a null pointer, and
 * some of them log a line, so the tests count log lines as well.
 */
#include <gtest/gtest.h>

#include "core/assets/TAssetManager.h"
#include "core/render/TEffect.h"
#include "effect.pb.h"
#include "support/LogCapture.h"
#include "support/StubTexture.h"

using namespace KS50;

namespace {

// Supplies a name of its own, since WriteMessage has only the texture object from which to get the
// name it stores.
class NamedTexture : public StubTexture {
public:
    explicit NamedTexture(const char* name) : StubTexture(1, 1), mName(name) {}
    str GetName() const override { return mName; }

private:
    str mName;
};

// Returns the same pointer that was registered, so a test can check that a lookup by name yields
// this very object and not an equal one.
boost::shared_ptr<TTexture> Register(TAssetManager& manager, const char* name) {
    boost::shared_ptr<TTexture> texture(new NamedTexture(name));
    manager.RegisterAsset(name, texture, false);
    return texture;
}

const char* kUnsubclassed =
    "An un-subclassed TBasicEffect was found in the p3d file.  TBasicEffects cannot be instantiated.";

}  // namespace

// A more specific part wins over a general one: abstract and basic parts give way to the 2D and 3D
// parts, and the toon part beats both of those. The order in which parts are added does not
// matter, because a message records only which ones are present.
TEST(TEffectMessage, PrecedenceOfTheParts) {
    LogCapture log;
    struct Case {
        std::vector<int> parts;
        const char* className;  // null: no effect
    } cases[] = {
        {{1}, "TEffect"},
        {{2}, nullptr},
        {{1, 2, 3}, "T2dEffect"},
        {{2, 4}, "T3dEffect"},
        {{3, 4, 5}, "TToonShadingEffect"},
        {{}, nullptr},
        {{6}, nullptr},
        {{6, 4}, "T3dEffect"},
    };
    // Each mutable_ call marks its part as present even though no field in it is set, and presence
    // is what selects the class.
    for (const Case& c : cases) {
        KsProtoBuf::Effect message;
        for (int part : c.parts) {
            switch (part) {
                case 1:
                    message.mutable_abstract_effect();
                    break;
                case 2:
                    message.mutable_basic_effect();
                    break;
                case 3:
                    message.mutable_effect2d();
                    break;
                case 4:
                    message.mutable_effect3d();
                    break;
                case 5:
                    message.mutable_toon_shading_effect();
                    break;
                case 6:
                    message.mutable_inking_effect();
                    break;
            }
        }
        boost::shared_ptr<TEffect> effect = TEffect::CreateFromMessage("m.p3d", message);
        if (c.className) {
            ASSERT_TRUE(effect);
            EXPECT_STREQ(effect->GetClassName(), c.className);
        } else {
            EXPECT_FALSE(effect);
        }
    }
    // Only the case with the basic part alone logs this text; with a 2D or 3D part beside it, the
    // basic part merely supplies fields.
    EXPECT_EQ(LogCapture::Count(kUnsubclassed), 1);
    // Without an outline creator, an outline message logs one line and falls through.
    EXPECT_EQ(log.Get().size(), 3u);

    // The creator returns a T3dEffect on purpose: the message also holds a 2D part, so this class
    // name proves that the creator was used and ranks ahead of it.
    TEffect::TInkingCreator previous = TEffect::SetInkingCreator([] { return T3dEffect::Create(); });
    KsProtoBuf::Effect outline;
    outline.mutable_inking_effect();
    outline.mutable_effect2d();
    EXPECT_STREQ(TEffect::CreateFromMessage("m.p3d", outline)->GetClassName(), "T3dEffect");
    // The creator is shared by the whole process, so the earlier one must go back or later tests
    // would build outlines with this lambda.
    TEffect::SetInkingCreator(previous);
}

TEST(TEffectMessage, ValueTables) {
    // Engine modes 0 to 4 are stored as mode + 2, so 3 is written as 5 and read back as 3. Other
    // modes are stored as 1, which reads back as -1; modes 5 and 6 therefore do not survive a
    // round trip.
    struct Blend {
        int engine;
        int message;
        int back;
    } blends[] = {{0, 2, 0}, {1, 3, 1}, {2, 4, 2}, {3, 5, 3}, {4, 6, 4}, {5, 1, -1}, {6, 1, -1}, {-1, 1, -1}};
    for (const Blend& b : blends) {
        boost::shared_ptr<TEffect> effect = T3dEffect::Create();
        effect->SetBlendMode(b.engine);
        KsProtoBuf::Effect message;
        effect->WriteMessage(message);
        EXPECT_EQ(message.abstract_effect().blend_mode(), b.message) << b.engine;
        EXPECT_EQ(TEffect::CreateFromMessage("", message)->GetBlendMode(), b.back) << b.engine;
    }
    // Modes 1 to 3 are stored as mode + 1. An engine value of 7 is stored as 4, like 3, and so
    // comes back as 3, while 0 and -1 share the message value 1 and come back as -1.
    struct Cull {
        int engine;
        int message;
        int back;
    } culls[] = {{1, 2, 1}, {2, 3, 2}, {3, 4, 3}, {7, 4, 3}, {0, 1, -1}, {-1, 1, -1}};
    for (const Cull& c : culls) {
        boost::shared_ptr<TEffect> effect = TEffect::Create();
        effect->SetCullMode(c.engine);
        KsProtoBuf::Effect message;
        effect->WriteMessage(message);
        EXPECT_EQ(message.abstract_effect().cull_mode(), c.message) << c.engine;
        EXPECT_EQ(TEffect::CreateFromMessage("", message)->GetCullMode(), c.back) << c.engine;
    }
    // Filter, wraps and shade model, message to effect.
    KsProtoBuf::Effect message;
    message.mutable_basic_effect()->set_filter(KsProtoBuf::BasicEffect::Filter_Nearest);
    message.mutable_basic_effect()->set_wrap_s(KsProtoBuf::BasicEffect::WrapMode_Mirror);
    message.mutable_effect3d()->set_mode(KsProtoBuf::Effect3d::ShadeMode_Flat);
    // The static cast is valid because the 3D part makes CreateFromMessage build a T3dEffect.
    boost::shared_ptr<T3dEffect> read =
        boost::static_pointer_cast<T3dEffect>(TEffect::CreateFromMessage("", message));
    EXPECT_EQ(read->GetFilter(), TBasicEffect::kFilterNearest);
    EXPECT_EQ(read->GetWrapS(), TBasicEffect::kWrapMirroredRepeat);
    // wrap_t was left unset in the message, and an unset wrap reads as none.
    EXPECT_EQ(read->GetWrapT(), TBasicEffect::kWrapNone);
    EXPECT_EQ(read->GetShadeModel(), T3dEffect::kShadeFlat);
    // Absent booleans switch their state off.
    EXPECT_FALSE(read->GetColorWrite());
    EXPECT_FALSE(read->GetDepthTest());
}

TEST(TEffectMessage, EveryClassWritesAndReadsBack) {
    TAssetManager manager;
    LogCapture log;
    boost::shared_ptr<TTexture> wood = Register(manager, "models/wood.png");
    boost::shared_ptr<TTexture> ramp = Register(manager, "ramp.png");

    boost::shared_ptr<TEffect> base = T3dEffect::Create();
    T3dEffect& effect = static_cast<T3dEffect&>(*base);
    effect.SetTexture(wood);
    effect.SetFilter(TBasicEffect::kFilterNearest);
    effect.SetWrap(TBasicEffect::kWrapClamp, TBasicEffect::kWrapMirroredRepeat);
    TMaterial material;
    material.emissive = TVec4(1, 0, 0, 1);
    material.diffuse = TVec4(1, 1, 1, 1);
    material.shininess = 3;
    effect.SetMaterial(material);
    effect.SetUseOwnAmbient(true);
    effect.SetAmbientColor(TVec4(0, 0, 1, 1));
    effect.SetShadeModel(T3dEffect::kShadeFlat);
    effect.SetCullMode(TEffect::kCullNone);
    boost::shared_ptr<TEffect> toon = TToonShadingEffect::Create();
    static_cast<TToonShadingEffect&>(*toon).SetShadingTexture(ramp);
    static_cast<TToonShadingEffect&>(*toon).SetUseOwnAmbient(true);
    // The toon effect hangs off the 3D one, so a single WriteMessage on the head has to carry
    // both.
    effect.SetNext(toon);

    KsProtoBuf::Effect message;
    base->WriteMessage(message);
    // The texture name is the texture's own; read beside "models/chair.p3d" it is found first as
    // models/<name>.
    message.mutable_basic_effect()->set_texture("wood.png");
    boost::shared_ptr<TEffect> again = TEffect::CreateFromMessage("models/chair.p3d", message);
    ASSERT_TRUE(again);
    const T3dEffect& read = static_cast<const T3dEffect&>(*again);
    EXPECT_EQ(read.GetTexture(), wood);
    EXPECT_EQ(read.GetFilter(), TBasicEffect::kFilterNearest);
    EXPECT_EQ(read.GetWrapT(), TBasicEffect::kWrapMirroredRepeat);
    EXPECT_EQ(read.GetMaterial().emissive, material.emissive);
    EXPECT_EQ(read.GetMaterial().shininess, 3);
    EXPECT_TRUE(read.GetUseOwnAmbient());
    EXPECT_EQ(read.GetAmbientColor(), TVec4(0, 0, 1, 1));
    EXPECT_EQ(read.GetShadeModel(), T3dEffect::kShadeFlat);
    EXPECT_EQ(read.GetCullMode(), TEffect::kCullNone);
    // Never set above: it is the 3D default, and it must be written explicitly because an absent
    // boolean would read as off.
    EXPECT_TRUE(read.GetDepthTest());
    ASSERT_TRUE(read.GetNext());
    const TToonShadingEffect& next = static_cast<const TToonShadingEffect&>(*read.GetNext());
    EXPECT_STREQ(next.GetClassName(), "TToonShadingEffect");
    EXPECT_EQ(next.GetShadingTexture(), ramp);
    EXPECT_TRUE(next.GetUseOwnAmbient());

    // The bare name is tried when the model's folder has no such texture.
    message.mutable_basic_effect()->set_texture("ramp.png");
    EXPECT_EQ(TEffect::CreateFromMessage("models/chair.p3d", message)->GetTexture(), ramp);

    // A plain effect reads back; a 2D effect writes no 2D part and is refused.
    KsProtoBuf::Effect plain;
    TEffect::Create()->WriteMessage(plain);
    EXPECT_STREQ(TEffect::CreateFromMessage("", plain)->GetClassName(), "TEffect");
    KsProtoBuf::Effect flat;
    T2dEffect::Create()->WriteMessage(flat);
    // Drops earlier lines so that the count below covers this one refusal.
    log.Clear();
    EXPECT_FALSE(TEffect::CreateFromMessage("", flat));
    EXPECT_EQ(LogCapture::Count(kUnsubclassed), 1);
}
