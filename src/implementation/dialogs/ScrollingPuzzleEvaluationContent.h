#pragma once
// The bill of a scrolling puzzle: the objects found counted up from 0, then
// a bonus and the total; Continue pays the total out in jewels and hands
// over to the chapter tally, Restart closes without reward and lets the
// puzzle start again. Both counts step on one 100 ms one-shot sequencer
// that only advances while the dialog is shown.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "implementation/ItemButton.h"
#include "implementation/dialogs/EvaluationCount.h"
#include "implementation/dialogs/UserInterfaceContent.h"

namespace lantern_works {

class ScrollingPuzzleServices;
class Sequencer;

class ScrollingPuzzleEvaluationContent : public UserInterfaceContent {
public:
    // The puzzle that restarts or tallies; it outlives the content's showings.
    explicit ScrollingPuzzleEvaluationContent(ScrollingPuzzleServices* puzzle);
    ~ScrollingPuzzleEvaluationContent() override;

    KS50::TRect GetBounds() override { return bounds; }
    void MoveTo(const KS50::TPoint& point) override;
    void Initialize() override;
    void Update() override;
    void Activate() override;
    bool ShowsCloseButton() override { return false; }

    // Before each showing, in this order.
    void ResetCounters();
    void SetTitle(const KS50::str& text);
    void SetText(const KS50::str& text);
    void SetCounterTarget(uint32_t target);
    // Hidden while the scene can still scroll; it grants the bonus.
    void SetRestartHidden(bool hidden);

    const EvaluationCount& GetCount() const { return count; }

private:
    typedef ParametricHandler<ScrollingPuzzleEvaluationContent, boost::shared_ptr<Sequencer>> StepHandler;
    typedef ParametricHandler<ScrollingPuzzleEvaluationContent, const ItemButton::Ptr&> ClickHandler;

    void UpdateBounds();
    void CountStep(boost::shared_ptr<Sequencer> sequencer);
    void FinishCounting();
    void OnContinue(const ItemButton::Ptr& button);
    void JewelStep(boost::shared_ptr<Sequencer> sequencer);
    void OnAddJewelsEnd(boost::shared_ptr<Sequencer> sequencer);
    void OnRestart(const ItemButton::Ptr& button);
    void ShowBill();
    void EnableBill(bool enabled);
    void ShowNumber(const char* set, uint32_t value);
    // Continue between the two buttons or back where its folder put it.
    void CentreContinue(bool centre);
    void CloseDialogue();
    void ForgetAddJewels();

    ScrollingPuzzleServices* puzzle;
    KS50::TRect bounds;
    VisualItemSet* description = nullptr;
    ItemButton::Ptr continueButton;
    ItemButton::Ptr restartButton;
    boost::shared_ptr<Sequencer> stepper;
    boost::weak_ptr<Sequencer> addJewels;
    EvaluationCount count;
    // From Continue's place to the central one.
    KS50::TVec2 centreShift;
    bool centred = false;
};

}  // namespace lantern_works
