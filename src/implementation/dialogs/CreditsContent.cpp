/*
 * Loads the credits' items and then fits each text set into its region by walking a fixed table of
 * name pairs.
 */
#include "implementation/dialogs/CreditsContent.h"

#include "engine/core/Common.h"

namespace lantern_works {

// The names are lookup keys for the loaded sets, so an odd spelling such as txtEngieneeringHead
// can't be changed here alone. The array size is repeated in the header.
const CreditsContent::Fit CreditsContent::kFits[12] = {
    {"txtMainHead", "credits_rg_mainhead"},
    {"txtEngieneeringHead", "credits_rg_engienneeringhead"},
    {"txtArtTeamHead", "credits_rg_artteamhead"},
    {"txtThanksHead", "credits_rg_thankshead"},
    {"txtMusicHead", "credits_rg_musichead"},
    {"txtImagesHead", "credits_rg_imageshead"},
    {"txtMainContent", "credits_rg_maincontent"},
    {"txtEngieneeringContent", "credits_rg_engieneeringcontent"},
    {"txtArtTeamContent", "credits_rg_artteamcontent"},
    {"txtThanksContent", "credits_rg_thankscontent"},
    {"txtMusicContent", "credits_rg_musiccontent"},
    {"txtImagesContent", "credits_rg_imagescontent"},
};

CreditsContent::CreditsContent() : UserInterfaceContent("dialog/specializations/credits/") {}

KS50::str CreditsContent::GetTitle() { return Localize("credits@dlt@title"); }

void CreditsContent::Initialize() {
    // The items have to be loaded first, as the steps below work on the manager's sets by name.
    VisualItemContent::Initialize();
    VisualItemManager& manager = GetItemManager();
    manager.DisableRegionSets();
    for (const Fit& fit : kFits) manager.AdjustTextPosition(fit.text, fit.region);
}

}  // namespace lantern_works
