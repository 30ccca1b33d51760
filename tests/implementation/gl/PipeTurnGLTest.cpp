// A pipe piece's picture turns on the screen the way its ends turn: a corner
// drawn joining the top and the right, turned by the pieces' own rotation
// animation and drawn by the renderer, covers exactly the sides the piece's
// logic gives it at each rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "bwlib/core/render/gl/GLTestKit.h"
#include "core/foundation/TPlatform.h"
#include "core/sprite/TSprite.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/surfaces/minigame/PipePiece.h"
#include "implementation/surfaces/minigame/PipeSurface.h"
#include "support/GameTestKit.h"

using namespace lantern_works;

namespace {

class PipeTurnOnGL : public gl_test::GLFixture {
protected:
    void TearDown() override {
        AnimationRegistry::Destroy();
        ClockStack::Destroy();
        GLFixture::TearDown();
    }
    game_test::FatalErrorTrap trap;
};

}  // namespace

TEST_F(PipeTurnOnGL, ACornersPictureShowsTheEndsOfItsRotation) {
    // The template's picture at rotation 0: a quarter ring round the top-right
    // corner, from the middle of the top edge to the middle of the right one.
    const int size = 48;
    boost::shared_ptr<KS50::TSurfaceTexture> picture =
        KS50::TSurfaceTexture::CreateBlank(size, size, true, KS50::TSurfaceTexture::kBlankPlain, true, false);
    ASSERT_TRUE(picture);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(picture->Lock(&pixels, &pitch, 2));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[y * pitch + x] =
                std::fabs(std::hypot(x + 0.5 - size, y + 0.5) - size / 2) <= 8 ? 0xFFFFFFFFu : 0;
    picture->Unlock();
    const boost::shared_ptr<KS50::TSprite> sprite = KS50::TSprite::Create(0, picture);

    PipeGeometry geometry;
    geometry.width = geometry.height = 10;
    PipePiece piece(PipePiece::kSmallLCorner, geometry);
    piece.SetEntry(PipeCell{0, 0}, 0);
    VisualItemSet set("pipe");
    set.PutItem(new VisualItem());
    const KeyedAnimation::Ptr turn = PipeSurface::MakeTurnAnimation("pipe_rotate_anim");
    set.AddAnimation(AnimationType::atRotation, turn);

    const KS50::TVec2 centre(200, 150);
    const KS50::TPoint towards[4] = {KS50::TPoint(0, -18), KS50::TPoint(18, 0), KS50::TPoint(0, 18),
                                     KS50::TPoint(-18, 0)};
    for (uint32_t rotation = 0; rotation < 4; ++rotation) {
        piece.SetRotation(rotation);
        turn->SeekToKey(KS50::str::sprintf("a%u", rotation));
        turn->Update(true);
        set.Update();
        // Drawn as a picture item is: about its centre by the item's angle.
        sprite->params = KS50::TDrawParams();
        sprite->params.transform.rows[2] = KS50::TVec3(centre.x, centre.y, 1);
        sprite->params.transform.Rotate(set.GetItem(0)->rotation);
        for (uint32_t side = 0; side < 4; ++side) {
            const bool end = piece.GetEntry().side == side || piece.GetExit().side == side;
            const KS50::TPoint at(int32_t(centre.x) + towards[side].x, int32_t(centre.y) + towards[side].y);
            EXPECT_EQ(sprite->HitTest(at, KS50::TDrawParams(), 1, 0), end)
                << "rotation " << rotation << " side " << side;
        }
    }
    set.RemoveAnimations(AnimationType::atRotation);
    set.DeleteItems();
}
