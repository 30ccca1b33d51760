#pragma once
// One row of the score table: four black texts in the style "score_content",
// each as wide and high as its column's header, and the row's background.

#include <memory>

#include "core/foundation/str.h"
#include "core/text/TTextGraphic.h"

namespace lantern_works {

class Image;
class VisualItemSet;

class ScoreLine {
public:
    enum Column { kRank, kName, kScore, kLevel, kColumns };

    ScoreLine();
    ~ScoreLine();

    void SetRank(int rank);
    void SetName(const KS50::str& name);
    void SetScore(const KS50::str& score);
    void SetLevel(const KS50::str& level);

    KS50::TTextGraphic& GetText(Column column) { return *texts[column]; }
    const KS50::TTextGraphic& GetText(Column column) const { return *texts[column]; }

    // The headers the row's texts stand under; set when the row is added.
    VisualItemSet* columns[kColumns] = {};
    // False for an empty row: only its background is drawn.
    bool filled = false;
    Image* background = nullptr;

private:
    std::unique_ptr<KS50::TTextGraphic> texts[kColumns];
};

}  // namespace lantern_works
