#pragma once

#include <cstdint>

#include "core/foundation/TClassId.h"
#include "core/foundation/str.h"

struct lua_State;

namespace KS50 {

class TWindow;

// A message between windows, widgets and scripts: a kind, a name and the window it concerns.
class TMessage {
public:
    enum Kind : int32_t {
        kGeneric = 0,
        kCloseWindow = 1,
        kDefaultAction = 2,
        kButtonPress = 3,
        kPressAnyKey = 4,
        kQuitNow = 5,
        kModalClosed = 6,
        kTextEditChanged = 7,
        kCommandOnly = 8,
        kSliderValChanged = 9,
        kSliderMouseUp = 10,
        kSliderPageUp = 11,
        kSliderPageDown = 12,
        kLowMemoryWarning = 13,
        // The first kind free for the game's own messages.
        kUserMessageBase = 1000,
    };

    // The window is not owned and may be null.
    TMessage(int32_t type, const str& name, TWindow* window) : mType(type), mName(name), mWindow(window) {}

    // A new kGeneric message without name or window; its address is the class identifier.
    static TMessage* Create();

    virtual const char* GetClassName() const { return "TMessage"; }
    virtual bool IsKindOf(TClassIdFn id) const;
    virtual bool IsKindOf(TClassIdInt id) const;
    virtual ~TMessage() = default;

    // Scripts see a message as a full userdata holding its pointer, whose
    // metatable is the registry's "bwMessageMetatable" (the window script
    // makes it; its __gc decides who deletes the message). Not copied.
    static void PushToLua(lua_State* L, TMessage* message);
    // The message held by the message userdata at index; null for anything
    // else, none and nil included.
    static TMessage* ReadFromLua(lua_State* L, int index);

    int32_t GetType() const { return mType; }
    const str& GetName() const { return mName; }
    TWindow* GetWindow() const { return mWindow; }
    // A queued message loses its target when that window is about to be destroyed.
    void SetWindow(TWindow* window) { mWindow = window; }

protected:
    int32_t mType;
    str mName;
    TWindow* mWindow;
};

template <>
inline TClassIdFn ClassIdOf<TMessage>() {
    return AsClassId(&TMessage::Create);
}

}  // namespace KS50
