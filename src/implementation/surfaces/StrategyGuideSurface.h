#pragma once
// The strategy guide: a picture book of full-screen pages from the folder
// "pages/" of the surface, in the order of its config list, with Prev, Next
// and Home buttons and a page counter. Turning a page cross-fades over
// 200 ms; Home leaves for the main menu.

#include <boost/shared_ptr.hpp>
#include <vector>

#include "implementation/ButtonList.h"
#include "implementation/VisualItemSurface.h"

namespace KS50 {
class TTexture;
}

namespace lantern_works {

class Sequencer;

class StrategyGuideSurface : public VisualItemSurface {
public:
    explicit StrategyGuideSurface(const KS50::str& surfaceRoot);
    ~StrategyGuideSurface() override;

    bool IsKindOf(int32_t kind) const override;
    // A missing or empty config list is fatal.
    void Initialize() override;
    void Update() override;
    void RenderContent() override;
    // Back to the first page, cross-faded from the page last seen.
    void Activate() override;
    void Deactivate() override;
    void OnMouseMove(const KS50::TPoint& point, bool& handled) override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void OnMouseUp(const KS50::TPoint& point, bool& handled) override;
    void OnMouseLeave() override;

    // The page's picture, loaded now; empty when it cannot be made.
    boost::shared_ptr<KS50::TTexture> LoadPage(int32_t index);
    // Shows page pageIndex, cross-faded from the page shown before.
    void ShowPage();

    void OnPrevClicked(const ItemButton::Ptr& button);
    void OnNextClicked(const ItemButton::Ptr& button);
    void OnHomeClicked(const ItemButton::Ptr& button);
    void OnFadeFinished(boost::shared_ptr<Sequencer> sequencer);

    int32_t GetPageIndex() const { return pageIndex; }
    const std::vector<KS50::str>& GetPageNames() const { return pageNames; }
    const boost::shared_ptr<KS50::TTexture>& GetCurrentPage() const { return currentPage; }
    const boost::shared_ptr<KS50::TTexture>& GetPreviousPage() const { return previousPage; }
    const boost::shared_ptr<Sequencer>& GetFade() const { return fade; }
    const ButtonList& GetButtons() const { return buttons; }

private:
    typedef void (StrategyGuideSurface::*Click)(const ItemButton::Ptr&);
    void Add(const char* name, const char* stem, const char* animation, Click click);
    void TurnTo(int32_t index);

    boost::shared_ptr<KS50::TTexture> currentPage;
    boost::shared_ptr<KS50::TTexture> previousPage;
    int32_t pageIndex = 0;
    std::vector<KS50::str> pageNames;
    boost::shared_ptr<Sequencer> fade;
    ButtonList buttons;
};

}  // namespace lantern_works
