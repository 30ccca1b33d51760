#pragma once
// The dialog contents that code built before the dialogs asks for. Each
// maker answers none and each operation does nothing by default; the dialog
// issues fill them through GameWiring. Contents are shared, so no dialog
// keeps a pointer to one that is gone.

#include <boost/shared_ptr.hpp>
#include <functional>

#include "core/foundation/str.h"

namespace lantern_works {

class DialogueContent;
class SurfaceContainer;

class DialogMakers {
public:
    typedef boost::shared_ptr<DialogueContent> ContentPtr;

    virtual ~DialogMakers() = default;

    // The game window's four menu dialogs.
    virtual ContentPtr MakeOptionsContent() { return ContentPtr(); }
    virtual ContentPtr MakeRulesContent() { return ContentPtr(); }
    virtual ContentPtr MakeScoreContent() { return ContentPtr(); }
    virtual ContentPtr MakeCreditsContent() { return ContentPtr(); }

    // An info window with its caption, text and portrait ("images/<name>",
    // empty for none), laid out.
    virtual ContentPtr MakeInfoContent(const KS50::str& /*caption*/, const KS50::str& /*text*/,
                                       const KS50::str& /*portrait*/) {
        return ContentPtr();
    }

    // A text window with its caption and text, laid out.
    virtual ContentPtr MakeTextualContent(const KS50::str& /*caption*/, const KS50::str& /*text*/) {
        return ContentPtr();
    }
    // The main menu's bonus content and its restart question (whose Yes
    // runs onConfirm), each built.
    virtual ContentPtr MakePremiumContent() { return ContentPtr(); }
    virtual ContentPtr MakeResetGameContent(std::function<void()> /*onConfirm*/) { return ContentPtr(); }
    // The chapter's score tally and the jewel board's dialog, each built.
    virtual ContentPtr MakeChapterTallyContent() { return ContentPtr(); }
    virtual ContentPtr MakeJewelBoardContent() { return ContentPtr(); }

    // Builds a content from its folder.
    virtual void InitializeContent(const ContentPtr& /*content*/) {}
    // Puts the content on the container's dialogue surface and shows it.
    virtual void ShowDialogueContent(const ContentPtr& /*content*/, SurfaceContainer* /*container*/) {}
};

// The installed makers, never null; the defaults until InstallDialogMakers.
DialogMakers& GetDialogMakers();
// Installs makers that outlive their use (null puts the defaults back) and
// answers the previous ones.
DialogMakers* InstallDialogMakers(DialogMakers* makers);

}  // namespace lantern_works
