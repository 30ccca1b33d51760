#pragma once

#include <list>

#include "core/foundation/TClassId.h"
#include "core/foundation/str.h"

namespace KS50 {

class TLuaFunction;
class TLuaObjectWrapper;
class TMessage;
class TModalWindow;
class TScreen;
class TWindow;
class TWindowScript;
struct TEvent;

// The window system at run time: the modal stack (the screen window at the
// bottom, the top one receiving input), the root windows drawn above it, the
// keyboard focus, the message queue and the windows waiting for destruction.
// One instance, held by the platform record. Main thread only; re-entrancy is
// handled by order: messages posted during delivery go out in the same
// delivery, windows queued by destructors are destroyed in the same pass, and
// a pop while the stack is drawn ends the stack's drawing for that frame.
class TWindowManager {
public:
    TWindowManager();
    virtual ~TWindowManager();
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;

    // The platform facade's manager; null before start-up and after teardown.
    static TWindowManager* GetInstance();

    // The main window script; null before BindScript.
    TWindowScript* GetScript() const { return mScript; }
    // The script follows the top modal window, may switch "SetTopModalOnly"
    // and joins the platform's task list (which owns it).
    void BindScript(TWindowScript* script);
    // Makes a window class creatable from scripts under the name.
    void RegisterWindowType(const str& name, TClassIdFn creator);
    // The window script's switch for looking text windows' labels up in the
    // string table; returns the previous setting. Off while no script is bound.
    bool SetStringLookup(bool on);
    bool GetStringLookup() const;
    // The window script's global "gReturnValue", which closing buttons set to
    // their names.
    void SetScriptReturnValue(const str& value);
    // Opens the script's dialog file first (the Lua "DisplayDialog") with a
    // body, title and name, inside the script's coroutine.
    void DisplayDialog(const str& first, const str& body, const str& title, const str& name);

    // Pushes the screen window and sizes it to the renderer's viewport.
    void SetScreen(TScreen* screen);
    // Null before SetScreen and once the screen window is destroyed.
    TScreen* GetScreen() const { return mScreen; }

    // The modal window becomes the top: a child of the previous top (whose
    // clock pauses), with the focus.
    void PushModal(TModalWindow* modal);
    // Detaches the top modal window and queues it for destruction. The new
    // top's clock is not resumed here.
    void PopModal();
    // Pops down to the modal window with that name or unique name (nothing
    // when none has it), then resumes the top's clock.
    void DoPopModal(const str& name);
    TModalWindow* GetTopModalWindow() const;
    // Top first, the screen last.
    const std::list<TModalWindow*>& GetModalStack() const { return mModalStack; }

    // Root windows are drawn after the modal stack and offered mouse events
    // before the top modal window; a new one goes first. Returns its OnAdded.
    bool AddRootWindow(TWindow* window);
    bool RemoveRootWindow(TWindow* window);
    const std::list<TWindow*>& GetRootWindows() const { return mRootWindows; }

    // Calls the window's OnFocus; true when the focus changed.
    bool SetFocus(TWindow* window);
    TWindow* GetFocus() const { return mFocus; }

    void Invalidate() { mDirty = true; }
    bool IsDirty() const { return mDirty; }
    // Only the top modal window (and the root windows) are drawn.
    void SetTopModalOnly(bool on) { mTopModalOnly = on; }

    // Takes ownership; delivered by the next DispatchMessages.
    void PostMessage(TMessage* message);
    void DispatchMessages();
    // Messages and commands no window took, for the script; takes ownership
    // of the message (the command stays the caller's).
    void OnScriptMessage(TMessage* message, TLuaFunction* command);
    // The message held by the message userdata the handle keeps; null when
    // the value holds none. Unwraps messages made in Lua.
    static TMessage* GetMessageFromLua(const TLuaObjectWrapper* handle);

    // Queues a window that is already detached from its parent; it is
    // destroyed at the end of the update or before the next event.
    void SafeDestroyWindow(TWindow* window);
    void ProcessDestroyedWindows();
    // A window's destructor: no list of the manager keeps it.
    void ForgetWindow(TWindow* window);

    // Once per frame: the platform's tasks, the messages, the top modal
    // window's tasks and the deferred destruction. False without a facade.
    bool Update();
    // Once per frame: the modal stack from the topmost modal window that
    // covers the screen, then the root windows.
    void Draw();
    // Routes one platform event to the windows.
    void HandleEvent(TEvent* event);
    // Pops every modal window and destroys every window and message.
    void DestroyAll();

private:
    void DeliverQueued(TMessage* message);
    void HandleMouse(TEvent& event, TModalWindow* top);
    void HandleMouseLeave(TModalWindow* top);
    void HandleKey(TEvent& event, TModalWindow* top);

    TScreen* mScreen = nullptr;
    TWindowScript* mScript = nullptr;
    bool mAbortDraw = false;
    std::list<TModalWindow*> mModalStack;
    std::list<TWindow*> mDestroyQueue;
    std::list<TWindow*> mRootWindows;
    bool mTopModalOnly = false;
    bool mDirty = true;
    TWindow* mFocus = nullptr;
    std::list<TMessage*> mMessageQueue;
};

// The same, for the services that know no window manager.
TMessage* GetMessageFromLua(const TLuaObjectWrapper* handle);

}  // namespace KS50
