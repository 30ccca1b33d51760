/*
 * Collects notices for the player and shows those that wait together in one dialogue.
 * QueuePlayerNotice fills the list, and ShowPlayerNotices, meant to be called repeatedly, returns
 * without effect until the container is ready for a window. It then empties the list, keeps the
 * content alive in Shown and runs the matching watchers. The three function statics are shared by
 * the whole program and have no lock.
 */
#include "implementation/dialogs/PlayerNotices.h"

#include <utility>
#include <vector>

#include "engine/core/GameFunctions.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/dialogs/DialogMakers.h"
#include "implementation/surfaces/DialogueSurface.h"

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

// What runs once the notice with its text has shown.
std::vector<std::pair<str, std::function<void()>>>& Watchers() {
    static std::vector<std::pair<str, std::function<void()>>> watchers;
    return watchers;
}

// The dialog holds its content by a plain pointer.
DialogMakers::ContentPtr& Shown() {
    // Stays set after the window has closed, until the next notice replaces it or
    // ClearPlayerNotices drops it.
    static DialogMakers::ContentPtr shown;
    return shown;
}

bool IsSettled(const SurfaceContainer& container) {
    if (!container.GetPendingExchanges().empty() || !container.IsActiveSurfaceReady()) return false;
    const BasicSurface::Ptr scene = container.GetSurfaceByType(ContainerSurfaceType::kScene, true);
    return scene && scene->GetVisibility() == SurfaceVisibility::kShown;
}

// Recognises our own window by comparing content pointers, so a dialogue of another kind is never
// brought forward.
bool IsLeftBehind(const BasicSurface::Ptr& dialogue) {
    const boost::shared_ptr<DialogueSurface> surface = boost::dynamic_pointer_cast<DialogueSurface>(dialogue);
    return Shown() && surface && surface->GetContent() == Shown().get() &&
           surface->GetVisibility() == SurfaceVisibility::kShown;
}

}  // namespace

void QueuePlayerNotice(const str& caption, const str& text) {
    // Told again before it showed (a refused switch tried twice), it still shows once.
    for (const Notice& notice : Pending()) {
        if (notice.caption == caption && notice.text == text) return;
    }
    Pending().push_back({caption, text});
}

void ShowPlayerNotices(SurfaceContainer* container) {
    // An empty queue is not enough to stop here: a window shown earlier may still have to be
    // brought to the front.
    if (!container || (Pending().empty() && !Shown()) || EarlyQuit() || !IsSettled(*container)) return;
    const BasicSurface::Ptr dialogue = container->GetSurfaceByType(ContainerSurfaceType::kDialogue, true);
    if (!dialogue || container->GetActiveSurfaceType() == ContainerSurfaceType::kDialogue) return;
    if (IsLeftBehind(dialogue)) {
        container->PushActiveSurface(dialogue);
        return;
    }
    if (Pending().empty() || dialogue->GetVisibility() == SurfaceVisibility::kDisappearing) return;
    str text;
    // Texts "A" and "B" become "A", an empty line, then "B". Captions after the first are not
    // shown.
    for (const Notice& notice : Pending()) {
        if (text.byteLength() > 0) text += "\n\n";
        text += notice.text;
    }
    DialogMakers& makers = GetDialogMakers();
    const DialogMakers::ContentPtr content = makers.MakeTextualContent(Pending().front().caption, text);
    // The queue is still untouched at this point, so a failure to make the content means another
    // try on the next call.
    if (!content) return;
    // The list is copied and emptied before the window opens, so a notice queued meanwhile waits
    // for the next window instead of being lost.
    const std::vector<Notice> shown = Pending();
    Pending().clear();
    Shown() = content;
    makers.ShowDialogueContent(content, container);
    std::vector<std::function<void()>> seen;
    for (auto watcher = Watchers().begin(); watcher != Watchers().end();) {
        bool showed = false;
        // Watchers match by text alone. Those without a match stay for a later window.
        for (const Notice& notice : shown) showed = showed || notice.text == watcher->first;
        if (!showed) {
            ++watcher;
            continue;
        }
        seen.push_back(std::move(watcher->second));
        watcher = Watchers().erase(watcher);
    }
    // Run once the list is settled: what they run may tell again.
    for (const std::function<void()>& then : seen) then();
}

void WhenPlayerNoticeShown(const str& text, std::function<void()> seen) {
    if (seen) Watchers().emplace_back(text, std::move(seen));
}

size_t PendingPlayerNotices() { return Pending().size(); }

bool IsPlayerNoticePending(const str& text) {
    for (const Notice& notice : Pending()) {
        if (notice.text == text) return true;
    }
    return false;
}

void ClearPlayerNotices() {
    Pending().clear();
    Watchers().clear();
    Shown().reset();
}

}  // namespace lantern_works
