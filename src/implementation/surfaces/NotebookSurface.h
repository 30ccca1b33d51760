#pragma once
// The diary: an index page listing the chapters reached, and content pages
// of up to six texts and six pictures. Arrows turn the pages, the index
// button goes back to the index, and a chapter entry turns to its page.
// Each turn plays a page-turn animation while the contents fade out; the
// new page fades in when it ends. The pages come from the kind table; the
// game state keeps the current page and which pages the player may see.

#include <vector>

#include "core/foundation/TVector.h"
#include "engine/visualitem/Sequencer.h"
#include "implementation/ButtonList.h"
#include "implementation/VisualItemSurface.h"
#include "implementation/surfaces/InfoWindowRequest.h"
#include "implementation/surfaces/NotebookServices.h"

namespace lantern_works {

class NotebookSurface : public VisualItemSurface, public NotebookServices {
public:
    // One page of the kind table's "notebook_pages".
    struct DiaryPage {
        KS50::str heading;
        std::vector<KS50::str> texts;
        std::vector<KS50::str> pictures;
        std::vector<KS50::TVec2> shifts;
    };

    explicit NotebookSurface(const KS50::str& surfaceRoot);
    ~NotebookSurface() override;

    bool IsKindOf(int32_t kind) const override;
    void Initialize() override;
    // Also asks for the first visit's info window once the flow takes input.
    void Update() override;
    void Activate() override;
    void Deactivate() override;
    void OnMouseMove(const KS50::TPoint& point, bool& handled) override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void OnMouseUp(const KS50::TPoint& point, bool& handled) override;
    void OnMouseLeave() override;

    // Reads the pages and makes a chapter entry for each.
    void LoadPages();
    // Shows the buttons the current page has; none during a turn.
    void UpdateButtons();
    // Fills the current page's contents and shows them, at once or fading in.
    void ShowPage(bool immediate);
    // Starts a turn toward the page, or the nearest available one beyond it.
    void TurnToPage(uint32_t page);
    // Moves the index picture (a developer key).
    void MovePages(const KS50::TVec2& delta);
    void MovePages(int32_t dx, int32_t dy) override { MovePages(KS50::TVec2(float(dx), float(dy))); }

    void OnRightClicked(const ItemButton::Ptr& button);
    void OnLeftClicked(const ItemButton::Ptr& button);
    void OnIndexClicked(const ItemButton::Ptr& button);
    void OnExitClicked(const ItemButton::Ptr& button);
    void OnChapterClicked(const ItemButton::Ptr& button);
    void OnTurnFinished(Sequencer::Ptr sequencer);

    // Whether page n may be shown; a page past the stored flags never may.
    static bool IsPageAvailable(uint32_t page);

    const ButtonList& GetButtons() const { return buttons; }
    const std::vector<DiaryPage>& GetPages() const { return pages; }
    bool IsNavigationEnabled() const { return navigationEnabled; }
    bool IsBusy() const { return busy; }

private:
    void ReadPage(KS50::TLuaTable& entry);
    ItemButton::Ptr Add(const KS50::str& name, const KS50::str& normal, const KS50::str& pressed,
                        const KS50::str& over, const char* hoverSound,
                        void (NotebookSurface::*click)(const ItemButton::Ptr&));
    void SetTurnHandlers(bool subscribe);
    // Takes the drawn page's blocks off at once.
    void ClearPage();

    ButtonList buttons;
    bool navigationEnabled = true;
    std::vector<DiaryPage> pages;
    VisualItemSet* headingSet = nullptr;
    std::vector<VisualItemSet*> pictureSets;
    std::vector<VisualItemSet*> textSets;
    VisualItemSet* indexArrow = nullptr;
    std::vector<KS50::TVec2> pictureCentres;
    bool busy = false;
    // The page whose contents are drawn; -1 before the first.
    int64_t shownPage = -1;
    InfoWindowRequest infoWindow;
};

}  // namespace lantern_works
