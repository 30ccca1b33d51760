/*
 * Makes the rows of the score table on each showing and paints them under the column headers.
 * Initialize has to run first, since it stores the header sets and the bottom rule that adding and
 * drawing rows rely on. Activate turns the score entries into ScoreLine objects, and Draw walks
 * down them by kRowHeight, reading the header rectangles anew each time.
 */
#include "implementation/dialogs/ScoreContent.h"

#include <algorithm>

#include "engine/core/Common.h"
#include "engine/core/ScoreTable.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/dialogs/MenuDialogCores.h"

namespace lantern_works {

namespace {

const char* const kHeaders[ScoreLine::kColumns] = {"score_rg_titleindex", "score_rg_titlename",
                                                   "score_rg_titlescore", "score_rg_titlelevel"};
const char* const kHeadings[ScoreLine::kColumns] = {"txtScoreColRank", "txtScoreColName", "txtScoreColScore",
                                                    "txtScoreColLevel"};
const char kBackground[] = "score_pr_linebg";
const char kBackgroundAlt[] = "score_pr_linebgalt";
const char kBottomRule[] = "score_pr_linebottom";

// A missing header or one without items gives a default rectangle, so the callers need no check of
// their own.
KS50::TRect HeaderRect(const VisualItemSet* header) {
    const VisualItem* item = header ? header->GetItem(0) : nullptr;
    return item ? item->GetImageRect() : KS50::TRect();
}

// Unscaled, its left edge at left.
void DrawFromLeft(Image& image, int left, float centreY) {
    // DrawAtScaled gets the image's centre: a left edge of 100 and a width of 400 give x 300.
    image.DrawAtScaled(KS50::TVec2(float(left + image.GetSize().x / 2), centreY), 1.0f, 1.0f, 0);
}

}  // namespace

ScoreContent::ScoreContent() : UserInterfaceContent("dialog/specializations/score/") {}

ScoreContent::~ScoreContent() { ClearLines(); }

KS50::str ScoreContent::GetTitle() { return Localize("score@dlt@title"); }

void ScoreContent::Initialize() {
    VisualItemContent::Initialize();
    VisualItemManager& manager = GetItemManager();
    manager.DisableRegionSets();
    for (int column = 0; column < ScoreLine::kColumns; ++column) {
        manager.AdjustTextPosition(kHeadings[column], kHeaders[column]);
        headers[column] = manager.GetSet(kHeaders[column], false);
    }
    // Switched off so that the rule does not show at its own place; Draw paints its image below
    // the last row instead.
    manager.GetSet(kBottomRule, false)->SetEnabled(false);
    bottomRule = FirstItem(kBottomRule).image.get();
}

void ScoreContent::Activate() {
    ClearLines();
    VisualItemManager& manager = GetItemManager();
    manager.GetSet(kBackground, false)->SetEnabled(false);
    manager.GetSet(kBackgroundAlt, false)->SetEnabled(false);
    for (const ScoreRow& row : MakeScoreRows(ScoreTable::Instance().GetEntries())) {
        ScoreLine* line = new ScoreLine();
        line->filled = row.filled;
        if (row.filled) {
            line->SetName(row.name);
            line->SetLevel(row.level);
            line->SetScore(row.score);
        }
        // A borrowed pointer: the item keeps the image, and rows of the same shade share it.
        line->background = FirstItem(row.alternate ? kBackgroundAlt : kBackground).image.get();
        AddLine(line);
    }
}

void ScoreContent::AddLine(ScoreLine* row) {
    for (int column = 0; column < ScoreLine::kColumns; ++column) {
        row->columns[column] = headers[column];
        const KS50::TRect rect = HeaderRect(headers[column]);
        // The texts are centred in their boxes, so a box of the header's size centres each text
        // under its header.
        row->GetText(ScoreLine::Column(column)).SetSize(rect.Width(), rect.Height());
    }
    lines.emplace_back(row);
    row->SetRank(int(lines.size()));
}

void ScoreContent::ClearLines() { lines.clear(); }

void ScoreContent::Draw() {
    VisualItemContent::Draw();
    const KS50::TRect rank = HeaderRect(headers[ScoreLine::kRank]);
    // With a header top of 50 the first row starts at 80 and the second at 110; after ten rows y
    // is 380, where the rule begins.
    int y = rank.top + kRowHeight;
    for (const std::unique_ptr<ScoreLine>& line : lines) {
        DrawLine(*line, y);
        y += kRowHeight;
    }
    if (bottomRule) DrawFromLeft(*bottomRule, rank.left, float(y) + float(bottomRule->GetSize().y) * 0.5f);
}

void ScoreContent::DrawLine(ScoreLine& row, int y) {
    const KS50::TRect rank = HeaderRect(headers[ScoreLine::kRank]);
    if (row.background) DrawFromLeft(*row.background, rank.left, float(y + kRowHeight / 2));
    // AddLine gives an empty row a rank too, but that number is not drawn either.
    if (!row.filled) return;
    for (int column = 0; column < ScoreLine::kColumns; ++column) {
        const KS50::TRect rect = HeaderRect(row.columns[column]);
        KS50::TTextGraphic& text = row.GetText(ScoreLine::Column(column));
        // A negative height cast to unsigned would become a huge number, hence the floor of 0.
        text.Draw(KS50::TVec2(float(rect.left), float(y)), unsigned(std::max(rect.Height(), 0)), 1.0f, 1.0f,
                  boost::shared_ptr<KS50::TTexture>());
    }
}

}  // namespace lantern_works
