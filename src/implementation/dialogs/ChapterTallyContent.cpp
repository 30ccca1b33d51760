/*
 * Counts the chapter's score up line by line, driven by a one-shot stepper whose end event runs
 * the current line's step. Each step shows the running value, then either raises it or subscribes
 * the next line's step, and starts the stepper again. The phase picks the target and must move
 * together with the subscribed step. The total's step ends the chain by not restarting the stepper
 * and brings up the close button.
 */
#include "implementation/dialogs/ChapterTallyContent.h"

#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/dialogs/DialogueShowing.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "implementation/surfaces/hud/HudLink.h"
#include "implementation/surfaces/hud/HudRules.h"

namespace lantern_works {

namespace {

const uint32_t kStepMs = 100;

typedef ParametricHandler<ChapterTallyContent, boost::shared_ptr<Sequencer>> StepHandler;

// One blank on either side keeps the number clear of its label.
KS50::str FormatValue(uint32_t value) {
    // Capped before the cast, since a larger value would turn negative: 3000000000 is formatted as
    // 2147483647.
    return HudRules::FormatScore(int32_t(value > uint32_t(INT32_MAX) ? INT32_MAX : value),
                                 Localize("hud_divisor"));
}

}  // namespace

ChapterTallyContent::ChapterTallyContent() : VisualItemContent("dialog/specializations/chapter_tally/") {}

ChapterTallyContent::~ChapterTallyContent() {
    // The stepper is shared, so it could outlive this content, and its handler would then point at
    // a destroyed object.
    if (stepper) Unsubscribe(stepper->GetEndEvent(), new StepHandler(this, nullptr));
}

void ChapterTallyContent::Initialize() {
    VisualItemContent::Initialize();
    VisualItemManager& manager = GetItemManager();
    // These two sets serve only as measures, and their rectangles are still read further down
    // after being disabled.
    manager.GetSet("chapter_tally_rg_dimensions", false)->SetEnabled(false);
    manager.GetSet("chapter_tally_rg_textline7", false)->SetEnabled(false);
    FirstItem("chapter_complete")
        .SetTextRect(manager.GetSet("chapter_tally_rg_caption", false)->GetBoundingRect());
    // A label and its value share one region, so both are fitted to the same line.
    const char* const fits[][2] = {
        {"search_screen_value", "chapter_tally_rg_textline1"},
        {"search_screen", "chapter_tally_rg_textline1"},
        {"jewel_board_value", "chapter_tally_rg_textline2"},
        {"jewel_board", "chapter_tally_rg_textline2"},
        {"bonus", "chapter_tally_rg_textline4"},
        {"time_remaining", "chapter_tally_rg_textline5"},
        {"time_remaining_value", "chapter_tally_rg_textline5"},
        {"unused_hints_value", "chapter_tally_rg_textline6"},
        {"unused_hints", "chapter_tally_rg_textline6"},
    };
    for (const auto& fit : fits) manager.AdjustTextPosition(fit[0], fit[1]);
    FirstItem("chapter_score")
        .SetTextRect(manager.GetSet("chapter_tally_rg_textline7", false)->GetBoundingRect());
    bounds = FirstItem("chapter_tally_rg_dimensions").GetImageRect();

    // Created here rather than in the constructor, so the other methods check for a null stepper.
    stepper = MakeBasicSequencer(kStepMs, 0, true, false);
    Subscribe(stepper->GetEndEvent(), new StepHandler(this, &ChapterTallyContent::SearchStep));
    stepper->Start();
}

void ChapterTallyContent::Update() {
    VisualItemContent::Update();
    if (stepper) stepper->Update();
}

void ChapterTallyContent::Activate() {
    // The targets are refreshed on every activation, even in the middle of a count. If a target
    // drops below the running value, the next step shows that value and moves on.
    const ChapterStats& stats = GameState::Instance().GetChapterStats(GameState::Instance().GetChapter());
    for (int line : {kTallySearch, kTallyJewelBoard, kTallyTimeBonus, kTallyHintBonus, kTallyTotal})
        targets[line] = stats[line];
    // The puzzle's tally lives as long as its surface: a finished one counts
    // again when shown anew, not when its shown layer is activated again.
    if (phase != kTallyFinished || !stepper) return;
    const boost::shared_ptr<DialogueSurface> dialogue = GetGameDialogue();
    // With the dialogue already shown this is a mere reactivation, so the finished tally stays.
    // Without any dialogue the count starts again.
    if (dialogue && dialogue->GetVisibility() == SurfaceVisibility::kShown) return;
    phase = kTallySearch;
    current = 0;
    Subscribe(stepper->GetEndEvent(), new StepHandler(this, &ChapterTallyContent::SearchStep));
    stepper->Start();
}

void ChapterTallyContent::OnMouseDown(const KS50::TPoint& /*point*/) {
    // Only the value jumps; the pending step still shows it and moves on. With a target of 500 and
    // 120 reached, a click sets 500, which the next step displays before the following line
    // begins.
    if (phase != kTallyFinished) current = TargetOf(phase);
}

// The bound keeps the finished phase from reading past the end of the targets.
uint32_t ChapterTallyContent::TargetOf(TallyPhase of) const { return of < kTallyFinished ? targets[of] : 0; }

void ChapterTallyContent::SearchStep(boost::shared_ptr<Sequencer>) {
    LineStep("search_screen_value", &ChapterTallyContent::JewelBoardStep);
}

void ChapterTallyContent::JewelBoardStep(boost::shared_ptr<Sequencer>) {
    LineStep("jewel_board_value", &ChapterTallyContent::TimeBonusStep);
}

void ChapterTallyContent::TimeBonusStep(boost::shared_ptr<Sequencer>) {
    LineStep("time_remaining_value", &ChapterTallyContent::HintBonusStep);
}

void ChapterTallyContent::HintBonusStep(boost::shared_ptr<Sequencer>) {
    LineStep("unused_hints_value", &ChapterTallyContent::TotalStep);
}

void ChapterTallyContent::LineStep(const char* valueSet, Step next) {
    // The value is shown before it is raised, so a line with target 0 still shows 0 and ticks
    // once.
    FirstItem(valueSet).SetText(KS50::str::getFormatted(" %s ", FormatValue(current).c_str()));
    PlayDialogSound("score_tick", 0);
    const uint32_t target = TargetOf(phase);
    if (current < target) {
        current = NextTallyValue(current, target);
    } else {
        Subscribe(stepper->GetEndEvent(), new StepHandler(this, next));
        // The value is reset along with the phase, because the next line counts from 0 towards its
        // own target.
        current = 0;
        phase = NextTallyPhase(phase);
    }
    stepper->Start();
}

void ChapterTallyContent::TotalStep(boost::shared_ptr<Sequencer>) {
    FirstItem("chapter_score")
        .SetText(KS50::str::getFormatted("%s %s", Localize("chapter_tally@dlc@chapter_score").c_str(),
                                         FormatValue(current).c_str()));
    PlayDialogSound("score_tick", 0);
    const uint32_t target = TargetOf(kTallyTotal);
    if (current < target) {
        current = NextTallyValue(current, target);
        // No new subscription is made here, so the total's step itself runs again at the next end
        // event.
        stepper->Start();
        return;
    }
    // From here clicks do nothing, and the next activation may start the tally anew.
    phase = kTallyFinished;
    if (const boost::shared_ptr<DialogueSurface> dialogue = GetGameDialogue())
        dialogue->SetCloseButtonVisible(true);
    PlayDialogSound("chapter_finished", 100);
    FindHud().UpdateScoreCounter();
}

}  // namespace lantern_works
