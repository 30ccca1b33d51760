// The location flow and the scene API on the sample location and screens.
#include <gtest/gtest.h>

#include "engine/lo/FlowTestKit.h"

using namespace lantern_works;
using flow_test::Lines;
using flow_test::RecordingHud;
using KS50::str;

namespace {

class SceneFlowTest : public flow_test::FlowTest {};

}  // namespace

TEST_F(SceneFlowTest, ASwitchPreparesTheTargetAndExchangesItFromTheCursor) {
    Location();
    OpenGame();
    PuzzleLogicalSequence& flow = Flow();
    EXPECT_FALSE(flow.IsRestoringState());
    EXPECT_EQ(flow.GetCurrentScreen(), "menu");
    EXPECT_EQ(flow.GetPreparedScreens(), std::vector<str>{"menu"});
    EXPECT_TRUE(Container().FindSurface("menu", true));

    RecordingHud::Calls().clear();
    Run("PrecacheAndSwitchTo('sample_room')");
    EXPECT_EQ(RecordingHud::Calls(), (Lines{"inventory close forced", "unlock", "stop highlight"}));
    EXPECT_EQ(flow.GetCurrentScreen(), "sample_room");
    EXPECT_EQ(flow.GetPreviousScreen(), "menu");
    EXPECT_TRUE(Container().FindSurface("sample_room", true));
    ASSERT_EQ(Container().GetPendingExchanges().count(ContainerSurfaceType::kScene), 1u);
    EXPECT_TRUE(Container().GetPendingExchanges().at(ContainerSurfaceType::kScene).useAlt);
    // Inactive from the request until the exchange.
    EXPECT_FALSE(flow.IsActive());
    EXPECT_TRUE(ShowsScreen("sample_room"));
    EXPECT_EQ(Container().FindSurface("sample_room")->GetVisibility(), SurfaceVisibility::kShown);
}
