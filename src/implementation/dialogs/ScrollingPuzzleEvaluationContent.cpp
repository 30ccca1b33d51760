/*
 * Runs the bill as two counts on one sequencer. ResetCounters and the setters prepare a showing,
 * Activate starts the stepper, and CountStep restarts it until the count is over and the bill
 * appears. OnContinue jumps to the end of that count, subscribes JewelStep to the same stepper and
 * so pays into GameState step by step; then the "AddJewels" animation plays, and OnAddJewelsEnd
 * closes the dialogue and calls the puzzle. OnRestart closes without paying. EvaluationCount holds
 * the state that decides whether another step follows.
 */
#include "implementation/dialogs/ScrollingPuzzleEvaluationContent.h"

#include "core/foundation/LogLine.h"
#include "core/window/TWindowManager.h"
#include "engine/core/Common.h"
#include "engine/core/GameState.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/dialogs/DialogueShowing.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "implementation/surfaces/hud/HudLink.h"
#include "implementation/surfaces/minigame/ScrollingPuzzleServices.h"

namespace lantern_works {

namespace {

const uint32_t kStepMs = 100;
const char kFinalBill[] = "FinalBill";
const char kAddJewels[] = "AddJewels";
const char kPrefix[] = "scrolling_puzzle_evaluation_";

const char* const kRegions[] = {
    "scrolling_puzzle_evaluation_rg_caption",    "scrolling_puzzle_evaluation_rg_text",
    "scrolling_puzzle_evaluation_rg_bonustext",  "scrolling_puzzle_evaluation_rg_totaltext",
    "scrolling_puzzle_evaluation_rg_dimensions", "scrolling_puzzle_evaluation_rg_centralbutton"};
const char* const kBill[] = {"evaluation_bonus", "evaluation_bonus_count", "evaluation_total",
                             "evaluation_total_count", "scrolling_puzzle_evaluation_pr_line"};
// The pictures of one button; they have to move together, or Continue would jump when it changes
// from one to another.
const char* const kContinuePictures[] = {"scrolling_puzzle_evaluation_pr_continuebutton",
                                         "scrolling_puzzle_evaluation_pr_continuebuttonmo",
                                         "scrolling_puzzle_evaluation_pr_continuebuttoncl"};

// Name("rg_text") gives "scrolling_puzzle_evaluation_rg_text".
KS50::str Name(const char* rest) { return KS50::str::getFormatted("%s%s", kPrefix, rest); }

}  // namespace

ScrollingPuzzleEvaluationContent::ScrollingPuzzleEvaluationContent(ScrollingPuzzleServices* puzzle)
    : UserInterfaceContent("dialog/specializations/scrolling_puzzle_evaluation/"), puzzle(puzzle) {}

ScrollingPuzzleEvaluationContent::~ScrollingPuzzleEvaluationContent() {
    // The event must not call a destroyed content. The handler passed here has no method, as it
    // only identifies this object's subscription.
    if (stepper) Unsubscribe(stepper->GetEndEvent(), new StepHandler(this, nullptr));
    ForgetAddJewels();
}

void ScrollingPuzzleEvaluationContent::ForgetAddJewels() {
    // The sequencer comes from a registered animation and is held weakly, so it may be gone by
    // now; then there is nothing to unsubscribe.
    if (const boost::shared_ptr<Sequencer> sequencer = addJewels.lock())
        Unsubscribe(sequencer->GetEndEvent(), new StepHandler(this, nullptr));
    addJewels.reset();
}

void ScrollingPuzzleEvaluationContent::MoveTo(const KS50::TPoint& point) {
    VisualItemContent::MoveTo(point);
    // bounds is a stored copy, so it is read again after the items have moved.
    UpdateBounds();
    if (KS50::TWindowManager* manager = KS50::TWindowManager::GetInstance()) manager->Invalidate();
}

void ScrollingPuzzleEvaluationContent::UpdateBounds() {
    bounds = FirstItem("scrolling_puzzle_evaluation_rg_dimensions").GetImageRect();
}

void ScrollingPuzzleEvaluationContent::Initialize() {
    VisualItemContent::Initialize();
    VisualItemManager& manager = GetItemManager();
    // The regions only lend their rectangles to texts, bounds and the central place, which works
    // while they are disabled.
    for (const char* region : kRegions) manager.GetSet(region, false)->SetEnabled(false);
    EnableBill(false);
    description = manager.GetSet("evaluation_description", false);
    const char* const fits[][2] = {
        {"evaluation_continue", "pr_continuebutton"},
        {"evaluation_restart", "pr_restartbutton"},
        {"evaluation_title", "rg_caption"},
        {"evaluation_description", "rg_text"},
        {"evaluation_counter", "rg_text"},
        {"evaluation_bonus", "rg_bonustext"},
        {"evaluation_bonus_count", "rg_bonustext"},
        {"evaluation_total", "rg_totaltext"},
        {"evaluation_total_count", "rg_totaltext"},
    };
    for (const auto& fit : fits) manager.AdjustTextPosition(fit[0], Name(fit[1]));

    continueButton =
        AddItemButton(GetButtons(), "Continue", true, manager, Name("pr_continuebutton"),
                      Name("pr_continuebuttoncl"), Name("pr_continuebuttonmo"), KS50::str(), KS50::str(),
                      new ClickHandler(this, &ScrollingPuzzleEvaluationContent::OnContinue), KS50::str());
    restartButton =
        AddItemButton(GetButtons(), "Restart", true, manager, Name("pr_restartbutton"),
                      Name("pr_restartbuttoncl"), Name("pr_restartbuttonmo"), KS50::str(), KS50::str(),
                      new ClickHandler(this, &ScrollingPuzzleEvaluationContent::OnRestart), KS50::str());
    UpdateBounds();
    const KS50::TRect central = FirstItem(Name("rg_centralbutton")).GetImageRect();
    const KS50::TRect normal = FirstItem(Name("pr_continuebutton")).GetImageRect();
    // With Continue's picture at (300, 500) and the central region at (400, 500) the shift is
    // (100, 0). It has to be measured while the button stands at its own place; once centred, the
    // difference would be zero.
    centreShift = KS50::TVec2(float(central.left - normal.left), float(central.top - normal.top));

    stepper = MakeBasicSequencer(kStepMs, 0, true, false);
    Subscribe(stepper->GetEndEvent(), new StepHandler(this, &ScrollingPuzzleEvaluationContent::CountStep));
    stepper->Start();
}

void ScrollingPuzzleEvaluationContent::Update() {
    VisualItemContent::Update();
    if (stepper) stepper->Update();
}

// Has to come before SetRestartHidden, because it shows Restart again and would undo the hiding.
void ScrollingPuzzleEvaluationContent::ResetCounters() {
    count.Reset();
    // The content serves every evaluation of its puzzle: what a Continue
    // changed goes back to a first showing's state.
    if (stepper)
        Subscribe(stepper->GetEndEvent(),
                  new StepHandler(this, &ScrollingPuzzleEvaluationContent::CountStep));
    for (const ItemButton::Ptr& button : {continueButton, restartButton}) {
        // Before Initialize there are no buttons, so they are skipped.
        if (!button) continue;
        button->SetEnabled(true);
        button->SetVisible(true);
    }
    // The button clicked last time is not under the pointer now.
    LeaveButtons(GetButtons());
    VisualItemManager& manager = GetItemManager();
    for (const char* label : {"evaluation_continue", "evaluation_restart"}) {
        if (VisualItemSet* set = manager.GetSet(label, true)) set->SetEnabled(true);
    }
    // Continue goes back to its own place; Activate centres it again if Restart is hidden.
    CentreContinue(false);
}

void ScrollingPuzzleEvaluationContent::SetTitle(const KS50::str& text) {
    FirstItem("evaluation_title").SetText(text);
    UpdateBounds();
}

void ScrollingPuzzleEvaluationContent::SetText(const KS50::str& text) {
    FirstItem("evaluation_description").SetText(text);
    UpdateBounds();
}

void ScrollingPuzzleEvaluationContent::SetCounterTarget(uint32_t target) {
    count.SetCounterTarget(target);
    // The stepper writes its first number only when its first run ends, so until then the counter
    // shows this 0.
    FirstItem("evaluation_counter").SetText("0");
}

void ScrollingPuzzleEvaluationContent::SetRestartHidden(bool hidden) {
    // The count keeps the flag as well, because Activate asks it whether to centre Continue.
    count.SetRestartHidden(hidden);
    if (restartButton) {
        restartButton->SetEnabled(!hidden);
        restartButton->SetVisible(!hidden);
    }
    GetItemManager().GetSet("evaluation_restart", false)->SetEnabled(!hidden);
}

void ScrollingPuzzleEvaluationContent::CentreContinue(bool centre) {
    // The pictures move by an offset, so repeating a call with the same value would push them a
    // further centreShift away.
    if (centre == centred || !continueButton) return;
    centred = centre;
    const KS50::TVec2 by = centre ? centreShift : KS50::TVec2(-centreShift.x, -centreShift.y);
    for (const char* set : kContinuePictures) FirstItem(set).Move(by);
    VisualItemManager& manager = GetItemManager();
    // The label gets a whole rectangle instead of an offset. On the way back it is fitted to the
    // normal picture, so the pictures must have moved first.
    if (centre)
        FirstItem("evaluation_continue")
            .SetTextRect(manager.GetSet(Name("rg_centralbutton"), false)->GetBoundingRect());
    else
        manager.AdjustTextPosition("evaluation_continue", Name("pr_continuebutton"));
}

void ScrollingPuzzleEvaluationContent::Activate() {
    if (count.IsRestartHidden()) CentreContinue(true);
    PlayDialogSound("ho_win", 100);
    if (stepper) stepper->Start();
    AnimationRegistry& animations = AnimationRegistry::GetInstance();
    // FinishCounting leaves this animation at its end, so a later showing has to rewind it and
    // hold it there until the count is over.
    animations.PauseAnimation(kFinalBill);
    animations.SeekAnimation(kFinalBill, 0.0f);
    FindHud().ShowJewelsCounter(true);
}

void ScrollingPuzzleEvaluationContent::ShowNumber(const char* set, uint32_t value) {
    FirstItem(set).SetText(KS50::str::getFormatted("%u", value));
}

void ScrollingPuzzleEvaluationContent::ShowBill() {
    ShowNumber("evaluation_bonus_count", count.GetBonus());
    ShowNumber("evaluation_total_count", count.GetTotal());
    EnableBill(true);
}

void ScrollingPuzzleEvaluationContent::EnableBill(bool enabled) {
    for (const char* set : kBill) GetItemManager().GetSet(set, false)->SetEnabled(enabled);
}

void ScrollingPuzzleEvaluationContent::CountStep(boost::shared_ptr<Sequencer>) {
    // Taken before the step, so that a missing animation is logged by the step that ends the count
    // and not by a call that finds it already over.
    const bool counting = count.GetState() == EvaluationCount::kCounting;
    ShowNumber("evaluation_counter", count.CountStep());
    PlayDialogSound("count_click", 0);
    if (count.GetState() == EvaluationCount::kCounting) {
        // The stepper runs once per start; without this restart the count would stop after one
        // step.
        stepper->Start();
        return;
    }
    ShowBill();
    if (!AnimationRegistry::GetInstance().StartAnimation(kFinalBill) && counting)
        KS50::LogLine("The evaluation has no animation 'FinalBill': its bill shows at once");
}

void ScrollingPuzzleEvaluationContent::FinishCounting() {
    // A click can come in the middle of a step. Pausing and rewinding drops that step, and the
    // next Start begins a full one.
    stepper->Pause();
    stepper->SetProgress(0.0f);
    count.FinishCounting();
    ShowNumber("evaluation_counter", count.GetCounterTarget());
    // Reads the bonus and total from count, so it follows count.FinishCounting.
    ShowBill();
    AnimationRegistry& animations = AnimationRegistry::GetInstance();
    // CountStep may already have this animation running; it is stopped and set to its last moment,
    // so that the bill stands complete at once.
    animations.PauseAnimation(kFinalBill);
    animations.SeekAnimation(kFinalBill, 1.0f);
}

void ScrollingPuzzleEvaluationContent::OnContinue(const ItemButton::Ptr&) {
    // Without a stepper Initialize has not run; the test must come first, as FinishCounting uses
    // the stepper unchecked.
    if (count.IsDone() || !stepper) return;
    FinishCounting();
    count.Continue();
    // From here the end of each stepper run leads to JewelStep; ResetCounters subscribes CountStep
    // again for the next showing.
    Subscribe(stepper->GetEndEvent(), new StepHandler(this, &ScrollingPuzzleEvaluationContent::JewelStep));
    stepper->Start();
    PlayDialogSound("button_click3", 0);
    continueButton->SetVisible(false);
    restartButton->SetVisible(false);
    VisualItemManager& manager = GetItemManager();
    // The labels are item sets apart from the buttons, so hiding the buttons does not hide them.
    // ResetCounters brings back both.
    manager.GetSet("evaluation_continue", false)->SetEnabled(false);
    manager.GetSet("evaluation_restart", false)->SetEnabled(false);
}

void ScrollingPuzzleEvaluationContent::JewelStep(boost::shared_ptr<Sequencer>) {
    GameState& state = GameState::Instance();
    uint32_t jewels = state.GetJewels();
    // The count works on a local copy of the jewels, which is written back only when it returns
    // true; the call that ends the payment leaves GameState as it is.
    if (count.JewelStep(jewels)) {
        stepper->Start();
        state.SetJewels(jewels);
        PlayDialogSound("jewel_counter_running", 100);
        FindHud().UpdateJewelsCounter();
        return;
    }
    Unsubscribe(stepper->GetEndEvent(), new StepHandler(this, nullptr));
    PlayDialogSound("jewel_counter_end", 100);
    const KeyedAnimation::Ptr animation = AnimationRegistry::GetInstance().FindAnimation(kAddJewels, true);
    const boost::shared_ptr<Sequencer> sequencer =
        animation ? animation->GetSequencer() : boost::shared_ptr<Sequencer>();
    // Without the animation no end event would come and the dialogue would stay open, so the end
    // handler is called directly.
    if (!sequencer) {
        KS50::LogLine("The evaluation has no animation 'AddJewels': it closes at once");
        OnAddJewelsEnd(sequencer);
        return;
    }
    // Remembered so that the destructor can unsubscribe if the content goes away while the
    // animation is still running.
    addJewels = sequencer;
    Subscribe(sequencer->GetEndEvent(),
              new StepHandler(this, &ScrollingPuzzleEvaluationContent::OnAddJewelsEnd));
    sequencer->Start();
}

void ScrollingPuzzleEvaluationContent::CloseDialogue() {
    PlayDialogSound("dialog_out", 100);
    if (const boost::shared_ptr<DialogueSurface> dialogue = GetGameDialogue()) dialogue->RequestClose();
}

void ScrollingPuzzleEvaluationContent::OnAddJewelsEnd(boost::shared_ptr<Sequencer>) {
    // The animation can outlast this showing, and another run of it must not close the dialogue
    // again. If there was no animation, the weak pointer is empty and this does nothing.
    ForgetAddJewels();
    CloseDialogue();
    if (puzzle) puzzle->TallyAfterEvaluation();
    // ResetCounters does not disable the bill, so without this its sets would still be enabled at
    // the next showing; OnRestart does the same.
    EnableBill(false);
}

void ScrollingPuzzleEvaluationContent::OnRestart(const ItemButton::Ptr&) {
    if (count.IsDone() || !stepper) return;
    // Stops the stepper, which is not started again here, so JewelStep does not run and no jewels
    // are paid.
    FinishCounting();
    CloseDialogue();
    if (puzzle) puzzle->ResetParalax();
    EnableBill(false);
}

}  // namespace lantern_works
