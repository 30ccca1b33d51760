/*
 * Creates the four texts of a row with one common look and lets the setters fill them by column.
 * Their final size and their position come from ScoreContent when it adds and draws the row.
 */
#include "implementation/dialogs/ScoreLine.h"

#include "implementation/FontManager.h"

namespace lantern_works {

namespace {

const char kStyle[] = "score_content";
const KS50::TVec4 kBlack(0, 0, 0, 1);

}  // namespace

ScoreLine::ScoreLine() {
    FontManager* fonts = FontManager::Instance();
    for (std::unique_ptr<KS50::TTextGraphic>& text : texts) {
        text.reset(new KS50::TTextGraphic(
            KS50::str(), 100, 30, KS50::TTextGraphic::kHAlignCenter | KS50::TTextGraphic::kVAlignCenter,
            KS50::str(), 10, kBlack));
        // Without a font manager the text keeps the font and size given to its constructor.
        if (fonts) {
            text->SetFont(fonts->GetFontFamily(kStyle));
            text->SetFontSize(int(fonts->GetFontSize(kStyle)));
        }
        text->SetColor(kBlack);
    }
}

ScoreLine::~ScoreLine() = default;

// Only the rank is formatted here; score and level arrive as finished strings.
void ScoreLine::SetRank(int rank) { texts[kRank]->SetText(KS50::str::getFormatted("%d", rank)); }

void ScoreLine::SetName(const KS50::str& name) { texts[kName]->SetText(name); }

void ScoreLine::SetScore(const KS50::str& score) { texts[kScore]->SetText(score); }

void ScoreLine::SetLevel(const KS50::str& level) { texts[kLevel]->SetText(level); }

}  // namespace lantern_works
