#pragma once
// The hi-score table: at least ten rows under the four column headers, on
// alternating backgrounds, closed by a rule. The rows are made again on
// every showing, so a score logged meanwhile shows; the content draws
// their texts itself.

#include <memory>
#include <vector>

#include "implementation/dialogs/ScoreLine.h"
#include "implementation/dialogs/UserInterfaceContent.h"

namespace lantern_works {

class ScoreContent : public UserInterfaceContent {
public:
    static constexpr int kRowHeight = 30;

    ScoreContent();
    ~ScoreContent() override;

    KS50::str GetTitle() override;
    void Initialize() override;
    void Activate() override;
    void Draw() override;

    // Takes the row; its rank is the number of rows then held.
    void AddLine(ScoreLine* row);
    void DrawLine(ScoreLine& row, int y);
    void ClearLines();

    const std::vector<std::unique_ptr<ScoreLine>>& GetLines() const { return lines; }

private:
    std::vector<std::unique_ptr<ScoreLine>> lines;
    VisualItemSet* headers[ScoreLine::kColumns] = {};
    Image* bottomRule = nullptr;
};

}  // namespace lantern_works
