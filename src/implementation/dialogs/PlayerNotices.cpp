#include "implementation/dialogs/PlayerNotices.h"

#include <vector>

#include "implementation/SurfaceContainer.h"
#include "implementation/dialogs/DialogMakers.h"

namespace lantern_works {

using KS50::str;

namespace {

struct Notice {
    str caption;
    str text;
};

std::vector<Notice>& Pending() {
    static std::vector<Notice> pending;
    return pending;
}

// The dialog holds its content by a plain pointer.
DialogMakers::ContentPtr& Shown() {
    static DialogMakers::ContentPtr shown;
    return shown;
}

}  // namespace

void QueuePlayerNotice(const str& caption, const str& text) { Pending().push_back({caption, text}); }

void ShowPlayerNotices(SurfaceContainer* container) {
    if (Pending().empty() || !container) return;
    if (container->GetActiveSurfaceType() == ContainerSurfaceType::kDialogue) return;
    str text;
    for (const Notice& notice : Pending()) {
        if (text.byteLength() > 0) text += "\n\n";
        text += notice.text;
    }
    DialogMakers& makers = GetDialogMakers();
    const DialogMakers::ContentPtr content = makers.MakeTextualContent(Pending().front().caption, text);
    if (!content) return;
    Pending().clear();
    Shown() = content;
    makers.ShowDialogueContent(content, container);
}

size_t PendingPlayerNotices() { return Pending().size(); }

void ClearPlayerNotices() {
    Pending().clear();
    Shown().reset();
}

}  // namespace lantern_works
