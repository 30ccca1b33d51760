/*
 * Checks the COLLADA reader from single number lists up to whole files. Most tests join text from
 * the fixtures, pass it to Read and compare the meshes, effects, models and animations the parser
 * hands out; the last two go through real files and the container class. An asset manager exists
 * in each fixture test because finished parts are looked up there by name. Translations and
 * positions are scaled by the document's unit, so many inputs are 100 times the expected values.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "DaeFixtures.h"
#include "core/assets/TAssetManager.h"
#include "core/daefile/TDAEModelParser.h"
#include "core/daefile/TDaeFile.h"
#include "core/files/TiXmlDocument.h"
#include "core/model/TMeshImpl.h"
#include "core/model/TSkeletalAnimation.h"
#include "core/model/TSkeleton.h"
#include "core/model/TSkinMesh.h"
#include "core/model/TSkinnedModel.h"
#include "core/render/TEffect.h"
#include "support/LogCapture.h"
#include "tools/makemodel/ColumnDae.h"

using namespace KS50;
using namespace dae_test;

namespace {

// Owns the document text, the parsed tree and the parser for one test. The parser is given the
// root element of mDocument, so the tree has to stay in place while the parser is used.
class DaeModelParserTest : public ::testing::Test {
protected:
    // Reads the body inside a COLLADA root, with the document's length as the count limit.
    TDAEModelParser& Read(const std::string& body, const std::string& asset = "") {
        mText = "<COLLADA>" + asset + body + "</COLLADA>";
        mDocument.reset(new BW_STD::TiXmlDocument());
        mDocument->Parse(mText.c_str());
        mParser.reset(new TDAEModelParser("models/crate", mDocument->RootElement(), str(),
                                          static_cast<long>(mText.size())));
        // The reference is good until the next Read, which replaces the parser. Tests that read in
        // a loop take it afresh each time.
        return *mParser;
    }
    static std::vector<boost::shared_ptr<TMesh>> Meshes(TDAEModelParser& parser) {
        std::vector<boost::shared_ptr<TMesh>> out;
        // Copied into a vector because the tests pick meshes by index.
        for (const auto& mesh : parser.GetMeshes()) out.push_back(mesh);
        return out;
    }
    static std::vector<boost::shared_ptr<TModel>> Models(TDAEModelParser& parser) {
        std::vector<boost::shared_ptr<TModel>> out;
        for (const auto& model : parser.GetModels()) out.push_back(model);
        return out;
    }
    static const TSkeletalAnimation& Animation0(TDAEModelParser& parser) {
        // The cast is not checked and front() needs an element, so this is for documents that are
        // known to give an animation.
        return static_cast<const TSkeletalAnimation&>(*parser.GetAnimations().front());
    }

    TAssetManager mManager;
    LogCapture mLog;
    std::string mText;
    std::unique_ptr<BW_STD::TiXmlDocument> mDocument;
    // Declared last so that it is destroyed first, while the document and the manager still exist.
    std::unique_ptr<TDAEModelParser> mParser;
};

}  // namespace

TEST(DaeTextTest, NumberFormatsAndWidths) {
    std::vector<float> floats;
    EXPECT_TRUE(TDAEModelParser::ReadFloatList("1.5  2.5", 2, floats));
    EXPECT_EQ(floats, (std::vector<float>{1.5f, 2.5f}));
    // A list that is too short returns false but still fills the output to the requested size with
    // zeros, so later indexing stays in range.
    EXPECT_FALSE(TDAEModelParser::ReadFloatList("1 2", 3, floats));
    EXPECT_EQ(floats, (std::vector<float>{1, 2, 0}));
    std::vector<int> ints;
    // Numbers beyond the requested count are ignored, and a short list is padded with zeros.
    TDAEModelParser::ReadIntList("1 2 3 4", 2, ints);
    EXPECT_EQ(ints, (std::vector<int>{1, 2}));
    TDAEModelParser::ReadIntList("1 2", 4, ints);
    EXPECT_EQ(ints, (std::vector<int>{1, 2, 0, 0}));
    // A count of -1 means the whole text, however many numbers it holds.
    TDAEModelParser::ReadIntList(" 7  8 9", -1, ints);
    EXPECT_EQ(ints, (std::vector<int>{7, 8, 9}));
    std::vector<std::string> names;
    EXPECT_TRUE(TDAEModelParser::ReadNameList("  Hips LeftHand", 2, names));
    EXPECT_EQ(names, (std::vector<std::string>{"Hips", "LeftHand"}));
    // Missing names become empty strings, so the size matches the count here as well.
    EXPECT_FALSE(TDAEModelParser::ReadNameList("Hips", 2, names));
    EXPECT_EQ(names, (std::vector<std::string>{"Hips", ""}));

    // The width comes from the digits, with letter case ignored: "float3" is 3, "float2x3" is 2 x
    // 3 = 6, and a type without digits is 1.
    const std::pair<const char*, int> widths[] = {{"FLOAT4X4", 16}, {"float3", 3},  {"float2x3", 6},
                                                  {"Name", 1},      {"int4x4", 16}, {"bool2", 2},
                                                  {"float7", 7},    {"odd", 1}};
    for (const auto& w : widths) EXPECT_EQ(TDAEModelParser::TypeWidth(w.first), w.second) << w.first;
    // Both tables match upper case exactly, and unknown text falls back to 1. That is why "linear"
    // gives the same as "LINEAR", whereas "clamp" gives 1 but "CLAMP" gives 0.
    const std::pair<const char*, int> filters[] = {{"NONE", 0},
                                                   {"NEAREST", 0},
                                                   {"LINEAR", 1},
                                                   {"NEAREST_MIPMAP_NEAREST", 0},
                                                   {"LINEAR_MIPMAP_NEAREST", 1},
                                                   {"NEAREST_MIPMAP_LINEAR", 1},
                                                   {"LINEAR_MIPMAP_LINEAR", 1},
                                                   {"linear", 1},
                                                   {"", 1}};
    for (const auto& f : filters) EXPECT_EQ(TDAEModelParser::FilterFromText(f.first), f.second) << f.first;
    const std::pair<const char*, int> wraps[] = {{"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 0}, {"BORDER", 0},
                                                 {"NONE", 0}, {"clamp", 1},  {"", 1}};
    for (const auto& w : wraps) EXPECT_EQ(TDAEModelParser::WrapFromText(w.first), w.second) << w.first;
}

TEST_F(DaeModelParserTest, SourcesAccessorsAndUnit) {
    const std::string sources =
        "<library_geometries><geometry id=\"g\"><mesh>" +
        FloatSource("s", "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", 17, 5, 3, XYZ(), " offset=\"1\"") +
        "<source id=\"dup\"><float_array id=\"s-a\" count=\"2\">9 9</float_array><technique_common>"
        "<accessor source=\"#s-a\" count=\"1\"><param name=\"A\" type=\"FLOAT4X4\"/></accessor>"
        "</technique_common></source>"
        "<source id=\"self\"><int_array id=\"self\" count=\"3\">4 5 6 7</int_array><technique_common>"
        "<accessor source=\"#self\" count=\"3\" stride=\"0\"><param name=\"I\" type=\"int\"/></accessor>"
        "</technique_common></source>"
        "<source id=\"skip\"><float_array id=\"k-a\" count=\"4\">1 2 3 4</float_array><technique_common>"
        "<accessor source=\"#k-a\" count=\"2\" stride=\"2\"><param type=\"float\"/><param name=\"B\" "
        "type=\"float\"/>"
        "</accessor></technique_common></source>"
        "</mesh></geometry></library_geometries>";
    TDAEModelParser& parser = Read(sources);
    EXPECT_EQ(parser.GetUnitScale(), 1);
    EXPECT_EQ(parser.GetTextureFolder(), "models/textures");
    const auto* s = parser.GetMaps().GetFloatSource("s");
    ASSERT_TRUE(s);
    // Element 4, component 2 with offset 1 and stride 3 is value 1 + 4 x 3 + 2 = 15, and each
    // value in the list equals its own index.
    EXPECT_EQ((*s)(4, 2), 15);
    // The second array of one id is not read: the source sees the first.
    const auto* dup = parser.GetMaps().GetFloatSource("dup");
    ASSERT_TRUE(dup);
    // The width is taken from the param's type, FLOAT4X4, as 16. The array has 17 values, which
    // shows it is the one of source "s" and not the two nines.
    EXPECT_EQ(dup->Components(), 16);
    EXPECT_EQ(dup->array->size(), 17u);
    const auto it = parser.GetMaps().intSources.find("self");
    ASSERT_NE(it, parser.GetMaps().intSources.end());
    // A stride of 0 is read as 1; otherwise every element would be the first one. Source and array
    // share the id "self" here, and the lookup still has to reach the array.
    EXPECT_EQ(it->second.stride, 1);
    EXPECT_EQ(it->second(2, 0), 6);
    const auto* skip = parser.GetMaps().GetFloatSource("skip");
    // A param without a name is not a component, but it keeps its place in the element. The only
    // component is B, so element 1 reads value 1 x 2 + 1 = index 3, which is 4.
    ASSERT_EQ(skip->Components(), 1);
    EXPECT_EQ((*skip)(1, 0), 4);
    EXPECT_TRUE(parser.GetSuccess());

    // A unit element without the meter attribute leaves the scale at 1.
    EXPECT_EQ(Read("", "<asset><unit name=\"cm\"/></asset>").GetUnitScale(), 1);
    EXPECT_FLOAT_EQ(Read("", "<asset><unit meter=\"0.01\"/></asset>").GetUnitScale(), 0.01f);
}

TEST_F(DaeModelParserTest, GeometryLayoutsMergingAndNames) {
    const std::string primitives =
        LitTriangles() +
        "<triangles material=\"c\" count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
        "<input semantic=\"COLOR\" source=\"#col\" offset=\"1\"/>"
        "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"1\" set=\"0\"/>"
        "<input semantic=\"NORMAL\" source=\"#nrm\" offset=\"1\" set=\"1\"/>"
        "<p>0 0 0 1 0 0 2 0 0</p></triangles>"
        "<polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
        "<vcount>3</vcount><p>0 1 2</p></polylist>";
    TDAEModelParser& parser = Read(Geometry(primitives), "<asset><unit meter=\"0.01\"/></asset>");
    EXPECT_TRUE(parser.GetSuccess());
    const auto meshes = Meshes(parser);
    // Three primitive elements give two meshes. The polylist is passed over without failing the
    // load and without a log line.
    ASSERT_EQ(meshes.size(), 2u);
    TMesh& lit = *meshes[0];
    EXPECT_EQ(lit.GetName(), str("geo"));
    ASSERT_EQ(lit.GetVertexCount(), 4);
    ASSERT_EQ(lit.GetIndexCount(), 6);
    // The six corners use four different index triples, so shared corners become one vertex. The
    // vertices are numbered in the order the triangles first use them.
    EXPECT_EQ(std::vector<uint16_t>(lit.GetIndices(), lit.GetIndices() + 6),
              (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    ASSERT_TRUE(lit.GetVertices());
    // Position 1 is (100, 0, 50) in the text and is scaled by 0.01; the normal is not scaled.
    EXPECT_EQ(lit.GetVertices()[1].position, TVec3(1, 0, 0.5f));
    EXPECT_EQ(lit.GetVertices()[1].normal, TVec3(0, 0, 1));
    // The v coordinate is turned over: 1 - 0.75 = 0.25, while u stays 0.25.
    EXPECT_EQ(lit.GetVertices()[1].uv, TVec2(0.25f, 0.25f));
    TMesh& colored = *meshes[1];
    ASSERT_TRUE(colored.GetColoredVertices());
    EXPECT_EQ(colored.GetVertexCount(), 3);
    // Each channel is multiplied by 255 and cut off, not rounded: 0.5 gives 127, which is 7F. The
    // source has no alpha, and the top byte stays 0.
    EXPECT_EQ(colored.GetColoredVertices()[0].color, TColor32(0x00FF7F00u));
    EXPECT_EQ(colored.GetColoredVertices()[0].uv, TVec2(0.25f, 0.25f));
    EXPECT_EQ(static_cast<TMeshImpl&>(colored).GetKind(), kPrimTriangleList);
    EXPECT_EQ(mManager.FindAsset("geo"), boost::shared_ptr<TAsset>(meshes[0]));
    // Both meshes come from one geometry, so the second gets an underscore after the name to keep
    // its cache key apart from the first.
    EXPECT_EQ(mManager.FindAsset("geo_"), boost::shared_ptr<TAsset>(meshes[1]));
    EXPECT_TRUE(mLog.Get().empty());
}

TEST_F(DaeModelParserTest, EffectsAndMaterials) {
    TDAEModelParser& parser = Read(Effects());
    // What GetEffectOfMaterial is to give for one material id. When exists is false the remaining
    // fields are not looked at.
    struct Case {
        const char* material;
        bool exists;
        int filter, wrapS, wrapT;
        TVec4 diffuse;
    };
    // "mat" has the sampler's linear filter and mirrored S, while T is not given and falls back to
    // 1. "mat2" has no diffuse at all and comes out as zero. "mat3" names a texture that cannot be
    // found: the sampler values stay -1 but the diffuse colour is white.
    const Case cases[] = {
        {"mat", true, 1, 2, 1, TVec4(1, 1, 1, 1)},
        {"mat2", true, 1, 1, 1, TVec4(0, 0, 0, 0)},
        {"mat3", true, -1, -1, -1, TVec4(1, 1, 1, 1)},
        {"mat4", false, 0, 0, 0, TVec4()},
        {"lost", false, 0, 0, 0, TVec4()},
        {"none", false, 0, 0, 0, TVec4()},
    };
    for (const Case& c : cases) {
        boost::shared_ptr<TEffect> effect = parser.GetEffectOfMaterial(c.material);
        ASSERT_EQ(bool(effect), c.exists) << c.material;
        // A null effect is the expected result for "mat4", "lost" and "none", and there is nothing
        // in it to compare.
        if (!effect) continue;
        const T3dEffect& e = static_cast<const T3dEffect&>(*effect);
        EXPECT_EQ(e.GetFilter(), c.filter) << c.material;
        EXPECT_EQ(e.GetWrapS(), c.wrapS) << c.material;
        EXPECT_EQ(e.GetWrapT(), c.wrapT) << c.material;
        EXPECT_EQ(e.GetMaterial().diffuse, c.diffuse) << c.material;
        EXPECT_EQ(e.GetCullMode(), TEffect::kCullNone);
    }
    const T3dEffect& lambert = static_cast<const T3dEffect&>(*parser.GetEffectOfMaterial("mat"));
    EXPECT_EQ(lambert.GetMaterial().emissive, TVec4(0.1f, 0.2f, 0.3f, 1));
    EXPECT_TRUE(lambert.GetTexture());
    EXPECT_EQ(static_cast<const T3dEffect&>(*parser.GetEffectOfMaterial("mat2")).GetMaterial().shininess, 8);
    // Only the constant shader asks for flat shading; phong is smooth.
    EXPECT_EQ(static_cast<const T3dEffect&>(*parser.GetEffectOfMaterial("mat5")).GetShadeModel(),
              T3dEffect::kShadeFlat);
    EXPECT_EQ(static_cast<const T3dEffect&>(*parser.GetEffectOfMaterial("mat2")).GetShadeModel(),
              T3dEffect::kShadeSmooth);
}

TEST_F(DaeModelParserTest, SkinsSkeletonsAndModels) {
    TDAEModelParser& parser = Read(Geometry(LitTriangles()) + Effects() + Controller() + Scene(),
                                   "<asset><unit meter=\"0.01\"/></asset>");
    EXPECT_TRUE(parser.GetSuccess());
    const auto meshes = Meshes(parser);
    // The base mesh comes first and the skin made from it second, and the tests below rely on
    // these positions.
    ASSERT_EQ(meshes.size(), 2u);
    ASSERT_TRUE(meshes[1]->IsKindOf(ClassIdOf<TSkinMesh>()));
    const TSkinMesh& skin = static_cast<const TSkinMesh&>(*meshes[1]);
    EXPECT_EQ(skin.GetName(), str("skin"));
    EXPECT_EQ(skin.GetBaseMesh(), meshes[0]);
    // The names follow the controller's joint list, and the indices in the skin info count within
    // that list.
    EXPECT_EQ(skin.GetJointNames(), (std::vector<str>{"Hips", "LeftHand"}));
    // The inverse bind's translation is scaled: -100 becomes -1.
    EXPECT_FLOAT_EQ(skin.GetSkinMatrices()[1].inverseBind(1, 3), -1);
    const auto& info = skin.GetSkinInfo();
    ASSERT_EQ(info.size(), 4u);
    EXPECT_EQ(info[0].indices[0], 0);
    EXPECT_FLOAT_EQ(info[0].weights[0], 1);
    EXPECT_EQ(info[1].indices[0], 1);
    EXPECT_EQ(info[1].indices[1], 0);
    // Weights are normalized to a sum of 1 and ordered by size: 0.6 and 0.2 become 0.6 / 0.8 =
    // 0.75 for joint 1 and 0.2 / 0.8 = 0.25 for joint 0. A slot left over has index 0xFFFF and
    // weight 0.
    EXPECT_FLOAT_EQ(info[1].weights[0], 0.75f);
    EXPECT_FLOAT_EQ(info[1].weights[1], 0.25f);
    EXPECT_EQ(info[1].indices[2], 0xFFFF);
    EXPECT_EQ(info[1].weights[2], 0);
    // Position 2 has six influences but only four slots, so 0.1 and 0.05 are dropped and the rest
    // are divided by 0.5 + 0.4 + 0.3 + 0.2 = 1.4. Joint -1 is kept as 0xFFFF, and joint 1 may fill
    // two slots.
    const uint16_t six[4] = {0xFFFF, 1, 1, 0};
    const float kept[4] = {0.5f, 0.4f, 0.3f, 0.2f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(info[2].indices[k], six[k]);
        EXPECT_NEAR(info[2].weights[k], kept[k] / 1.4f, 1e-5f);
    }
    // A position without influences still carries a full weight of 1, in a slot that names no
    // joint.
    EXPECT_EQ(info[3].indices[0], 0xFFFF);
    EXPECT_EQ(info[3].weights[0], 1);

    const auto models = Models(parser);
    ASSERT_EQ(models.size(), 1u);
    TSkinnedModel& model = static_cast<TSkinnedModel&>(*models[0]);
    EXPECT_EQ(model.GetName(), str("scene"));
    ASSERT_TRUE(model.GetSkeleton());
    const auto& bones = model.GetSkeleton()->GetBones();
    ASSERT_EQ(bones.size(), 4u);  // Hips, Spine, LeftHand, Tail; the node without id is left out
    // The skeleton takes its name from the root node's sid, "hips", whereas bones keep the node
    // id.
    EXPECT_EQ(model.GetSkeleton()->GetName(), str("hips"));
    EXPECT_EQ(bones[2].nodeId, str("LeftHand"));
    // Parents are indices into the same list: Spine is 1, under Hips at 0.
    EXPECT_EQ(bones[2].parent, 1);
    // Tail is a bone like the others but has no sid, so its joint name is this marker text.
    EXPECT_EQ(bones[3].jointName, str("NOT_A_BONE"));
    EXPECT_EQ(bones[3].parent, 0);
    // Only the translation takes the unit, 150 x 0.01 = 1.5. Scaling the upper 3 x 3 part as well
    // would shrink the model a second time.
    EXPECT_FLOAT_EQ(bones[0].bind(1, 3), 1.5f);
    EXPECT_FLOAT_EQ(bones[0].bind(1, 1), 1);
    auto& entries = model.GetMeshes();
    ASSERT_EQ(entries.size(), 2);
    // The entries follow the instances in the node, the controller first and the geometry second.
    // Only the controller binds a material, so the second entry has no effect.
    EXPECT_EQ(entries.front().mesh, meshes[1]);
    EXPECT_EQ(entries.front().attachNode, str("holder"));
    EXPECT_EQ(entries.front().effect, parser.GetEffectOfMaterial("mat"));
    EXPECT_EQ(entries.back().mesh, meshes[0]);
    EXPECT_FALSE(entries.back().effect);
    EXPECT_EQ(mManager.FindAsset("skin"), boost::shared_ptr<TAsset>(meshes[1]));
}

// Each inverse bind matrix is multiplied by the bind-shape matrix on its
// right, whose translation takes the unit scale like every other.
TEST_F(DaeModelParserTest, TheBindShapeMatrixFollowsEachInverseBind) {
    const struct {
        const char* bindShape;
        float joint0[3][4];  // the first three rows; the inverse bind there is the identity
        float joint1[3][4];  // the inverse bind there moves by (0, -1, 0)
    } cases[] = {
        {"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
         {{1, 0, 0, 0}, {0, 1, 0, -1}, {0, 0, 1, 0}}},
        {"2 0 0 0 0 2 0 0 0 0 2 100 0 0 0 1",
         {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 1}},
         {{2, 0, 0, 0}, {0, 2, 0, -1}, {0, 0, 2, 1}}},
    };
    // The second case tells the two orders apart. With the bind shape on the right, joint 1's
    // translation is (0, -1, 0) + (0, 0, 1) and the -1 is not doubled; multiplied the other way
    // round, y would come out as -2.
    for (const auto& c : cases) {
        TDAEModelParser& parser =
            Read(Geometry(LitTriangles()) +
                     Controller("1 2 6 0", "0 0  0 1 1 2  -1 3 0 4 1 5 0 6 1 7 0 1",
                                "<input semantic=\"JOINT\" source=\"#jn\"/>", c.bindShape) +
                     Scene(),
                 "<asset><unit meter=\"0.01\"/></asset>");
        const auto meshes = Meshes(parser);
        ASSERT_EQ(meshes.size(), 2u) << c.bindShape;
        const auto& matrices = static_cast<const TSkinMesh&>(*meshes[1]).GetSkinMatrices();
        ASSERT_EQ(matrices.size(), 2u);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 4; ++column) {
                EXPECT_NEAR(matrices[0].inverseBind(row, column), c.joint0[row][column], 1e-5f)
                    << c.bindShape << " " << row << column;
                EXPECT_NEAR(matrices[1].inverseBind(row, column), c.joint1[row][column], 1e-5f)
                    << c.bindShape << " " << row << column;
            }
        }
    }
}

// The kept influences go by weight, largest first; of equal weights the
// higher joint comes first.
TEST_F(DaeModelParserTest, InfluencesOfEqualWeightPutTheHigherJointFirst) {
    const struct {
        const char* v;  // position 3's two (joint, weight) pairs; the weights are 0.6 (2) or 0.2 (1)
        uint16_t first, second;
    } cases[] = {{"0 2 1 2", 1, 0}, {"1 2 0 2", 1, 0}, {"0 2 1 1", 0, 1}, {"1 1 0 2", 0, 1}};
    // Position 3 is the last one, so its pairs can be put at the end of the usual list once vcount
    // ends in 2. The first two cases name the joints in opposite order with the same weight and
    // must give the same result, so file order plays no part.
    for (const auto& c : cases) {
        TDAEModelParser& parser = Read(
            Geometry(LitTriangles()) +
            Controller("1 2 6 2", std::string("0 0  0 1 1 2  -1 3 0 4 1 5 0 6 1 7 0 1  ") + c.v) + Scene());
        const auto meshes = Meshes(parser);
        ASSERT_EQ(meshes.size(), 2u) << c.v;
        const TSkinMesh::TVertexSkinInfo& info = static_cast<const TSkinMesh&>(*meshes[1]).GetSkinInfo()[3];
        EXPECT_EQ(info.indices[0], c.first) << c.v;
        EXPECT_EQ(info.indices[1], c.second) << c.v;
        // Two influences fill two slots, and the third has to stay unused.
        EXPECT_EQ(info.indices[2], 0xFFFF) << c.v;
    }
}

TEST_F(DaeModelParserTest, AControllerWithoutSkeletonAddsNothing) {
    // Both skeleton elements are cut from the usual scene, leaving the controller instance with no
    // root to start from.
    std::string scene = Scene();
    for (const char* s : {"<skeleton>#LeftHand</skeleton>", "<skeleton>#Hips</skeleton>"})
        scene.erase(scene.find(s), std::string(s).size());
    TDAEModelParser& parser = Read(Geometry(LitTriangles()) + Controller() + scene);
    const auto models = Models(parser);
    ASSERT_EQ(models.size(), 1u);
    // The entry that is left comes from the plain geometry instance in the same node. The skin
    // instance must not fall back to showing its base mesh.
    ASSERT_EQ(models[0]->GetMeshes().size(), 1);
    EXPECT_FALSE(models[0]->GetMeshes().front().mesh->IsKindOf(ClassIdOf<TSkinMesh>()));
}

TEST_F(DaeModelParserTest, MatrixAnimations) {
    const std::string animations =
        "<library_animations>" +
        Animation("a", "1.5",
                  Channel("as", "Hips/transform") + Channel("as", "Spine/transform(3)(0)") +
                      Channel("as", "Spine/rotateX.ANGLE")) +
        Animation("b", "2.0", Channel("bs", "Spine/matrix")) + "</library_animations>";
    TDAEModelParser& parser = Read(animations, "<asset><unit meter=\"0.01\"/></asset>");
    EXPECT_TRUE(parser.GetSuccess());
    // Both animation elements end up in one animation, and its duration is the later of the two
    // end times, 2.0 and not 1.5.
    ASSERT_EQ(parser.GetAnimations().size(), 1);
    const TSkeletalAnimation& animation = Animation0(parser);
    EXPECT_EQ(animation.GetName(), str("animation"));
    EXPECT_FLOAT_EQ(animation.GetDuration(), 2.0f);
    // Four channels are written but two are kept, one for each node. The channel name is the part
    // of the target in front of the slash.
    ASSERT_EQ(animation.GetChannels().size(), 2u);
    const TAnimationChannel& hips = animation.GetChannels()[0];
    EXPECT_EQ(hips.name, str("Hips"));
    EXPECT_EQ(animation.GetChannels()[1].name, str("Spine"));
    ASSERT_EQ(hips.rotations.size(), 2u);
    // The first matrix is taken apart: its translation (100, 200, 300) is scaled by 0.01, while
    // the scale of 2 is kept as it is.
    EXPECT_NEAR(hips.translations[0].x, 1, 1e-5f);
    EXPECT_NEAR(hips.translations[0].y, 2, 1e-5f);
    EXPECT_NEAR(hips.translations[0].z, 3, 1e-5f);
    EXPECT_EQ(hips.scales[0], TVec3(2, 2, 2));
    // A quaternion and its negative are the same rotation, so only the size of w is compared with
    // the identity's 1.
    EXPECT_NEAR(std::fabs(hips.rotations[0].w), 1, 1e-5f);

    // When the only channel drives a single angle and not a matrix, no animation is made, not even
    // an empty one.
    EXPECT_TRUE(Read("<library_animations>" + Animation("a", "1", Channel("as", "Hips/rotateX.ANGLE")) +
                     "</library_animations>")
                    .GetAnimations()
                    .empty());
}

// Each guarded input fails the load and keeps what was built before it.
TEST_F(DaeModelParserTest, BadInputFailsWithoutReadingOutside) {
    const std::string lit = LitTriangles();
    struct Case {
        const char* what;
        std::string body;
        size_t meshes;
    };
    // The accessor claims nine elements over an array of three floats. Indices 5 and 9 lie outside
    // that array and must not be read from memory.
    const std::string pastArray =
        "<library_geometries><geometry id=\"geo\"><mesh>" + FloatSource("pos", "0 0 0", 3, 9, 3, XYZ()) +
        "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>"
        "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0 5 "
        "9</p></triangles>"
        "</mesh></geometry></library_geometries>";
    // The last number of each case is how many meshes remain after the failure: the valid
    // triangles in front still count, and in some cases the faulty part leaves a mesh as well.
    // Read sets the count limit to the length of the text, so a count of 2000000000 is refused
    // before anything of that size is allocated.
    const Case cases[] = {
        {"huge count",
         "<library_geometries><geometry id=\"g\"><mesh><source id=\"s\"><float_array id=\"a\" "
         "count=\"2000000000\">1 2</float_array></source></mesh></geometry></library_geometries>",
         0},
        {"huge primitive count",
         Geometry(lit +
                  "<triangles count=\"2000000000\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                  "<p>0 1 2</p></triangles>"),
         1},
        {"accessor past its array", pastArray, 1},
        {"no VERTEX",
         Geometry(lit + "<triangles count=\"1\"><input semantic=\"NORMAL\" source=\"#nrm\" offset=\"0\"/>"
                        "<p>0 0 0</p></triangles>"),
         1},
        {"offset past the stride",
         Geometry(lit +
                  "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                  "<input semantic=\"NORMAL\" source=\"#nrm\" offset=\"5\"/><p>0 0 1 0 2 0</p></triangles>"),
         1},
        {"index past the positions",
         Geometry(lit + "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                        "<p>0 1 70000</p></triangles>"),
         2},
        {"vcount past v", Geometry(lit) + Controller("1 2 6 9", "0 0 0 1 1 2") + Scene(), 2},
        {"short animation values",
         Geometry(lit) + "<library_animations>" + Animation("a", "1", Channel("as", "Hips/transform"), 1) +
             "</library_animations>",
         1},
    };
    for (const Case& c : cases) {
        TDAEModelParser& parser = Read(c.body);
        EXPECT_FALSE(parser.GetSuccess()) << c.what;
        // GetSuccess reports the failure for the document as a whole, so the mesh count is what
        // shows that the good parts survived.
        EXPECT_EQ(Meshes(parser).size(), c.meshes) << c.what;
    }
    // The walk stopped at the short list: positions 1 and on keep their defaults.
    TDAEModelParser& parser = Read(Geometry(lit) + Controller("1 2 6 9", "0 0 0 1 1 2") + Scene());
    const TSkinMesh& skin = static_cast<const TSkinMesh&>(*Meshes(parser)[1]);
    // Position 0 had its one pair and keeps joint 0, while 0xFFFF is the default of a position
    // that was not filled.
    EXPECT_EQ(skin.GetSkinInfo()[0].indices[0], 0);
    EXPECT_EQ(skin.GetSkinInfo()[2].indices[0], 0xFFFF);
    // A skin without a JOINT input makes no skin mesh.
    EXPECT_EQ(Meshes(Read(Geometry(lit) +
                          Controller("1 2 6 0", "0 0  0 1 1 2  -1 3 0 4 1 5 0 6 1 7 0 1", "") + Scene()))
                  .size(),
              1u);
}

TEST_F(DaeModelParserTest, AnElementOfMoreThan65536VerticesMakesNoMesh) {
    // Vertex indices are 16 bits wide, so the highest is 65535 and 65536 vertices just fit. One
    // more has no index, and the element is refused instead of wrapping round to 0.
    for (int vertices : {65536, 65537}) {
        // One position, and a texture coordinate per corner: every corner is a vertex.
        const int triangles = (vertices + 2) / 3;
        // Rounding up gives 21846 triangles with 65538 corners for both sizes. The surplus corners
        // reuse index 0 and so add no vertex. All coordinates are 0.5, so corners are told apart
        // by their indices and not by their values.
        std::string uv, p;
        for (int i = 0; i < vertices; ++i) uv += "0.5 ";
        for (int i = 0; i < triangles * 3; ++i) p += "0 " + std::to_string(i < vertices ? i : 0) + " ";
        const std::string body =
            "<library_geometries><geometry id=\"big\"><mesh>" + FloatSource("pos", "1 2 3", 3, 1, 3, XYZ()) +
            FloatSource("uv", uv, vertices, vertices, 1, "<param name=\"S\" type=\"float\"/>") +
            "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices><triangles "
            "count=\"" +
            std::to_string(triangles) +
            "\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
            "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"1\"/><p>" +
            p + "</p></triangles></mesh></geometry></library_geometries>";
        TDAEModelParser& parser = Read(body);
        EXPECT_EQ(parser.GetSuccess(), vertices == 65536) << vertices;
        EXPECT_EQ(Meshes(parser).size(), vertices == 65536 ? 1u : 0u) << vertices;
    }
}

TEST_F(DaeModelParserTest, ContainerLoadsAndRefusesRoots) {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/ks50-dae-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    // The temporary stream is closed at the end of its statement, so the text is on disk before
    // the name is used. The "::" goes in front of the full path, and the log lines below repeat
    // the name in this form.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name) << text;
        return "::" + dir + "/" + name;
    };
    const std::string good = write("crate.dae", "<COLLADA>" + Geometry(LitTriangles()) + "</COLLADA>");
    boost::shared_ptr<TAsset> asset = TContainerFile::CreateByExtension(good.c_str(), true);
    ASSERT_TRUE(asset && asset->IsKindOf(ClassIdOf<TDaeFile>()));
    // The second argument asks for the load at once, so the state is final when the call returns.
    EXPECT_EQ(asset->GetLoadState(), TAsset::kLoaded);
    TDaeFile& file = static_cast<TDaeFile&>(*asset);
    EXPECT_EQ(file.GetMeshes().size(), 1);
    // Parts are found under the container's path without its extension, followed by the part's
    // name in angle brackets.
    EXPECT_TRUE(mManager.FindAsset(("::" + dir + "/crate<geo>").c_str()));
    // Asked again, nothing is read twice.
    asset->Load();
    EXPECT_EQ(file.GetMeshes().size(), 1);

    // The root element's name is compared with its case, so "collada" is refused. The asset object
    // is still returned, with the failure in its load state and one line in the log.
    const std::string lower = write("lower.dae", "<collada/>");
    asset = TContainerFile::CreateByExtension(lower.c_str(), true);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->GetLoadState(), TAsset::kLoadFailed);
    EXPECT_EQ(mLog.Count("ERROR: Collada File " + lower + " missing 'COLLADA' element."), 1);
    const std::string empty = write("empty.dae", "");
    asset = TContainerFile::CreateByExtension(empty.c_str(), true);
    EXPECT_EQ(asset->GetLoadState(), TAsset::kLoadFailed);
    EXPECT_EQ(mLog.Count("ERROR: Collada File " + empty + " has no root element."), 1);
    std::system(("rm -rf " + dir).c_str());
}

TEST_F(DaeModelParserTest, TheSampleDocumentMatchesTheSampleModel) {
    // The same column is built twice, as COLLADA text here and as a message further down. Reading
    // the text must give the skin that the message gives, apart from the order of vertices and of
    // equal weights.
    const std::string text = makemodel::MakeColumnDae();
    char pattern[] = "/tmp/ks50-dae-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    std::ofstream(dir + "/column.dae") << text;
    const std::string name = "::" + dir + "/column.dae";
    boost::shared_ptr<TAsset> asset = TContainerFile::CreateByExtension(name.c_str(), true);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->GetLoadState(), TAsset::kLoaded);
    TDaeFile& file = static_cast<TDaeFile&>(*asset);
    ASSERT_EQ(file.GetModels().size(), 1);
    ASSERT_EQ(file.GetMeshes().size(), 2);
    ASSERT_EQ(file.GetAnimations().size(), 1);
    const std::string base = "::" + dir + "/column";
    // One name each for the model, the base mesh, the skin and the animation, all under the file's
    // path without its extension.
    for (const char* sub : {"<column>", "<columnMesh>", "<columnSkin>", "<animation>"})
        EXPECT_TRUE(mManager.FindAsset((base + sub).c_str())) << sub;

    const KsProtoBuf::P3dFile p3d = makemodel::MakeColumnModel();
    const boost::shared_ptr<TMesh> expected = TSkinMesh::CreateFromMessage("x", p3d.skins(0));
    const TSkinMesh& want = static_cast<const TSkinMesh&>(*expected);
    const TSkinMesh& got = static_cast<const TSkinMesh&>(*file.GetMeshes().back());
    // Vertices come in the order the triangles first name them: match them by position.
    TMesh& gotBase = *got.GetBaseMesh();
    TMesh& wantBase = *want.GetBaseMesh();
    ASSERT_EQ(gotBase.GetVertexCount(), wantBase.GetVertexCount());
    ASSERT_EQ(got.GetSkinInfo().size(), want.GetSkinInfo().size());
    // Equal weights may come in either order: compare the weight of each joint.
    auto weightOf = [](const TSkinMesh::TVertexSkinInfo& info, int joint) {
        // Summed because a joint can fill more than one slot; a joint that is not listed gives 0.
        float sum = 0;
        for (int k = 0; k < 4; ++k)
            if (info.indices[k] == joint) sum += info.weights[k];
        return sum;
    };
    for (int i = 0; i < gotBase.GetVertexCount(); ++i) {
        const TVert& g = gotBase.GetVertices()[i];
        // Still -1 after the loop when no position lies within 1e-4. The assert below has to stop
        // the test then, since match is used as an index right after it.
        int match = -1;
        for (int j = 0; j < wantBase.GetVertexCount() && match < 0; ++j)
            if ((g.position - wantBase.GetVertices()[j].position).Length() < 1e-4f) match = j;
        ASSERT_GE(match, 0) << i;
        EXPECT_NEAR(g.uv.y, wantBase.GetVertices()[match].uv.y, 1e-4f);
        // The column has two joints, and comparing the weight of each covers the whole influence
        // of a vertex.
        for (int joint : {0, 1})
            EXPECT_NEAR(weightOf(got.GetSkinInfo()[i], joint), weightOf(want.GetSkinInfo()[match], joint),
                        1e-4f)
                << i;
    }
    const TSkeletalAnimation& bend = static_cast<const TSkeletalAnimation&>(*file.GetAnimations().front());
    EXPECT_FLOAT_EQ(bend.GetDuration(), 1);
    ASSERT_EQ(bend.GetChannels().size(), 1u);
    // Eleven keys, so index 10 on the next line is the last one.
    EXPECT_EQ(bend.GetChannels()[0].rotations.size(), 11u);
    EXPECT_NEAR(bend.GetChannels()[0].translations[10].y, 1, 1e-4f);
    std::system(("rm -rf " + dir).c_str());
}
