/*
 * Checks that the guide made by the game's wiring is a GuideManager which subscribes once to each
 * of two events of its surface container and removes both subscriptions when it is destroyed
 * before the container.
 */
#include <gtest/gtest.h>

#include "implementation/GameWiring.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/dialogs/guide/GuideManager.h"

namespace {

using namespace lantern_works;

TEST(GuideWiringTest, TheGameWindowsGuideIsAManagerThatFollowsItsContainer) {
    GameWiring wiring;
    SurfaceContainer container;
    std::unique_ptr<GuideLink> guide(wiring.MakeGuide(&container));
    EXPECT_NE(dynamic_cast<GuideManager*>(guide.get()), nullptr);
    EXPECT_EQ(container.GetSurfaceActivatedEvent().size(), 1u);
    EXPECT_EQ(container.GetSurfaceVisibilityChangedEvent().size(), 1u);
    guide.reset();
    EXPECT_TRUE(container.GetSurfaceActivatedEvent().empty());
    EXPECT_TRUE(container.GetSurfaceVisibilityChangedEvent().empty());
}

}  // namespace
