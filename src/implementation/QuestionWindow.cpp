/*
 * Asks a yes/no question in a window of its own and hands the answer to the script as a return
 * value. Init builds the content, wires its two handlers to this window, fills in the texts from
 * the style and shows it in the window's container. A static list tracks the open windows from
 * construction to destruction, so GetQuestionWindow can return the newest.
 */
#include "implementation/QuestionWindow.h"

#include <algorithm>
#include <vector>

#include "core/window/TWindowManager.h"
#include "core/window/TWindowStyle.h"
#include "engine/core/Events.h"
#include "implementation/dialogs/DialogueShowing.h"
#include "implementation/dialogs/YesNoContent.h"
#include "implementation/surfaces/DialogueSurface.h"

namespace lantern_works {

namespace {

// Open ones, the last opened last: a question asked over another answers first.
std::vector<QuestionWindow*>& Open() {
    static std::vector<QuestionWindow*> open;
    return open;
}

// Only records the value; it does not close the window.
void Answer(const char* value) {
    if (KS50::TWindowManager* manager = KS50::TWindowManager::GetInstance())
        manager->SetScriptReturnValue(value);
}

}  // namespace

KS50::TWindow* QuestionWindow::Create() { return new QuestionWindow(); }

QuestionWindow::QuestionWindow() { Open().push_back(this); }

QuestionWindow::~QuestionWindow() {
    std::vector<QuestionWindow*>& open = Open();
    // Removes this window wherever it stands in the list, so questions may be destroyed in any
    // order.
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    // A window destroyed before Init has no content to withdraw.
    if (!content) return;
    // The surface was given a plain pointer, so the content is taken off it before this window
    // drops its own reference.
    if (const boost::shared_ptr<DialogueSurface> dialogue =
            container.GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue, true))
        dialogue->RemoveContent(content.get());
}

bool QuestionWindow::IsKindOf(KS50::TClassIdFn id) const {
    return id == ClassId() || BasicWindow::IsKindOf(id);
}

bool QuestionWindow::IsKindOf(KS50::TClassIdInt id) const {
    return IsKindOf(reinterpret_cast<KS50::TClassIdFn>(id));
}

void QuestionWindow::Init(KS50::TWindowStyle* style) {
    BasicWindow::Init(style);
    content.reset(new YesNoContent());
    content->yesHandler.reset(new SimpleHandler<QuestionWindow>(this, &QuestionWindow::OnYes));
    content->noHandler.reset(new SimpleHandler<QuestionWindow>(this, &QuestionWindow::OnNo));
    content->Initialize();
    // Without a style the title and question are empty strings.
    content->SetTitle(style ? style->GetString("title", KS50::str()) : KS50::str());
    content->SetText(style ? style->GetString("question", KS50::str()) : KS50::str());
    ShowDialogueContent(content.get(), container);
}

void QuestionWindow::OnYes() { Answer("1"); }

void QuestionWindow::OnNo() { Answer("0"); }

QuestionWindow* GetQuestionWindow() { return Open().empty() ? nullptr : Open().back(); }

}  // namespace lantern_works
