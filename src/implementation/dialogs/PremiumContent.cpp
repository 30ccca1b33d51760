#include "implementation/dialogs/PremiumContent.h"

#include <cstdlib>

#include "engine/core/Common.h"
#include "engine/core/GameState.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/dialogs/DialogueShowing.h"
#include "implementation/dialogs/TextualContent.h"

namespace lantern_works {

namespace {

const int kEntries = 10;
const unsigned kClickFadeInMs = 100;
const char* const kPuzzleScreens[kEntries] = {"bp_pipes2",  "bp_tokens4", "bp_jigsaw5", "bp_tokens5",
                                              "bp_jigsaw6", "bp_tokens6", "bp_pipes4",  "bp_jigsaw7",
                                              "bp_jigsaw8", "bp_jigsaw9"};
const char kStrategyGuide[] = "strategy_guide";

// One puzzle (board false) or board entry, i from 1 to 10.
struct Entry {
    int i;
    bool board;
    KS50::str Button() const { return KS50::str::sprintf("%i", board ? i + kEntries : i); }
    uint32_t BonusIndex() const { return uint32_t(2 * (i - 1) + (board ? 1 : 0)); }
    KS50::str Text() const {
        return KS50::str::sprintf(
            board ? "premium_content_txt_boardtext%u" : "premium_content_txt_puzzletext%u", unsigned(i));
    }
    KS50::str Region() const {
        return KS50::str::sprintf(
            board ? "premium_content_rg_boardtext%u" : "premium_content_rg_puzzletext%u", unsigned(i));
    }
    KS50::str Lock() const {
        return KS50::str::sprintf(
            board ? "premium_content_pr_boardlock%i" : "premium_content_pr_puzzlelock%i", i);
    }
    KS50::str Label() const {
        return KS50::str::sprintf(board ? "premium_content@btn@jb_bonus%u" : "premium_content@btn@puzzle%u",
                                  unsigned(i));
    }
};

template <class F>
void ForEachEntry(F&& f) {
    for (int i = 1; i <= kEntries; ++i) {
        f(Entry{i, false});
        f(Entry{i, true});
    }
}

void PlayClick() {
    PlayDialogSound("button_click2", kClickFadeInMs);
    PlayDialogSound("dialog_out", kClickFadeInMs);
}

bool IsGameComplete() { return GameState::Exists() && GameState::Instance().IsGameComplete(); }

// A hover animation rests at its start until the button is pointed at; the
// folder may leave one out.
void RestAnimation(const char* name) {
    KeyedAnimation::Ptr animation = AnimationRegistry::GetInstance().FindAnimation(name, true);
    if (!animation || !animation->GetSequencer()) return;
    animation->GetSequencer()->SetProgress(0.0f);
    animation->GetSequencer()->Pause();
}

}  // namespace

PremiumContent::PremiumContent()
    : UserInterfaceContent("dialog/specializations/premium_content/"), textual(new TextualContent()) {}

PremiumContent::~PremiumContent() = default;

KS50::str PremiumContent::ScreenOfEntry(int entry) {
    if (entry >= 1 && entry <= kEntries) return kPuzzleScreens[entry - 1];
    if (entry > kEntries && entry <= 2 * kEntries) return KS50::str::sprintf("jb_bonus%i", entry - kEntries);
    return KS50::str();
}

void PremiumContent::Initialize() {
    UserInterfaceContent::Initialize();
    VisualItemManager& manager = GetItemManager();
    for (const char* region : {"premium_content_rg_title", "premium_content_rg_puzzles",
                               "premium_content_rg_jewelboards", "premium_content_rg_strategyguide"})
        manager.GetSet(region, false)->SetEnabled(false);
    ForEachEntry([&](const Entry& entry) { manager.GetSet(entry.Region(), false)->SetEnabled(false); });
    manager.AdjustTextPosition("premium_content_txt_heading", "premium_content_rg_title");
    manager.AdjustTextPosition("premium_content_txt_puzzles", "premium_content_rg_puzzles");
    manager.AdjustTextPosition("premium_content_txt_jewelboards", "premium_content_rg_jewelboards");
    manager.AdjustTextPosition("premium_content_txt_strategy_guide", "premium_content_rg_strategyguide");
    manager.AdjustTextPosition("premium_content_txt_close", "premium_content_pr_close");

    typedef ParametricHandler<PremiumContent, const ItemButton::Ptr&> Click;
    AddItemButton(GetButtons(), "close", true, manager, "premium_content_pr_close",
                  "premium_content_pr_closecl", "premium_content_pr_closemo", KS50::str(), "menu_mouse_over",
                  new Click(this, &PremiumContent::OnClose), "premium_content_txt_close")
        ->SetHalfAnimationName("pclose_button_anim");
    RestAnimation("pclose_button_anim");
    const KS50::str frame = "premium_content_pr_strategyguideframe";
    AddItemButton(GetButtons(), "strategy_guide", true, manager, frame, frame, frame, KS50::str(),
                  "menu_mouse_over", new Click(this, &PremiumContent::OnStrategyGuide),
                  "premium_content_txt_strategy_guide")
        ->SetHalfAnimationName("pstrategy_button_anim");
    RestAnimation("pstrategy_button_anim");

    ForEachEntry([&](const Entry& entry) {
        const KS50::str text = entry.Text();
        const KS50::str over = text + "_mo";
        manager.AdjustTextPosition(text, entry.Region());
        manager.AdjustTextPosition(over, entry.Region());
        const KS50::str label = Localize(entry.Label());
        FirstItem(text).SetText(label);
        FirstItem(over).SetText(label);
        AddItemButton(
            GetButtons(), entry.Button(), true, manager, text, over, over, KS50::str(), "menu_mouse_over",
            new Click(this, entry.board ? &PremiumContent::OnJewelBoard : &PremiumContent::OnPuzzle),
            KS50::str());
    });
    textual->Initialize();
}

void PremiumContent::RefreshLocks() {
    VisualItemManager& manager = GetItemManager();
    const bool complete = IsGameComplete();
    const int32_t last = GameState::Exists() ? GameState::Instance().GetLastBonus() : -1;
    ForEachEntry([&](const Entry& entry) {
        const ItemButton::Ptr button = FindButton(GetButtons(), entry.Button(), true);
        VisualItemSet* lock = manager.GetSet(entry.Lock(), false);
        VisualItemSet* text = manager.GetSet(entry.Text(), false);
        const uint32_t index = entry.BonusIndex();
        const bool open = GameState::Exists() && GameState::Instance().GetBonusState(index) != 0;
        button->SetEnabled(open);
        lock->SetEnabled(!open || int32_t(index) == last);
        if (!complete)
            text->SetColor(0.5f, 0.5f, 0.5f, 1.0f);
        else if (open)
            text->SetColor(0.0f, 0.35f, 0.35f, 1.0f);
        else
            text->SetColor(25.0f / 255, 25.0f / 255, 25.0f / 255, 1.0f);
    });
}

void PremiumContent::Activate() {
    RefreshLocks();
    const int32_t last = GameState::Exists() ? GameState::Instance().GetLastBonus() : -1;
    if (last == -1) return;
    AnimationRegistry::GetInstance().StartAnimation(KS50::str::sprintf("bonuslock%i", int(last)));
    PlayDialogSound("jb_lastgold", 0);
}

void PremiumContent::Deactivate() {
    if (GameState::Exists()) GameState::Instance().SetLastBonus(-1);
}

void PremiumContent::OnMouseDown(const KS50::TPoint& point) {
    UserInterfaceContent::OnMouseDown(point);
    if (IsGameComplete()) return;
    if (GetItemManager()
            .GetSet("premium_content_pr_frames", false)
            ->HitTest(point, VisualItem::kHitUnselectable))
        DisplayDialog(nullptr, "premium_blocked", "scripts/premium_blocked.lua", KS50::str(), KS50::str());
}

void PremiumContent::CloseFor(const char* screen, bool returnToMenu) {
    PlayClick();
    FireSimpleEvent(GetCloseEvent());
    if (screen && *screen)
        if (ScriptHelper* helper = ScriptHelper::Current()) helper->PrecacheAndSwitchTo(screen);
    if (returnToMenu && GameState::Exists()) GameState::Instance().SetBonusMenuPending(true);
}

void PremiumContent::OnPuzzle(const ItemButton::Ptr& button) {
    CloseFor(ScreenOfEntry(button ? std::atoi(button->GetName().c_str()) : 0).c_str(), true);
}

void PremiumContent::OnJewelBoard(const ItemButton::Ptr& button) { OnPuzzle(button); }

void PremiumContent::OnStrategyGuide(const ItemButton::Ptr& /*button*/) { CloseFor(kStrategyGuide, false); }

void PremiumContent::OnClose(const ItemButton::Ptr& /*button*/) { CloseFor(nullptr, false); }

}  // namespace lantern_works
