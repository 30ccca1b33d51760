#pragma once
// The menu screen with the two ways of playing, each a picture and a text
// button. A click on any of them plays the menu's move animation; its first
// named key switches the flow to the opening screen.

#include <boost/weak_ptr.hpp>

#include "implementation/ButtonList.h"
#include "implementation/VisualItemSurface.h"

namespace lantern_works {

class KeyedAnimation;
struct KeyedAnimationEventArg;

class DifficultyChooserSurface : public VisualItemSurface {
public:
    explicit DifficultyChooserSurface(const KS50::str& surfaceRoot);
    ~DifficultyChooserSurface() override;

    bool IsKindOf(int32_t kind) const override;
    // The four buttons, and the move animation "difficulty_menu_move"
    // (required).
    void Initialize() override;
    void OnMouseMove(const KS50::TPoint& point, bool& handled) override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void OnMouseUp(const KS50::TPoint& point, bool& handled) override;

    void OnModeClicked(const ItemButton::Ptr& button);
    void OnMenuMoveKey(const KeyedAnimationEventArg& key);

    const ButtonList& GetButtons() const { return buttons; }

private:
    ButtonList buttons;
    boost::weak_ptr<KeyedAnimation> moveAnimation;
};

}  // namespace lantern_works
