/*
 * Draws skinned models through the renderer fixture and checks which world matrix and effect a
 * mesh draw runs under, and which vertices reach the backend. A mesh subclass notes the renderer's
 * state as it is drawn, so a test puts such meshes into a TSkinnedModel, calls Draw and reads the
 * notes afterwards. Drawing happens between Open3d and Close3d; renderer, backend and log come
 * from the base fixture.
 */
#include <gtest/gtest.h>

#include "ModelTestKit.h"
#include "bwlib/core/render/RenderTestKit.h"
#include "core/model/TMeshImpl.h"
#include "core/model/TSkinMesh.h"
#include "core/model/TSkinnedModel.h"

using namespace KS50;
using namespace model_test;

namespace {

// Remembers the world matrix and effect each draw found.
class WatchedMesh : public TMeshImpl {
public:
    // One zeroed vertex used three times makes a complete triangle list of no area, enough for a
    // real draw call.
    explicit WatchedMesh(const char* name)
        : TMeshImpl(name, new TVert[1](), 1, {0, 0, 0}, kPrimTriangleList) {}
    // Reads the state before the base class draws; worlds[i] and effects[i] belong to the same
    // draw.
    void Draw() override {
        worlds.push_back(TRenderer::GetInstance()->GetWorldMatrix());
        effects.push_back(TRenderer::GetInstance()->GetEffect());
        TMeshImpl::Draw();
    }
    std::vector<TMat4> worlds;
    std::vector<boost::shared_ptr<TEffect>> effects;
};

bool SameMatrix(const TMat4& a, const TMat4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a(r, c) - b(r, c)) > 1e-5f) return false;
    return true;
}

class ModelDrawTest : public render_test::RendererTest {
protected:
    // ASSERT_TRUE returns from the enclosing function, so this helper has to return void.
    void Open3d() {
        ASSERT_TRUE(renderer->BeginDraw());
        ASSERT_TRUE(renderer->Begin3d());
    }
    void Close3d() {
        renderer->End3d();
        renderer->EndDraw(true);
    }
};

}  // namespace

TEST_F(ModelDrawTest, EntriesDrawWithTheirEffectsOnTheirBonesAndTheWorldComesBack) {
    boost::shared_ptr<TSkeleton> skeleton(
        new TSkeleton("sk", {TBone("rootJ", "root", -1, Translation(0, 5, 0))}));
    boost::shared_ptr<WatchedMesh> loose(new WatchedMesh("loose"));
    boost::shared_ptr<WatchedMesh> riding(new WatchedMesh("riding"));
    boost::shared_ptr<WatchedMesh> bare(new WatchedMesh("bare"));
    TModel::TMeshList entries;
    TModel::TModelMeshData first(loose);
    first.effect = T3dEffect::Create();
    TModel::TModelMeshData second(riding);
    second.effect = T3dEffect::Create();
    second.attachNode = "root";
    TModel::TModelMeshData third(bare);  // no effect: skipped
    // Shares its mesh and effect with the first entry, so loose is drawn twice and only the node
    // name differs.
    TModel::TModelMeshData lost(loose);
    lost.effect = first.effect;
    lost.attachNode = "nowhere";
    for (const auto& e : {first, second, third, lost}) entries.push_back(e);
    TSkinnedModel model("m", skeleton, entries, TMat4());

    Open3d();
    // Translation keeps its offset in the last column, while the renderer's world matrix has it in
    // the last row, hence Transposed.
    const TMat4 before = Translation(9, 9, 9).Transposed();
    renderer->SetWorldMatrix(before);
    const TMat4 world = Translation(1, 2, 3).Transposed();
    model.Draw(model.GetMeshes(), {}, world);
    EXPECT_TRUE(SameMatrix(renderer->GetWorldMatrix(), before));
    ASSERT_EQ(loose->worlds.size(), 2u);
    EXPECT_TRUE(SameMatrix(loose->worlds[0], world));
    EXPECT_TRUE(SameMatrix(loose->worlds[1], world));  // a node the skeleton lacks
    EXPECT_EQ(loose->effects[0], first.effect);
    ASSERT_EQ(riding->worlds.size(), 1u);
    // The bone's transform applies first, then the model's world: offsets (0, 5, 0) and (1, 2, 3)
    // add up to (1, 7, 3).
    EXPECT_TRUE(SameMatrix(riding->worlds[0], model.GetSkeleton()->GetBones()[0].world.Transposed() * world));
    EXPECT_EQ(riding->effects[0], second.effect);
    EXPECT_TRUE(bare->worlds.empty());

    TModel::TMeshList none;
    model.Draw(none, {}, world);
    EXPECT_TRUE(SameMatrix(renderer->GetWorldMatrix(), before));
    Close3d();
    // Neither the entry without an effect nor the unknown node may log a line.
    EXPECT_TRUE(log.Get().empty());
}

TEST_F(ModelDrawTest, ASkinDrawsItsSkinnedCopyTheSameEachTime) {
    TVert* verts = new TVert[3]();
    verts[1].position = TVec3(1, 0, 0);
    verts[2].position = TVec3(0, 1, 0);
    boost::shared_ptr<TMesh> base(new TMeshImpl("base", verts, 3, {0, 1, 2}, kPrimTriangleList));
    std::vector<TSkinMesh::TVertexSkinInfo> info(3);
    // Only the joint is set; the default weights have to give slot 0 full weight for z to reach 4.
    for (auto& i : info) i.indices[0] = 0;
    boost::shared_ptr<TMesh> skin(new TSkinMesh("skin", base, info, {TMat4()}, {"j"}));
    boost::shared_ptr<TSkeleton> skeleton(new TSkeleton("sk", {TBone("j", "n", -1, Translation(0, 0, 4))}));
    TModel::TMeshList entries;
    TModel::TModelMeshData entry(skin);
    entry.effect = T3dEffect::Create();
    entries.push_back(entry);
    TSkinnedModel model("m", skeleton, entries, TMat4());
    Open3d();
    model.Draw(model.GetMeshes(), {}, TMat4());
    // Skinning must start from the base vertices again: building on the first result would put z
    // at 8 instead of 4.
    model.Draw(model.GetMeshes(), {}, TMat4());
    Close3d();
    ASSERT_GE(backend->draws.size(), 1u);
    for (const auto& draw : backend->draws) {
        std::vector<TVert> drawn = draw.As<TVert>();
        ASSERT_GE(drawn.size(), 3u);
        EXPECT_FLOAT_EQ(drawn[1].position.x, 1);
        EXPECT_FLOAT_EQ(drawn[1].position.z, 4);
    }
}
