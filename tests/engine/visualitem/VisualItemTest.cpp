#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/particles/TLuaParticleSystem.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemTestKit.h"
#include "implementation/FontManager.h"
#include "implementation/LwTextGraphic.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using item_test::RecordingTexture;
using item_test::RectText;
using KS50::TPoint;
using KS50::TRect;
using KS50::TVec2;
using KS50::TVec3;

namespace {

// A text that records its draws among the textures' draws, as "text".
class RecordingText : public LwTextGraphic {
public:
    // The half grey colour with alpha 1 serves the colour test, which has to see the red, green
    // and blue parts and the alpha change separately.
    RecordingText() : LwTextGraphic("hello", 100, 20, 0, "", 12, KS50::TVec4(0.5f, 0.5f, 0.5f, 1)) {}
    void Draw(const TVec2& position, unsigned maxHeight, float scale, float alpha,
              const boost::shared_ptr<KS50::TTexture>&) override {
        // The height limit goes into the last draw parameter, which tests then read back as
        // params.flags. No glyphs are drawn, so no font texture shows up in the list.
        RecordingTexture::DrawCall call{"text", KS50::TDrawParams(position, alpha, scale, maxHeight)};
        RecordingTexture::Draws().push_back(call);
    }
};

// Counts its calls.
struct DrawListener {
    void OnDraw() { ++calls; }
    int calls = 0;
};

class VisualItemTest : public item_test::ItemTest {
protected:
    // The font script is served after the base fixture is set up and before a test reads an item,
    // because a table with a text key needs a font.
    void SetUp() override {
        item_test::ItemTest::SetUp();
        game_test::ServeFile("fonts/scripts/font.lua",
                             game_test::ReadFixture(KS50_TEST_DIR "/../core/fixtures/font.lua"));
    }
    // Takes things down in the reverse order of SetUp: the font manager goes while everything from
    // the base fixture still exists.
    void TearDown() override {
        FontManager::Destroy();
        item_test::ItemTest::TearDown();
    }
    // The tables name textures, which are looked up in the fixture's own list. The caller owns the
    // item.
    std::unique_ptr<VisualItem> Read(const std::string& table) {
        std::unique_ptr<VisualItem> item(new VisualItem());
        item->ReadFromTable(*Table(table), textures);
        return item;
    }
    // under "graded" at (0, 0), main "Opaque" at (100, 100), over "mask" at (200, 200).
    std::unique_ptr<VisualItem> Stacked() {
        std::unique_ptr<VisualItem> item = Read(
            "{under_image = {image = 'graded'}, image = {image = 'opaque', x = 100, y = 100},"
            " over_image = {image = 'mask', x = 200, y = 200}}");
        // Replaces the text from outside the table, so that its drawing is recorded. Its rectangle
        // is set separately because the graphic does not bring a place on the screen with it.
        item->SetTextGraphic(new RecordingText());
        item->SetTextRect(TRect(10, 20, 110, 40));
        return item;
    }
    std::vector<std::string> DrawnNames(VisualItem& item, uint32_t layers, bool underOver, uint32_t flags) {
        // Clearing first confines the list to this one drawing. It is left filled on return, so
        // that a test can go on to inspect the parameters of single draws.
        Draws().clear();
        Open2d();
        item.Draw(layers, underOver, flags);
        Close2d();
        std::vector<std::string> names;
        for (const RecordingTexture::DrawCall& call : Draws()) names.push_back(call.texture);
        return names;
    }
    typedef std::vector<std::string> Names;
};

}  // namespace

TEST_F(VisualItemTest, ReadsEveryKeyWithItsDefault) {
    std::unique_ptr<VisualItem> plain = Read("{}");
    EXPECT_EQ(plain->name, "");
    EXPECT_EQ(plain->index, -1);
    EXPECT_TRUE(plain->enabled);
    EXPECT_TRUE(plain->visible);
    EXPECT_FALSE(plain->selectable);
    EXPECT_FALSE(plain->protective);
    EXPECT_EQ(plain->visibilityLayers, 1u);
    EXPECT_FALSE(plain->clipping);
    EXPECT_EQ(RectText(plain->clipRect), "0,0,0,0");
    EXPECT_EQ(RectText(plain->hitTestRegion), "0,0,0,0");
    EXPECT_FALSE(plain->underImage || plain->image || plain->overImage || plain->mask || plain->text ||
                 plain->particles);
    EXPECT_EQ(plain->scale, TVec2(1, 1));
    // Nothing to draw, hit or centre on.
    EXPECT_TRUE(DrawnNames(*plain, 1, true, 0).empty());
    // Flags 6 waive both the enabled and the selectable check, as the cases in HitTestSteps show.
    // The miss therefore comes from the lack of anything to hit, not from the item being
    // unselectable.
    EXPECT_FALSE(plain->HitTest(TPoint(0, 0), 6));
    EXPECT_EQ(plain->GetCenter(), TVec2(0, 0));

    std::unique_ptr<VisualItem> full = Read(
        "{name = 'door_pr_left', index = 3, enabled = false, visible = false, selectable = true,"
        " visibility_layers = 6.7, clipping_rectangle = {x = 1, y = 2, width = 30, height = 40},"
        " hit_test_region = {x = 5, y = 6, width = 10, height = 12},"
        " under_image = {image = 'graded'}, image = {image = 'opaque'}, over_image = {image = 'mask'},"
        " text = {text = 'Door', x = 50, y = 60, width = 70, height = 20}, text_shadow = true,"
        " text_engraved = true, particles = 'gSteps = 0 function Update() gSteps = gSteps + 1 end',"
        " particles_x = 12, particles_y = 34}");
    EXPECT_EQ(full->name, "door_pr_left");
    // The item is protective because its name contains "_pr_"; no key of its own sets this.
    EXPECT_TRUE(full->protective);
    EXPECT_EQ(full->index, 3);
    EXPECT_FALSE(full->enabled);
    EXPECT_FALSE(full->visible);
    EXPECT_TRUE(full->selectable);
    // A fractional number is cut, not rounded: 6.7 gives 6.
    EXPECT_EQ(full->visibilityLayers, 6u);
    EXPECT_TRUE(full->clipping);
    // Tables give a width and a height, while rectangles hold corners: 1 + 30 = 31 and 2 + 40 =
    // 42.
    EXPECT_EQ(RectText(full->clipRect), "1,2,31,42");
    EXPECT_EQ(RectText(full->hitTestRegion), "5,6,15,18");
    ASSERT_TRUE(full->underImage && full->image && full->overImage);
    EXPECT_EQ(full->underImage->textureName, "graded");
    EXPECT_EQ(full->overImage->textureName, "mask");
    ASSERT_TRUE(full->text);
    EXPECT_EQ(full->GetText(), "Door");
    // With both style keys true, engraved wins over shadow.
    EXPECT_EQ(full->text->GetStyle(), LwTextGraphic::kEngraved);
    EXPECT_EQ(RectText(full->textBaseRect), "50,60,120,80");
    EXPECT_EQ(RectText(full->textRect), "50,60,120,80");
    ASSERT_TRUE(full->particles);
    // Reading from a table runs the particle script 200 steps ahead, so an effect looks
    // established when it first appears. SetParticles does not do this.
    EXPECT_EQ(full->particles->GetScript()->GetGlobalNumber("gSteps"), 200);  // warmed up
    EXPECT_EQ(full->particlePosition, TVec3(12, 34, 0));
    EXPECT_EQ(full->particleDrawPosition, TVec3(12, 34, 0));
    EXPECT_EQ(full->particleLoadPosition, TVec3(12, 34, 0));

    // Shadow is the default and has to be switched off for a plain text. Engraved applies whatever
    // the shadow key says.
    const struct {
        const char* keys;
        int style;
    } styles[] = {
        {"", LwTextGraphic::kShadow},
        {"text_shadow = false", LwTextGraphic::kPlain},
        {"text_shadow = false, text_engraved = true", LwTextGraphic::kEngraved},
    };
    for (const auto& s : styles) {
        EXPECT_EQ(Read(std::string("{text = {text = 'a'}, ") + s.keys + "}")->text->GetStyle(), s.style)
            << s.keys;
    }
    // The search for the marker respects case, so "_PR_" does not count.
    EXPECT_FALSE(Read("{name = 'door_PR_left'}")->protective);
    // Anywhere in the name, its very start and the whole of it too.
    EXPECT_TRUE(Read("{name = '_pr_door'}")->protective);
    EXPECT_TRUE(Read("{name = '_pr_'}")->protective);
    // Numbers outside the unsigned range stop at its ends. A bare conversion of such a
    // floating-point value would be undefined in C++.
    EXPECT_EQ(Read("{visibility_layers = -1}")->visibilityLayers, 0u);
    EXPECT_EQ(Read("{visibility_layers = 1e12}")->visibilityLayers, 4294967295u);
}

// The particles value here is a file name, whereas other tests pass the script itself. Both ways
// of setting particles must report the same fatal message.
TEST_F(VisualItemTest, ParticlesThatFailToLoadAreFatal) {
    EXPECT_EQ(FatalMessageOf([&] { Read("{particles = 'fx/missing.lua'}"); }),
              "Initialization of particle system from file 'fx/missing.lua' failed");
    VisualItem item;
    EXPECT_EQ(FatalMessageOf([&] { item.SetParticles("fx/missing.lua", 0, 0); }),
              "Initialization of particle system from file 'fx/missing.lua' failed");
}

// The given offset is added to the item's centre: (132 + 5, 116 - 6) = (137, 110). The step
// counter still at 0 shows that no warm-up ran, unlike the 200 steps when read from a table.
TEST_F(VisualItemTest, SetParticlesEmitsFromTheCentreWithoutWarmingUp) {
    std::unique_ptr<VisualItem> item =
        Read("{image = {image = 'opaque', x = 100, y = 100}}");  // centre 132, 116
    item->SetParticles("gSteps = 0 function Update() gSteps = gSteps + 1 end", 5, -6);
    ASSERT_TRUE(item->particles);
    EXPECT_EQ(item->particles->GetScript()->GetGlobalNumber("gSteps"), 0);
    EXPECT_EQ(item->particlePosition, TVec3(137, 110, 0));
    EXPECT_EQ(item->particleDrawPosition, TVec3(137, 110, 0));
    EXPECT_EQ(item->particleLoadPosition, TVec3(137, 110, 0));

    // Of the three calls just this first one runs the script. A hidden item and a finished system
    // return false without stepping, so the counter ends at 1.
    EXPECT_TRUE(item->UpdateParticles(10));
    item->visible = false;
    EXPECT_FALSE(item->UpdateParticles(10));
    item->visible = true;
    item->particles->Done();
    EXPECT_FALSE(item->UpdateParticles(10));
    EXPECT_EQ(item->particles->GetScript()->GetGlobalNumber("gSteps"), 1);
}

TEST_F(VisualItemTest, DrawsInOrderAndHonoursItsFlagsAndLayers) {
    std::unique_ptr<VisualItem> item = Stacked();
    DrawListener listener;
    Subscribe(item->drawEvent, new SimpleHandler<DrawListener>(&listener, &DrawListener::OnDraw));
    // Expected back to front: the under image, the main image, the text, the over image. The
    // recorded name is the texture's own, "Opaque", although the table asks for 'opaque'.
    const Names all = {"graded", "Opaque", "text", "mask"};
    const Names mainOnly = {"Opaque", "text"};
    // The item is on layer 1, so a layer mask of 2 draws nothing and 3, which includes bit 1,
    // draws everything. Flag 1 draws in spite of disabled and flag 2 in spite of invisible. An
    // item that is both needs 3. Flag 4 leaves images and text as they are.
    const struct {
        bool enabled, visible;
        uint32_t layers;
        bool underOver;
        uint32_t flags;
        Names drawn;
    } cases[] = {
        {true, true, 1, true, 0, all},  {true, true, 1, false, 0, mainOnly}, {false, true, 1, true, 0, {}},
        {false, true, 1, true, 1, all}, {true, false, 1, true, 0, {}},       {true, false, 1, true, 2, all},
        {false, false, 1, true, 1, {}}, {false, false, 1, true, 3, all},     {true, true, 2, true, 0, {}},
        {true, true, 3, true, 4, all},
    };
    // The draw event fires for the cases that draw nothing too, so the count goes up by one per
    // case whatever the outcome.
    int expectedCalls = 0;
    for (const auto& c : cases) {
        item->enabled = c.enabled;
        item->visible = c.visible;
        EXPECT_EQ(DrawnNames(*item, c.layers, c.underOver, c.flags), c.drawn)
            << c.enabled << c.visible << " layers " << c.layers << " flags " << c.flags;
        EXPECT_EQ(listener.calls, ++expectedCalls);  // always, before any test
    }
    // The text at the top-left of its rectangle plus the offset, as tall as the rectangle.
    item->SetOffset(TVec2(3, 4));
    DrawnNames(*item, 1, false, 0);
    ASSERT_EQ(Draws().size(), 2u);
    // Without the under and over images the text is the second draw. Its corner is (10 + 3, 20 +
    // 4) = (13, 24), and flags holds the rectangle's height of 20, put there by RecordingText.
    EXPECT_EQ(Draws()[1].params.transform(2, 0), 13.0f);
    EXPECT_EQ(Draws()[1].params.transform(2, 1), 24.0f);
    EXPECT_EQ(Draws()[1].params.flags, 20u);
    EXPECT_EQ(Draws()[1].params.alpha, 1.0f);
}

TEST_F(VisualItemTest, ParticlesDrawFirstUnlessLeftOut) {
    std::unique_ptr<VisualItem> item = Read(
        "{image = {image = 'opaque'}, particles = 'SetNumParticles(4) SetTexture(\"\")"
        " function Update() CreateParticles(1) end'}");
    ASSERT_TRUE(item->particles);
    // Without a living particle there would be no draw to order against the image. The script
    // creates one per step, and the warm-up has run those steps already.
    ASSERT_GT(item->particles->GetParticleCount(), 0u);
    // Makes the recording texture send a quad to the backend as well. The particles draw there
    // directly, so this is the place where both can be compared in order.
    static_cast<RecordingTexture&>(*textures[0]->texture).drawQuads = true;
    DrawnNames(*item, 1, true, 0);
    ASSERT_EQ(backend->draws.size(), 2u);
    EXPECT_NE(backend->draws[0].texture, textures[0]->texture);  // the particles
    EXPECT_EQ(backend->draws[1].texture, textures[0]->texture);  // then the image
    backend->Clear();
    DrawnNames(*item, 1, true, VisualItem::kDrawNoParticles);
    ASSERT_EQ(backend->draws.size(), 1u);
    EXPECT_EQ(backend->draws[0].texture, textures[0]->texture);
}

TEST_F(VisualItemTest, ClipsAndRotations) {
    std::unique_ptr<VisualItem> item = Stacked();
    // The rectangle is limited to the 1024 x 768 screen before it becomes the scissor: -10 turns
    // into 0 and 900 into 768. After drawing the full screen is restored, otherwise later items
    // would be clipped too.
    item->SetClippingRect(TRect(-10, 5, 300, 900));
    backend->Clear();
    EXPECT_EQ(DrawnNames(*item, 1, true, 0).size(), 4u);
    EXPECT_EQ(backend->Matching("SetScissor("),
              (std::vector<std::string>{"SetScissor(0,5,300,768)", "SetScissor(0,0,1024,768)"}));
    // The left edge of 1100 lies past 1024, so nothing of the rectangle is left. The item is then
    // skipped before the scissor is touched.
    item->SetClippingRect(TRect(1100, 0, 1200, 10));  // off the screen: nothing at all
    backend->Clear();
    EXPECT_TRUE(DrawnNames(*item, 1, true, 0).empty());
    EXPECT_EQ(backend->Count("SetScissor("), 0);
    item->SetClipping(false);
    EXPECT_EQ(DrawnNames(*item, 1, true, 0).size(), 4u);

    // A rotation draws every image turned and unmasked; 0 goes through the mask.
    item->mask.reset(CloneImage(item->image.get()));
    item->image->mask = item->mask.get();
    item->SetRotation(0.5f);
    EXPECT_EQ(DrawnNames(*item, 1, true, 0), (Names{"graded", "Opaque", "text", "mask"}));
    // The turn is in the recorded draw but not in the sprite's own parameters, so setting the
    // rotation back to 0 needs no repair of the sprite.
    EXPECT_NEAR(Draws()[1].params.transform(0, 1), std::sin(0.5f), 1e-5f);
    EXPECT_EQ(item->image->sprite->params.transform(0, 1), 0.0f);
    item->SetRotation(0);
    backend->Clear();
    EXPECT_EQ(DrawnNames(*item, 1, true, 0), (Names{"graded", "text", "mask"}));  // the main one masked
    // The masked path does not draw through the recording texture, which is why "Opaque" is
    // missing above. The one clearing of depth is the sign that the mask was used.
    EXPECT_EQ(backend->Count("ClearDepth()"), 1);
}

// The region is asked first, then the main image. Right and bottom edges lie outside: (9, 9) hits
// the 10 x 10 region and (10, 5) misses. Flag 2 waives the enabled check and flag 4 the selectable
// one, so the last case, with neither set, needs 6.
TEST_F(VisualItemTest, HitTestSteps) {
    std::unique_ptr<VisualItem> item = Read(
        "{selectable = true, hit_test_region = {x = 0, y = 0, width = 10, height = 10},"
        " image = {image = 'opaque', x = 100, y = 100, alpha_treshold = 0}}");
    item->SetTextGraphic(new RecordingText());
    item->SetTextRect(TRect(300, 300, 400, 320));
    const struct {
        bool enabled, selectable;
        int x, y;
        uint32_t flags;
        bool hit;
    } cases[] = {
        {true, true, 0, 0, 0, true},
        {true, true, 9, 9, 0, true},
        {true, true, 10, 5, 0, false},
        {true, true, 120, 110, 0, true},
        {true, true, 350, 310, 0, false},  // the image decides; text is not
                                           // asked
        {false, true, 5, 5, 0, false},
        {false, true, 5, 5, 2, true},
        {true, false, 5, 5, 0, false},
        {true, false, 5, 5, 4, true},
        {false, false, 120, 110, 6, true},
    };
    for (const auto& c : cases) {
        item->enabled = c.enabled;
        item->selectable = c.selectable;
        EXPECT_EQ(item->HitTest(TPoint(c.x, c.y), c.flags), c.hit)
            << c.enabled << c.selectable << " at " << c.x << "," << c.y << " flags " << c.flags;
    }
    // Without a main image the text answers, moved by its offset; the under
    // and over images never do.
    item->enabled = item->selectable = true;
    item->image.reset();
    item->underImage.reset(CloneImage(item->overImage.get()));
    // The text now covers 305 .. 405 across and 300 .. 320 down. So 302 is no longer inside, 306
    // and (404, 319) are, and 405 is just past the edge.
    item->SetOffset(TVec2(5, 0));
    EXPECT_FALSE(item->HitTest(TPoint(302, 310), 0));
    EXPECT_TRUE(item->HitTest(TPoint(306, 310), 0));
    EXPECT_TRUE(item->HitTest(TPoint(404, 319), 0));
    EXPECT_FALSE(item->HitTest(TPoint(405, 310), 0));
}

// Image, text and region are taken in this order, each averaged with the result so far, so the
// last one weighs most.
TEST_F(VisualItemTest, CentreIsTheRunningMidpoint) {
    const struct {
        const char* table;
        TVec2 center;
    } cases[] = {
        {"{image = {image = 'opaque', x = 100, y = 100}}", TVec2(132, 116)},
        {"{text = {x = 0, y = 0, width = 100, height = 50}}", TVec2(50, 25)},
        {"{hit_test_region = {x = 10, y = 10, width = 20, height = 20}}", TVec2(20, 20)},
        // (132, 116) with the text's (50, 25), then with the region's (20, 20).
        {"{image = {image = 'opaque', x = 100, y = 100}, text = {x = 0, y = 0, width = 100, height = 50},"
         " hit_test_region = {x = 10, y = 10, width = 20, height = 20}}",
         TVec2(55.5f, 45.25f)},
        // A centre of exactly (0, 0) counts as none yet.
        {"{image = {image = 'graded', x = -8, y = -8}, hit_test_region = {x = 10, y = 10, width = 20, height "
         "= 20}}",
         TVec2(20, 20)},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.table)->GetCenter(), c.center) << c.table;
}

TEST_F(VisualItemTest, OverlapsByBoxesAndByCentres) {
    // 64 x 32 boxes: the half heights add up to 32, so centres must lie closer than 24.
    std::unique_ptr<VisualItem> a = Read("{image = {image = 'opaque', x = 0, y = 0}}");
    std::unique_ptr<VisualItem> b = Read("{image = {image = 'opaque', x = 64, y = 0}}");  // touching edges
    std::unique_ptr<VisualItem> near = Read("{image = {image = 'opaque', x = 20, y = 0}}");
    std::unique_ptr<VisualItem> apart = Read("{image = {image = 'opaque', x = 65, y = 0}}");
    std::unique_ptr<VisualItem> none = Read("{}");
    // Scaled by 0.25, the 16 x 16 image is 4 high, which gives the half height of 2 used in the
    // last case.
    std::unique_ptr<VisualItem> small = Read("{image = {image = 'graded', x = 100, y = 0, scale_y = 0.25}}");
    std::unique_ptr<VisualItem> small2 = Read("{image = {image = 'graded', x = 110, y = 0, scale_y = 0.25}}");
    // Mode 1 compares the boxes: edges that touch at 64 overlap, and a gap of one pixel at 65 does
    // not. Mode 0 compares centres: 64 apart is too far, 20 is near enough. A null item and an
    // item without content overlap nothing.
    const struct {
        const VisualItem* x;
        const VisualItem* y;
        int mode;
        bool overlaps;
    } cases[] = {
        {a.get(), nullptr, 1, false},
        {a.get(), none.get(), 1, false},
        {a.get(), b.get(), 1, true},
        {a.get(), apart.get(), 1, false},
        {a.get(), b.get(), 0, false},
        {a.get(), near.get(), 0, true},
        {a.get(), near.get(), 2, true},
        // Half heights of 2 and 2: the limit is below zero, read as a huge unsigned number.
        {small.get(), small2.get(), 0, true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        EXPECT_EQ(cases[i].x->Overlaps(cases[i].y, cases[i].mode), cases[i].overlaps) << "case " << i;
    }
}

TEST_F(VisualItemTest, PositionsReachEveryPart) {
    std::unique_ptr<VisualItem> item = Read(
        "{image = {image = 'opaque', x = 100, y = 100}, under_image = {image = 'graded'},"
        " text = {x = 10, y = 20, width = 100, height = 30}, hit_test_region = {x = 0, y = 0, width = 10, "
        "height = 10},"
        " clipping_rectangle = {x = 0, y = 0, width = 50, height = 50}, particles = 'x = 1', particles_x = "
        "5}");
    item->mask.reset(CloneImage(item->image.get()));

    // Images and the particle drawing position take the exact value. The text and hit rectangles
    // move their corner to (300, 400), with the fraction cut, and keep their size.
    item->SetPosition(TVec2(300.7f, 400.2f));
    EXPECT_EQ(item->image->position, TVec2(300.7f, 400.2f));
    EXPECT_EQ(item->underImage->position, TVec2(300.7f, 400.2f));
    EXPECT_EQ(item->mask->position, TVec2(300.7f, 400.2f));
    EXPECT_EQ(item->particleDrawPosition, TVec3(300.7f, 400.2f, 0));
    // A position set this way is temporary: the particles' base position and the text's base
    // rectangle keep the values they were read with.
    EXPECT_EQ(item->particlePosition, TVec3(5, 0, 0));
    EXPECT_EQ(RectText(item->textRect), "300,400,400,430");
    EXPECT_EQ(RectText(item->textBaseRect), "10,20,110,50");
    EXPECT_EQ(RectText(item->hitTestRegion), "300,400,310,410");

    // A move shifts the base values too. Rectangles use the step cut towards zero, (1, -2), so the
    // text's top goes from 20 to 18. Images use the full (1.5, -2.5).
    item->Move(TVec2(1.5f, -2.5f));
    EXPECT_EQ(item->image->position, TVec2(302.2f, 397.7f));
    EXPECT_EQ(item->mask->basePosition, TVec2(133.5f, 113.5f));
    EXPECT_EQ(item->particlePosition, TVec3(6.5f, -2.5f, 0));
    EXPECT_EQ(item->particleDrawPosition, TVec3(302.2f, 397.7f, 0));
    EXPECT_EQ(RectText(item->textBaseRect), "11,18,111,48");
    EXPECT_EQ(RectText(item->textRect), "301,398,401,428");
    EXPECT_EQ(RectText(item->hitTestRegion), "301,398,311,408");
    // The clipping rectangle follows a move but did not follow SetPosition: it goes straight from
    // 0,0,50,50 to 1,-2,51,48.
    EXPECT_EQ(RectText(item->clipRect), "1,-2,51,48");

    // Twice the same offset: images and text where one call puts them, the region moved twice.
    item->SetOffset(TVec2(10.9f, 20));
    item->SetOffset(TVec2(10.9f, 20));
    EXPECT_EQ(item->image->offset, TVec2(10.9f, 20));
    EXPECT_EQ(item->mask->offset, TVec2(0, 0));
    EXPECT_EQ(item->textOffset, TPoint(10, 20));
    // The base position (6.5, -2.5) plus the offset (10.9, 20), counted once.
    EXPECT_EQ(item->particleDrawPosition, TVec3(17.4f, 17.5f, 0));
    EXPECT_EQ(RectText(item->hitTestRegion), "321,438,331,448");

    // Undoes the earlier move as well as the set position: images and particles return to where
    // the table put them.
    item->ResetPosition();
    EXPECT_EQ(item->image->position, TVec2(132, 116));
    EXPECT_EQ(item->underImage->position, TVec2(8, 8));
    EXPECT_EQ(item->particlePosition, TVec3(5, 0, 0));
    EXPECT_EQ(item->particleDrawPosition, TVec3(5, 0, 0));
}

TEST_F(VisualItemTest, ScalesMultiplyOnTheRegionButNotOnTheImages) {
    std::unique_ptr<VisualItem> item = Read(
        "{image = {image = 'opaque'}, under_image = {image = 'graded'},"
        " hit_test_region = {x = 100, y = 100, width = 40, height = 20}}");
    // With false as the second argument the under image keeps its scale. The call with true below
    // reaches it.
    item->SetScale(TVec2(2, 2), false);
    item->SetScale(TVec2(2, 2), false);
    EXPECT_EQ(item->image->scale, TVec2(2, 2));
    EXPECT_EQ(item->underImage->scale, TVec2(1, 1));
    EXPECT_EQ(RectText(item->hitTestRegion), "40,70,200,150");  // 40 x 20 about (120, 110), doubled twice
    EXPECT_EQ(item->scale, TVec2(2, 2));
    item->SetScale(TVec2(0.5f, 1), true);
    EXPECT_EQ(item->underImage->scale, TVec2(0.5f, 1));
    // In whole numbers the centre of 0 .. 5 is 2, and half of the scaled width of 7.5 is cut to 3.
    // That gives 2 - 3 = -1 and 2 + 3 = 5, so an odd size loses a little.
    EXPECT_EQ(RectText(ScaleRectAroundCenter(TRect(0, 0, 5, 5), 1.5f, 1.5f)), "-1,-1,5,5");
}

// Conversions and sums stop at the ends of the 32-bit range, because signed overflow would be
// undefined and could throw a rectangle to the other side.
TEST_F(VisualItemTest, MovesAndScalesStopAtTheIntegerRange) {
    const int32_t kMax = INT32_MAX;
    const int32_t kMin = INT32_MIN;
    // A surface's corner at the end of its range moves its items there.
    std::unique_ptr<VisualItem> item = Read(
        "{hit_test_region = {x = 100, y = 100, width = 40, height = 20}, text = {x = 10, y = 20, width = "
        "100, "
        "height = 30}, clipping_rectangle = {x = 0, y = 0, width = 50, height = 50}}");
    // The step itself is first limited to (kMax, kMin). Across, left and right both stop at kMax,
    // so the width is lost. Down, 100 + kMin still fits and the height of 20 survives.
    item->Move(TVec2(2147483648.0f, -3e9f));
    EXPECT_EQ(RectText(item->hitTestRegion), RectText(TRect(kMax, kMin + 100, kMax, kMin + 120)));
    EXPECT_EQ(RectText(item->textRect), RectText(TRect(kMax, kMin + 20, kMax, kMin + 50)));
    EXPECT_EQ(RectText(item->clipRect), RectText(TRect(kMax, kMin, kMax, kMin + 50)));
    item->SetOffset(TVec2(1e10f, 1e10f));
    // kMin + 100 + kMax is 99, because the two limits add up to -1.
    EXPECT_EQ(RectText(item->hitTestRegion), RectText(TRect(kMax, 99, kMax, 119)));
    // The region has lost its width by now, so a fresh one is needed for the next check. Its right
    // edge, 1000 further on, would pass the limit and stops there.
    item->hitTestRegion = TRect(0, 0, 1000, 20);
    item->SetPosition(TVec2(2147483000.0f, 0));  // 2147483008 as a float
    EXPECT_EQ(RectText(item->hitTestRegion), RectText(TRect(2147483008, 0, kMax, 20)));

    const struct {
        TRect rect;
        float sx, sy;
        TRect scaled;
    } cases[] = {
        // Not a number scales to nothing about the centre.
        {TRect(100, 100, 140, 120), NAN, NAN, TRect(120, 110, 120, 110)},
        {TRect(0, 0, 100, 100), INFINITY, -INFINITY, TRect(50 - kMax, kMax, kMax, 50 + kMin)},
        // The widest rectangle: its width alone is past the range.
        {TRect(kMin, kMin, kMax, kMax), 1, 1, TRect(kMin, kMin, kMax - 1, kMax - 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RectText(ScaleRectAroundCenter(c.rect, c.sx, c.sy)), RectText(c.scaled))
            << RectText(c.rect);
    }
    item->hitTestRegion = TRect(100, 100, 140, 120);
    // The axes are independent: x collapses to the centre 120, while y doubles from 20 to 40 about
    // 110.
    item->SetScale(TVec2(NAN, 2), false);
    EXPECT_EQ(RectText(item->hitTestRegion), "120,90,120,130");
}

TEST_F(VisualItemTest, ColoursAlphasAndText) {
    std::unique_ptr<VisualItem> item = Stacked();
    // SetAlpha reaches the images and the text, and leaves the text's red, green and blue as they
    // were.
    item->SetAlpha(0.25f);
    EXPECT_EQ(item->underImage->sprite->params.alpha, 0.25f);
    EXPECT_EQ(item->overImage->sprite->params.alpha, 0.25f);
    EXPECT_EQ(item->text->GetColor(), KS50::TVec4(0.5f, 0.5f, 0.5f, 0.25f));
    EXPECT_EQ(item->GetAlpha(), 0.25f);
    item->SetColor(1, 0, 0, 0.75f);
    EXPECT_EQ(item->image->sprite->params.tint, KS50::TVec4(1, 0, 0, 0.75f));
    // SetColor gives the image its alpha of 0.75, but the text takes over the colour alone and
    // keeps the 0.25 from SetAlpha.
    EXPECT_EQ(item->text->GetColor(), KS50::TVec4(1, 0, 0, 0.25f));
    // GetAlpha asks the main image first, then the text, and answers 0 if neither exists. Each
    // removal here uncovers the next step.
    item->image.reset();
    EXPECT_EQ(item->GetAlpha(), 0.25f);  // the text's
    item->SetTextGraphic(nullptr);
    EXPECT_EQ(item->GetAlpha(), 0.0f);
    EXPECT_EQ(item->GetText(), "");
    // Without a text graphic this must do nothing, and the extents stay empty.
    item->SetText("ignored");
    EXPECT_EQ(RectText(item->GetTextExtents()), "0,0,0,0");

    item->SetTextGraphic(new RecordingText());
    item->SetTextRect(TRect(10, 20, 51, 41));
    item->SetOffset(TVec2(1, 2));
    // Whole numbers again: 10 + 41 / 2 = 30 and 20 + 21 / 2 = 30, plus the offset (1, 2).
    EXPECT_EQ(item->GetTextCenter(), TPoint(31, 32));
    item->SetText("changed");
    EXPECT_EQ(item->GetText(), "changed");
    item->SetClippingRectClamped(-1, 10, 2000, 700);
    EXPECT_EQ(RectText(item->clipRect), "1024,10,1024,700");
}

TEST_F(VisualItemTest, ClonesCopyImagesAndFlagsButNotTextOrParticles) {
    std::unique_ptr<VisualItem> source = Read(
        "{name = 'a_pr_', index = 2, selectable = true, visibility_layers = 5,"
        " image = {image = 'opaque', x = 10}, over_image = {image = 'graded'}, text = {text = 'x'},"
        " particles = 'x = 1', clipping_rectangle = {x = 1, y = 1, width = 5, height = 5},"
        " hit_test_region = {x = 2, y = 2, width = 3, height = 3}}");
    source->mask.reset(CloneImage(source->image.get()));
    // Only the main image is given the mask here, yet the clone also sets it on its over image, as
    // checked below.
    source->image->mask = source->mask.get();
    source->rotation = 0.5f;
    source->tiled = true;
    source->tileOffsetA = TVec2(3, 3);
    source->SetScale(TVec2(2, 2), true);
    source->SetOffset(TVec2(4, 4));
    DrawListener listener;
    Subscribe(source->drawEvent, new SimpleHandler<DrawListener>(&listener, &DrawListener::OnDraw));

    VisualItem clone(*source);
    EXPECT_EQ(clone.name, "a_pr_");
    EXPECT_TRUE(clone.protective);
    EXPECT_EQ(clone.index, 2);
    EXPECT_TRUE(clone.selectable);
    EXPECT_EQ(clone.visibilityLayers, 5u);
    EXPECT_EQ(clone.rotation, 0.5f);
    EXPECT_TRUE(clone.tiled);
    // The tiling flag is copied but the tile offset starts again at zero.
    EXPECT_EQ(clone.tileOffsetA, TVec2(0, 0));
    EXPECT_EQ(clone.scale, TVec2(2, 2));
    EXPECT_TRUE(clone.clipping);
    EXPECT_EQ(clone.clipRect, source->clipRect);
    EXPECT_EQ(clone.hitTestRegion, source->hitTestRegion);
    // The text's offset comes along although the text itself does not, so a text given to the
    // clone later appears shifted by it.
    EXPECT_EQ(clone.textOffset, TPoint(4, 4));
    ASSERT_TRUE(clone.image && clone.overImage && clone.mask);
    EXPECT_FALSE(clone.underImage);
    EXPECT_NE(clone.image->sprite, source->image->sprite);
    // The copied image must point to the clone's own mask. A pointer to the source's mask would
    // dangle once the source is gone.
    EXPECT_EQ(clone.image->mask, clone.mask.get());
    EXPECT_EQ(clone.overImage->mask, clone.mask.get());
    EXPECT_FALSE(clone.text);
    EXPECT_FALSE(clone.particles);
    EXPECT_EQ(RectText(clone.textRect), "0,0,0,0");
    EXPECT_EQ(clone.particlePosition, TVec3(0, 0, 0));
    clone.Draw(1, true, 0);
    // Subscribers of the draw event stay with the source, so drawing the clone calls nobody.
    EXPECT_EQ(listener.calls, 0);
}

// The new image takes over the position and the alpha threshold but not the offset of 9, so an
// offset has to be set again after the exchange.
TEST_F(VisualItemTest, SetImageTakesOverTheOldImagesState) {
    std::unique_ptr<VisualItem> item =
        Read("{image = {image = 'opaque', x = 100, y = 100, alpha_treshold = 5}}");
    item->image->SetOffset(TVec2(9, 9));
    std::unique_ptr<Image> replacement(new Image());
    replacement->ReadFromTable(*Table("{image = 'graded'}"), textures);
    // The item takes ownership in SetImage, hence the release. The plain pointer is kept just for
    // the comparisons.
    Image* raw = replacement.release();
    item->SetImage(raw);
    EXPECT_EQ(item->image.get(), raw);
    EXPECT_EQ(raw->position, TVec2(132, 116));
    EXPECT_EQ(raw->alphaThreshold, 5u);
    EXPECT_EQ(raw->offset, TVec2(0, 0));
    // The centre (132, 116) is kept, not the corner: the 16 x 16 image reaches 8 to each side,
    // while the old one was 64 x 32.
    EXPECT_EQ(RectText(item->GetImageRect()), "124,108,140,124");
    item->underImage.reset(CloneImage(raw));
    item->underImage->Move(TVec2(-100, 0));
    // The under image, moved 100 to the left, spans 24 .. 40. The bounds join it with the main
    // image's 124 .. 140.
    EXPECT_EQ(RectText(item->GetBoundingRect()), "24,108,140,124");
    item->SetImage(nullptr);
    EXPECT_EQ(RectText(item->GetImageRect()), "0,0,0,0");
}
