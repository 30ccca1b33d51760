// The menu dialogs on the sample folders, in the game window over the main
// menu with the real dialog makers: options against the settings of the
// temporary user folder, the rules book, the score table, the credits and
// the bonus menu.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/text/TTextGraphic.h"
#include "engine/core/GameState.h"
#include "engine/core/ScoreTable.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/TextureCache.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/BorderSurface.h"
#include "implementation/LwTextGraphic.h"
#include "implementation/dialogs/CreditsContent.h"
#include "implementation/dialogs/DialogueShowing.h"
#include "implementation/dialogs/OptionsContent.h"
#include "implementation/dialogs/PlayerNotices.h"
#include "implementation/dialogs/PremiumContent.h"
#include "implementation/dialogs/RulesContent.h"
#include "implementation/dialogs/ScoreContent.h"
#include "implementation/dialogs/TextualContent.h"
#include "implementation/menus/MenusTestKit.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "tests/engine/core/GameSoundKit.h"
#include "tests/engine/visualitem/VisualItemTestKit.h"

using namespace lantern_works;
using KS50::TPoint;
using KS50::TRect;

namespace {

// Preference key to stored value. As a map it compares as a whole, so one EXPECT_EQ shows whether
// a step changed a preference.
typedef std::map<std::string, int> Prefs;

// Serves a changed copy of a sample file for one test and the original again after it.
class ChangedFile {
public:
    // Replaces the first occurrence of the given text. If the text is not in the sample the test
    // is marked as failed, and the sample is served unchanged so that the rest can still run.
    ChangedFile(const std::string& name, const std::string& from, const std::string& to) : name(name) {
        std::string text = surface_test::DataFile(name);
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        game_test::ServeFile(name, text);
    }
    // The sample is read again here rather than kept. Two of these on the same file do not add up:
    // the second starts from the sample too, and the first one to end puts the original back for
    // both.
    ~ChangedFile() { game_test::ServeFile(name, surface_test::DataFile(name)); }

private:
    std::string name;
};

class MenuDialogsTest : public menus_test::MenusTest {
protected:
    void SetUp() override {
        menus_test::MenusTest::SetUp();
        // The registration hands back the creator it replaces. It is kept so that TearDown can
        // register it again and later fixtures find the factory as it was.
        previousDialogue = SurfaceFactory::RegisterSurfaceType("dialogue_surface", &Real<DialogueSurface>);
        InstallDialogMakers(&wiring);
        // The full screen tests read and steer this display: its current mode shows what was
        // taken, and refuseFullScreen makes it stay in a window.
        KS50::SetDisplayForTesting(&modes);
        // The list of draws is shared by the tests, so what an earlier one drew is dropped.
        item_test::RecordingTexture::Draws().clear();
    }
    void TearDown() override {
        // The windows go first, while the display and the surface type they were made with are
        // still in place.
        windowManager->DestroyAll();
        KS50::SetDisplayForTesting(&display);
        SurfaceFactory::RegisterSurfaceType("dialogue_surface", previousDialogue);
        // The score table is a single shared instance. Without this, scores logged by one test
        // would appear in the next one's rows.
        ScoreTable::Destroy();
        menus_test::MenusTest::TearDown();
    }

    DialogueSurface& Dialogue() {
        return *Container().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue, true);
    }
    // The content in front of the dialogue layer.
    template <class C>
    C& Shown() {
        // The cast gives null when nothing is shown or when another dialog is. The exception ends
        // the test then: a function returning a reference has nothing to return, and the ASSERT
        // macros work only in functions returning void.
        C* content = dynamic_cast<C*>(Dialogue().GetContent());
        EXPECT_TRUE(content);
        if (!content) throw std::runtime_error("not shown");
        return *content;
    }
    // The menu's button, then a few frames for the dialogue to come up.
    void Press(MainMenuSurface& menu, const char* name) {
        const ItemButton::Ptr button = FindButton(menu.GetButtons(), name, true);
        // Fires the click event itself instead of sending mouse input, so neither the button's
        // place nor its being hidden or disabled is looked at on the way.
        FireEvent<const ItemButton::Ptr&>(button->GetClickEvent(), button);
        Frames(30);
    }
    // Unlike the menu's version this runs no frames. The caller sees the state right after the
    // click, and adds Frames itself where something has to fade or open.
    static void Press(UserInterfaceContent& content, const char* name) {
        const ItemButton::Ptr button = FindButton(content.GetButtons(), name, true);
        FireEvent<const ItemButton::Ptr&>(button->GetClickEvent(), button);
    }
    // A click through the mouse handlers, so it reaches whatever widget lies at the point. The
    // point includes the content's origin.
    static void ClickAt(DialogueContent& content, const TPoint& point) {
        content.OnMouseDown(point);
        content.OnMouseUp(point);
    }
    // Widget boxes are relative to their content, so the origin is added. The halves are whole
    // numbers: left 10, right 31 and origin 100 give x = 100 + 41 / 2 = 120.
    static TPoint Centre(const TRect& box, const TPoint& origin) {
        return TPoint(origin.x + (box.left + box.right) / 2, origin.y + (box.top + box.bottom) / 2);
    }
    // The set must exist and hold an item, as neither is checked before it is used.
    static VisualItem& First(VisualItemContent& content, const char* set) {
        return *content.GetItemManager().GetSet(set, false)->GetItem(0);
    }
    static std::string TextOf(VisualItemContent& content, const char* set) {
        return First(content, set).GetText().c_str();
    }
    static bool Enabled(VisualItemContent& content, const std::string& set) {
        return content.GetItemManager().GetSet(set.c_str(), false)->IsEnabled();
    }
    // The preferences the options dialog may touch.
    Prefs Snapshot() {
        // Profile -2 follows the current player, which the tests with two players rely on: the
        // same call gives other values after SetCurrentUser. The full screen flag is kept under -1
        // instead. A key that is not stored reads as -1, so a dialog that writes a default also
        // shows up as a change.
        Settings& settings = *Settings::Instance();
        Prefs prefs;
        // Takes in the seven groups 0 to 6, also those that no slider of the dialog changes.
        for (int group = 0; group < 7; ++group) {
            const std::string key = "volume_" + std::to_string(group);
            prefs[key] = settings.GetUserInt(key.c_str(), -1, -2);
        }
        prefs["sound_enabled"] = settings.GetUserInt("sound_enabled", -1, -2);
        prefs["fullscreen"] = settings.GetUserInt("fullscreen", -1, -1);
        return prefs;
    }
    int Pref(const char* key, int profile = -2) { return Settings::Instance()->GetUserInt(key, -1, profile); }

    OptionsContent& OpenOptions() {
        Press(OpenMenu(), "options");
        return Shown<OptionsContent>();
    }

    // Belongs to the fixture because the display is installed by address, and has to live until
    // TearDown installs the usual one again.
    game_test::ModeDisplay modes;
    SurfaceCreator previousDialogue;
};

// ---- Options

TEST_F(MenuDialogsTest, OptionsOpenOnTheDefaultsAndChangeNoPreference) {
    // Taken before the menu and the window are made, so that a write while the dialog is being
    // built would be noticed as well as one while it is shown.
    const Prefs before = Snapshot();
    OptionsContent& options = OpenOptions();
    EXPECT_EQ(Snapshot(), before);
    // A slider shows the square of the stored volume over 1000. The defaults here match 850 (0.85
    // * 0.85 = 0.7225) and 950 for the voices (0.95 * 0.95 = 0.9025).
    EXPECT_FLOAT_EQ(options.GetEffectsSlider()->GetValue(), 0.7225f);
    EXPECT_FLOAT_EQ(options.GetMusicSlider()->GetValue(), 0.7225f);
    EXPECT_FLOAT_EQ(options.GetVoiceSlider()->GetValue(), 0.9025f);
    EXPECT_FALSE(options.GetMuteBox()->IsChecked());
    EXPECT_FALSE(options.GetFullScreenBox()->IsChecked());
    EXPECT_EQ(TextOf(options, "txtVersionInfo"), "VER: 1.27");
    EXPECT_EQ(std::string(options.GetTitle().c_str()), Localize("options@dlc@title").c_str());
    EXPECT_FALSE(Enabled(options, "options_wincursor")) << "the cursor option is not offered";
    // Each widget stands on its region, moved with the dialog.
    const struct {
        TRect box;
        const char* region;
    } widgets[] = {{options.GetFullScreenBox()->GetBox(), "options_rg_fullscreencheck"},
                   {options.GetMuteBox()->GetBox(), "options_rg_mutesoundscheck"},
                   {options.GetEffectsSlider()->GetBox(), "options_rg_soundeffectsslider"},
                   {options.GetMusicSlider()->GetBox(), "options_rg_musicvolumeslider"},
                   {options.GetVoiceSlider()->GetBox(), "options_rg_voicevolumeslider"}};
    for (const auto& widget : widgets) {
        // The region's rectangle is already in window coordinates while the widget's box is
        // relative to the dialog, so the origin is added to the box before the two are compared.
        const TRect region = First(options, widget.region).GetImageRect();
        EXPECT_EQ(widget.box.left + options.GetOrigin().x, region.left) << widget.region;
        EXPECT_EQ(widget.box.top + options.GetOrigin().y, region.top) << widget.region;
        // The region only gives the place, and so it must not be drawn or take part itself.
        EXPECT_FALSE(Enabled(options, widget.region));
    }
    options.Activate();
    EXPECT_EQ(Snapshot(), before) << "opening again changes nothing either";
}

// Going from slider to storage the root is taken: 0.25 becomes 1000 * 0.5 = 500 and 0.64 becomes
// 800. Effects write three groups, music and voice one each, and groups 2 and 6 belong to no
// slider, so they must keep their values to the end.
TEST_F(MenuDialogsTest, TheSlidersStoreTheirGroupsAndTheMuteBoxTheSoundFlag) {
    // A player has to be current before the dialog opens, as the volumes are stored for that
    // player.
    Settings::Instance()->CreateNewUser("Ada");
    OptionsContent& options = OpenOptions();
    const Prefs before = Snapshot();
    options.GetEffectsSlider()->SetValue(0.25f);
    for (const char* key : {"volume_0", "volume_5", "volume_3"}) EXPECT_EQ(Pref(key), 500) << key;
    for (const char* key : {"volume_1", "volume_2", "volume_4", "volume_6"})
        EXPECT_EQ(Pref(key), before.at(key)) << key;
    options.GetMusicSlider()->SetValue(0.25f);
    EXPECT_EQ(Pref("volume_1"), 500);
    options.GetVoiceSlider()->SetValue(0.64f);
    EXPECT_EQ(Pref("volume_4"), 800);
    EXPECT_EQ(Pref("volume_2"), before.at("volume_2"));
    EXPECT_EQ(Pref("volume_6"), before.at("volume_6"));

    // Found once and used for both clicks, which works because the box does not move when it is
    // ticked.
    const TPoint mute = Centre(options.GetMuteBox()->GetBox(), options.GetOrigin());
    ClickAt(options, mute);
    EXPECT_TRUE(options.GetMuteBox()->IsChecked());
    // The box and the flag are opposites: ticked means muted and stores 0, unticked stores 1.
    EXPECT_EQ(Pref("sound_enabled"), 0);
    ClickAt(options, mute);
    EXPECT_EQ(Pref("sound_enabled"), 1);

    // A drag on the music knob moves the value and stores it.
    Slider& music = *options.GetMusicSlider();
    // The knob's x is used as it comes, while the height is worked out from the box and needs the
    // origin. The press has to land on the knob, or no drag begins.
    const TPoint knob(int(music.GetKnobX()),
                      options.GetOrigin().y + (music.GetBox().top + music.GetBox().bottom) / 2);
    options.OnMouseDown(knob);
    // Stops here if the press missed the knob, since the checks on the value below would then say
    // nothing about dragging.
    ASSERT_TRUE(music.IsDragging());
    options.OnMouseMove(TPoint(knob.x + 40, knob.y));
    options.OnMouseUp(TPoint(knob.x + 40, knob.y));
    EXPECT_FALSE(music.IsDragging());
    EXPECT_GT(music.GetValue(), 0.25f);
    // The exact number depends on the slider's width, so the test asks only that the stored 500
    // from before was replaced.
    EXPECT_NE(Pref("volume_1"), 500);
    // Between showings the sliders keep what they showed.
    options.Activate();
    EXPECT_GT(music.GetValue(), 0.25f);
}

// The window keeps one options dialog and shows it again, so its widgets have to be set from the
// current player's preferences at each showing. Two players with different sounds are shown in
// turn, and neither may have a preference changed by it.
TEST_F(MenuDialogsTest, EachShowingShowsTheSoundOfThePlayerOfTheMoment) {
    // Built with the window before any player was made, the dialog shows the defaults.
    MainMenuSurface& menu = OpenMenu();
    Press(menu, "options");
    OptionsContent& options = Shown<OptionsContent>();
    EXPECT_FLOAT_EQ(options.GetMusicSlider()->GetValue(), 0.7225f);
    // The dialogue fades out over some frames. They are run here so that the next press opens it
    // from the hidden state.
    CloseActiveDialogue();
    Frames(60);

    Settings& settings = *Settings::Instance();
    settings.CreateNewUser("Ada");  // a new player's volumes are stored as 900, voices 1000
    // Ada's effects groups now differ, 300 in group 5 against 900 in the others. The slider shows
    // 0.81, from a group holding 900, and must not write that value back over the 300.
    settings.SetUserInt("volume_5", 300, -2, true);
    settings.SetUserInt("sound_enabled", 0, -2, true);
    settings.CreateNewUser("Bob");
    settings.SetUserInt("volume_1", 600, -2, true);
    const Prefs bob = Snapshot();
    // Bob is player 1 and Ada player 0, in the order they were made. Bob's music of 600 shows as
    // 0.6 * 0.6 = 0.36 and an untouched 900 as 0.81. Ada's sound flag of 0 shows as a ticked mute
    // box.
    const struct {
        int player;
        float effects, music, voice;
        bool muted;
    } rows[] = {{1, 0.81f, 0.36f, 1.0f, false}, {0, 0.81f, 0.81f, 1.0f, true}};
    for (const auto& row : rows) {
        settings.SetCurrentUser(row.player);
        // Taken after the switch, so it holds the preferences of the player whose showing is
        // checked.
        const Prefs before = Snapshot();
        Press(menu, "options");
        OptionsContent& shown = Shown<OptionsContent>();
        ASSERT_EQ(&shown, &options) << "the window's own dialog, shown again";
        EXPECT_FLOAT_EQ(shown.GetEffectsSlider()->GetValue(), row.effects) << row.player;
        EXPECT_FLOAT_EQ(shown.GetMusicSlider()->GetValue(), row.music) << row.player;
        EXPECT_FLOAT_EQ(shown.GetVoiceSlider()->GetValue(), row.voice) << row.player;
        EXPECT_EQ(shown.GetMuteBox()->IsChecked(), row.muted) << row.player;
        EXPECT_EQ(Snapshot(), before) << "showing stores nothing, though the effects' groups differ";
        CloseActiveDialogue();
        Frames(60);
    }
    // Back to Bob, whose preferences must be as they were before Ada's were shown in the same
    // widgets.
    settings.SetCurrentUser(1);
    EXPECT_EQ(Snapshot(), bob);
}

TEST_F(MenuDialogsTest, TheFullScreenBoxShowsTheModeTheDisplayTook) {
    OptionsContent& options = OpenOptions();
    CheckBox& box = *options.GetFullScreenBox();
    const TPoint at = Centre(box.GetBox(), options.GetOrigin());
    // The first click asks for full screen and the second for the window again. After both, the
    // display's mode and the stored flag must agree.
    ClickAt(options, at);
    EXPECT_TRUE(modes.current.fullScreen);
    EXPECT_TRUE(box.IsChecked());
    EXPECT_EQ(Pref("fullscreen", -1), 1);
    ClickAt(options, at);
    EXPECT_FALSE(modes.current.fullScreen);
    EXPECT_EQ(Pref("fullscreen", -1), 0);

    // From here the display turns the request down. The box has to follow the mode that resulted
    // and not the click, so it ends unticked and 0 stays stored.
    modes.refuseFullScreen = true;
    ClickAt(options, at);
    EXPECT_FALSE(box.IsChecked()) << "the display stayed in a window";
    EXPECT_EQ(Pref("fullscreen", -1), 0);

    // Switched elsewhere: the next showing reads the display again.
    modes.current.fullScreen = true;
    options.Activate();
    EXPECT_TRUE(box.IsChecked());
}

// Full screen the display does not take is told (once, however often the box
// is ticked) when the options close, the box left unticked and the preference
// windowed; full screen it takes is told nothing.
TEST_F(MenuDialogsTest, FullScreenTheDisplayRefusesIsToldAndLeftUnticked) {
    // Pending notices outlive the test. Clearing them in a destructor also works when an ASSERT
    // leaves the function early.
    struct NoneLeft {
        ~NoneLeft() { ClearPlayerNotices(); }
    } noneLeft;
    // As a start the display refused leaves it: the default says full screen.
    Settings::Instance()->SetUserInt("fullscreen", 1, -1, true);
    MainMenuSurface& menu = OpenMenu();
    // The refused case comes first and starts from a stored 1, so its 0 has to be written by the
    // dialog. The taken case then starts from that 0 and must end with 1.
    const struct {
        bool refused;
        bool checked;
        int stored;
        size_t told;
    } cases[] = {{true, false, 0, 1}, {false, true, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused ? "refused" : "taken");
        modes.refuseFullScreen = c.refused;
        Press(menu, "options");
        OptionsContent& options = Shown<OptionsContent>();
        CheckBox& box = *options.GetFullScreenBox();
        const TPoint at = Centre(box.GetBox(), options.GetOrigin());
        // Two ticks when refused, to show that the second adds no further notice. One when taken,
        // because a second would switch back to the window.
        for (int tick = 0; tick < (c.refused ? 2 : 1); ++tick) {
            ClickAt(options, at);
            EXPECT_EQ(box.IsChecked(), c.checked);
            EXPECT_EQ(modes.current.fullScreen, c.checked);
            EXPECT_EQ(Pref("fullscreen", -1), c.stored);
        }
        EXPECT_EQ(PendingPlayerNotices(), c.told);
        // Time enough for a notice to push itself in front, if it did not wait.
        Frames(30);
        EXPECT_EQ(Dialogue().GetContent(), &options) << "the notice waits for the options to close";
        CloseActiveDialogue();
        // The options fade out; a notice then fades in.
        const auto settled = [&] {
            // Waits until the dialogue is fully hidden or fully shown and gives back which. The
            // first ten updates do not count, so that the state from before the close took effect
            // is not mistaken for the end. The limit of 300 keeps a dialogue that does not settle
            // from hanging the test.
            for (int update = 0; update < 300; ++update) {
                const SurfaceVisibility::Visibility shown = Dialogue().GetVisibility();
                if (update >= 10 &&
                    (shown == SurfaceVisibility::kHidden || shown == SurfaceVisibility::kShown))
                    return shown;
                Frames(1);
            }
            // Out of updates: the state as it is goes back, and one that is still changing fails
            // the caller's comparison.
            return Dialogue().GetVisibility();
        };
        // Only the refused case has a notice to read and close. After that both cases must end
        // hidden with nothing pending.
        if (c.told) {
            ASSERT_EQ(settled(), SurfaceVisibility::kShown);
            TextualContent& notice = Shown<TextualContent>();
            EXPECT_EQ(TextOf(notice, "txtCaption"), Localize("options@ttl@no_full_screen").c_str());
            EXPECT_EQ(TextOf(notice, "txtContent"), Localize("options@dlc@no_full_screen").c_str());
            CloseActiveDialogue();
        }
        EXPECT_EQ(settled(), SurfaceVisibility::kHidden) << "nothing else told";
        EXPECT_EQ(PendingPlayerNotices(), 0u);
    }
}

TEST_F(MenuDialogsTest, CreditsOpenFromTheOptionsInTheSameDialogue) {
    OptionsContent& options = OpenOptions();
    // Drops the sounds of opening the options, so that the list below holds those of the button
    // alone.
    sounds.clear();
    Press(options, "CreditsButton");
    Frames(10);
    // The credits' opening sound comes without a "dialog_out", since the options are covered and
    // not closed.
    EXPECT_EQ(sounds, (menus_test::Lines{"button_click2", "dialog_in"}));
    CreditsContent& credits = Shown<CreditsContent>();
    EXPECT_EQ(std::string(credits.GetTitle().c_str()), Localize("credits@dlt@title").c_str());
    EXPECT_TRUE(Dialogue().Lists(&options)) << "the options wait behind the credits";
}

// Leaving the "slider" field out of the content's entry means that no region of that name is made.
// Initialize must then stop with the set's name in its message instead of placing the slider
// nowhere.
TEST_F(MenuDialogsTest, AWidgetWithoutItsRegionIsFatal) {
    ChangedFile changed("dialog/specializations/options/content.lua",
                        "{ \"musicvolume\", \"options_music\", \"options@lbl@music\", \"slider\" }",
                        "{ \"musicvolume\", \"options_music\", \"options@lbl@music\" }");
    // Built directly and not through the menu, so that the fatal message can be caught around
    // Initialize alone.
    OptionsContent options;
    EXPECT_EQ(game_test::FatalMessageOf([&] { options.Initialize(); }),
              "Set with name 'options_rg_musicvolumeslider' not found");
}

// ---- Rules

// The sample's book: every page shows a picture with its caption.
TEST_F(MenuDialogsTest, EverySamplePageOfTheRulesBookHasItsPicture) {
    // The content works without a window here: Initialize reads the book and prepares the pages.
    RulesContent rules;
    rules.Initialize();
    ASSERT_GE(rules.GetPages().size(), 6u);
    for (size_t page = 0; page < rules.GetPages().size(); ++page) {
        SCOPED_TRACE(page);
        // Stops before the next lines, which take the first record without asking whether there is
        // one.
        ASSERT_FALSE(rules.GetPages()[page]->records.empty());
        EXPECT_NE(rules.GetPages()[page]->records[0]->image.byteLength(), 0u);
        EXPECT_NE(rules.GetPages()[page]->title.byteLength(), 0u);
    }
}

// The mark that far-apart quick clicks in a search bring up, "!-30!" as the
// HUD draws it (its exclamation marks only larger), is named in the book as
// time off the chapter's Time, not as points.
TEST_F(MenuDialogsTest, TheSampleRulesNameTheQuickClicksPenalty) {
    RulesContent rules;
    rules.Initialize();
    std::string caption;
    // Goes through the pages for the one that mentions the mark. If none does, the caption stays
    // empty, and both checks below fail and print it.
    for (const auto& page : rules.GetPages()) {
        // A page may have no records, and then counts as having no text.
        const std::string text = page->records.empty() ? std::string() : page->records[0]->text.c_str();
        if (text.find("!-30!") != std::string::npos) caption = text;
    }
    EXPECT_NE(caption.find("30 seconds taken off the chapter's Time"), std::string::npos) << caption;
    EXPECT_NE(caption.find("not points"), std::string::npos) << caption;
}

// The sample's Hints page tells both ways the room helps: the Hints button's
// sparkle, and the balloon that a click on a bare spot of the room brings up.
TEST_F(MenuDialogsTest, TheSampleHintsPageSaysWhatPointsOutTheKey) {
    // The page is found by its title and not by its place, so the book can be put in another order
    // without breaking this.
    RulesContent rules;
    rules.Initialize();
    std::string hints;
    for (const auto& page : rules.GetPages())
        if (std::string(page->title.c_str()) == "Hints" && !page->records.empty())
            hints = page->records[0]->text.c_str();
    EXPECT_NE(hints.find("The Hints button makes an object still to find sparkle"), std::string::npos)
        << hints;
    EXPECT_NE(hints.find("In the room, a click on a bare spot points out a key piece"), std::string::npos)
        << hints;
}

// Three pages: a picture, none, and two records of which the first shows.
TEST_F(MenuDialogsTest, TheRulesBookPagesThroughItsPages) {
    // The whole sample is given as the text to replace, which puts three made-up pages in its
    // place whatever the sample's book holds.
    const char kData[] = "dialog/specializations/rules/data.lua";
    ChangedFile changed(kData, surface_test::DataFile(kData),
                        "return { { Title = 'Looking around', Records = { { Text = 'Click a place to look closer.',"
                        " Image = 'images/page1.png', Thumbnail = 'images/page1_small.png' } } },"
                        " { Title = 'Hints', Records = { { Text = 'hidden', Image = '', Thumbnail = '' } } },"
                        " { Title = 'Jewel boards', Records = { { Text = 'Match three.',"
                        " Image = 'images/page3_small.png', Thumbnail = 'images/page3_small.png' },"
                        " { Text = 'never shown', Image = 'images/page1.png', Thumbnail = '' } } } }");
    Press(OpenMenu(), "rules");
    RulesContent& rules = Shown<RulesContent>();
    ASSERT_EQ(rules.GetPages().size(), 3u);
    // A navigation button and its label are separate sets and have to be shown and hidden
    // together, so both are checked for each direction.
    const auto shows = [&](bool previous, bool next) {
        EXPECT_EQ(FindButton(rules.GetButtons(), "PrevButton", true)->IsVisible(), previous);
        EXPECT_EQ(Enabled(rules, "txtPrev"), previous);
        EXPECT_EQ(FindButton(rules.GetButtons(), "NextButton", true)->IsVisible(), next);
        EXPECT_EQ(Enabled(rules, "txtNext"), next);
    };
    shows(false, true);
    // The index is 0 here and the counter text is given 1.
    EXPECT_EQ(TextOf(rules, "txtcounter"), Localize("rules@dlc@counter", "1", "3").c_str());
    EXPECT_EQ(TextOf(rules, "txtTitle"), "Looking around");
    ASSERT_TRUE(rules.GetViewer()->GetImage());
    // The pictures are told apart by size: page1.png is 300 by 220 and page3_small.png is 60 by
    // 44.
    EXPECT_EQ(rules.GetViewer()->GetImage()->GetSize(), TPoint(300, 220));
    EXPECT_TRUE(Enabled(rules, "txtimageareatext"));
    EXPECT_EQ(TextOf(rules, "txtimageareatext").find("Click a place"), 0u);

    sounds.clear();
    Press(rules, "NextButton");
    // Turning a page stays in the same dialog, so there is the click and no dialog sound.
    EXPECT_EQ(sounds, (menus_test::Lines{"button_click2"}));
    shows(true, true);
    EXPECT_EQ(TextOf(rules, "txtTitle"), "Hints");
    EXPECT_FALSE(rules.GetViewer()->GetImage()) << "an empty Image shows nothing";
    EXPECT_FALSE(Enabled(rules, "txtimageareatext")) << "nor its caption";

    Press(rules, "NextButton");
    // On the last page the way forward goes. Page 3 of 3 has index 2.
    shows(true, false);
    EXPECT_EQ(TextOf(rules, "txtcounter"), Localize("rules@dlc@counter", "3", "3").c_str());
    ASSERT_TRUE(rules.GetViewer()->GetImage());
    EXPECT_EQ(rules.GetViewer()->GetImage()->GetSize(), TPoint(60, 44)) << "the first record's picture";
    ASSERT_EQ(rules.GetPages()[2]->records.size(), 2u) << "later records are read";
    EXPECT_EQ(std::string(rules.GetPages()[2]->records[0]->thumbnail.c_str()), "images/page3_small.png");

    Press(rules, "PrevButton");
    // Back from index 2 to 1, so the reset to 0 that follows is a real change and not a page that
    // was there already.
    EXPECT_EQ(rules.GetPageIndex(), 1u);
    rules.Activate();
    EXPECT_EQ(rules.GetPageIndex(), 0u) << "every showing starts at the first page";
    shows(false, true);
}

TEST_F(MenuDialogsTest, TheRulesBookDealsWithShortAndBrokenData) {
    const char kData[] = "dialog/specializations/rules/data.lua";
    const std::string whole = surface_test::DataFile(kData);
    // Thin data of four kinds: a single page, a script that returns nothing, an empty list, and a
    // page without records. The first record leaves out its Thumbnail, which must be accepted as
    // well.
    const struct {
        const char* name;
        const char* data;
        int pages;
        const char* title;
        const char* counter;
    } cases[] = {
        {"one page",
         "return { { Title = 'Only', Records = { { Text = 'c', Image = 'images/page1.png' } } } }", 1, "Only",
         "1 1"},
        {"no data", "local nothing = 1", 0, "", ""},
        {"no pages", "return {}", 0, "", ""},
        {"a page without records", "return { { Title = 'Bare' } }", 1, "Bare", "1 1"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Made inside the loop, so the sample is served again before the next case replaces it.
        ChangedFile changed(kData, whole, each.data);
        // Emptied for each case, because the log check below would otherwise find the message of
        // an earlier one.
        TPlatformTestEnv::Log().clear();
        RulesContent rules;
        rules.Initialize();
        EXPECT_EQ(int(rules.GetPages().size()), each.pages);
        EXPECT_FALSE(FindButton(rules.GetButtons(), "PrevButton", true)->IsVisible());
        EXPECT_FALSE(FindButton(rules.GetButtons(), "NextButton", true)->IsVisible());
        EXPECT_FALSE(Enabled(rules, "txtPrev"));
        EXPECT_FALSE(Enabled(rules, "txtNext"));
        EXPECT_EQ(TextOf(rules, "txtTitle"), each.title);
        // With a page the counter reads as 1 of 1. Without pages the text is empty and not "0 of
        // 0".
        const std::string counter =
            each.pages ? std::string(Localize("rules@dlc@counter", "1", "1").c_str()) : std::string();
        EXPECT_EQ(TextOf(rules, "txtcounter"), counter);
        EXPECT_EQ(rules.GetViewer()->GetImage() != nullptr, std::string(each.name) == "one page");
        // The message must be there when the book is empty and must be missing when it has a page,
        // even one without records.
        EXPECT_EQ(Logged("has no pages"), each.pages == 0);
        Press(rules, "NextButton");  // hidden: a stray click stays on the page
        EXPECT_EQ(rules.GetPageIndex(), 0u);
    }
}

// Each call gets one wrong name and one right one, so the message shows which of the two lookups
// failed. A misspelt name is fatal and is not passed over.
TEST_F(MenuDialogsTest, RulesNavigationNeedsItsButtonAndLabel) {
    RulesContent rules;
    rules.Initialize();
    EXPECT_EQ(game_test::FatalMessageOf([&] { rules.SetNavigationShown("BackButton", "txtPrev", true); }),
              "Can not locate button with name 'BackButton'");
    EXPECT_EQ(game_test::FatalMessageOf([&] { rules.SetNavigationShown("PrevButton", "txtBack", true); }),
              "Can not locate title of the button with name 'txtBack'");
}

// ---- Scores

class ScoreDialogTest : public MenuDialogsTest {
protected:
    void SetUp() override {
        MenuDialogsTest::SetUp();
        // The row pictures record where they are drawn.
        for (const auto& picture : {std::make_pair("linebg.png", 30), std::make_pair("linebgalt.png", 30),
                                    std::make_pair("linebottom.png", 4)}) {
            // The sizes matter to the position checks: the two row pictures are 480 by 30 and the
            // closing line is 480 by 4.
            pictures.push_back(item_test::RecordingTexture::Make(picture.first, 480, picture.second));
            // Put into the cache under the path by which the dialog asks for them, before it is
            // opened, so that it takes these instead of loading the files.
            TextureCache::Insert(KS50::str("dialog/specializations/score/images/") + picture.first,
                                 pictures.back());
        }
    }
    void TearDown() override {
        pictures.clear();
        MenuDialogsTest::TearDown();
    }
    // A score goes to the current player and LogScore takes no name, so a new player is made for
    // each entry.
    void Log(const char* name, uint32_t score, uint32_t chapter) {
        Settings& settings = *Settings::Instance();
        settings.CreateNewUser(name);
        ScoreTable::Instance().LogScore(score, chapter);
    }
    ScoreContent& OpenScores() {
        Press(OpenMenu(), "scores");
        return Shown<ScoreContent>();
    }
    // The draws of the row pictures in the last Draw.
    std::vector<item_test::RecordingTexture::DrawCall> RowDraws(ScoreContent& scores) {
        // Cleared just before the draw, so what was recorded while the window opened is left out.
        // The dialog also draws other pictures, and the loop keeps those whose names begin with
        // "line".
        item_test::RecordingTexture::Draws().clear();
        scores.Draw();
        std::vector<item_test::RecordingTexture::DrawCall> draws;
        for (const auto& draw : item_test::RecordingTexture::Draws())
            if (draw.texture.compare(0, 4, "line") == 0) draws.push_back(draw);
        return draws;
    }

    // The cache keeps only what someone else holds too.
    std::vector<boost::shared_ptr<item_test::RecordingTexture>> pictures;
};

// Eleven draws are expected in order: ten rows from top to bottom, then the closing line. The
// place of the rank header decides where the rows start.
TEST_F(ScoreDialogTest, AnEmptyTableShowsTenEmptyRowsOnAlternatingBackgroundsAndTheRule) {
    ScoreContent& scores = OpenScores();
    EXPECT_EQ(std::string(scores.GetTitle().c_str()), Localize("score@dlt@title").c_str());
    ASSERT_EQ(scores.GetLines().size(), 10u);
    const TRect rank = First(scores, "score_rg_titleindex").GetImageRect();
    const auto draws = RowDraws(scores);
    ASSERT_EQ(draws.size(), 11u);
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(scores.GetLines()[i]->filled);
        EXPECT_EQ(draws[i].texture, i % 2 ? "linebgalt.png" : "linebg.png");
        // The recorded position is the picture's centre, so half the width of 480 is added to the
        // left edge. Downwards come 30 for the header, 30 for each row before and 15 for half a
        // row: row 2 has its centre at top + 30 + 60 + 15 = top + 105.
        EXPECT_FLOAT_EQ(draws[i].params.transform.rows[2].x, float(rank.left + 240));
        EXPECT_FLOAT_EQ(draws[i].params.transform.rows[2].y, float(rank.top + 30 + 30 * int(i) + 15));
    }
    EXPECT_EQ(draws[10].texture, "linebottom.png");
    EXPECT_FLOAT_EQ(draws[10].params.transform.rows[2].x, float(rank.left + 240));
    // Below the header and the ten rows, 30 + 300, plus half the line's height of 4.
    EXPECT_FLOAT_EQ(draws[10].params.transform.rows[2].y, float(rank.top + 30 + 300 + 2));
    // These sets give the pictures and the columns' places. They stay disabled, or they would be
    // drawn once more where the content file puts them.
    for (const char* set :
         {"score_pr_linebg", "score_pr_linebgalt", "score_pr_linebottom", "score_rg_titlename"})
        EXPECT_FALSE(Enabled(scores, set)) << set;
}

// The scores are logged out of order and must come out with the highest first. Bea's 0 is a real
// entry: her row is filled and reads "0", unlike the empty rows after it.
TEST_F(ScoreDialogTest, LoggedScoresFillTheFirstRowsAndALaterOneShowsOnTheNextOpening) {
    Log("Ada", 1000, 2);
    Log("Bea", 0, 1);
    Log("Cy", 1234567, 5);
    ScoreContent& scores = OpenScores();
    const auto& lines = scores.GetLines();
    ASSERT_EQ(lines.size(), 10u);
    const char* expected[][4] = {
        {"1", "Cy", "1,234,567", "5"}, {"2", "Ada", "1,000", "2"}, {"3", "Bea", "0", "1"}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(lines[row]->filled);
        for (int column = 0; column < ScoreLine::kColumns; ++column)
            EXPECT_EQ(std::string(lines[row]->GetText(ScoreLine::Column(column)).GetText().c_str()),
                      expected[row][column]);
    }
    // An empty row still has its rank, here 4 at index 3, and takes the alternate background
    // because 3 is odd.
    EXPECT_FALSE(lines[3]->filled);
    EXPECT_EQ(std::string(lines[3]->GetText(ScoreLine::kRank).GetText().c_str()), "4");
    EXPECT_EQ(lines[3]->background, First(scores, "score_pr_linebgalt").image.get());
    // Texts are black and as large as their headers.
    const TRect name = First(scores, "score_rg_titlename").GetImageRect();
    const KS50::TTextGraphic& text = lines[0]->GetText(ScoreLine::kName);
    EXPECT_EQ(text.GetColor(), KS50::TVec4(0, 0, 0, 1));
    EXPECT_EQ(std::string(text.GetFont().c_str()), "fonts/default.mvec");
    EXPECT_EQ(text.GetFontSize(), 16);
    // The line refers to the header's own set for its column, so the column's place and width come
    // from the content file.
    EXPECT_EQ(lines[0]->columns[ScoreLine::kName],
              scores.GetItemManager().GetSet("score_rg_titlename", false));
    EXPECT_EQ(name.Width(), 200);

    // Filled rows draw their texts in their band, empty rows none.
    RecordingRendererImpl* backend = RecordingRendererImpl::Current();
    ASSERT_TRUE(backend);
    // Forgets the frames drawn while the dialog opened, so the vertices counted below come from
    // this one draw.
    backend->Clear();
    // The dialog can be drawn only between BeginDraw and EndDraw and inside a 2D scope. The braces
    // end that scope before EndDraw is called.
    ASSERT_TRUE(KS50::TRenderer::GetInstance()->BeginDraw());
    {
        KS50::T2dScope scope;
        ASSERT_TRUE(KS50::T2dScope::Begin(scope));
        scores.Draw();
    }
    KS50::TRenderer::GetInstance()->EndDraw(true);
    const TRect rank = First(scores, "score_rg_titleindex").GetImageRect();
    int inFilled = 0, inEmpty = 0;
    for (const RecordingRendererImpl::Draw& draw : backend->draws) {
        // Only draws of this vertex type may be read as TScreenVert, which the loop below does.
        if (draw.vertexType != 3) continue;
        for (const KS50::TScreenVert& vertex : draw.As<KS50::TScreenVert>()) {
            // The row a vertex falls in, counted from the lower edge of the header: 95 below it
            // gives 95 / 30 = 3, the first empty row.
            const int band = int(vertex.y - float(rank.top + 30)) / 30;
            // Leaves out what lies above the rows. The division rounds towards zero, so a header
            // vertex 20 above the edge would give -20 / 30 = 0 and be counted as row 0.
            if (vertex.x < float(rank.left) || vertex.y < float(rank.top + 30)) continue;
            (band < 3 ? inFilled : inEmpty) += band < 10 ? 1 : 0;
        }
    }
    // Asks for some text in the filled rows as well, since no text at all would also satisfy the
    // check on the empty ones.
    EXPECT_GT(inFilled, 0);
    EXPECT_EQ(inEmpty, 0);

    // 2500 belongs between Cy's 1,234,567 and Ada's 1,000. Dee must therefore appear at index 1
    // and push the others down, which fills index 3.
    Log("Dee", 2500, 3);
    // The rows are made anew at each showing, so the dialog need not be built again.
    scores.Activate();
    EXPECT_EQ(std::string(scores.GetLines()[1]->GetText(ScoreLine::kName).GetText().c_str()), "Dee");
    EXPECT_TRUE(scores.GetLines()[3]->filled);
}

// ---- Credits

// The title plate hangs from the frame's top edge into the dialog: the words
// beneath it keep a clear gap to it, in every menu dialog.
class TitlePlateTest : public MenuDialogsTest {
protected:
    void SetUp() override {
        MenuDialogsTest::SetUp();
        // The plate belongs to the border around the dialogue, and the cast in ExpectWordsClear
        // finds it only if the real border surface was made.
        Mine("border_surface", &Real<BorderSurface>);
    }
    // Goes through the content's sets whose names begin with "txt" and compares the drawn words
    // with the plate. The content must be the one on show, because the border is taken from the
    // dialogue layer.
    void ExpectWordsClear(VisualItemContent& content) {
        const int32_t kGap = 8;
        auto* border = dynamic_cast<BorderSurface*>(Dialogue().GetOverSurface().get());
        ASSERT_TRUE(border);
        const TRect plate =
            border->GetVisualItemManager()->GetSet("border_pr_header", false)->GetItem(0)->GetImageRect();
        VisualItemSetList texts;
        content.GetItemManager().CollectSetsByPrefix(texts, "txt", nullptr);
        int below = 0;
        for (const VisualItemSet* set : texts) {
            const VisualItem* item = set->GetItem(0);
            // Words that are not drawn cannot touch the plate, so disabled sets and empty texts
            // are passed over.
            if (!set->IsEnabled() || !item || item->GetText().byteLength() == 0) continue;
            // The bounds of the words themselves and not of their box, which may reach under the
            // plate while the words in it do not.
            const TRect words = item->GetTextBounds();
            // Passes over words wholly to the left, to the right or above. Edges that just meet do
            // not count as overlapping: words that begin at plate.right are beside it.
            if (words.right <= plate.left || words.left >= plate.right || words.bottom <= plate.top) continue;
            EXPECT_GE(words.top, plate.bottom + kGap) << set->GetName().c_str();
            ++below;
        }
        // Without this the test would pass for a dialog in which the loop had skipped all the
        // texts.
        EXPECT_GT(below, 0) << "no words below the plate";
    }
};

TEST_F(TitlePlateTest, TheOptionsAndTheCreditsWordsKeepClearOfIt) {
    OptionsContent& options = OpenOptions();
    ExpectWordsClear(options);
    Press(options, "CreditsButton");
    // The press runs no frames itself, so the credits get time to come up before their words are
    // measured.
    Frames(30);
    ExpectWordsClear(Shown<CreditsContent>());
}

TEST_F(TitlePlateTest, TheRulesWordsKeepClearOfItOnEachPage) {
    Press(OpenMenu(), "rules");
    RulesContent& rules = Shown<RulesContent>();
    ExpectWordsClear(rules);
    Press(rules, "NextButton");
    Frames(60);
    ExpectWordsClear(rules);
}

TEST_F(TitlePlateTest, TheScoresWordsKeepClearOfIt) {
    Press(OpenMenu(), "scores");
    ExpectWordsClear(Shown<ScoreContent>());
}

TEST_F(MenuDialogsTest, CreditsFitTheirTwelveTextsIntoTheirRegions) {
    CreditsContent credits;
    credits.Initialize();
    const TRect bounds = credits.GetBounds();
    // The table pairs each text with the region it has to fill. Going through the table itself
    // means that a new pair is checked as soon as it is added.
    for (const CreditsContent::Fit& fit : CreditsContent::kFits) {
        SCOPED_TRACE(fit.text);
        const TRect region = First(credits, fit.region).GetImageRect();
        EXPECT_FALSE(Enabled(credits, fit.region));
        EXPECT_TRUE(Enabled(credits, fit.text));
        // The text takes over the region's rectangle exactly, while the region itself stays
        // disabled.
        EXPECT_EQ(First(credits, fit.text).textRect, region);
        // Right and bottom lie one past the last pixel, so the far corner is tested at minus 1.
        EXPECT_TRUE(bounds.Contains(TPoint(region.left, region.top)) &&
                    bounds.Contains(TPoint(region.right - 1, region.bottom - 1)));
    }
    // Holds two places of the table fixed, since its order decides which missing text or region is
    // reported first.
    EXPECT_EQ(std::string(CreditsContent::kFits[0].text), "txtMainHead");
    EXPECT_EQ(std::string(CreditsContent::kFits[6].text), "txtMainContent");
}

TEST_F(MenuDialogsTest, CreditsBoundsTakeInTheDisabledRegions) {
    // A region outside the panel still counts.
    ChangedFile changed("dialog/specializations/credits/content.lua", "{ 290, 316 } }", "{ 290, 400 } }");
    CreditsContent credits;
    credits.Initialize();
    const TRect region = First(credits, "credits_rg_imagescontent").GetImageRect();
    EXPECT_FALSE(Enabled(credits, "credits_rg_imagescontent"));
    // Makes sure that the changed number really moved the region down. Without that, the
    // comparison after it could hold for an unchanged panel.
    EXPECT_GT(region.bottom, 460);
    EXPECT_EQ(credits.GetBounds().bottom, region.bottom);
}

TEST_F(MenuDialogsTest, ACreditsTextOrRegionMissingIsFatalInTheTablesOrder) {
    {
        // With the entry renamed there is no text txtMusicHead, and the message has to name that
        // text and not its region. The braces give the sample back before the second case changes
        // the same file.
        ChangedFile changed("dialog/specializations/credits/content.lua", "\"Music\", \"music\", \"music\"",
                            "\"Musik\", \"musik\", \"musik\"");
        CreditsContent credits;
        EXPECT_EQ(game_test::FatalMessageOf([&] { credits.Initialize(); }),
                  "Can not locate textual asset with name 'txtMusicHead' in adjust text position");
    }
    {
        // Both a body text and a heading region go: the heading comes first.
        ChangedFile changed("dialog/specializations/credits/content.lua",
                            "{ \"Thanks\", \"thanks\", \"thanks\"", "{ \"Thanks\", \"thanx\", \"thanks\"");
        CreditsContent credits;
        // The message is compared letter by letter, so its spelling here has to match what the
        // dialog reports.
        EXPECT_EQ(game_test::FatalMessageOf([&] { credits.Initialize(); }),
                  "Can not locae region asset with name 'credits_rg_thankshead' in adjust text position");
    }
}

// ---- Bonus menu

class BonusMenuTest : public MenuDialogsTest {
protected:
    void SetUp() override {
        MenuDialogsTest::SetUp();
        Settings::Instance()->CreateNewUser("Ada");
        // The bonus screens the tests ask for: areas of the sample location,
        // drawn as the sample room.
        const char* kScreens[] = {"bp_jigsaw5", "jb_bonus1", "strategy_guide"};
        std::string areas, surfaces;
        for (const char* screen : kScreens) {
            // Each wanted screen becomes an area with a single state, and gets a surface that uses
            // the sample room's script. The flow can then go there though the sample has no such
            // screens.
            areas += std::string("    { item = '") + screen + "', states = { { state = 3500 } } },\n";
            surfaces += std::string("    { name = '") + screen +
                        "', script = 'surfaces/sample_room/definition.lua' },\n";
        }
        const char kTimekeeper[] = "    { item = \"sample_room_timekeeper\"";
        const char kMap[] = "    { name = \"map\"";
        // Inserts the new lines in front of a known entry by replacing that entry with the lines
        // and itself. If the marker is no longer in the sample, ChangedFile reports it.
        locations.reset(new ChangedFile("scripts/locations.lua", kTimekeeper, areas + kTimekeeper));
        surfaceList.reset(new ChangedFile("scripts/surfaces.lua", kMap, surfaces + kMap));
    }
    void TearDown() override {
        // The windows are destroyed first, while the changed lists are still served, and the
        // sample's own lists come back after that.
        MenuDialogsTest::TearDown();
        locations.reset();
        surfaceList.reset();
    }
    std::unique_ptr<ChangedFile> locations;
    std::unique_ptr<ChangedFile> surfaceList;
    static KS50::str Index(const char* format, int i) { return KS50::str::getFormatted(format, i); }
    // The menu over the flow, the bonus content shown from its button.
    PremiumContent& OpenBonus() {
        MainMenuSurface& menu = OpenMenu();
        Press(menu, "content");
        return Shown<PremiumContent>();
    }
    // Reads the colour from the text's graphic, so the set must have a text in its first item.
    static KS50::TVec4 ColourOf(PremiumContent& bonus, const KS50::str& set) {
        return bonus.GetItemManager().GetSet(set, false)->GetItem(0)->text->GetColor();
    }
    // An animation that is not registered, or that has no sequencer yet, counts as not running and
    // is no error here.
    static bool Running(const char* animation) {
        const KeyedAnimation::Ptr found = AnimationRegistry::GetInstance().FindAnimation(animation, true);
        return found && found->GetSequencer() && found->GetSequencer()->IsRunning();
    }
};

TEST_F(BonusMenuTest, BeforeTheEndEveryEntryIsLockedAndTheFramesSayWhy) {
    GameState::Instance().SetChapter(2);
    PremiumContent& bonus = OpenBonus();
    EXPECT_FALSE(bonus.WantsBackground());
    // Puzzle i has the button i and board i the button i + 10, while their locks and texts are
    // numbered 1 to 10 in both groups.
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(FindButton(bonus.GetButtons(), Index("%d", i), true)->IsEnabled());
        EXPECT_FALSE(FindButton(bonus.GetButtons(), Index("%d", i + 10), true)->IsEnabled());
        EXPECT_TRUE(Enabled(bonus, Index("premium_content_pr_puzzlelock%d", i).c_str()));
        EXPECT_TRUE(Enabled(bonus, Index("premium_content_pr_boardlock%d", i).c_str()));
        // 0.5 is the grey of an unfinished game. It tells this state from the dark colour that
        // locked entries have after the end.
        EXPECT_EQ(ColourOf(bonus, Index("premium_content_txt_puzzletext%d", i)).x, 0.5f);
        EXPECT_EQ(
            std::string(First(bonus, Index("premium_content_txt_boardtext%d", i).c_str()).GetText().c_str()),
            Localize(Index("premium_content@btn@jb_bonus%d", i)).c_str());
    }
    // A click on a frame tells why.
    const TRect frame(bonus.GetOrigin().x + 60, bonus.GetOrigin().y + 98, 0, 0);
    // Only the left and top of the rectangle are used, as a point 60 and 98 from the dialog's
    // origin.
    bonus.OnMouseDown(TPoint(frame.left, frame.top));
    ASSERT_TRUE(Top());
    EXPECT_EQ(std::string(Top()->GetName().c_str()), "premium_blocked");
    // The message is modal and lies over the dialog, so it is taken away before the close button
    // is tried.
    windowManager->PopModal();
    Frames(5);

    // Close works.
    sounds.clear();
    Press(bonus, "close");
    EXPECT_EQ(sounds, (menus_test::Lines{"button_click2", "dialog_out"}));
    Frames(60);
    EXPECT_NE(Dialogue().GetVisibility(), SurfaceVisibility::kShown);
    // Plain closing must not leave the mark that choosing a bonus game sets.
    EXPECT_FALSE(GameState::Instance().IsBonusMenuPending());
}

// Puzzles and boards share one list of states in turn: puzzle n is at 2 * (n - 1) and board n
// right after it. So 0 and 1 are the first of each kind, and puzzle 4 is at 6.
TEST_F(BonusMenuTest, TheEndUnlocksTheFirstEntriesAndAnUnlockAnimatesOnce) {
    GameState& state = GameState::Instance();
    state.SetGameCompleted(true);
    state.SetBonusState(0, 1);
    state.SetBonusState(1, 1);
    // Opening an entry also notes it as the last unlock. Taking that back shows the menu at rest
    // first, with no lock to animate.
    state.SetLastBonus(-1);
    PremiumContent bonus;
    bonus.Initialize();
    // Cleared between Initialize and Activate, since the unlock sound belongs to the showing.
    sounds.clear();
    bonus.Activate();
    for (int i : {1, 11}) EXPECT_TRUE(FindButton(bonus.GetButtons(), Index("%d", i), true)->IsEnabled()) << i;
    for (int i : {2, 12})
        EXPECT_FALSE(FindButton(bonus.GetButtons(), Index("%d", i), true)->IsEnabled()) << i;
    EXPECT_FALSE(Enabled(bonus, "premium_content_pr_puzzlelock1"));
    EXPECT_TRUE(Enabled(bonus, "premium_content_pr_puzzlelock2"));
    EXPECT_EQ(ColourOf(bonus, "premium_content_txt_puzzletext1"), KS50::TVec4(0, 0.35f, 0.35f, 1));
    EXPECT_EQ(ColourOf(bonus, "premium_content_txt_boardtext1"), KS50::TVec4(0, 0.35f, 0.35f, 1));
    EXPECT_FLOAT_EQ(ColourOf(bonus, "premium_content_txt_puzzletext2").x, 25.0f / 255);
    EXPECT_FALSE(Running("bonuslock0"));
    EXPECT_TRUE(sounds.empty());
    bonus.Deactivate();

    // Bonus puzzle 3 done: puzzle 4 (index 6) opens.
    state.SetBonusState(4, 2);
    // Setting state 1 is what notes index 6 as the last unlock, which the next line makes sure of
    // before the showing depends on it.
    state.SetBonusState(6, 1);
    ASSERT_EQ(state.GetLastBonus(), 6);
    bonus.Activate();
    EXPECT_TRUE(FindButton(bonus.GetButtons(), "4", true)->IsEnabled());
    EXPECT_TRUE(Enabled(bonus, "premium_content_pr_puzzlelock4")) << "the lock stays for its animation";
    EXPECT_TRUE(Running("bonuslock6"));
    EXPECT_EQ(sounds, (menus_test::Lines{"jb_lastgold"}));
    // The unlock is used up when the dialog is left, not when it is shown. The next showing then
    // has no lock on puzzle 4.
    bonus.Deactivate();
    EXPECT_EQ(state.GetLastBonus(), -1);
    bonus.Activate();
    EXPECT_FALSE(Enabled(bonus, "premium_content_pr_puzzlelock4"));
    // The frames say nothing once the game is complete.
    bonus.OnMouseDown(TPoint(60, 98));
    // Asks for Top first, because there may be no modal window at all.
    EXPECT_FALSE(Top() && Top()->GetName() == "premium_blocked");
}

TEST_F(BonusMenuTest, FinishingABonusGameOpensTheNextOfItsKindUpToTheTenth) {
    GameState& state = GameState::Instance();
    state.SetGameCompleted(true);
    for (int index : {0, 1}) state.SetBonusState(uint32_t(index), 1);
    state.SetLastBonus(-1);
    PremiumContent& bonus = OpenBonus();
    EXPECT_FALSE(FindButton(bonus.GetButtons(), "2", true)->IsEnabled());
    // The menu is left before the game is played, so the new unlock is noted while it is away and
    // shown at the next Activate.
    bonus.Deactivate();

    // The scene API's end of bonus puzzle 1 opens puzzle 2 (index 2).
    sounds.clear();
    // Completing index 0 opens index 2: the next of the same kind is two further on, as the two
    // kinds alternate.
    Run("PremiumBonusComplete(0)");
    bonus.Activate();
    EXPECT_TRUE(FindButton(bonus.GetButtons(), "2", true)->IsEnabled());
    EXPECT_TRUE(Enabled(bonus, "premium_content_pr_puzzlelock2"));
    EXPECT_TRUE(Running("bonuslock2"));
    EXPECT_EQ(sounds, (menus_test::Lines{"jb_lastgold"}));
    bonus.Deactivate();

    // The tenth puzzle and the tenth board open nothing further.
    for (int index : {18, 19}) state.SetBonusState(uint32_t(index), 1);
    // Setting 18 and 19 has noted an unlock of its own. It is taken back, so that a value other
    // than -1 afterwards could come only from the script call.
    state.SetLastBonus(-1);
    sounds.clear();
    // Two further on from 18 and 19 would be 20 and 21, past the twenty entries, so nothing may be
    // opened or noted.
    Run("PremiumBonusComplete(18) PremiumBonusComplete(19)");
    EXPECT_EQ(state.GetLastBonus(), -1);
    bonus.Activate();
    EXPECT_TRUE(sounds.empty());
    int open = 0;
    // Adds one for each enabled button. Puzzle 10 is at index 18 and has button 10; board 10 is at
    // 19 and has button 20.
    for (int n = 1; n <= 20; ++n) open += FindButton(bonus.GetButtons(), Index("%d", n), true)->IsEnabled();
    EXPECT_EQ(open, 5) << "1, 2, 10, 11 and 20";
}

TEST_F(BonusMenuTest, ChoosingAGameClosesTheMenuAndAsksForItsScreen) {
    GameState& state = GameState::Instance();
    state.SetGameCompleted(true);
    // Opens the twenty entries, then the last unlock is taken back so that no lock animation or
    // sound mixes into the checks.
    for (int index = 0; index < 20; ++index) state.SetBonusState(uint32_t(index), 1);
    state.SetLastBonus(-1);
    PremiumContent& bonus = OpenBonus();
    sounds.clear();
    Press(bonus, "3");
    EXPECT_EQ(sounds, (menus_test::Lines{"button_click2", "dialog_out"}));
    EXPECT_EQ(Flow().GetCurrentScreen(), "bp_jigsaw5");
    EXPECT_TRUE(state.IsBonusMenuPending());
    // No frames have run since the press, so the dialogue is caught while it is still fading out.
    EXPECT_EQ(Dialogue().GetVisibility(), SurfaceVisibility::kDisappearing) << "the close event closes it";

    // The mark is taken back before each further press, so that it shows what that press alone
    // did. A board sets it again and the strategy guide does not.
    state.SetBonusMenuPending(false);
    Press(bonus, "11");
    EXPECT_EQ(Flow().GetCurrentScreen(), "jb_bonus1");
    EXPECT_TRUE(state.IsBonusMenuPending());

    state.SetBonusMenuPending(false);
    Press(bonus, "strategy_guide");
    EXPECT_EQ(Flow().GetCurrentScreen(), "strategy_guide");
    EXPECT_FALSE(state.IsBonusMenuPending());
}

TEST_F(BonusMenuTest, AMissingHoverAnimationLeavesItsButtonWithoutOne) {
    ChangedFile changed("dialog/specializations/premium_content/content.lua",
                        "grow(\"premium_content_pr_closemo\", \"pclose_button_anim\"),", "");
    // Emptied before Initialize, which is where the missing animation is reported.
    TPlatformTestEnv::Log().clear();
    PremiumContent bonus;
    bonus.Initialize();
    EXPECT_TRUE(Logged("no animation 'pclose_button_anim'"));
    EXPECT_FALSE(Running("pstrategy_button_anim")) << "the other one is reset";
    // The button still closes.
    int closed = 0;
    // Counts the close events through a reference to the test's own counter. The identity comes
    // from the counter's address, so it is the same for two subscribers to one counter.
    struct Counter : SimpleSubscriber {
        explicit Counter(int& n) : n(n) {}
        void Invoke() override { ++n; }
        int64_t GetIdentity() const override { return detail::IdentityOf(&n); }
        int& n;
    };
    Subscribe(bonus.GetCloseEvent(), new Counter(closed));
    const TRect close = First(bonus, "premium_content_pr_close").GetImageRect();
    // The pointer passes over the button first, which is when the missing animation would be
    // needed. The click after it must still close, and exactly once.
    bonus.OnMouseMove(TPoint(close.left + 5, close.top + 5));
    ClickAt(bonus, TPoint(close.left + 5, close.top + 5));
    EXPECT_EQ(closed, 1);
}

}  // namespace
