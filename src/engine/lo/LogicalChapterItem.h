#pragma once
// A virtual item that marks chapter progress (kind 4002); done in 5000.
// "Whole_chapter_toggle" opens the doors to the map and to "sp_" screens.

#include "engine/lo/LogicalVirtualItem.h"

namespace lantern_works {

class LogicalChapterItem : public LogicalVirtualItem {
public:
    static LogicalItem* Create(PuzzleLogicalBlock* block);

    explicit LogicalChapterItem(PuzzleLogicalBlock* block);

    bool IsKindOf(unsigned kind) const override { return kind == LogicalItemStates::kChapter; }
    // Components for 4002 and 5000 when absent.
    void PostLoad() override;
    void SetDoneState() override;
};

}  // namespace lantern_works
