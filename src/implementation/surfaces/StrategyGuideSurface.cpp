/*
 * Shows a picture book, one texture per page, and crossfades when the page changes. Initialize
 * reads the page names and makes the buttons; the Prev and Next handlers go through TurnTo to
 * ShowPage, which loads the new page and keeps the old one in previousPage. Update moves the fade
 * along, RenderContent draws both pages by its progress, and OnFadeFinished lets the old page go.
 * Hiding Prev and Next at the ends is what keeps pageIndex in range.
 */
#include "implementation/surfaces/StrategyGuideSurface.h"

#include "core/lua/TLuaTable.h"
#include "core/texture/TTexture.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/LuaReaders.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/surfaces/ButtonBuilder.h"

namespace lantern_works {

namespace {

const uint32_t kFadeMs = 200;
// Both pages of a crossfade are drawn at this same point, so they lie exactly over each other.
const float kCentreX = 512.0f;
const float kCentreY = 384.0f;

void PlayOnce(const char* name) { PlaySoundFromDatabase(name, false, 1.0f, 0, 0); }

}  // namespace

StrategyGuideSurface::StrategyGuideSurface(const KS50::str& surfaceRoot) : VisualItemSurface(surfaceRoot) {}

StrategyGuideSurface::~StrategyGuideSurface() {
    buttons.clear();
    // A fade exists only after one page has replaced another. Its end event holds a handler
    // pointing here, which has to be removed before the surface goes.
    if (fade) {
        Unsubscribe(fade->GetEndEvent(),
                    new ParametricHandler<StrategyGuideSurface, boost::shared_ptr<Sequencer>>(this, nullptr));
    }
    fade.reset();
}

bool StrategyGuideSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kStrategyGuideSurface || VisualItemSurface::IsKindOf(kind);
}

// The stem names three picture sets: "strategy_guide_pr_buttonprev" gives the normal set with
// "na", the pressed one with "down" and the hover one with "mo".
void StrategyGuideSurface::Add(const char* name, const char* stem, const char* animation, Click click) {
    const KS50::str normal = KS50::str(stem) + "na";
    const ItemButton::Ptr button = AddButton(
        buttons, name, true, *GetVisualItemManager(), normal, KS50::str(stem) + "down",
        KS50::str(stem) + "mo", KS50::str(), "menu_mouse_over",
        new ParametricHandler<StrategyGuideSurface, const ItemButton::Ptr&>(this, click), KS50::str());
    button->SetHalfAnimationName(animation);
}

void StrategyGuideSurface::Initialize() {
    VisualItemSurface::Initialize();
    std::unique_ptr<KS50::TLuaTable> table = LoadSurfaceTable("basic_surface");
    std::unique_ptr<KS50::TLuaTable> config(GetSubtable(*table, "config"));
    // The book needs at least one page.
    if (!config || config->GetLength() == 0) detail::RaiseMissingSubtable("config");
    const unsigned length = config->GetLength();
    // Lua lists count from 1, so entry 1 becomes pageNames[0].
    for (unsigned i = 1; i <= length; ++i) pageNames.push_back(config->GetString(double(i), KS50::str()));
    Add("Prev", "strategy_guide_pr_buttonprev", "strategy_guide_prev", &StrategyGuideSurface::OnPrevClicked);
    Add("Next", "strategy_guide_pr_buttonnext", "strategy_guide_next", &StrategyGuideSurface::OnNextClicked);
    Add("Home", "strategy_guide_pr_buttonhome", "strategy_guide_home", &StrategyGuideSurface::OnHomeClicked);
    VisualItemManager& manager = *GetVisualItemManager();
    manager.DisableRegionSets();
    manager.AdjustTextPosition("txtCounter", "strategy_guide_rg_counterregion");
    manager.AdjustTextPosition("txtBack", "strategy_guide_pr_buttonhomena");
    ShowPage();
}

// An index outside the list gives an empty pointer, which RenderContent skips. No separator is
// added after surfaceRoot, so it has to bring its own.
boost::shared_ptr<KS50::TTexture> StrategyGuideSurface::LoadPage(int32_t index) {
    if (index < 0 || size_t(index) >= pageNames.size()) return boost::shared_ptr<KS50::TTexture>();
    const KS50::str file = KS50::str::getFormatted("%spages/%s", surfaceRoot, pageNames[size_t(index)]);
    const boost::shared_ptr<KS50::TTexture> texture = KS50::TTexture::Get(file);
    // Loads on first use only; a texture that is already loaded is taken as it is.
    if (texture && texture->GetLoadState() == KS50::TAsset::kNotLoaded) texture->Load();
    return texture;
}

void StrategyGuideSurface::ShowPage() {
    previousPage = currentPage;
    currentPage = LoadPage(pageIndex);
    // The very first call has no page to fade from and shows the new one at once. Activate calls
    // again with page 0, so the first opening fades that page over itself.
    if (previousPage) {
        // The previous fade may still be running. Its end event would drop the page that is only
        // now starting to fade, so its handler goes first.
        if (fade) {
            Unsubscribe(
                fade->GetEndEvent(),
                new ParametricHandler<StrategyGuideSurface, boost::shared_ptr<Sequencer>>(this, nullptr));
        }
        fade = MakeBasicSequencer(kFadeMs, 0, true, false);
        Subscribe(fade->GetEndEvent(),
                  new ParametricHandler<StrategyGuideSurface, boost::shared_ptr<Sequencer>>(
                      this, &StrategyGuideSurface::OnFadeFinished));
    }
    const int32_t count = int32_t(pageNames.size());
    // TurnTo does no range check and relies on these two lines. With a single page both buttons
    // are hidden.
    FindButton(buttons, "Prev", true)->SetVisible(pageIndex > 0);
    FindButton(buttons, "Next", true)->SetVisible(pageIndex < count - 1);
    VisualItemSet* counter = GetVisualItemManager()->GetSet("txtCounter", false);
    if (VisualItem* item = counter->GetItem(0)) {
        // The reader's count starts at 1: pageIndex 2 of 7 pages fills in "3" and "7".
        item->SetText(Localize("strategy_guide@dlc@counter", KS50::str::getFormatted("%d", pageIndex + 1),
                               KS50::str::getFormatted("%d", count), KS50::str()));
    }
}

void StrategyGuideSurface::OnFadeFinished(boost::shared_ptr<Sequencer> /*sequencer*/) {
    // Only the old texture is let go. The finished fade stays until the next page change replaces
    // it.
    previousPage.reset();
}

void StrategyGuideSurface::Update() {
    VisualItemSurface::Update();
    // The surface advances this sequencer itself; RenderContent depends on its progress.
    if (fade) fade->Update();
}

void StrategyGuideSurface::RenderContent() {
    if (currentPage) currentPage->Draw(kCentreX, kCentreY, 1.0f, 1.0f, 0.0f, 0);
    // The old page lies over the new one and thins out: at progress 0.25 it is drawn with 0.75, at
    // 1 with nothing. The base class draws afterwards, so the buttons stay on top of the pages.
    if (previousPage) {
        const float progress = fade ? fade->GetProgress() : 1.0f;
        previousPage->Draw(kCentreX, kCentreY, 1.0f - progress, 1.0f, 0.0f, 0);
    }
    VisualItemSurface::RenderContent();
}

void StrategyGuideSurface::Activate() {
    VisualItemSurface::Activate();
    // Each opening starts at the first page, wherever the reader stopped last time.
    pageIndex = 0;
    ShowPage();
}

void StrategyGuideSurface::TurnTo(int32_t index) {
    pageIndex = index;
    PlayOnce("strategy_guide_next_image");
    ShowPage();
}

void StrategyGuideSurface::OnPrevClicked(const ItemButton::Ptr& /*button*/) { TurnTo(pageIndex - 1); }

void StrategyGuideSurface::OnNextClicked(const ItemButton::Ptr& /*button*/) { TurnTo(pageIndex + 1); }

void StrategyGuideSurface::OnHomeClicked(const ItemButton::Ptr& /*button*/) {
    PlayOnce("button_click2");
    if (ScriptHelper* helper = ScriptHelper::Current()) helper->PrecacheAndSwitchTo("menu");
}

void StrategyGuideSurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    // Kept from before the base call, so hover tracking sees whether something earlier took the
    // pointer, not what the base class made of it.
    const bool taken = handled;
    VisualItemSurface::OnMouseMove(point, handled);
    TrackButtonsHover(buttons, point, taken);
}

void StrategyGuideSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseDown(point, handled);
    PressButtonAt(buttons, point);
}

void StrategyGuideSurface::OnMouseUp(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseUp(point, handled);
    ReleaseButtons(buttons, point);
}

void StrategyGuideSurface::Deactivate() {
    VisualItemSurface::Deactivate();
    // A layer above takes the pointer from here on.
    LeaveButtons(buttons);
}

// No further move arrives once the pointer is gone, so the hover has to be ended here.
void StrategyGuideSurface::OnMouseLeave() {
    VisualItemSurface::OnMouseLeave();
    LeaveButtons(buttons);
}

}  // namespace lantern_works
