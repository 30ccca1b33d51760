/*
 * Checks the contents that ask a yes or no question on the dialogue layer: their titles, buttons,
 * hover animations and click sounds, and what an answer sets off. A table of kinds drives the
 * tests that cover all contents; for each row a content is made, initialised and clicked at the
 * centre of its own button picture. Answer handlers lead to a probe that writes the layer's state
 * at that moment into the shared hooks list, which shows whether closing came before the answer.
 * OpenWith connects the probe, so it has to run before a handler can fire.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/visualitem/AnimationRegistry.h"
#include "implementation/dialogs/CommonExitContent.h"
#include "implementation/dialogs/DialogTestKit.h"
#include "implementation/dialogs/JewelExitContent.h"
#include "implementation/dialogs/ResetGameContent.h"
#include "implementation/dialogs/ScrollingPuzzleExitContent.h"
#include "implementation/dialogs/YesNoContent.h"

using namespace lantern_works;
using KS50::TPoint;
using surface_test::Lines;

namespace {

// Notes what it sees of the dialogue layer when an answer runs.
struct AnswerProbe {
    void Yes() { Seen("yes"); }
    void No() { Seen("no"); }
    void Seen(const char* answer) {
        // The visibility is read while the handler runs, not afterwards. Any state other than
        // kDisappearing is written as "(open)".
        hooks->push_back(std::string(answer) + (dialogue->GetVisibility() == SurfaceVisibility::kDisappearing
                                                    ? " (closing)"
                                                    : " (open)"));
    }
    // Both pointers are borrowed. OpenWith sets them, and has to be called again after the windows
    // are destroyed, since the layer pointed to goes with them.
    BasicSurface* dialogue = nullptr;
    Lines* hooks = nullptr;
};

// Without a string table the titles are their keys.
struct Kind {
    const char* name;
    // Returns a new object that the caller owns; the tests put it straight into a unique_ptr.
    std::function<QuestionContent*()> make;
    const char* title;
    bool showsClose;
    // Null in both animation fields marks a kind whose buttons have no hover animation, as with
    // the game reset.
    const char* yesAnimation;
    const char* noAnimation;
    const char* click;
    // True where the click sound already has volume 0 when it is looked at right after the answer.
    bool clickFades;
};

const Kind kKinds[] = {
    {"yes/no", [] { return new YesNoContent(); }, "", false, "commonyes_button_anim", "commonno_button_anim",
     "sfx/click3.ogg", false},
    {"common exit", [] { return new CommonExitContent(); }, "jb@dlg@title", true, "commonyes_button_anim",
     "commonno_button_anim", "sfx/click2.ogg", true},
    {"jewel exit", [] { return new JewelExitContent(); }, "jb@dlg@title", true, "jewelyes_button_anim",
     "jewelno_button_anim", "sfx/click3.ogg", false},
    {"game reset", [] { return new ResetGameContent(); }, "game_reset@dlc@title", true, nullptr, nullptr,
     "sfx/click3.ogg", false},
    {"scrolling exit", [] { return new ScrollingPuzzleExitContent(); }, "jb@dlg@title", true,
     "scrollingyes_button_anim", "scrollingno_button_anim", "sfx/click3.ogg", false},
};

class ConfirmationTest : public dialog_test::WindowDialogTest {
protected:
    // The game window over the layers, its dialogue layer showing.
    BasicSurface& OpenWith(const std::string& layers) {
        GameWindow* window = Open<GameWindow>(layers);
        const BasicSurface::Ptr dialogue = Layer(*window, ContainerSurfaceType::kDialogue);
        // The layer has to be showing first, otherwise its change to kDisappearing would not prove
        // that an answer closed it.
        dialogue->Show(true);
        probe.dialogue = dialogue.get();
        probe.hooks = &hooks;
        return *dialogue;
    }
    static TPoint CentreOf(QuestionContent& content, const char* picture) {
        // The set name is the content's own style prefix, an underscore and the picture name, so
        // one short name finds the matching button in each kind. The centre is the mean of the
        // edges: 100 and 164 give 132.
        const KS50::TRect rect =
            content.GetItemManager()
                .GetSet(KS50::str::getFormatted("%s_%s", content.GetStyle().prefix, picture), false)
                ->GetItem(0)
                ->GetImageRect();
        return TPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
    static void Click(QuestionContent& content, const TPoint& at) {
        // A click needs both halves at the same point: the press picks the button and the release
        // over it runs the answer.
        content.OnMouseDown(at);
        content.OnMouseUp(at);
    }
    static bool Running(const char* animation) {
        // The animation must be registered, because the result is used without a null test.
        // Running here means no more than not paused.
        return !AnimationRegistry::GetInstance().FindAnimation(animation, false)->GetSequencer()->IsPaused();
    }

    AnswerProbe probe;
};

TEST_F(ConfirmationTest, EachContentShowsItsTitleButtonsAndAnimations) {
    OpenWith("'scene', 'dialogue'");
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<QuestionContent> content(kind.make());
        content->Initialize();
        EXPECT_EQ(std::string(content->GetTitle().c_str()), kind.title);
        EXPECT_EQ(content->ShowsCloseButton(), kind.showsClose);
        ASSERT_EQ(content->GetButtons().size(), 2u);
        EXPECT_TRUE(FindButton(content->GetButtons(), "Yes", false));
        EXPECT_TRUE(FindButton(content->GetButtons(), "No", false));
        // The regions are only measured.
        EXPECT_FALSE(content->GetItemManager()
                         .GetSet(KS50::str::getFormatted("%s_rg_text", content->GetStyle().prefix), false)
                         ->IsEnabled());
        // Over a button, its hover animation plays its first half.
        content->OnMouseMove(CentreOf(*content, "pr_yesbutton"));
        // The hover move above should have started this animation. Kinds with null here are
        // checked further down instead.
        if (kind.yesAnimation) {
            EXPECT_TRUE(Running(kind.yesAnimation));
        }
        content->OnMouseMove(CentreOf(*content, "pr_nobutton"));
        if (kind.noAnimation) {
            EXPECT_TRUE(Running(kind.noAnimation));
        }
        // A kind without animations must not start those of another kind. Here the lookup may find
        // nothing, and such names are passed over.
        if (!kind.yesAnimation) {
            for (const char* name :
                 {"commonyes_button_anim", "jewelyes_button_anim", "scrollingyes_button_anim"})
                if (KeyedAnimation::Ptr other = AnimationRegistry::GetInstance().FindAnimation(name, true)) {
                    EXPECT_TRUE(other->GetSequencer()->IsPaused()) << name;
                }
        }
        // Takes the pointer off the buttons before the content is destroyed at the end of the
        // pass.
        content->OnMouseLeave();
    }
}

TEST_F(ConfirmationTest, EveryAnswerClosesTheDialogueBeforeItsHandler) {
    for (const Kind& kind : kKinds) {
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(std::string(kind.name) + (yes ? " yes" : " no"));
            hooks.clear();
            BasicSurface& dialogue = OpenWith("'scene', 'dialogue'");
            std::unique_ptr<QuestionContent> content(kind.make());
            content->Initialize();
            content->yesHandler.reset(new SimpleHandler<AnswerProbe>(&probe, &AnswerProbe::Yes));
            // The noHandler is reached through YesNoContent. For the other kinds the cast gives
            // null and their No keeps its built-in behaviour.
            if (YesNoContent* question = dynamic_cast<YesNoContent*>(content.get()))
                question->noHandler.reset(new SimpleHandler<AnswerProbe>(&probe, &AnswerProbe::No));
            // Called for its side effect: it takes the sounds made so far, so the call after the
            // click returns the click's alone.
            NewSounds();
            Click(*content, CentreOf(*content, yes ? "pr_yesbutton" : "pr_nobutton"));
            EXPECT_EQ(dialogue.GetVisibility(), SurfaceVisibility::kDisappearing);
            Lines answers;
            // The window and its layers write to hooks too. The probe's lines are told apart by
            // their bracket.
            for (const std::string& line : hooks)
                if (line.find("(") != std::string::npos) answers.push_back(line);
            // For No on a kind without a settable handler the expected list is empty. The dialogue
            // must still close, which was checked above.
            const bool fixedNo = !yes && !dynamic_cast<YesNoContent*>(content.get());
            EXPECT_EQ(answers, fixedNo ? Lines{} : Lines{yes ? "yes (closing)" : "no (closing)"});
            EXPECT_EQ(NewSounds(), std::vector<std::string>{kind.click});
            EXPECT_EQ(LastSound()->ComputeVolume() == 0.0f, kind.clickFades) << LastSound()->ComputeVolume();
            // Each pass opens its own window, so the old ones are destroyed and the manager gets a
            // new screen before the next OpenWith.
            windowManager->DestroyAll();
            screen = new KS50::TScreen();
            windowManager->SetScreen(screen);
        }
    }
}

TEST_F(ConfirmationTest, AnAnswerWithoutAHandlerOnlyCloses) {
    BasicSurface& dialogue = OpenWith("'scene', 'dialogue'");
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        // The previous kind left the layer disappearing, so it is shown again for this one.
        dialogue.Show(true);
        std::unique_ptr<QuestionContent> content(kind.make());
        content->Initialize();
        Click(*content, CentreOf(*content, "pr_yesbutton"));
        EXPECT_EQ(dialogue.GetVisibility(), SurfaceVisibility::kDisappearing);
        // Puts the layer back to shown. Without this the check after No would pass on the closing
        // that Yes had caused.
        dialogue.SetVisibility(SurfaceVisibility::kShown);
        Click(*content, CentreOf(*content, "pr_nobutton"));
        EXPECT_EQ(dialogue.GetVisibility(), SurfaceVisibility::kDisappearing);
    }
}

TEST_F(ConfirmationTest, TheJewelExitGivesUpOnlyAJewelBoard) {
    // The same content is opened over a board layer and over a plain scene layer. The answer must
    // work in both, but only the board is told to give up.
    for (const char* scene : {"'board'", "'scene'"}) {
        SCOPED_TRACE(scene);
        hooks.clear();
        OpenWith(std::string(scene) + ", 'dialogue'");
        JewelExitContent content;
        content.Initialize();
        content.yesHandler.reset(new SimpleHandler<AnswerProbe>(&probe, &AnswerProbe::Yes));
        Click(content, CentreOf(content, "pr_yesbutton"));
        Lines steps;
        // Keeps the two lines of interest in the order they came, so the comparison also proves
        // that the board gives up before the handler runs.
        for (const std::string& line : hooks)
            if (line == "board:give up" || line == "yes (closing)") steps.push_back(line);
        EXPECT_EQ(steps, std::string(scene) == "'board'" ? (Lines{"board:give up", "yes (closing)"})
                                                         : (Lines{"yes (closing)"}));
        windowManager->DestroyAll();
        screen = new KS50::TScreen();
        windowManager->SetScreen(screen);
    }
}

TEST_F(ConfirmationTest, TheQuestionChangesAtOnceTheTitleAtTheNextShowing) {
    YesNoContent content;
    // Set before Initialize, when the text item is not there to be read yet. The content has to
    // remember it and put it in place later.
    content.SetText("asked early");
    content.Initialize();
    // The reference is taken once and read again after the second SetText, which shows that the
    // existing item is changed in place.
    VisualItem& question = *content.GetItemManager().GetSet("txtContent", false)->GetItem(0);
    EXPECT_EQ(std::string(question.GetText().c_str()), "asked early");
    content.SetText("asked again");
    EXPECT_EQ(std::string(question.GetText().c_str()), "asked again");
    // Checks the title the content answers with, not one drawn on a window.
    content.SetTitle("A title");
    EXPECT_EQ(std::string(content.GetTitle().c_str()), "A title");

    ScrollingPuzzleExitContent leave;
    leave.Initialize();
    EXPECT_EQ(std::string(leave.GetItemManager().GetSet("txtContent", false)->GetItem(0)->GetText().c_str()),
              "sp@dlg@content");
}

}  // namespace
