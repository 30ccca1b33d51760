/*
 * Checks the model classes without a renderer: converters, meshes, animations, skeletons, skins,
 * models and cameras. Many tests follow one path: fill a protobuf message, build the object with
 * CreateFromMessage, look it up in a TAssetManager as "file<name>", then write it to a message
 * again. Others construct objects directly and compare sampled, blended or skinned values with
 * numbers worked out by hand. Skeletons need ApplyAnimations before UpdateWorldMatrices for a new
 * pose to show in the bones' world matrices, and a skin needs Skin called before its vertices are
 * read.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cmath>
#include <random>

#include "ModelTestKit.h"
#include "camera.pb.h"
#include "core/assets/TAssetManager.h"
#include "core/model/QuatMatrix.h"
#include "core/model/TCameraImpl.h"
#include "core/model/TMeshImpl.h"
#include "core/model/TSkeletalAnimation.h"
#include "core/model/TSkeleton.h"
#include "core/model/TSkinMesh.h"
#include "core/model/TSkinnedModel.h"
#include "core/p3dfile/P3dConverters.h"
#include "mesh.pb.h"
#include "model.pb.h"
#include "skeletalanimation.pb.h"
#include "skeleton.pb.h"
#include "skin.pb.h"
#include "support/LogCapture.h"

using namespace KS50;
using namespace model_test;

namespace {

// Builds a message with the four corners of a unit square, all of one colour and without normals.
// Callers choose the indices and may change the message before using it.
KsProtoBuf::Mesh TriangleMesh(const char* name, int vertexType, std::vector<uint32_t> indices) {
    KsProtoBuf::Mesh mesh;
    mesh.set_name(name);
    // Taking an int lets a test ask for type 4, which the mesh factory refuses.
    mesh.set_vertex_type(static_cast<KsProtoBuf::Mesh::VertexType>(vertexType));
    const TVec3 positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (const TVec3& p : positions) {
        KsProtoBuf::Vertex& v = *mesh.add_vertices();
        WriteVec3ToProto(p, *v.mutable_position());
        v.mutable_color()->set_argb(0xFF112233);
    }
    for (uint32_t i : indices) mesh.add_indices(i);
    return mesh;
}

// An animation instance with a fixed weight and time. Update does not move the time on; it only
// counts calls, which shows whether the skeleton used the instance.
class Instance : public TAnimationInstance {
public:
    Instance(const boost::shared_ptr<TAnimation>& animation, float weight, float time)
        : mAnimation(animation), mWeight(weight), mTime(time) {}
    boost::shared_ptr<TAnimation> GetAnimation() const override { return mAnimation; }
    float GetWeight() const override { return mWeight; }
    void Update() override { ++updates; }
    float GetTime() const override { return mTime; }
    int updates = 0;

private:
    boost::shared_ptr<TAnimation> mAnimation;
    float mWeight;
    float mTime;
};

}  // namespace

TEST(Converters, ColoursPrimitivesAndMatrices) {
    KsProtoBuf::Color color;
    // The packed order is alpha, red, green, blue from the top byte down, so 0xFF0000FF is opaque
    // blue.
    color.set_argb(0xFF0000FF);
    TVec4 rgba;
    ReadColorFromProto(color, rgba);
    ExpectNear(rgba, TVec4(0, 0, 1, 1));
    WriteColorToProto(TVec4(1, 0.5f, 0, 1), color);
    // 0.5 * 255 is 127.5 and is stored as 0x7F, so the fraction is cut off and not rounded up.
    EXPECT_EQ(color.argb(), 0xFFFF7F00u);

    EXPECT_EQ(DrawTypeFromProto(2), 6);
    EXPECT_EQ(DrawTypeToProto(6), 2);
    // Draw type 0 has no counterpart of its own and is written as 2, the same value as draw type
    // 6. Types 1 to 6 survive the round trip.
    EXPECT_EQ(DrawTypeToProto(0), 2);
    for (int kind = 1; kind <= 6; ++kind) EXPECT_EQ(DrawTypeFromProto(DrawTypeToProto(kind)), kind);

    TMaterial material;
    // Each part gets a different colour, so two parts swapped in the converters would show up. The
    // specular alpha of 0 checks that alpha is carried over too.
    material.diffuse = TVec4(1, 0, 0, 1);
    material.emissive = TVec4(0, 1, 0, 1);
    material.ambient = TVec4(0, 0, 1, 1);
    material.specular = TVec4(1, 1, 1, 0);
    material.shininess = 7;
    KsProtoBuf::Material mm;
    WriteMaterialToProto(material, mm);
    EXPECT_EQ(mm.ambient().argb(), 0xFF0000FFu);
    EXPECT_EQ(mm.emissive().argb(), 0xFF00FF00u);
    TMaterial back;
    ReadMaterialFromProto(mm, back);
    ExpectNear(back.diffuse, material.diffuse);
    ExpectNear(back.specular, material.specular);
    EXPECT_EQ(back.shininess, 7);

    TMat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    KsProtoBuf::Mat4 pm;
    WriteMat4ToProto(m, pm);
    // The sixteen values differ, so a transposed matrix would fail: the second element of the
    // second row is 6, where a transposed one would hold 6 too but the full memcmp below would not
    // match.
    EXPECT_EQ(pm.row2().y(), 6);
    EXPECT_EQ(pm.row4().w(), 16);
    TMat4 read;
    ReadMat4FromProto(pm, read);
    EXPECT_EQ(memcmp(&read, &m, sizeof m), 0);
    // An empty message overwrites the earlier contents with zeros; it does not yield an identity
    // matrix. The model and camera tests below rely on the same rule.
    ReadMat4FromProto(KsProtoBuf::Mat4(), read);
    EXPECT_EQ(read(0, 0), 0);
    EXPECT_EQ(read(3, 3), 0);
}

TEST(Meshes, ReadWriteAndNormals) {
    // The factories are not handed the manager, yet what they make is found in it, so it is
    // constructed before the first CreateFromMessage.
    TAssetManager manager;
    LogCapture log;
    // A coloured mesh keeps only the coloured array; indices keep their low 16 bits.
    boost::shared_ptr<TMesh> colored =
        TMeshImpl::CreateFromMessage("m", TriangleMesh("c", 2, {0, 1, 2, 65536 + 3}));
    ASSERT_TRUE(colored);
    EXPECT_EQ(colored->GetVertices(), nullptr);
    ASSERT_NE(colored->GetColoredVertices(), nullptr);
    EXPECT_EQ(colored->GetVertexCount(), 4);
    // 65539 cut to 16 bits is 65539 - 65536 = 3, a valid vertex.
    EXPECT_EQ(colored->GetIndices()[3], 3);
    EXPECT_EQ(colored->GetColoredVertices()[2].color.value, 0xFF112233u);
    EXPECT_EQ(manager.FindAsset("m<c>"), colored);

    // An index past the vertices after the cut makes no mesh, logged with its name.
    EXPECT_FALSE(TMeshImpl::CreateFromMessage("m", TriangleMesh("bad", 1, {0, 1, 70000})));
    // 70000 is cut to 70000 - 65536 = 4464, still far past the four vertices.
    ASSERT_EQ(log.Get().size(), 1u);
    EXPECT_NE(log.Get()[0].find("'bad'"), std::string::npos);
    // The last vertex is the highest index a mesh of four vertices takes.
    const struct {
        uint32_t index;
        bool made;
    } limits[] = {{3, true}, {4, false}, {65536 + 3, true}, {65536 + 4, false}};
    // The range check applies to the cut value: 65539 becomes 3 and passes, 65540 becomes 4 and
    // fails.
    for (const auto& limit : limits) {
        EXPECT_EQ(limit.made,
                  bool(TMeshImpl::CreateFromMessage("m", TriangleMesh("lim", 1, {0, 1, limit.index}))))
            << limit.index;
    }
    // The refused meshes in the loop logged lines of their own, so the log starts afresh here.
    log.Clear();
    EXPECT_FALSE(TMeshImpl::CreateFromMessage("m", TriangleMesh("bad4", 4, {0})));
    EXPECT_EQ(LogCapture::Count("TMeshImpl : Attempt to create a mesh with unknown vertex type 4"), 1);
    KsProtoBuf::Mesh empty;
    empty.set_name("e");
    // A message with a name but no vertices or indices makes no mesh.
    EXPECT_FALSE(TMeshImpl::CreateFromMessage("m", empty));

    // Normals: a strip of two triangles with zero normals; the second triangle is (1, 2, 3).
    boost::shared_ptr<TMesh> strip = TMeshImpl::CreateFromMessage("m", [] {
        KsProtoBuf::Mesh mesh = TriangleMesh("s", 1, {0, 1, 2, 3});
        mesh.set_primitive(KsProtoBuf::Mesh::Primitive_TriangleStrip);
        return mesh;
    }());
    ASSERT_TRUE(strip);
    const TVert* v = strip->GetVertices();
    // Triangle (0, 1, 2) has edges (1, 0, 0) and (0, 1, 0), whose cross product points to +z.
    // Triangle (1, 2, 3) has edges (-1, 1, 0) and (0, 1, 0), giving -z, because its winding is
    // taken as listed and not flipped for the strip. Vertices 0 and 3 each belong to one triangle
    // and show these directions unmixed.
    ExpectNear(v[0].normal, TVec3(0, 0, 1));
    ExpectNear(v[3].normal, TVec3(0, 0, -1));
    ExpectNear(v[1].normal, TVec3(0, 0, 0));  // +z and -z of equal area cancel
    // Lines keep zero normals; given normals stay.
    TVert* lineVerts = new TVert[2]();
    TMeshImpl lines("l", lineVerts, 2, {0, 1}, kPrimLineList);
    ExpectNear(lines.GetVertices()[0].normal, TVec3());
    TVert* given = new TVert[3]();
    given[1].position = TVec3(1, 0, 0);
    given[2].position = TVec3(0, 1, 0);
    // The face itself points to +z, so normals along x prove that given ones are not recomputed.
    for (int i = 0; i < 3; ++i) given[i].normal = TVec3(1, 0, 0);
    TMeshImpl kept("k", given, 3, {0, 1, 2}, kPrimTriangleList);
    ExpectNear(kept.GetVertices()[2].normal, TVec3(1, 0, 0));

    // Write and read back.
    KsProtoBuf::Mesh written;
    colored->WriteMessage(written);
    boost::shared_ptr<TMesh> again = TMeshImpl::CreateFromMessage("n", written);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetName(), str("c"));
    EXPECT_EQ(again->GetIndexCount(), 4);
    // Compares whole vertices byte for byte, so colour and any other field must survive as well as
    // the position.
    EXPECT_EQ(memcmp(again->GetColoredVertices(), colored->GetColoredVertices(), 4 * sizeof(TLitVert)), 0);
}

TEST(Skeletons, QuaternionMatrixRoundTrip) {
    // A fixed seed gives the same quaternions on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> d(-1, 1);
    for (int i = 0; i < 200; ++i) {
        TVec4 v(d(random), d(random), d(random), d(random));
        // Very short vectors are left out, since normalising them divides by a length near zero.
        if (v.Length() < 0.1f) continue;
        TQuat q(v.Normalize());
        TQuat back = RotationMatrixToQuat(QuatToRotationMatrix(q));
        // q and -q are the same rotation and the matrix cannot tell them apart, so the sign is
        // aligned before comparing.
        if (back.Dot(q) < 0) back = TQuat(-back);
        ExpectNear(back, q, 1e-3f);
    }
}

TEST(Animations, SamplingRulesAndChanges) {
    // Key k turns by k / 10 radians about z and moves by k along x.
    const auto turn = [](float k) { return TQuat(0, 0, std::sin(k * 0.05f), std::cos(k * 0.05f)); };
    TAnimationChannel channel;
    channel.name = "bone";
    // Rotation and translation both grow evenly with the key number, so a sample at key 5.5 must
    // have x = 5.5 and equal turn(5.5).
    for (int k = 0; k < 11; ++k) {
        channel.rotations.push_back(turn(float(k)));
        channel.translations.push_back(TVec3(float(k), 0, 0));
        channel.scales.push_back(TVec3(1, 1, 1));
    }
    TAnimationChannel single;
    single.name = "one";
    single.rotations = {TQuat(0, 0, 0, 1)};
    single.translations = {TVec3(5, 5, 5)};
    single.scales = {TVec3(1, 1, 1)};
    TAnimationChannel none;
    none.name = "none";
    TSkeletalAnimation animation("a", {single, channel, none}, 2.0f);
    // Eleven keys over 2 seconds give 11 / 2 = 5.5 keys per second. The count is the keys
    // themselves, not the ten gaps between them.
    EXPECT_FLOAT_EQ(animation.GetFrameRate(), 5.5f);
    TQuat r;
    TVec3 t, s;
    // Keys lie 1 / 5.5 s apart: key 10 at 1.818 s, and the animation's end
    // (2 s) holds it.
    struct Case {
        float time;
        float x;
    } cases[] = {{1.0f, 5.5f},    {2.0f, 10},          {3.0f, 10}, {-1.0f, 0},
                 {10 / 5.5f, 10}, {9.5f / 5.5f, 9.5f}, {1.9f, 10}};
    // The key position is time * 5.5, held within 0 to 10: 1.0 s falls halfway between keys 5 and
    // 6, 1.9 s gives 10.45 and stays at 10, and -1 s stays at key 0.
    for (const Case& c : cases) {
        ASSERT_TRUE(animation.Sample("bone", c.time, r, t, s));
        EXPECT_NEAR(t.x, c.x, 1e-4f) << c.time;
        ExpectNear(r, turn(c.x), 1e-4f);
    }
    // A channel with one key returns that key whatever the time.
    ASSERT_TRUE(animation.Sample("one", 1.3f, r, t, s));
    ExpectNear(t, TVec3(5, 5, 5));
    // Channel names are matched with case, and a channel without keys counts as not found.
    EXPECT_FALSE(animation.Sample("Bone", 1, r, t, s));
    EXPECT_FALSE(animation.Sample("none", 1, r, t, s));
    // The two quaternions are opposite in sign but mean the same rotation, so the midpoint must be
    // that rotation and not the zero sum of the two.
    ExpectNear(SlerpQuat(TQuat(0, 0, 0, 1), TQuat(0, 0, 0, -1), 0.5f), TQuat(0, 0, 0, 1));

    // A duration that is not a positive finite number samples key 0.
    for (float duration : {0.0f, -1.0f, NAN, INFINITY}) {
        TSkeletalAnimation odd("o", {channel}, duration);
        ASSERT_TRUE(odd.Sample("bone", 0.5f, r, t, s));
        EXPECT_EQ(t.x, 0) << duration;
    }

    EXPECT_TRUE(animation.IsKindOf(ClassIdOf<TSkeletalAnimation>()));
    EXPECT_TRUE(animation.IsKindOf(ClassIdOf<T3dAnimation>()));
    EXPECT_TRUE(animation.IsKindOf(ClassIdOf<TAnimation>()));
    EXPECT_TRUE(animation.IsKindOf(ClassIdOf<TAsset>()));

    // Written and read back; a short channel is left out with one line.
    TAssetManager manager;
    LogCapture log;
    KsProtoBuf::SkeletalAnimation message;
    animation.WriteMessage(message);
    // Channel 1 is "bone"; it now has 10 scales against 11 rotations and translations, so it is
    // dropped.
    message.mutable_channels(1)->mutable_scales()->RemoveLast();
    boost::shared_ptr<TAnimation> read = TSkeletalAnimation::CreateFromMessage("f", message);
    ASSERT_TRUE(read);
    EXPECT_EQ(log.Get().size(), 1u);
    EXPECT_EQ(manager.FindAsset("f<a>"), read);
    boost::shared_ptr<TSkeletalAnimation> skeletal = TAnimation::GetCast<TSkeletalAnimation>(read);
    ASSERT_TRUE(skeletal);
    EXPECT_EQ(skeletal->GetDuration(), 2.0f);
    ASSERT_EQ(skeletal->GetChannels().size(), 2u);
    // "none" moves up into the gap left by "bone". Its three key lists are equally long, all
    // empty, so it is not treated as short.
    EXPECT_EQ(skeletal->GetChannels()[1].name, str("none"));
    ASSERT_TRUE(skeletal->Sample("one", 0, r, t, s));
    ExpectNear(t, TVec3(5, 5, 5));
}

TEST(Skeletons, PosingBlendingAndParents) {
    // TBone takes the joint name, the node id, the parent's index and the local bind matrix, with
    // -1 marking a root. The tip's world offset is the sum along the chain, 1 + 1 = 2 in y.
    std::vector<TBone> bones = {TBone("rootJ", "root", -1, Translation(0, 1, 0)),
                                TBone("tipJ", "tip", 0, Translation(0, 1, 0))};
    TSkeleton skeleton("sk", bones);
    EXPECT_NEAR(skeleton.GetBones()[1].world(1, 3), 2, 1e-5f);

    auto makeAnimation = [](float x, float scale) {
        TAnimationChannel c;
        // Animation channels find their bone by node id, "root", and not by joint name, "rootJ".
        // Skins go by the joint name instead.
        c.name = "root";
        c.rotations = {TQuat(0, 0, 0, 1)};
        c.translations = {TVec3(x, 0, 0)};
        c.scales = {TVec3(scale, scale, scale)};
        TAnimationChannel tip = c;
        tip.name = "tip";
        return boost::shared_ptr<TAnimation>(new TSkeletalAnimation("x", {c, tip}, 1));
    };
    // Weights are divided by their sum, so 1 and 3 count as 0.25 and 0.75. The instance of weight
    // 0 takes no part and is not even updated; its x of 100 would stand out in the result.
    auto a1 = boost::make_shared<Instance>(makeAnimation(4, 2), 1.0f, 0.0f);
    auto a2 = boost::make_shared<Instance>(makeAnimation(8, 2), 3.0f, 0.0f);
    auto zero = boost::make_shared<Instance>(makeAnimation(100, 1), 0.0f, 0.0f);
    skeleton.ApplyAnimations({a1, a2, zero});
    // Blending only sets the bones' local parts; the world matrices checked below are rebuilt
    // here, parents before children.
    skeleton.UpdateWorldMatrices();
    EXPECT_EQ(zero->updates, 0);
    EXPECT_EQ(a1->updates, 1);
    const TBone& root = skeleton.GetBones()[0];
    EXPECT_NEAR(root.translation.x, 7, 1e-4f);  // 0.25 * 4 + 0.75 * 8
    // The root is not scaled; the child is.
    EXPECT_NEAR(root.world(0, 0), 1, 1e-5f);
    EXPECT_NEAR(skeleton.GetBones()[1].world(0, 0), 2, 1e-5f);

    // With no animations the bones return to their bind pose, so nothing of the blend above is
    // left over.
    skeleton.ApplyAnimations({});
    skeleton.UpdateWorldMatrices();
    EXPECT_NEAR(skeleton.GetBones()[1].world(1, 3), 2, 1e-5f);

    // Written and read back: names, parents, bind translations survive.
    KsProtoBuf::Skeleton message;
    skeleton.WriteMessage(message);
    // A parent of 0 is left unset by the writer and an unset parent reads back as 0. A root
    // therefore has to be written with an explicit -1.
    EXPECT_FALSE(message.bones(1).has_parent() && message.bones(1).parent() == 0);
    boost::shared_ptr<TSkeleton> read = TSkeleton::CreateFromMessage("f", message);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetBones()[1].parent, 0);
    EXPECT_EQ(read->GetBones()[0].parent, -1);
    EXPECT_EQ(read->GetBones()[1].nodeId, str("tip"));
    EXPECT_NEAR(read->GetBones()[1].world(1, 3), 2, 1e-5f);

    // A parent that is not an earlier bone rejects the skeleton.
    LogCapture log;
    // For bone 1 these are the bone itself, an index past the end, and a negative number other
    // than the root's -1. Each refusal logs one line.
    for (int parent : {1, 2, -2}) {
        message.mutable_bones(1)->set_parent(parent);
        EXPECT_FALSE(TSkeleton::CreateFromMessage("f", message)) << parent;
    }
    EXPECT_EQ(log.Get().size(), 3u);
}

TEST(Skins, BlendingAndUnsafeInfluences) {
    TVert* verts = new TVert[3]();
    for (int i = 0; i < 3; ++i) verts[i].normal = TVec3(0, 0, 1);
    verts[0].position = TVec3(1, 1, 1);
    verts[1].position = TVec3(1, 1, 1);
    verts[2].position = TVec3(1, 1, 1);
    boost::shared_ptr<TMesh> base(new TMeshImpl("base", verts, 3, {0, 1, 2}, kPrimTriangleList));
    // Two records for three vertices: the last vertex has none and must keep its base position.
    std::vector<TSkinMesh::TVertexSkinInfo> info(2);
    info[0].indices[0] = 0;
    info[0].indices[1] = 1;
    info[0].weights[0] = 0.5f;
    info[0].weights[1] = 0.5f;
    // An influence past the joints (0xFFFF) and one naming no bone are skipped.
    info[1].indices[0] = 0xFFFF;
    info[1].indices[1] = 2;
    info[1].weights[0] = 1;
    info[1].weights[1] = 1;
    TSkinMesh skin("skin", base, info, {TMat4(), TMat4(), TMat4()}, {"a", "b", "ghost"});
    std::vector<TBone> bones = {TBone("a", "A", -1, Translation(2, 0, 0)),
                                TBone("b", "B", -1, Translation(0, 2, 0))};
    TSkeleton skeleton("sk", bones);
    // Vertex 0 is the weighted sum of its position under both bones: 0.5 * (3, 1, 1) + 0.5 * (1,
    // 3, 1) = (2, 2, 1).
    skin.Skin(skeleton);
    ExpectNear(skin.GetVertices()[0].position, TVec3(2, 2, 1));  // moved by (1, 1, 0)
    ExpectNear(skin.GetVertices()[1].position, TVec3(1, 1, 1));  // no usable influence
    ExpectNear(skin.GetVertices()[2].position, TVec3(1, 1, 1));  // no record
    // The bones only translate, which moves positions but leaves normals alone.
    ExpectNear(skin.GetVertices()[0].normal, TVec3(0, 0, 1));

    // A skeleton of the same name with fewer bones: cached bone 1 is skipped.
    TSkeleton shorter("sk", {TBone("a", "A", -1, TMat4())});
    skin.Skin(shorter);
    // Only bone "a" remains, with weight 0.5 and no movement, so (1, 1, 1) becomes half of itself.
    // The remaining weight is not scaled up to 1.
    ExpectNear(skin.GetVertices()[0].position, TVec3(0.5f, 0.5f, 0.5f));

    // Unnormalised weights scale the position.
    std::vector<TSkinMesh::TVertexSkinInfo> heavy(1);
    heavy[0].indices[0] = 0;
    heavy[0].indices[1] = 1;
    heavy[0].weights[0] = 0.6f;
    heavy[0].weights[1] = 0.6f;
    // Uses the same base as the first skin. The result is 0.6 + 0.6 = 1.2 times (1, 1, 1), so
    // skinning has not changed the base's own vertices.
    TSkinMesh heavySkin("h", base, heavy, {TMat4(), TMat4()}, {"a", "b"});
    TSkeleton still("still", {TBone("a", "A", -1, TMat4()), TBone("b", "B", -1, TMat4())});
    heavySkin.Skin(still);
    ExpectNear(heavySkin.GetVertices()[0].position, TVec3(1.2f, 1.2f, 1.2f));

    // Written and read back; a skin over a mesh that is not made makes nothing.
    TAssetManager manager;
    KsProtoBuf::Skin message;
    skin.WriteSkinMessage(message);
    // Only the influences in use are written, two for this vertex, not every slot.
    EXPECT_EQ(message.vertex_skin_data(0).joint_indices_size(), 2);
    boost::shared_ptr<TMesh> read = TSkinMesh::CreateFromMessage("f", message);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->IsKindOf(ClassIdOf<TSkinMesh>()));
    EXPECT_EQ(manager.FindAsset("f<skin>"), read);
    // The base mesh travels inside the skin's message and is registered as an asset of its own.
    EXPECT_TRUE(manager.FindAsset("f<base>"));
    // Index 9 is past the three base vertices, so the base mesh is refused and the skin with it.
    message.mutable_mesh()->add_indices(9);
    LogCapture log;
    EXPECT_FALSE(TSkinMesh::CreateFromMessage("g", message));
    EXPECT_FALSE(manager.FindAsset("g<skin>"));
}

// Influences run in slot order up to four, stopping at the first zero weight;
// an influence's joint is the skin's joint of that number, found in the
// skeleton by name whatever the bones' order. Each vertex lies at the origin.
TEST(Skins, InfluencesUpToFourStoppingAtTheFirstZeroWeight) {
    struct Pair {
        uint32_t joint;
        float weight;
    };
    // Each case becomes one vertex at the origin, so its skinned position is just the sum of
    // weight times bone offset. The offsets are (1, 0, 0), (0, 1, 0), (0, 0, 1) and (10, 0, 0) for
    // joints 0 to 3: "four" gives x = 0.25 * 1 + 0.25 * 10 = 2.75, and a fifth influence that was
    // read would turn 2.2 into 4.2.
    const struct {
        const char* what;
        std::vector<Pair> pairs;  // the message's joints and weights
        TVec3 position;
        int written;  // influences written back
    } cases[] = {
        {"four", {{0, 0.25f}, {1, 0.25f}, {2, 0.25f}, {3, 0.25f}}, TVec3(2.75f, 0.25f, 0.25f), 4},
        {"one", {{0, 1}}, TVec3(1, 0, 0), 1},
        {"stops at a zero weight", {{0, 0.5f}, {1, 0.5f}, {2, 0}, {3, 0.5f}}, TVec3(0.5f, 0.5f, 0), 2},
        {"three, by slot", {{3, 0.5f}, {2, 0.25f}, {1, 0.25f}}, TVec3(5, 0.25f, 0.25f), 3},
        {"a fifth is not read",
         {{0, 0.2f}, {1, 0.2f}, {2, 0.2f}, {3, 0.2f}, {3, 0.2f}},
         TVec3(2.2f, 0.2f, 0.2f),
         4},
        {"none names no joint", {}, TVec3(0, 0, 0), 1},
    };
    const int count = int(sizeof(cases) / sizeof(cases[0]));
    TAssetManager manager;
    KsProtoBuf::Skin message;
    message.set_name("skin");
    std::vector<uint32_t> indices;
    for (int v = 0; v < count; ++v) indices.push_back(uint32_t(v));
    *message.mutable_mesh() = TriangleMesh("base", 1, indices);
    // The four square corners are replaced by one default vertex per case, which lies at the
    // origin and also makes room for the highest index.
    message.mutable_mesh()->clear_vertices();
    for (int v = 0; v < count; ++v) message.mutable_mesh()->add_vertices();
    for (const auto& c : cases) {
        KsProtoBuf::Skin_VertexSkinData& data = *message.add_vertex_skin_data();
        for (const Pair& pair : c.pairs) {
            data.add_joint_indices(pair.joint);
            data.add_weights(pair.weight);
        }
    }
    for (const char* joint : {"j0", "j1", "j2", "j3"}) message.add_joint_names(joint);
    for (int j = 0; j < 4; ++j) WriteMat4ToProto(TMat4(), *message.add_inverse_bind_matrices());
    boost::shared_ptr<TMesh> mesh = TSkinMesh::CreateFromMessage("f", message);
    ASSERT_TRUE(mesh);
    // The factory returns the base type; the cast holds because a skin's factory makes a
    // TSkinMesh.
    TSkinMesh& skin = static_cast<TSkinMesh&>(*mesh);

    // Records after a long list keep their own slots.
    const TSkinMesh::TVertexSkinInfo& none = skin.GetSkinInfo()[count - 1];
    EXPECT_EQ(none.indices[0], 0xFFFF);
    EXPECT_EQ(none.indices[1], 0xFFFF);
    EXPECT_EQ(none.weights[0], 1);
    // The record before it had five influences, and the surplus one must not spill into the next
    // record.
    EXPECT_EQ(skin.GetSkinInfo()[count - 2].weights[0], 0.2f);

    // The bones in another order than the joints.
    TSkeleton skeleton(
        "sk", {TBone("j3", "J3", -1, Translation(10, 0, 0)), TBone("j1", "J1", -1, Translation(0, 1, 0)),
               TBone("j0", "J0", -1, Translation(1, 0, 0)), TBone("j2", "J2", -1, Translation(0, 0, 1))});
    // Joint 0 is bone 2 here and joint 3 is bone 0, so using joint numbers directly as bone
    // numbers would give wrong offsets.
    skin.Skin(skeleton);
    KsProtoBuf::Skin written;
    skin.WriteSkinMessage(written);
    for (int v = 0; v < count; ++v) {
        ExpectNear(skin.GetVertices()[v].position, cases[v].position);
        EXPECT_EQ(written.vertex_skin_data(v).joint_indices_size(), cases[v].written) << cases[v].what;
    }
}

TEST(Models, FactoryLookupAndWriting) {
    TAssetManager manager;
    // Model entries name their meshes, so the mesh has to be registered under the same file before
    // the model is made.
    boost::shared_ptr<TMesh> mesh = TMeshImpl::CreateFromMessage("f", TriangleMesh("m", 1, {0, 1, 2}));
    KsProtoBuf::Model message;
    message.set_name("model");
    KsProtoBuf::Skeleton_Bone& bone = *message.mutable_skeleton()->add_bones();
    message.mutable_skeleton()->set_name("sk");
    bone.set_joint_name("j");
    bone.set_node_id("n");
    bone.set_parent(-1);
    KsProtoBuf::Model_MeshData& entry = *message.add_mesh_data();
    entry.set_mesh_name("m");
    entry.set_visible(true);
    // Calling the mutable accessor is enough to mark the empty effect as present, and the entry
    // then gets an effect.
    entry.mutable_effect()->mutable_effect3d();
    message.add_mesh_data()->set_mesh_name("missing");
    boost::shared_ptr<TModel> model = TSkinnedModel::CreateFromMessage("f", message);
    ASSERT_TRUE(model);
    EXPECT_EQ(manager.FindAsset("f<model>"), model);
    // The entry naming an unregistered mesh is dropped, while the model itself is still made.
    ASSERT_EQ(model->GetMeshes().size(), 1);
    EXPECT_EQ(model->GetMeshes().front().mesh, mesh);
    EXPECT_TRUE(model->GetMeshes().front().effect);
    EXPECT_EQ(model->GetTransform()(0, 0), 0);  // no transform: all zero
    // The lookup returns a pointer into the model's own list, and null for an unknown name.
    EXPECT_EQ(model->FindMeshData("m"), &model->GetMeshes().front());
    EXPECT_EQ(model->FindMeshData("x"), nullptr);

    KsProtoBuf::Model written;
    model->WriteMessage(written);
    EXPECT_TRUE(written.has_skeleton());
    EXPECT_EQ(written.mesh_data_size(), 1);
    EXPECT_TRUE(written.mesh_data(0).effect().has_effect3d());
    boost::shared_ptr<TModel> again = TSkinnedModel::CreateFromMessage("f", written);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetMeshes().front().visible, true);

    KsProtoBuf::Model bare = message;
    bare.clear_skeleton();
    // A model message without a skeleton makes no skinned model.
    EXPECT_FALSE(TSkinnedModel::CreateFromMessage("f", bare));

    // Two models made with one skeleton pose independently.
    boost::shared_ptr<TSkinnedModel> skinned = boost::static_pointer_cast<TSkinnedModel>(model);
    boost::shared_ptr<TSkinnedModel> other = boost::static_pointer_cast<TSkinnedModel>(again);
    EXPECT_NE(skinned->GetSkeleton(), other->GetSkeleton());
}

TEST(Cameras, CreateReadWrite) {
    boost::shared_ptr<TCamera> camera = TCamera::Create("c");
    // A camera made by name starts with an identity matrix, unlike one read from a message without
    // a matrix, which is all zero.
    EXPECT_EQ(camera->GetMatrix()(2, 2), 1);
    EXPECT_TRUE(camera->IsKindOf(ClassIdOf<TCameraImpl>()));
    EXPECT_TRUE(camera->IsKindOf(ClassIdOf<TCamera>()));
    EXPECT_TRUE(camera->IsKindOf(ClassIdOf<TAsset>()));
    KsProtoBuf::Camera message;
    message.set_name("c");
    EXPECT_EQ(TCameraImpl::CreateFromMessage("f", message)->GetMatrix()(0, 0), 0);
    camera->SetMatrix(Translation(1, 2, 3));
    KsProtoBuf::Camera written;
    camera->WriteMessage(written);
    boost::shared_ptr<TCamera> read = TCameraImpl::CreateFromMessage("f", written);
    EXPECT_EQ(read->GetName(), str("c"));
    // Element (1, 3) is the y offset, so the last column survives writing and reading without
    // being transposed.
    EXPECT_EQ(read->GetMatrix()(1, 3), 2);
}
