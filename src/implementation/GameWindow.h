#pragma once
// The window the game is played in, one at a time: a basic window that also
// owns the effects over the whole window, the tutorial guide, the four menu
// dialog contents and the item the player holds, and runs the game's
// per-frame update under the game clock. It plays the visible part of
// quitting: two fades to black, a save, then the quit message.

#include <boost/shared_ptr.hpp>
#include <memory>

#include "implementation/BasicWindow.h"
#include "implementation/CursorTrail.h"
#include "implementation/dialogs/DialogMakers.h"

namespace lantern_works {

class EffectList;
class FlashSurface;
class GuideLink;
class InventoryEntry;
class Sequencer;

class GameWindow : public BasicWindow {
public:
    static KS50::TWindow* Create();
    static KS50::TClassIdFn ClassId() { return KS50::AsClassId(&Create); }

    // Becomes the game window; makes the options, rules, score and credits
    // contents.
    GameWindow();
    ~GameWindow() override;

    // TWindow
    const char* GetClassName() const override { return "GameWindow"; }
    bool IsKindOf(KS50::TClassIdFn id) const override;
    bool IsKindOf(KS50::TClassIdInt id) const override;
    void Init(KS50::TWindowStyle* style) override;
    bool OnTimer() override;
    bool OnMouseDown(KS50::TPoint* point) override;
    bool OnMouseMove(KS50::TPoint* point) override;
    // Escape opens the pause window unless a dialog or a cut-scene is on.
    bool OnKeyUp(int key) override;

    // BasicWindow
    void Render() override;

    virtual void SetOverlayImage(const boost::shared_ptr<InventoryEntry>& entry) { overlay = entry; }
    virtual boost::shared_ptr<InventoryEntry> GetOverlayImage() const { return overlay; }
    virtual const CursorTrail& GetCursorTrail() const { return trail; }
    virtual KS50::TPoint GetMousePosition() const { return KS50::TPoint(mouseX, mouseY); }
    // The held item at the last mouse position.
    virtual void DrawOverlayImage();

    GuideLink& GetGuide();
    EffectList* GetEffects() { return effects.get(); }

    // The game window's layer-2 surface; fatal without a game window.
    static BasicSurface::Ptr GetHudSurface();
    // The game window's contents on the dialogue layer of the active
    // window; nothing without a content.
    static void ShowOptions();
    static void ShowRules();
    static void ShowCredits();
    static void ShowScores();

private:
    typedef DialogMakers::ContentPtr ContentPtr;

    static void Show(ContentPtr GameWindow::*content);
    void OnCloseAnimatedWindows();
    void OnFadedOut(boost::shared_ptr<Sequencer> sequencer);

    std::unique_ptr<GuideLink> guide;
    boost::shared_ptr<InventoryEntry> overlay;
    CursorTrail trail;
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    std::unique_ptr<EffectList> effects;
    ContentPtr optionsContent;
    ContentPtr rulesContent;
    ContentPtr creditsContent;
    ContentPtr scoreContent;
};

// The main surface (layer 1) of the game window; empty without one, fatal
// when the game window has none.
BasicSurface::Ptr GetMainSurface();
// Whether the main surface is the cut-scene screen.
bool IsFlashSurfaceActive();
// The main surface as the cut-scene screen; empty when it is another kind.
boost::shared_ptr<FlashSurface> GetFlashSurface();
// The window the player is on: of a question window and the pause window the
// one on top, else the game window; fatal with none.
BasicWindow* GetActiveWindow();
void ShowGuide(const KS50::str& name);
// The location flow's delayed guide; nothing without one.
void DelayShowGuide(const KS50::str& name, uint32_t delayMs);
// Shows the guide once the item is marked; an unknown item only the guide.
void ShowGuideForItem(const KS50::str& name, const KS50::str& itemName);

}  // namespace lantern_works

namespace KS50 {
template <>
inline TClassIdFn ClassIdOf<lantern_works::GameWindow>() {
    return lantern_works::GameWindow::ClassId();
}
}  // namespace KS50
