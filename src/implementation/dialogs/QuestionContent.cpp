/*
 * Implements the common part of the yes/no dialogs, driven by the Style a derived class passes in.
 * Initialize builds set names from the style's prefix and makes both buttons from one small table.
 * An answer closes the dialogue through CloseForAnswer, and OnYes then runs the handler the opener
 * assigned.
 */
#include "implementation/dialogs/QuestionContent.h"

#include "engine/core/Common.h"
#include "implementation/dialogs/DialogueShowing.h"

namespace lantern_works {

namespace {

// The prefix "game_reset" and the name "pr_yesbutton" give "game_reset_pr_yesbutton".
KS50::str SetName(const char* prefix, const char* name) {
    return KS50::str::getFormatted("%s_%s", prefix, name);
}

}  // namespace

// The style is copied, but its strings are plain pointers. They must outlive the dialog, as string
// literals do.
QuestionContent::QuestionContent(const Style& style)
    : UserInterfaceContent(KS50::str::getFormatted("dialog/specializations/%s/", style.prefix)),
      style(style) {}

KS50::str QuestionContent::GetTitle() { return style.titleKey ? Localize(style.titleKey) : KS50::str(); }

void QuestionContent::Initialize() {
    UserInterfaceContent::Initialize();
    VisualItemManager& manager = GetItemManager();
    manager.DisableRegionSets();
    manager.AdjustTextPosition("txtContent", SetName(style.prefix, "rg_text"));
    manager.AdjustTextPosition("txtYes", SetName(style.prefix, "pr_yesbutton"));
    manager.AdjustTextPosition("txtNo", SetName(style.prefix, "pr_nobutton"));

    struct Answer {
        const char* name;
        const char* picture;
        const char* animation;
        void (QuestionContent::*handler)(const ItemButton::Ptr&);
    };
    const Answer answers[] = {{"Yes", "pr_yesbutton", style.yesAnimation, &QuestionContent::OnYes},
                              {"No", "pr_nobutton", style.noAnimation, &QuestionContent::OnNo}};
    for (const Answer& answer : answers) {
        // The other two pictures are this name with "cl" and "mo" added, so a folder must follow
        // that naming.
        const KS50::str normal = SetName(style.prefix, answer.picture);
        const ItemButton::Ptr button = AddItemButton(
            GetButtons(), answer.name, true, manager, normal, normal + KS50::str("cl"),
            normal + KS50::str("mo"), KS50::str(), KS50::str(),
            new ParametricHandler<QuestionContent, const ItemButton::Ptr&>(this, answer.handler),
            KS50::str());
        if (answer.animation) button->SetHalfAnimationName(answer.animation);
    }
}

void QuestionContent::OnYes(const ItemButton::Ptr& /*button*/) {
    // Closing comes first because CloseActiveDialogue acts on whatever dialogue is active: a
    // handler that opens another one would otherwise see it closed.
    CloseForAnswer();
    Run(yesHandler);
}

void QuestionContent::OnNo(const ItemButton::Ptr& /*button*/) { CloseForAnswer(); }

void QuestionContent::CloseForAnswer() {
    PlayDialogSound(style.clickSound, style.clickFadeInMs);
    CloseActiveDialogue();
}

void QuestionContent::Run(const boost::shared_ptr<SimpleSubscriber>& handler) {
    // A handler may replace itself while it runs.
    const boost::shared_ptr<SimpleSubscriber> keep = handler;
    if (keep) keep->Invoke();
}

void QuestionContent::ShowQuestion(const KS50::str& text) { FirstItem("txtContent").SetText(text); }

}  // namespace lantern_works
