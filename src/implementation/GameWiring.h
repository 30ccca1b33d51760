#pragma once

#include "engine/core/GameHooks.h"
#include "implementation/EntryHooks.h"
#include "implementation/dialogs/DialogMakers.h"

namespace lantern_works {

// The running game's one answer to every hook: the parts of the game that
// exist fill their members here, so this file shows what is wired. Installed
// by the program's main before the engine starts; ShutdownGame puts the
// defaults back.
class GameWiring : public GameHooks, public EntryHooks, public DialogMakers {
public:
    // Installs the wiring as the game hooks, the entry hooks and the dialog
    // makers, the persistent assets as the source of the persistent managers
    // and the game window's layer 2 as the HUD.
    void Install();

    // GameHooks
    bool HasLogicalSequence() override;
    bool IsRestoringState() override;
    void SetRestoringState(bool restoring) override;
    void SaveLogicalState(int saveType) override;
    void SaveLogicalStateTo(const KS50::str& path) override;
    void RestoreLogicalBlock(int saveType) override;
    void OnChapterRaised() override;
    void SetLOState(const KS50::str& name, int state) override;
    bool HasGameWindow() override;
    void RefreshAllSurfaces() override;
    // Only a mini-game on top is solved and skipped.
    void SkipActiveMinigame() override;
    void SetTimerKind(uint32_t kind) override;
    // Only the main menu in the scene layer has a profiles button.
    void UpdateProfilesButton() override;
    void TellPlayer(const KS50::str& caption, const KS50::str& text) override;
    void WhenSeen(const KS50::str& text, std::function<void()> seen) override;
    InventoryContainer* MakeInventory() override;
    void DeleteInventory(InventoryContainer* inventory) override;

    // EntryHooks
    KS50::TClassIdFn GetWindowClass(const KS50::str& name) override;
    KS50::TWindow* GetGameCursor() override;
    bool IsCutSceneShown() override;
    int GetActiveLayerType() override;
    void MakeEntryIcons(InventoryEntry& entry) override;
    void DrawHeldItem(InventoryEntry* entry, const KS50::TPoint& position) override;
    void DestroyIconStore() override;
    void SendCutSceneOn() override;
    GuideLink* MakeGuide(SurfaceContainer* container) override;

    // DialogMakers
    ContentPtr MakeOptionsContent() override;
    ContentPtr MakeRulesContent() override;
    ContentPtr MakeScoreContent() override;
    ContentPtr MakeCreditsContent() override;
    ContentPtr MakePremiumContent() override;
    ContentPtr MakeInfoContent(const KS50::str& caption, const KS50::str& text,
                               const KS50::str& portrait) override;
    ContentPtr MakeTextualContent(const KS50::str& caption, const KS50::str& text) override;
    ContentPtr MakeResetGameContent(std::function<void()> onConfirm) override;
    void InitializeContent(const ContentPtr& content) override;
    void ShowDialogueContent(const ContentPtr& content, SurfaceContainer* container) override;
    ContentPtr MakeJewelBoardContent() override;
    ContentPtr MakeChapterTallyContent() override;
};

// Puts the default hooks, makers, persistent-manager source and HUD finder
// back.
void RemoveGameWiring();

}  // namespace lantern_works
