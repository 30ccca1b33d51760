#pragma once
// The frame around a close-up or a dialog, drawn as the over surface of its
// owner: eight frame pictures around the owner's rectangle grown by 6
// pixels, a header plate with a title, a Close button at the middle of the
// bottom edge and a Skip button with its panels, hidden until asked for. It
// takes pointer input wherever the pointer is, since the frame lies outside
// the owner's rectangle.

#include "implementation/BorderFrame.h"
#include "implementation/ButtonList.h"
#include "implementation/VisualItemSurface.h"

namespace lantern_works {

class BorderSurface : public VisualItemSurface {
public:
    explicit BorderSurface(const KS50::str& surfaceRoot);
    ~BorderSurface() override;

    bool IsKindOf(int32_t kind) const override;
    void SetRectangle(const KS50::TRect& rect) override;
    void Initialize() override;
    void RenderContent() override;
    void OnOwnerRectangleChanged(const KS50::TRect& rect) override;
    void OnMouseMove(const KS50::TPoint& point, bool& handled) override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void OnMouseUp(const KS50::TPoint& point, bool& handled) override;
    void OnMouseLeave() override;
    // Plays "dialog_out" and "button_click3", then asks to close.
    virtual void OnCloseClicked(const ItemButton::Ptr& button);
    virtual void OnSkipClicked(const ItemButton::Ptr& button);

    // An empty title hides the header plate and the title.
    void SetTitle(const KS50::str& text);
    void SetCloseVisible(bool visible);
    void SetSkipVisible(bool visible);

    bool IsCloseVisible() const { return closeVisible; }
    bool IsSkipVisible() const { return skipVisible; }
    const KS50::TRect& GetFrameRect() const { return frameRect; }
    // How far the frame, and the header and the Close button while they show,
    // reach above and below the owner's rectangle; the same wherever it lies.
    int32_t GetReachAbove() const;
    int32_t GetReachBelow() const;
    // All it draws: the frame's pictures, the header and the Close button.
    KS50::TRect GetDrawnRect() const;
    const ButtonList& GetButtons() const { return buttons; }
    // No arguments.
    SubscriberList& GetSkipClickedEvent() { return skipClicked; }

private:
    void Layout();
    VisualItemSet* Set(const char* name) const;
    void EnableSet(const char* name, bool enabled) const;

    SubscriberList skipClicked;
    bool skipVisible = false;
    bool closeVisible = false;
    KS50::TRect frameRect;
    ButtonList buttons;
    Image* frameImages[BorderFrame::kPieceCount] = {};
    bool laidOut = false;
};

}  // namespace lantern_works
