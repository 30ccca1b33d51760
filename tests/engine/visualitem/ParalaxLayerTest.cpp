#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/visualitem/Image.h"
#include "engine/visualitem/ParalaxLayer.h"
#include "engine/visualitem/SetTestKit.h"
#include "engine/visualitem/VisualItemManager.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using KS50::TVec2;

namespace {

uint32_t HalfRandom() { return 0x80000000u; }

struct Listener {
    void OnWrapped(KS50::str name) { wrapped.push_back(name.c_str()); }
    void OnClicked(VisualItemSet* set) { clicked.push_back(set); }
    std::vector<std::string> wrapped;
    std::vector<VisualItemSet*> clicked;
};

class ParalaxLayerTest : public set_test::SetTest {
protected:
    void SetUp() override {
        set_test::SetTest::SetUp();
        Add("wide", 400, 50);
        manager.reset(new VisualItemManager());
        // "sky": a 400-pixel picture at the left edge; "cloud": the same at
        // x = 300; "post": no picture in slot 0.
        Adopt("sky", {"{image = {image = 'wide'}}"});
        Adopt("cloud", {"{selectable = true, image = {image = 'wide', x = 300}}"});
        Adopt("post", {"{index = 1, image = {image = 'Opaque'}}"});
        layers.reset(new ParalaxLayerVector(1000));
        Subscribe(layers->layerWrappedEvent,
                  new ParametricHandler<Listener, KS50::str>(&listener, &Listener::OnWrapped));
        Subscribe(layers->layerClickedEvent,
                  new ParametricHandler<Listener, VisualItemSet*>(&listener, &Listener::OnClicked));
    }
    void TearDown() override {
        SetParalaxRandomSource(nullptr);
        layers.reset();
        manager.reset();
        set_test::SetTest::TearDown();
    }
    void Adopt(const char* name, const std::vector<std::string>& items) {
        VisualItemSet* set = new VisualItemSet(name);
        for (const std::string& table : items) set->PutItem(Item(table));
        manager->AddSet(set, nullptr);
    }
    VisualItem& ItemOf(const char* name) { return *manager->GetSet(name, false)->GetCurrentItem(); }
    // Frames of 30 ms, with no click.
    void Frames(int count, bool frozen = false) {
        for (int i = 0; i < count; ++i) {
            time.Advance(30);
            layers->Update(TVec2(-1, -1), frozen);
        }
    }

    std::unique_ptr<VisualItemManager> manager;
    std::unique_ptr<ParalaxLayerVector> layers;
    Listener listener;
};

TEST_F(ParalaxLayerTest, ATiledLayerRunsAsAnEndlessStrip) {
    layers->AddLayer("sky", 0.5f, true, 1, "", *manager, 2, true, 0);
    VisualItem& sky = ItemOf("sky");
    Frames(10);  // 300 ms at 200 pixels a second
    EXPECT_NEAR(sky.image->offset.x, 60, 1e-3);
    EXPECT_TRUE(sky.tiled);
    EXPECT_NEAR(sky.tileOffsetA.x - sky.tileOffsetB.x, 400, 1e-3);
    EXPECT_EQ(sky.tileOffsetA, sky.image->offset);

    // Past one width the offset starts again from 0 without a jump: the
    // two copies always move on by 6 pixels.
    float previous = std::fmod(sky.tileOffsetA.x + 400, 400.0f);
    for (int frame = 0; frame < 80; ++frame) {
        Frames(1);
        const float now = std::fmod(sky.tileOffsetA.x + 400, 400.0f);
        EXPECT_NEAR(std::fmod(now - previous + 400, 400.0f), 6, 1e-2) << frame;
        EXPECT_NEAR(std::fabs(sky.tileOffsetA.x - sky.tileOffsetB.x), 400, 1e-2) << frame;
        previous = now;
    }
    EXPECT_LT((*layers)[0].layerOffset, 1);
    EXPECT_TRUE(listener.wrapped.empty());

    // Leftwards the second copy trails on the right.
    layers->AddLayer("cloud", -0.5f, true, 1, "", *manager, 2, true, 0);
    Frames(1);
    EXPECT_NEAR(ItemOf("cloud").tileOffsetB.x, -6 + 400, 1e-3);

    // Standing still, span 0 counts as rightwards: the second copy one width to the left.
    Adopt("still", {"{image = {image = 'wide'}}"});
    layers->AddLayer("still", 0, true, 1, "", *manager, 2, false, 0);
    Frames(1);
    EXPECT_EQ(ItemOf("still").tileOffsetA.x, 0);
    EXPECT_EQ(ItemOf("still").tileOffsetB.x, -400);
}

TEST_F(ParalaxLayerTest, AWrappingLayerComesBackFromTheOtherSide) {
    for (const bool random : {false, true}) {
        SetParalaxRandomSource(random ? &HalfRandom : nullptr);
        listener.wrapped.clear();
        layers.reset(new ParalaxLayerVector(1000));
        Subscribe(layers->layerWrappedEvent,
                  new ParametricHandler<Listener, KS50::str>(&listener, &Listener::OnWrapped));
        layers->AddLayer("sky", 0.2f, false, 1, "", *manager, 2, random, 0);
        VisualItem& sky = ItemOf("sky");
        Frames(166);  // 4980 ms
        EXPECT_TRUE(listener.wrapped.empty()) << random;
        Frames(1);
        EXPECT_EQ(listener.wrapped, std::vector<std::string>{"sky"}) << random;
        // This frame still shows the offset from before the wrap.
        EXPECT_NEAR(sky.image->offset.x, 400 * 1.002f, 1e-2) << random;
        const float restart = random ? -1.5f : -1.0f;
        EXPECT_FLOAT_EQ((*layers)[0].layerOffset, restart) << random;
        Frames(1);
        EXPECT_NEAR(sky.image->offset.x, 400 * (restart + 0.006f), 1e-2) << random;
        EXPECT_EQ(listener.wrapped.size(), 1u) << random;
    }

    // Leftwards it wraps past -1, and a position animation adds its value.
    listener.wrapped.clear();
    SetParalaxRandomSource(nullptr);
    layers->AddLayer("cloud", -1, false, 2, "", *manager, 4, false, -0.99f);
    manager->GetSet("cloud", false)->AddAnimation(AnimationType::atPosition, Constant(5, 7));
    Frames(1);
    EXPECT_EQ(listener.wrapped, std::vector<std::string>{"cloud"});
    EXPECT_NEAR(ItemOf("cloud").image->offset.x, 400 * -1.05f + 5, 1e-2);
    EXPECT_EQ(ItemOf("cloud").image->offset.y, 7);
    EXPECT_FLOAT_EQ(layers->back().layerOffset, 1);
}

TEST_F(ParalaxLayerTest, FrozenLayersStandStillButStillReportClicks) {
    layers->AddLayer("cloud", 1, false, 1, "", *manager, 2, true, 0);
    VisualItem& cloud = ItemOf("cloud");
    time.Advance(20);
    layers->Update(TVec2(310, 10), true);
    EXPECT_EQ(listener.clicked, std::vector<VisualItemSet*>{manager->GetSet("cloud", false)});
    EXPECT_EQ(cloud.image->offset.x, 0);

    // The time of the frozen frame is still to come.
    time.Advance(5);
    layers->Update(TVec2(-1, 10), false);
    EXPECT_NEAR(cloud.image->offset.x, 400 * 0.025f, 1e-3);
    EXPECT_EQ(listener.clicked.size(), 1u);

    // A long pause moves by 30 ms at most; a restart skips it.
    time.Advance(5000);
    layers->Update(TVec2(-1, 10), false);
    EXPECT_NEAR(cloud.image->offset.x, 400 * 0.055f, 1e-3);
    cloud.SetAlpha(0.2f);
    time.Advance(25);
    layers->Restart();
    EXPECT_EQ(cloud.GetAlpha(), 1.0f);
    layers->Update(TVec2(-1, 10), false);
    EXPECT_NEAR(cloud.image->offset.x, 400 * 0.055f, 1e-3);

    // Clicks need a selectable set and the point on the picture.
    layers->Update(TVec2(100, 10), false);
    manager->GetSet("cloud", false)->SetSelectable(false);
    layers->Update(TVec2(400, 10), false);
    EXPECT_EQ(listener.clicked.size(), 1u);
}

// A run moved the pictures; layers read anew and restarted put each where its
// layer starts at once, not at the next update's move.
TEST_F(ParalaxLayerTest, ARestartDrawsEachPictureWhereItsLayerStands) {
    layers->AddLayer("cloud", 1, false, 1, "", *manager, 2, false, 0);
    layers->AddLayer("sky", 0.5f, true, 1, "", *manager, 2, false, 0);
    Frames(10);
    ASSERT_NEAR(ItemOf("cloud").image->offset.x, 400 * 0.3f, 1e-3);
    ASSERT_NEAR(ItemOf("sky").image->offset.x, 400 * 0.15f, 1e-3);
    // The cloud was picked: its fade-out is under way and would hide it later.
    VisualItemSet& cloud = *manager->GetSet("cloud", false);
    cloud.FadeOut(20);
    cloud.Update();
    layers.reset(new ParalaxLayerVector(1000));
    layers->AddLayer("cloud", 1, false, 1, "", *manager, 2, false, 0.25f);
    layers->AddLayer("sky", 0.5f, true, 1, "", *manager, 2, false, 0);
    layers->Restart();
    EXPECT_FALSE(cloud.IsFading());
    for (int i = 0; i < 30; ++i) cloud.Update();
    EXPECT_TRUE(cloud.IsEnabled());
    EXPECT_EQ(ItemOf("cloud").GetAlpha(), 1.0f);
    EXPECT_NEAR(ItemOf("cloud").image->offset.x, 400 * 0.25f, 1e-3);
    EXPECT_EQ(ItemOf("sky").image->offset.x, 0);
    EXPECT_EQ(ItemOf("sky").tileOffsetB.x, -400);
    EXPECT_TRUE(listener.wrapped.empty());
}

TEST_F(ParalaxLayerTest, RewindingStepsBackOnScreenAndRestartsOffScreen) {
    layers->AddLayer("sky", 0.2f, false, 1, "", *manager, 2, false, 0.5f);
    layers->RewindLayer("sky");  // centred at 200
    EXPECT_FLOAT_EQ((*layers)[0].layerOffset, -0.5f);
    manager->GetSet("sky", false)->Move(TVec2(900, 0));
    layers->RewindLayer("sky");
    EXPECT_FLOAT_EQ((*layers)[0].layerOffset, -1);
    (*layers)[0].layerOffset = 0.3f;
    layers->RewindLayer("");
    layers->RewindLayer("moon");
    EXPECT_FLOAT_EQ((*layers)[0].layerOffset, 0.3f);
}

TEST_F(ParalaxLayerTest, LayersAreReadFromTheirEntries) {
    layers->ReadLayers(Table(R"({
        {set = 'sky'},
        {set = 'cloud', own_speed = -0.25, tiled = false, starting_offset = 0.5, random_offset = false,
         offset_scale = 3, texture_size_source = 'sky'},
        {set = 'sky', texture_size_source = 'post'},
    })").release(),
                       *manager, 4);
    layers->ReadLayers(nullptr, *manager, 4);
    ASSERT_EQ(layers->size(), 3u);
    const ParalaxLayer& sky = (*layers)[0];
    EXPECT_EQ(sky.set, manager->GetSet("sky", false));
    EXPECT_EQ(sky.ownSpeed, 0);
    EXPECT_TRUE(sky.tiled);
    EXPECT_EQ(sky.layerOffset, 0);
    EXPECT_TRUE(sky.randomOffset);
    EXPECT_EQ(sky.offsetScale, 1);
    EXPECT_EQ(sky.textureWidth, 0u);
    EXPECT_EQ(sky.group, 4u);
    const ParalaxLayer& cloud = (*layers)[1];
    EXPECT_EQ(cloud.ownSpeed, -0.25f);
    EXPECT_FALSE(cloud.tiled);
    EXPECT_EQ(cloud.layerOffset, 0.5f);
    EXPECT_FALSE(cloud.randomOffset);
    EXPECT_EQ(cloud.offsetScale, 3);
    EXPECT_EQ(cloud.textureWidth, 400u);
    // A source without a first item gives the layer its own width.
    EXPECT_EQ((*layers)[2].textureWidth, 0u);

    EXPECT_EQ(FatalMessageOf([&] { layers->ReadLayers(Table("{{set = 'moon'}}").release(), *manager, 2); }),
              "Set with name 'moon' not found");
    EXPECT_EQ(FatalMessageOf([&] { layers->AddLayer("sky", 1, true, 1, "moon", *manager, 2, true, 0); }),
              "Set with name 'moon' not found");
    // A set whose current item has no picture is left alone.
    layers->AddLayer("post", 1, true, 1, "", *manager, 2, true, 0);
    Frames(1);
    EXPECT_EQ(layers->back().layerOffset, 0);
}

}  // namespace
