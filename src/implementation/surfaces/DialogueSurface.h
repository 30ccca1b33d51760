#pragma once
// The modal layer that hosts one dialog content at a time: it centres
// itself on the content, dims the screen behind it when the content asks,
// puts the content's title into its border (its over surface), forwards
// input and per-frame work to it, takes every pointer event so that nothing
// below reacts, and closes when the content asks. The contents belong to
// whoever opened them; the surface lets go of its handlers on every content
// it drops, and never calls a shared content that is gone.

#include <boost/weak_ptr.hpp>
#include <list>

#include "implementation/VisualItemSurface.h"

namespace lantern_works {

class BorderSurface;
class DialogueContent;

class DialogueSurface : public VisualItemSurface {
public:
    explicit DialogueSurface(const KS50::str& surfaceRoot);
    ~DialogueSurface() override;

    bool IsKindOf(int32_t kind) const override;
    void ClearEventSubscribers() override;
    void Initialize() override;
    void Update() override;
    void RenderContent() override;
    void Activate() override;
    void Deactivate() override;
    void OnMouseMove(const KS50::TPoint& point, bool& handled) override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void OnMouseUp(const KS50::TPoint& point, bool& handled) override;
    void OnMouseLeave() override;
    void OnExtendedMouse(const KS50::TPoint& /*point*/, uint32_t /*parameter*/) override {}
    bool ShouldRenderOverSurface() override;

    // Drops every content; with one, plays "dialog_in" and installs it.
    // Callers then bring the surface to the front of the active layers.
    void ShowContent(DialogueContent* content);
    // Installs the content in front of the current one, centred on the
    // screen and asked first to fit the room there is. Null does nothing.
    void SetContent(DialogueContent* content);
    // Takes the content off the list (and its handlers off the content);
    // the one in front of it, if any, becomes current again.
    void RemoveContent(DialogueContent* content);
    void SetCloseButtonVisible(bool visible);
    // The height of the tallest content that, centred, keeps its border
    // (frame, title and Close button) on the screen.
    int32_t GetContentRoom() const;

    // The current content, or null.
    DialogueContent* GetContent() const;
    bool Lists(const DialogueContent* content) const;
    size_t GetContentCount() const { return contents.size(); }
    VisualItemSet* GetBackground() const { return background; }

private:
    struct Hosted {
        DialogueContent* content;
        // Set when the content is held by shared ownership: its expiry
        // tells that the content is gone.
        boost::weak_ptr<DialogueContent> shared;
    };

    BorderSurface* GetBorder() const;
    void Drop(const Hosted& hosted);
    void OnContentClose();

    VisualItemSet* background = nullptr;
    // The front is the current content.
    std::list<Hosted> contents;
};

}  // namespace lantern_works
