#pragma once
// The chapter's score line by line: search screens, jewel boards, time bonus,
// hint bonus, then the chapter score, each counted up from 0 with a tick on
// a 100 ms one-shot step that only advances while the dialog is shown. The
// close button comes once the chapter score is counted.

#include <boost/shared_ptr.hpp>

#include "implementation/dialogs/TallyCount.h"
#include "implementation/dialogs/VisualItemContent.h"

namespace lantern_works {

class Sequencer;

class ChapterTallyContent : public VisualItemContent {
public:
    ChapterTallyContent();
    ~ChapterTallyContent() override;

    KS50::TRect GetBounds() override { return bounds; }
    void Initialize() override;
    void Update() override;
    void OnMouseMove(const KS50::TPoint& /*point*/) override {}
    // Skips the running line to its target; nothing once finished.
    void OnMouseDown(const KS50::TPoint& point) override;
    void OnMouseUp(const KS50::TPoint& /*point*/) override {}
    void OnMouseLeave() override {}
    // Takes the current chapter's statistics; a tally that finished its last
    // showing counts again from the first line.
    void Activate() override;
    bool ShowsCloseButton() override { return false; }

    TallyPhase GetPhase() const { return phase; }
    uint32_t GetCurrent() const { return current; }

private:
    typedef void (ChapterTallyContent::*Step)(boost::shared_ptr<Sequencer>);

    void SearchStep(boost::shared_ptr<Sequencer> sequencer);
    void JewelBoardStep(boost::shared_ptr<Sequencer> sequencer);
    void TimeBonusStep(boost::shared_ptr<Sequencer> sequencer);
    void HintBonusStep(boost::shared_ptr<Sequencer> sequencer);
    void TotalStep(boost::shared_ptr<Sequencer> sequencer);
    // Shows the line's value; steps towards its target or moves to the next line.
    void LineStep(const char* valueSet, Step next);
    uint32_t TargetOf(TallyPhase of) const;

    KS50::TRect bounds;
    boost::shared_ptr<Sequencer> stepper;
    uint32_t targets[kTallyFinished] = {};
    uint32_t current = 0;
    TallyPhase phase = kTallySearch;
};

}  // namespace lantern_works
