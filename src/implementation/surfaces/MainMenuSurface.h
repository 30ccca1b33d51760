#pragma once
// The title screen: play, options, exit, scores, rules, the profiles button
// with the current profile's name, the bonus-content button and the version
// line. Play decides what it means for the current profile: make a profile
// first, confirm the restart of a completed game, or go on with the game.

#include "implementation/ButtonList.h"
#include "implementation/VisualItemSurface.h"
#include "implementation/dialogs/DialogMakers.h"

namespace lantern_works {

class MainMenuSurface : public VisualItemSurface {
public:
    explicit MainMenuSurface(const KS50::str& surfaceRoot);
    ~MainMenuSurface() override;

    bool IsKindOf(int32_t kind) const override;
    void OnRefresh() override { UpdateProfilesButton(); }
    void Initialize() override;
    void Activate() override;
    void Deactivate() override;
    void OnMouseMove(const KS50::TPoint& point, bool& handled) override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void OnMouseUp(const KS50::TPoint& point, bool& handled) override;
    void OnMouseLeave() override;
    void RenderContent() override;

    // Shows the profiles button while a profile exists, with its name.
    void UpdateProfilesButton();
    // Goes on with the current profile's game: the opening cut scene once,
    // then the map. Nothing without a location flow.
    static void StartGame();

    void OnPlayClicked(const ItemButton::Ptr& button);
    void OnOptionsClicked(const ItemButton::Ptr& button);
    void OnExitClicked(const ItemButton::Ptr& button);
    void OnScoresClicked(const ItemButton::Ptr& button);
    void OnRulesClicked(const ItemButton::Ptr& button);
    void OnProfilesClicked(const ItemButton::Ptr& button);
    void OnBonusContentClicked(const ItemButton::Ptr& button);

    void OnVisibilityChanged(SurfaceVisibility::Visibility visibility);
    void OnProfileCreated();
    void OnResetGameConfirmed();

    const ButtonList& GetButtons() const { return buttons; }
    const DialogMakers::ContentPtr& GetResetGameContent() const { return resetGameContent; }

private:
    typedef void (MainMenuSurface::*Click)(const ItemButton::Ptr&);
    ItemButton::Ptr Add(const char* name, const KS50::str& stem, const char* animation, Click click);
    // Shows the content on the active window's dialogue layer.
    static void Show(const DialogMakers::ContentPtr& content);
    // A button that a window drawn over the menu overlaps is hidden while
    // that window is there: none shows half under a window, its edges or
    // its label cut by the window's edge.
    void CoverButtonsUnderWindows();

    DialogMakers::ContentPtr bonusContent;
    ButtonList buttons;
    // Shared, as the dialogue layer holds its contents: a second restart
    // question never frees one still on screen.
    DialogMakers::ContentPtr resetGameContent;
    DialogMakers::ContentPtr unavailableContent;
};

}  // namespace lantern_works
