#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <vector>

#include "core/widgets/TLayeredWindow.h"

struct lua_State;

namespace KS50 {

class TLuaFunction;
class TMessage;
class TSound;
class TTexture;

// Window flag bits of buttons.
enum : uint32_t {
    kButtonBeginGroup = 0x8,
    kButtonSendToParent = 0x10000,
    kButtonClose = 0x20000,
};

// The engine's push, toggle and radio button: a layered window whose four
// layers hold its state images. It follows the mouse through the states
// normal (0), pressed (1) and hover (2); a click posts kButtonPress named
// after the button and runs its action. Scripts make it as "Button"; the
// game derives its own buttons and overrides the state hooks.
class TButton : public TLayeredWindow {
public:
    enum : int { kPush = 0, kToggle = 1, kRadio = 2 };
    enum : int { kStateNormal = 0, kStatePressed = 1, kStateHover = 2, kStateActivated = 3 };

    // What a click runs besides posting the button's message.
    class Action {
    public:
        virtual ~Action() = default;
        virtual void Run(TButton* button) = 0;
    };

    // Hands a Lua function to the window script, which calls it (see
    // TButtonLuaAction.cpp). Owns the handle.
    class LuaAction : public Action {
    public:
        explicit LuaAction(TLuaFunction* function) : mFunction(function) {}
        ~LuaAction() override;
        LuaAction(const LuaAction&) = delete;
        LuaAction& operator=(const LuaAction&) = delete;
        void Run(TButton* button) override;
        TLuaFunction* GetFunction() const { return mFunction; }

    private:
        TLuaFunction* mFunction;
    };

    // The "Button" creator.
    static TWindow* Create();
    static TClassIdFn ClassId() { return AsClassId(&Create); }

    TButton();
    const char* GetClassName() const override { return "TButton"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    ~TButton() override;
    bool OnAdded() override;
    // Reads "sound", "rolloversound", "mask", "type", "scale", the flag keys
    // "sendToParent", "beginGroup", "close", "default" and "cancel", "on",
    // "graphics" (image names of layers 0 to 2, or 3 for toggles and radios),
    // "hflip", "vflip", "rotate" and "command". Children added afterwards
    // belong to every layer.
    void Init(TWindowStyle* style) override;
    void PostChildrenInit(TWindowStyle* style) override;
    bool OnMouseDown(TPoint* point) override;
    bool OnMouseUp(TPoint* point) override;
    bool OnMouseMove(TPoint* point) override;
    bool OnMouseLeave() override;

    // Activates the button: its hook, click sound, messages and action, then
    // the toggle state. True when its modal window is still on top.
    virtual bool Press();
    // Plays the state's sound and shows the state's layer.
    virtual void OnStateChange(int newState, int oldState);
    virtual void SetState(int state);

    // Posts the button's messages and runs its action; true when an action
    // ran and the button is no longer on the screen afterwards.
    bool DoAction();
    // A radio button turning on turns the other buttons of its group off.
    void SetToggleState(bool on);
    bool GetToggleState() const { return (mBits & 0x80) != 0; }
    int GetState() const { return (mBits >> 4) & 7; }
    int GetType() const { return mBits & 0xF; }
    void SetType(int type) { mBits = static_cast<uint8_t>((mBits & 0xF0) | (type & 0xF)); }
    // Takes ownership; the old action is deleted.
    void SetAction(Action* action);
    Action* GetAction() const { return mAction; }
    // The text of the text window named "label" below the button.
    void SetLabel(const str& text);
    str GetLabel();
    // The sound named name (kept in memory) for a state: kSoundClick plays
    // when the button is pressed, kSoundRollover when the mouse comes over it.
    void SetSound(int index, const str& name);
    enum : int { kSoundClick = 1, kSoundRollover = 2 };
    // Copies the texture's pixels; clicks on pixels darker than 20 in red,
    // green and blue, or beyond the mask, miss the button.
    void SetHitMask(const boost::shared_ptr<TTexture>& texture);

private:
    // OnMouseLeave when the point misses the button; true then.
    bool LeaveIfOutside(const TPoint& point);
    bool HitsMask(const TPoint& point) const;

    uint8_t mBits = 0;
    Action* mAction = nullptr;
    // By the state that plays them; slot 0 stays empty.
    boost::shared_ptr<TSound> mSounds[3];
    std::vector<uint32_t> mMask;
    int mMaskWidth = 0;
    int mMaskHeight = 0;
};

template <>
inline TClassIdFn ClassIdOf<TButton>() {
    return TButton::ClassId();
}

// Puts the button's name where the Lua function of its action can ask for
// it: the global function GetButtonName of L's VM answers it.
void SetButtonNameForLua(lua_State* L, const str& name);

// Walks a parent's children in creation order for SetToggleState: pass 0
// finds where the button's group starts, pass 1 turns the group's other
// buttons off.
class TRadioButtonSpider : public TWindowSpider {
public:
    explicit TRadioButtonSpider(TButton* button) : mButton(button) {}
    bool Visit(TWindow* child) override;
    void NextPass() { mPass = 1; }
    bool HasGroupStart() const { return mGroupStart != nullptr; }

private:
    int mPass = 0;
    bool mInGroup = false;
    TWindow* mGroupStart = nullptr;
    TButton* mButton;
};

}  // namespace KS50
