/*
 * Fills in components for states 4002 and 5000 after loading, leaving those already present alone,
 * and can put the item straight into 4002.
 */
#include "engine/lo/LogicalChapterItem.h"

#include "engine/lo/LogicalItemComponent.h"

namespace lantern_works {

LogicalItem* LogicalChapterItem::Create(PuzzleLogicalBlock* block) { return new LogicalChapterItem(block); }

LogicalChapterItem::LogicalChapterItem(PuzzleLogicalBlock* block) : LogicalVirtualItem(block) {}

void LogicalChapterItem::PostLoad() {
    for (unsigned stateNumber : {unsigned(LogicalItemStates::kChapter), kDone})
        if (!GetComponent(stateNumber)) components[stateNumber] = new LogicalItemComponent(this);
}

void LogicalChapterItem::SetDoneState() {
    // Both values are written directly, bypassing SetState, before ShowState runs.
    state = committedState = LogicalItemStates::kChapter;
    ShowState(true);
}

}  // namespace lantern_works
