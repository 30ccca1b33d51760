/*
 * Checks when a dialogue window's voice is played, faded and dropped. A window is given a voice
 * name and activated while the dialogue layer is appearing; the sound waits for the appear
 * transition's finished event, or starts at Activate if the layer has no transition. The tests
 * fire that event by hand, then compare the sounds requested since the last look. Clear readies an
 * info window to speak again, while a text window speaks in its first showing only.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "implementation/TransitionBase.h"
#include "implementation/dialogs/DialogTestKit.h"
#include "implementation/dialogs/InfoContent.h"
#include "implementation/dialogs/TextualContent.h"

using namespace lantern_works;

namespace {

typedef std::vector<std::string> Sounds;
// The voice name "line" is expected to be requested as this path.
const Sounds kLine{"vo/line.ogg"};

class VoiceTest : public dialog_test::WindowDialogTest {
protected:
    // The game window with the dialogue layer of the fixture named.
    BasicSurface& OpenWith(const char* dialogueLayer) {
        GameWindow* window = Open<GameWindow>(std::string("'scene', '") + dialogueLayer + "'");
        return *Layer(*window, ContainerSurfaceType::kDialogue);
    }
    // The dialogue layer starts appearing (again).
    static void StartShowing(BasicSurface& dialogue) {
        // Hidden first, so that Show begins a new appearance even when the layer is already up.
        dialogue.SetVisibility(SurfaceVisibility::kHidden);
        dialogue.Show(true);
    }
    static void FinishAppearing(BasicSurface& dialogue) { dialogue.GetAppearTransition()->FireFinished(); }
    template <class C>
    std::unique_ptr<C> Made() {
        std::unique_ptr<C> content(new C());
        content->Initialize();
        // Named before Activate, since that is where the voice is arranged or played.
        content->voice = "line";
        return content;
    }
};

TEST_F(VoiceTest, PlaysOnceWhenTheDialogueHasAppeared) {
    BasicSurface& dialogue = OpenWith("dialogue");
    std::unique_ptr<InfoContent> info = Made<InfoContent>();
    StartShowing(dialogue);
    info->Activate();
    EXPECT_EQ(NewSounds(), Sounds{});
    FinishAppearing(dialogue);
    EXPECT_EQ(NewSounds(), kLine);
    // Activated again in the same showing: not again.
    info->Deactivate();
    info->Activate();
    // The event fires a second time within one showing, so a handler still connected or connected
    // anew must not repeat the voice.
    FinishAppearing(dialogue);
    EXPECT_EQ(NewSounds(), Sounds{});

    // Cleared for the next showing, with the voice set again.
    info->Clear();
    EXPECT_EQ(info->voice, KS50::str());
    info->voice = "line";
    StartShowing(dialogue);
    info->Activate();
    FinishAppearing(dialogue);
    EXPECT_EQ(NewSounds(), kLine);

    // No name, no voice.
    info->Clear();
    StartShowing(dialogue);
    info->Activate();
    FinishAppearing(dialogue);
    EXPECT_EQ(NewSounds(), Sounds{});
}

TEST_F(VoiceTest, DeactivateFadesTheVoiceOverTwoHundredMilliseconds) {
    BasicSurface& dialogue = OpenWith("dialogue");
    std::unique_ptr<InfoContent> info = Made<InfoContent>();
    StartShowing(dialogue);
    info->Activate();
    FinishAppearing(dialogue);
    // Held from before Deactivate, so the same instance can be asked whether it has ended.
    const ExtendedSoundInstance::Ptr voice = info->GetVoice().GetInstance();
    ASSERT_TRUE(voice);
    info->Deactivate();
    // 150 ms lies inside the 200 ms fade; the 120 ms below bring it to 270, past the fade but
    // short of the clip's 500.
    SoundFrames(150);
    EXPECT_FALSE(voice->HasEnded());
    // The clip lasts half a second: only the fade ends it this early.
    SoundFrames(120);
    EXPECT_TRUE(voice->HasEnded());
}

TEST_F(VoiceTest, ATextWindowSpeaksAtMostOnce) {
    BasicSurface& dialogue = OpenWith("dialogue");
    std::unique_ptr<TextualContent> text = Made<TextualContent>();
    // Neither the name nor the window is reset between the two showings, so the silence of the
    // second comes from the window itself.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        StartShowing(dialogue);
        text->Activate();
        FinishAppearing(dialogue);
        EXPECT_EQ(NewSounds(), showing == 0 ? kLine : Sounds{});
        text->Deactivate();
    }
}

TEST_F(VoiceTest, WithoutAnAppearTransitionItPlaysAtActivate) {
    BasicSurface& dialogue = OpenWith("bare_dialogue");
    ASSERT_EQ(dialogue.GetAppearTransition(), nullptr);
    std::unique_ptr<InfoContent> info = Made<InfoContent>();
    std::unique_ptr<TextualContent> text = Made<TextualContent>();
    dialogue.Show(true);
    info->Activate();
    EXPECT_EQ(NewSounds(), kLine);
    // Activating again in the same showing stays silent here too, with no transition involved.
    info->Activate();
    EXPECT_EQ(NewSounds(), Sounds{});
    text->Activate();
    EXPECT_EQ(NewSounds(), kLine);
}

TEST_F(VoiceTest, AWindowReleasedBeforeTheDialogueAppearsIsNeverCalled) {
    BasicSurface& dialogue = OpenWith("dialogue");
    StartShowing(dialogue);
    {
        // Both windows are destroyed at the end of this block while the transition is still
        // pending, so the event fired afterwards must not reach them.
        std::unique_ptr<InfoContent> info = Made<InfoContent>();
        std::unique_ptr<TextualContent> text = Made<TextualContent>();
        info->Activate();
        text->Activate();
    }
    EXPECT_TRUE(dialogue.GetAppearTransition()->GetFinishedEvent().size() <= 1u);
    FinishAppearing(dialogue);
    EXPECT_EQ(NewSounds(), Sounds{});
}

}  // namespace
