/*
 * Checks sprite trees against a recording back end: bounds and box hits, draw order by depth,
 * inherited draw parameters, parent links and the live count. Sprites carry DrawnTexture pictures
 * that make a real draw through the 2D effect, so drawing a tree between Open2d() and Close2d()
 * leaves the texture order in backend->draws and the received parameters in each texture's drawn
 * list. Child order is also compared with a plain vector kept in step by std::stable_sort. The
 * last test leaves sprites aside and covers the hooks run when the renderer is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bwlib/core/render/RenderTestKit.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TEffect.h"
#include "core/sprite/TSprite.h"

using namespace KS50;
using render_test::FakeTexture;
using render_test::LogLines;
using render_test::RendererTest;

namespace {

using Strings = std::vector<std::string>;

// Draws itself the way a surface texture does (one fan through the 2D effect,
// with the params' blend mode for that draw) and keeps the params it got.
class DrawnTexture : public FakeTexture {
public:
    DrawnTexture(const char* name, int width, int height) : FakeTexture(name, width, height) {}

    // Instances have to be owned by a shared_ptr, because DrawWithParams() calls
    // shared_from_this(); a DrawnTexture on the stack would fail there.
    static boost::shared_ptr<DrawnTexture> Make(const char* name, int width = 8, int height = 8) {
        return boost::make_shared<DrawnTexture>(name, width, height);
    }

    void DrawWithParams(const TDrawParams& params) override {
        // Recorded before the renderer check, so the parameters are kept even when nothing can be
        // drawn.
        drawn.push_back(params);
        TRenderer* renderer = TRenderer::PeekInstance();
        if (!renderer || !renderer->IsIn2d()) return;
        TVec2 corners[4];
        TVec2 uv[2];
        GetQuad(params, corners, uv);
        TLitVert vertices[4];
        // Only alpha reaches the vertices; the colour is fixed at white, so a tint can be checked
        // through drawn but not through the vertices.
        BuildQuadVerticesAt(vertices, corners, uv, params.alpha, TVec3(1, 1, 1));
        boost::shared_ptr<T2dEffect> effect = renderer->Get2dEffect();
        effect->SetTexture(boost::static_pointer_cast<TTexture>(shared_from_this()));
        // A blendMode of -1 means unset and leaves the effect's current mode in use. The earlier
        // mode is put back after the draw so that one sprite's mode does not carry over to the
        // next.
        const int previous = effect->GetBlendMode();
        if (params.blendMode != -1) effect->SetBlendMode(params.blendMode);
        renderer->DrawVertices(kPrimTriangleFan, TVertexSet(vertices, 4));
        effect->SetBlendMode(previous);
    }

    std::vector<TDrawParams> drawn;
};

TDrawParams At(float x, float y) { return TDrawParams(TVec2(x, y), 1.0f, 1.0f, 0); }

void ExpectRect(const TRect& actual, const TRect& expected, const std::string& what) {
    EXPECT_TRUE(actual == expected) << what << ": got (" << actual.left << "," << actual.top << ","
                                    << actual.right << "," << actual.bottom << "), want (" << expected.left
                                    << "," << expected.top << "," << expected.right << "," << expected.bottom
                                    << ")";
}

// The bounds of nothing: the edges are inside out, so growing it by a real rectangle gives just
// that rectangle. With (80, 40, 120, 60), min(10000000, 80) is 80 and max(-10000000, 120) is 120.
const TRect kEmpty(10000000, 10000000, -10000000, -10000000);

class SpriteTest : public RendererTest {
protected:
    // Names of the textures the back end drew with, in order.
    Strings DrawnTextures() const {
        Strings names;
        for (const RecordingRendererImpl::Draw& draw : backend->draws)
            names.push_back(RecordingRendererImpl::Name(draw.texture));
        return names;
    }
    // Clears the recording first, so the names come from this draw alone. levels is the number of
    // generations below the root to include: 0 draws the root only, 1 adds its children, -1 sets
    // no limit.
    Strings DrawTree(const boost::shared_ptr<TSprite>& root, int levels) {
        backend->Clear();
        Open2d();
        root->Draw(TDrawParams(), levels);
        Close2d();
        return DrawnTextures();
    }
};

}  // namespace

TEST_F(SpriteTest, BoundsComposeDownTheTreeAsDeepAsAsked) {
    const boost::shared_ptr<TSprite> empty = TSprite::Create(0);
    ExpectRect(empty->GetBounds(TDrawParams(), -1), kEmpty, "no texture, no children");
    EXPECT_FALSE(empty->HitTest(TPoint(0, 0), TDrawParams(), -1, -1));

    // A 40 x 20 picture is centred on its position; 3 x 3 ends on half pixels
    // that truncate toward zero.
    const boost::shared_ptr<TSprite> root = TSprite::Create(0, DrawnTexture::Make("root", 40, 20));
    root->params = At(100, 50);
    // Half of 40 x 20 is 20 x 10, so (100, 50) gives 80 to 120 across and 40 to 60 down.
    ExpectRect(root->GetBounds(TDrawParams(), -1), TRect(80, 40, 120, 60), "root alone");
    const boost::shared_ptr<TSprite> odd = TSprite::Create(0, DrawnTexture::Make("odd", 3, 3));
    ExpectRect(odd->GetBounds(TDrawParams(), 0), TRect(-1, -1, 1, 1), "half pixels");

    // The child's own transform applies first, then its parent's: (10, 0)
    // under a parent scaled by 2 lands on (20, 0) relative to the parent.
    const boost::shared_ptr<TSprite> child = TSprite::Create(1, DrawnTexture::Make("child", 2, 2));
    child->params = At(10, 0);
    const boost::shared_ptr<TSprite> grandchild = TSprite::Create(1, DrawnTexture::Make("grand", 2, 2));
    grandchild->params = At(0, 100);
    ASSERT_TRUE(root->AddChild(child));
    ASSERT_TRUE(child->AddChild(grandchild));
    TDrawParams scaled = At(0, 0);
    scaled.transform.Scale(2.0f);
    // The scale applies to the picture as well: 2 x 2 becomes 4 x 4, which reaches 2 to each side
    // of (20, 0).
    ExpectRect(child->GetBounds(scaled, 0), TRect(18, -2, 22, 2), "child under a scaled parent");

    ExpectRect(root->GetBounds(TDrawParams(), 0), TRect(80, 40, 120, 60), "levels 0");
    // The child's centre is at (110, 50), so it covers 109 to 111 across and adds nothing to the
    // root's 80 to 120.
    ExpectRect(root->GetBounds(TDrawParams(), 1), TRect(80, 40, 120, 60), "levels 1");
    // levels 1 reaches the child only: it sits inside the root, the grandchild
    // 100 pixels below it.
    child->params = At(30, 0);
    // The child's centre is now (130, 50); its half width of 1 moves the right edge to 131.
    ExpectRect(root->GetBounds(TDrawParams(), 1), TRect(80, 40, 131, 60), "levels 1, child outside");
    // The grandchild hangs 100 below the child, at (130, 150), and so takes the bottom edge to
    // 151.
    ExpectRect(root->GetBounds(TDrawParams(), -1), TRect(80, 40, 131, 151), "levels -1");
    ExpectRect(root->GetBounds(At(-80, -40), -1), TRect(0, 0, 51, 111), "moved by the parent params");

    // Hidden sprites still have bounds, but are never hit.
    root->SetVisible(false);
    ExpectRect(root->GetBounds(TDrawParams(), 0), TRect(80, 40, 120, 60), "hidden");
    // (100, 50) is the middle of the picture, so only the hidden state can make this miss.
    EXPECT_FALSE(root->HitTest(TPoint(100, 50), TDrawParams(), -1, 0));
}

TEST_F(SpriteTest, BoundingBoxHitsAreHalfOpenAndNeverRender) {
    const boost::shared_ptr<TSprite> sprite = TSprite::Create(0, DrawnTexture::Make("box", 40, 20));
    sprite->params = At(100, 50);  // (80, 40) to (120, 60)
    // The left and top edges belong to the box, the right and bottom ones do not: 80 and 40 hit,
    // 120 and 60 miss, and (119, 59) is the last pixel inside.
    const struct {
        int x, y;
        bool hit;
    } cases[] = {
        {80, 40, true},   {119, 59, true}, {100, 50, true},  {120, 50, false},
        {100, 60, false}, {79, 50, false}, {100, 39, false}, {120, 60, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sprite->HitTest(TPoint(c.x, c.y), TDrawParams(), -1, -1), c.hit) << c.x << "," << c.y;
    }
    // With these arguments the answer comes from the bounds alone: no render target is begun,
    // nothing is drawn and the hit test texture is not created.
    EXPECT_EQ(backend->Count("BeginRenderTarget"), 0);
    EXPECT_EQ(backend->Count("DrawVertices"), 0);
    EXPECT_FALSE(TSprite::PeekHitTestTexture());
}

TEST_F(SpriteTest, ChildrenBehindThenSelfThenInFrontInDepthOrder) {
    const boost::shared_ptr<TSprite> root = TSprite::Create(0, DrawnTexture::Make("self"));
    const boost::shared_ptr<TSprite> front = TSprite::Create(2, DrawnTexture::Make("2"));
    const boost::shared_ptr<TSprite> zero = TSprite::Create(0, DrawnTexture::Make("0"));
    const boost::shared_ptr<TSprite> behind = TSprite::Create(-1, DrawnTexture::Make("-1"));
    const boost::shared_ptr<TSprite> deeper = TSprite::Create(0, DrawnTexture::Make("deeper"));
    // Added from the highest depth to the lowest, so the expected order can only come from
    // sorting.
    for (const boost::shared_ptr<TSprite>& child : {front, zero, behind}) ASSERT_TRUE(root->AddChild(child));
    ASSERT_TRUE(front->AddChild(deeper));
    EXPECT_EQ(root->GetChildren().size(), 3);
    EXPECT_EQ(front->GetParent(), root.get());

    // Children with a negative depth come before their parent's picture, those at zero or above
    // after it. A child draws its own subtree in its turn, so deeper follows 2.
    EXPECT_EQ(DrawTree(root, -1), (Strings{"-1", "self", "0", "2", "deeper"}));
    EXPECT_EQ(DrawTree(root, 1), (Strings{"-1", "self", "0", "2"}));
    EXPECT_EQ(DrawTree(root, 0), (Strings{"self"}));

    // A new depth counts once the parent sorts again; equal depths keep the
    // order they were added in.
    front->SetDepth(-1);
    EXPECT_EQ(DrawTree(root, 1), (Strings{"-1", "self", "0", "2"}));
    EXPECT_TRUE(root->SortChildren());
    // The tie at -1 is settled by the places in the list before this sort, where behind already
    // stood ahead of front, although front was the first to be added.
    EXPECT_EQ(DrawTree(root, 1), (Strings{"-1", "2", "self", "0"}));

    zero->SetVisible(false);
    EXPECT_EQ(DrawTree(root, 1), (Strings{"-1", "2", "self"}));
    root->SetVisible(false);
    // Hiding the root hides the whole subtree, including children that are visible themselves.
    EXPECT_EQ(DrawTree(root, -1), Strings{});
}

// Adding, re-depthing, sorting and removing children at random keeps the
// order a stable sort after every addition gives (the children appended to
// the list and the list sorted by depth each time), read through both forms
// of GetChildren and through drawing.
TEST_F(SpriteTest, ChildOrderMatchesASortAfterEveryAdditionOnRandomDepths) {
    // The constant seed gives the same random sequence on each run, so a failure can be repeated.
    std::mt19937 random(17);
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const boost::shared_ptr<TSprite> root = TSprite::Create(0);
    std::vector<boost::shared_ptr<TSprite>> model;
    // The reference order: the whole vector is sorted again after each addition. Only seven depths
    // are in play, so ties are frequent and stability matters.
    const auto sortModel = [&model] {
        std::stable_sort(model.begin(), model.end(),
                         [](const boost::shared_ptr<TSprite>& a, const boost::shared_ptr<TSprite>& b) {
                             return a->GetDepth() < b->GetDepth();
                         });
    };
    const auto listed = [](const TSprite::TChildList& list) {
        std::vector<boost::shared_ptr<TSprite>> out;
        for (TSprite::TChildList::TIterator it = list.begin(), end = list.end(); it != end; ++it)
            out.push_back(*it);
        return out;
    };
    int named = 0;
    for (int step = 0; step < 3000; ++step) {
        const int action = pick(0, 99);
        // Out of 100 draws, 70 add, 15 change a depth, 5 sort, 5 remove, and 5 compare the lists.
        // An empty model forces an addition, which keeps pick(0, size - 1) valid in the branches
        // that choose a child.
        if (action < 70 || model.empty()) {
            const boost::shared_ptr<TSprite> child =
                TSprite::Create(pick(-3, 3), DrawnTexture::Make(std::to_string(named++).c_str()));
            ASSERT_TRUE(root->AddChild(child));
            model.push_back(child);
            sortModel();
        } else if (action < 85) {
            // Counts from the next sort on.
            model[size_t(pick(0, int(model.size()) - 1))]->SetDepth(pick(-3, 3));
        } else if (action < 90) {
            EXPECT_TRUE(root->SortChildren());
            sortModel();
        } else if (action < 95) {
            const size_t index = size_t(pick(0, int(model.size()) - 1));
            ASSERT_TRUE(root->RemoveChild(model[index]));
            model.erase(model.begin() + long(index));
        } else if (action < 98) {
            // Reading through a const reference selects the const form of GetChildren(); the
            // branch below uses the other form.
            const TSprite& reader = *root;
            ASSERT_EQ(listed(reader.GetChildren()), model) << "step " << step;
        } else {
            ASSERT_EQ(listed(root->GetChildren()), model) << "step " << step;
        }
    }
    // Drawing walks the list itself (the root has no picture of its own).
    const boost::shared_ptr<TSprite> last = TSprite::Create(-4, DrawnTexture::Make("last"));
    ASSERT_TRUE(root->AddChild(last));
    model.push_back(last);
    sortModel();
    Strings expected;
    for (const boost::shared_ptr<TSprite>& child : model)
        expected.push_back(RecordingRendererImpl::Name(child->GetTexture()));
    EXPECT_EQ(DrawTree(root, 1), expected);
}

// Depths over the whole range, equal ones far apart, and an empty pointer
// put into the list by hand: sorting gives the stable order by depth with the
// empty pointer first.
TEST_F(SpriteTest, SortingIsStableOverTheWholeDepthRange) {
    // Both extremes are present, so ordering by subtraction would overflow. Values such as 255,
    // 256, 65536 and 16777216 with their negatives show up an ordering that loses the sign or
    // looks at only some of the bytes.
    const int32_t depths[] = {INT32_MAX, 0,         -1,     INT32_MIN, 256, -256,      65536,
                              0,         INT32_MAX, -65536, 16777216,  -1,  INT32_MIN, 255,
                              -16777216, 1,         -2,     256,       0};
    const boost::shared_ptr<TSprite> root = TSprite::Create(0);
    std::vector<boost::shared_ptr<TSprite>> model;
    for (const int32_t depth : depths) {
        const boost::shared_ptr<TSprite> child = TSprite::Create(depth);
        ASSERT_TRUE(root->AddChild(child));
        model.push_back(child);
    }
    // Pushed straight into the list because AddChild() refuses an empty pointer.
    root->GetChildren().push_back(boost::shared_ptr<TSprite>());
    std::stable_sort(model.begin(), model.end(),
                     [](const boost::shared_ptr<TSprite>& a, const boost::shared_ptr<TSprite>& b) {
                         return a->GetDepth() < b->GetDepth();
                     });
    // Put in only after the model has been sorted, since the comparison above dereferences both
    // pointers.
    model.insert(model.begin(), boost::shared_ptr<TSprite>());
    EXPECT_TRUE(root->SortChildren());
    std::vector<boost::shared_ptr<TSprite>> sorted;
    const TSprite::TChildList& children = root->GetChildren();
    for (TSprite::TChildList::TIterator it = children.begin(), end = children.end(); it != end; ++it)
        sorted.push_back(*it);
    EXPECT_EQ(sorted, model);
}

TEST_F(SpriteTest, ChildrenInheritMirrorsByXorAndUnsetBlendModes) {
    const boost::shared_ptr<TSprite> parent = TSprite::Create(0);
    // kFlipX is there to be combined with the children's flags; kUseSourceRect is there to show
    // that it is not passed down.
    parent->params.flags = TDrawParams::kFlipX | TDrawParams::kUseSourceRect;
    parent->params.blendMode = TEffect::kBlendAdditive;
    parent->params.alpha = 0.5f;
    parent->params.tint = TVec4(1, 0, 0, 1);

    const boost::shared_ptr<DrawnTexture> inheritsTexture = DrawnTexture::Make("inherits");
    const boost::shared_ptr<DrawnTexture> ownTexture = DrawnTexture::Make("own");
    const boost::shared_ptr<TSprite> inherits = TSprite::Create(0, inheritsTexture);
    inherits->params.flags = TDrawParams::kFlipX | TDrawParams::kFlipY;
    inherits->params.alpha = 0.5f;
    const boost::shared_ptr<TSprite> own = TSprite::Create(1, ownTexture);
    own->params.blendMode = TEffect::kBlendSubtractive;
    ASSERT_TRUE(parent->AddChild(inherits));
    ASSERT_TRUE(parent->AddChild(own));

    // Stands for what a caller passes to Draw(), so each child's result combines three layers:
    // these parameters, the parent's and its own.
    TDrawParams above;
    above.flags = TDrawParams::kFlipY;
    above.alpha = 0.5f;
    Open2d();
    parent->Draw(above, -1);
    Close2d();

    ASSERT_EQ(inheritsTexture->drawn.size(), 1u);
    const TDrawParams& a = inheritsTexture->drawn[0];
    // Both mirrors cancel out; the parent's source-rectangle flag and tint stay its own.
    EXPECT_EQ(a.flags, 0u);
    EXPECT_EQ(a.blendMode, TEffect::kBlendAdditive);
    // Alpha multiplies through the three layers: 0.5 x 0.5 x 0.5 = 0.125.
    EXPECT_FLOAT_EQ(a.alpha, 0.125f);
    EXPECT_EQ(a.tint, TVec4(1, 1, 1, 1));

    ASSERT_EQ(ownTexture->drawn.size(), 1u);
    const TDrawParams& b = ownTexture->drawn[0];
    // This child sets no mirror itself, so X from the parent and Y from the caller each count once
    // and both remain.
    EXPECT_EQ(b.flags, uint32_t(TDrawParams::kFlipX | TDrawParams::kFlipY));
    EXPECT_EQ(b.blendMode, TEffect::kBlendSubtractive);

    // The back end saw each draw's blend mode.
    const Strings blends = backend->Matching("SetBlendMode(");
    // Only the presence of each mode is checked, because DrawnTexture also restores the previous
    // mode and other calls may be in the record.
    EXPECT_NE(std::find(blends.begin(), blends.end(), "SetBlendMode(2)"), blends.end());
    EXPECT_NE(std::find(blends.begin(), blends.end(), "SetBlendMode(3)"), blends.end());
}

TEST_F(SpriteTest, RemovingAndAddingChildrenKeepsTheLinksConsistent) {
    boost::shared_ptr<TSprite> parent = TSprite::Create(0);
    const boost::shared_ptr<TSprite> other = TSprite::Create(0);
    const boost::shared_ptr<TSprite> child = TSprite::Create(0);
    const boost::shared_ptr<TSprite> stranger = TSprite::Create(0);
    ASSERT_TRUE(parent->AddChild(child));
    ASSERT_TRUE(other->AddChild(stranger));

    // A sprite that belongs to another parent is refused, and its link to that parent stays as it
    // was.
    EXPECT_FALSE(parent->RemoveChild(stranger));
    EXPECT_FALSE(parent->RemoveChild(boost::shared_ptr<TSprite>()));
    EXPECT_EQ(parent->GetChildren().size(), 1);
    EXPECT_EQ(child->GetParent(), parent.get());
    EXPECT_EQ(stranger->GetParent(), other.get());

    // Moving a sprite takes it out of its old parent's list.
    EXPECT_TRUE(parent->AddChild(stranger));
    EXPECT_TRUE(other->GetChildren().empty());
    EXPECT_EQ(stranger->GetParent(), parent.get());
    // Adding a child that is already there succeeds but does not list it twice: the size stays at
    // 2, child and stranger.
    EXPECT_TRUE(parent->AddChild(stranger));
    EXPECT_EQ(parent->GetChildren().size(), 2);

    // Cycles and nothing are refused with a message.
    EXPECT_FALSE(child->AddChild(parent));
    EXPECT_FALSE(child->AddChild(child));
    EXPECT_FALSE(child->AddChild(boost::shared_ptr<TSprite>()));
    EXPECT_EQ(LogLines::Get().size(), 3u);
    EXPECT_TRUE(child->GetChildren().empty());
    EXPECT_EQ(parent->GetParent(), nullptr);

    // Passing the list's own element must not leave a dangling reference.
    EXPECT_TRUE(parent->RemoveChild(parent->GetChildren().front()));
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(parent->GetChildren().size(), 1);

    // A parent that goes leaves its surviving children without a parent.
    EXPECT_EQ(stranger->GetParent(), parent.get());
    // Drops the last owner of the parent. The test still holds stranger, whose plain parent
    // pointer must be cleared or it would point to a destroyed sprite.
    parent.reset();
    EXPECT_EQ(stranger->GetParent(), nullptr);
}

TEST_F(SpriteTest, TheLiveCountIsPublished) {
    // Counts are compared with this starting value, so sprites alive elsewhere do not matter.
    const int32_t before = TSprite::GetLiveCount();
    {
        const boost::shared_ptr<TSprite> a = TSprite::Create(0);
        boost::shared_ptr<TSprite> b = TSprite::Create(0);
        ASSERT_TRUE(a->AddChild(b));
        // Only the local pointer goes; the child list of a still owns the sprite, so the count
        // stays two above the start.
        b.reset();  // still held by a
        EXPECT_EQ(TSprite::GetLiveCount(), before + 2);
        // The same number is published as a configuration value, which has to follow both the rise
        // here and the fall after the block.
        EXPECT_EQ(TPlatform::GetConfig("current_sprite_count").toInt(), before + 2);
        EXPECT_STREQ(a->GetClassName(), "TSprite");
        EXPECT_TRUE(a->IsKindOf(ClassIdOf<TSprite>()));
        EXPECT_TRUE(a->IsKindOf(AsClassIdInt(ClassIdOf<TSprite>())));
        EXPECT_FALSE(a->IsKindOf(ClassIdOf<TTexture>()));
    }
    // Destroying a releases its child list and with it the second sprite, so both leave the count.
    EXPECT_EQ(TSprite::GetLiveCount(), before);
    EXPECT_EQ(TPlatform::GetConfig("current_sprite_count").toInt(), before);
}

namespace {
// The hook is a plain function with no state of its own, so its calls are counted here and the
// test resets the counter.
int gHookCalls = 0;
void CountingHook() { ++gHookCalls; }
}  // namespace

TEST(RendererReleaseHooks, EachHookRunsOnceWhenTheRendererGoes) {
    // Clears away a renderer left by an earlier test; otherwise the next Destroy() would run the
    // hook and spoil the zero check.
    TRenderer::Destroy();
    gHookCalls = 0;
    TRenderer::AddReleaseHook(&CountingHook);
    // The same hook registered twice must still run once, and the null one must be passed over,
    // which is why the final count is 1.
    TRenderer::AddReleaseHook(&CountingHook);
    TRenderer::AddReleaseHook(nullptr);
    TRenderer::Destroy();  // no renderer: nothing to release for
    EXPECT_EQ(gHookCalls, 0);
    // Creates the renderer only now, which shows that hooks registered earlier outlast a Destroy()
    // that had nothing to release.
    TRenderer::GetInstance();
    TRenderer::Destroy();
    EXPECT_EQ(gHookCalls, 1);
}
