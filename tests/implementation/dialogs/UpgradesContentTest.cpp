// The upgrades shop on the sample folder and the sample strings: which buy
// buttons the jewels afford, purchases through the pointer, the counts'
// texts, and the sixth bonus left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/dialogs/DialogTestKit.h"
#include "implementation/dialogs/UpgradesContent.h"

using namespace lantern_works;

namespace {

// Runs each test on a fresh game state. Open fills that state and builds a shop over it, Buy
// drives the shop through pointer events, and the helpers read the result back from its sets and
// buttons. The listener collects the names of requested sounds in order.
class UpgradesContentTest : public dialog_test::DialogTest {
protected:
    // Set in the constructor, which runs before SetUp, so the base SetUp already finds the strings
    // file named.
    UpgradesContentTest() { stringsFile = surface_test::DataFolder() + "strings.xml"; }
    void SetUp() override {
        DialogTest::SetUp();
        GameState::Create(0);
        // The listener captures this fixture, so TearDown has to put the previous one back before
        // the fixture is destroyed.
        previousSounds =
            SetSoundRequestListener([this](const KS50::str& name) { sounds.push_back(name.c_str()); });
    }
    void TearDown() override {
        // The shop goes first, while the game state it was built over still exists.
        content.reset();
        SetSoundRequestListener(previousSounds);
        GameState::Destroy();
        DialogTest::TearDown();
    }
    // A shop built over the jewels and bonus counts.
    void Open(uint32_t jewels, std::vector<int32_t> counts = std::vector<int32_t>(6, 0)) {
        // The state is filled before the shop is built, so the first texts and buttons already
        // reflect it. Calling Open again replaces the shop and overwrites both jewels and counts.
        GameState::Instance().SetJewels(jewels);
        GameState::Instance().GetBonusCounts() = counts;
        content.reset(new UpgradesContent());
        content->Initialize();
        // Moved off the origin so that the bounds and the click positions are tested with an
        // offset.
        content->MoveTo(KS50::TPoint(212, 164));
    }
    VisualItemSet& Set(const std::string& name) {
        return *content->GetItemManager().GetSet(name.c_str(), false);
    }
    std::string Text(const std::string& set) { return Set(set).GetItem(0)->GetText().c_str(); }
    bool Enabled(int bonus) {
        return FindButton(content->GetButtons(), ("Bonus" + std::to_string(bonus)).c_str(), true)
            ->IsEnabled();
    }
    bool DisabledShown(int bonus) {
        return Set("upgrades_pr_bonus" + std::to_string(bonus) + "purchasedisabled").IsEnabled();
    }
    // A press and a release on the buy button's picture.
    void Buy(int bonus) {
        // The centre is read from the picture as it now stands, so the click follows the shop's
        // move.
        const KS50::TPoint at =
            ToPoint(Set("upgrades_pr_bonus" + std::to_string(bonus) + "purchase").GetCenter());
        content->OnMouseMove(at);
        content->OnMouseDown(at);
        content->OnMouseUp(at);
    }
    // Gives one digit per bonus, bonus 1 leftmost, so "00110" means only the third and fourth can
    // be bought. On the way it checks that the disabled picture shows exactly when the button is
    // off.
    std::string Affordable() {
        std::string text;
        for (int bonus = 1; bonus <= 5; ++bonus) {
            EXPECT_EQ(DisabledShown(bonus), !Enabled(bonus)) << bonus;
            text += Enabled(bonus) ? '1' : '0';
        }
        return text;
    }

    boost::shared_ptr<UpgradesContent> content;
    std::vector<std::string> sounds;
    SoundRequestListener previousSounds;
};

TEST_F(UpgradesContentTest, TheJewelsDecideWhichButtonsAreEnabled) {
    // Prices: 25, 12, 7, 10, 35.
    const struct {
        // The amounts sit on the prices and just below them: 24 still misses the first bonus at
        // 25, and 34 misses the fifth at 35. Each price is judged alone, so 35 enables all five
        // although together they cost 89.
        uint32_t jewels;
        const char* affordable;
    } cases[] = {{0, "00000"},  {6, "00000"},  {7, "00100"},  {10, "00110"}, {12, "01110"},
                 {24, "01110"}, {25, "11110"}, {34, "11110"}, {35, "11111"}, {999, "11111"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jewels);
        Open(c.jewels);
        EXPECT_EQ(Affordable(), c.affordable);
        EXPECT_EQ(Text("txtJewels"), std::to_string(c.jewels));
    }
    for (uint32_t bonus = 1; bonus <= 5; ++bonus)
        EXPECT_EQ(content->GetPrice(bonus), UpgradesContent::kPrices[bonus - 1]);
    EXPECT_EQ(content->GetBounds(), Set("upgrades_rg_dimensions").GetItem(0)->GetImageRect());
    EXPECT_EQ(content->GetBounds().left, 212);
    // Regions are only measured.
    EXPECT_FALSE(Set("upgrades_rg_hand1").IsEnabled());
    EXPECT_FALSE(Set("upgrades_rg_dimensions").IsEnabled());
}

TEST_F(UpgradesContentTest, ExactlyThePriceBuysAndLeavesNothing) {
    // 35 is the fifth bonus's price, so 35 - 35 leaves 0, and only index 4 of the counts rises.
    Open(35, {0, 2, 0, 0, 0, 4});
    EXPECT_EQ(Text("txt_hud_jbbonus5"), "x0");
    EXPECT_EQ(Text("txt_hud_jbbonus2"), "x2");
    Buy(5);
    GameState& state = GameState::Instance();
    EXPECT_EQ(state.GetJewels(), 0u);
    EXPECT_EQ(state.GetBonusCounts(), (std::vector<int32_t>{0, 2, 0, 0, 1, 4}));
    EXPECT_EQ(sounds, (std::vector<std::string>{"jb_upgrades_buy"}));
    // The texts and buttons follow at once, the shop still open.
    EXPECT_EQ(Text("txtJewels"), "0");
    EXPECT_EQ(Text("txt_hud_jbbonus5"), "x1");
    EXPECT_EQ(Affordable(), "00000");
    // A disabled button takes no click.
    Buy(5);
    EXPECT_EQ(state.GetBonusCounts()[4], 1);
    EXPECT_EQ(sounds.size(), 1u);
}

TEST_F(UpgradesContentTest, BuyingDisablesTheDearerButtonsAtOnce) {
    // 37 - 25 leaves 12, which still affords the prices 12, 7 and 10 but neither 25 nor 35. Buying
    // the second then takes the last 12.
    Open(37);
    EXPECT_EQ(Affordable(), "11111");
    Buy(1);
    EXPECT_EQ(GameState::Instance().GetJewels(), 12u);
    EXPECT_EQ(Affordable(), "01110");
    Buy(2);
    EXPECT_EQ(GameState::Instance().GetJewels(), 0u);
    EXPECT_EQ(Affordable(), "00000");
    EXPECT_EQ(GameState::Instance().GetBonusCounts(), (std::vector<int32_t>{1, 1, 0, 0, 0, 0}));
}

TEST_F(UpgradesContentTest, TheSixthBonusIsNeitherShownNorChanged) {
    // A count list short of the sixth, as an old save has it.
    Open(100, {3, 0, 0, 0, 0});
    // The flag works in opposite ways in the two lookups: a set that may be missing is asked for
    // with true, a button with false.
    EXPECT_EQ(content->GetItemManager().GetSet("txt_hud_jbbonus6", true), nullptr);
    EXPECT_EQ(content->GetItemManager().GetSet("upgrades_pr_bonus6purchase", true), nullptr);
    EXPECT_EQ(FindButton(content->GetButtons(), "Bonus6", false), ItemButton::Ptr());
    // The dearest comes last and is still affordable: 100 - 25 - 12 - 7 - 10 leaves 46 for the 35,
    // and 11 remain. The counts come back with a sixth entry of 0.
    for (int bonus = 1; bonus <= 5; ++bonus) Buy(bonus);
    EXPECT_EQ(GameState::Instance().GetJewels(), 100u - 25 - 12 - 7 - 10 - 35);
    EXPECT_EQ(GameState::Instance().GetBonusCounts(), (std::vector<int32_t>{4, 1, 1, 1, 1, 0}));
    EXPECT_EQ(Text("txt_hud_jbbonus1"), "x4");
    // Changes made elsewhere show on the next refresh (the cheat keys, the
    // shop shown again).
    GameState::Instance().SetJewels(40);
    // Counts are indexed from 0, so this is the third bonus, shown by txt_hud_jbbonus3.
    GameState::Instance().GetBonusCounts()[2] = 7;
    content->Activate();
    EXPECT_EQ(Text("txtJewels"), "40");
    EXPECT_EQ(Text("txt_hud_jbbonus3"), "x7");
    EXPECT_EQ(Affordable(), "11111");
}

}  // namespace
