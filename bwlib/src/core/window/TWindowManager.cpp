/*
 * Drives the window tree for each frame and input event, holding the modal stack (front is
 * topmost), the root windows, the focus, posted messages and windows waiting for deletion. Mouse
 * events go to captured windows, then root windows, then the top modal window; keys go to the
 * focus window. Handlers post messages, which DispatchMessages delivers afterwards. Destruction
 * has two stages: SafeDestroyWindow queues a window and cuts references to it, and
 * ProcessDestroyedWindows deletes it later, so a popped window stays valid while its callers
 * unwind.
 */
#include "core/window/TWindowManager.h"

#include <algorithm>
#include <lua.hpp>
#include <vector>

#include "core/assets/TAssetManager.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TEvent.h"
#include "core/foundation/TMessage.h"
#include "core/foundation/TPlatform.h"
#include "core/foundation/TTaskList.h"
#include "core/lua/LuaBind.h"
#include "core/lua/TLuaObjectWrapper.h"
#include "core/render/TRenderer.h"
#include "core/window/TModalWindow.h"
#include "core/window/TScreen.h"
#include "core/winscript/TWindowScript.h"

namespace KS50 {

namespace {

template <class T>
bool Contains(const std::list<T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Both bits must be set on the window itself; ancestors are not consulted, unlike
// TWindow::IsReachable.
bool IsShown(const TWindow* window) {
    return (window->GetFlags() & (kWindowEnabled | kWindowVisible)) == (kWindowEnabled | kWindowVisible);
}

// The event's screen point, moved into the window's coordinates.
TPoint InWindow(const TWindow* window, TPoint screenPoint) {
    // The point is a by-value copy, so converting it in place leaves the caller's screen point
    // intact for the next window.
    window->ScreenToWindow(screenPoint);
    return screenPoint;
}

// The text a long-bracket string literal of Lua would give: a line end
// directly after the opening bracket is dropped and every line end ("\r\n",
// "\n\r", "\r", "\n") reads as "\n".
str AsLongBracketText(const str& text) {
    const char* bytes = text.c_str();
    const int length = text.byteLength();
    std::string out;
    out.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r') {
            out.push_back(c);
            continue;
        }
        // Kept from before a pair is skipped, so a leading "\r\n" still counts as position 0 and
        // is dropped. "\r\na\n\nb" becomes "a\n\nb": the two equal characters are not a pair and
        // give two line ends.
        const int start = i;
        // Two different line-end characters in a row are one line end.
        if (i + 1 < length && (bytes[i + 1] == '\n' || bytes[i + 1] == '\r') && bytes[i + 1] != c) ++i;
        if (start > 0) out.push_back('\n');
    }
    return str(out.c_str(), static_cast<int>(out.size()));
}

}  // namespace

TWindowManager::TWindowManager() = default;

TWindowManager::~TWindowManager() { DestroyAll(); }

TWindowManager* TWindowManager::GetInstance() {
    TPlatform* platform = TPlatform::GetInstance();
    return platform ? platform->GetWindowManager() : nullptr;
}

// A null script unbinds, after which the manager works without Lua. Only the current top modal
// window is handed to a new script; windows lower in the stack are not.
void TWindowManager::BindScript(TWindowScript* script) {
    mScript = script;
    if (!script) return;
    if (TModalWindow* top = GetTopModalWindow()) script->PushWindow(top);
    BindFunction(script->GetRootState(), "SetTopModalOnly", this, &TWindowManager::SetTopModalOnly);
    if (TPlatform* platform = TPlatform::GetInstance()) platform->AddTask(script);
}

// Nothing is remembered here: a type registered while no script is bound is dropped, so BindScript
// must come first.
void TWindowManager::RegisterWindowType(const str& name, TClassIdFn creator) {
    if (mScript) mScript->DefineWindowType(name, creator);
}

bool TWindowManager::SetStringLookup(bool on) { return mScript ? mScript->SetStringLookup(on) : false; }

bool TWindowManager::GetStringLookup() const { return mScript && mScript->GetStringLookup(); }

void TWindowManager::SetScriptReturnValue(const str& value) {
    if (mScript) mScript->SetGlobalString("gReturnValue", value);
}

void TWindowManager::DisplayDialog(const str& first, const str& body, const str& title, const str& name) {
    if (!mScript) return;
    // Built as a call, not as source text: no text can end its string early.
    lua_State* L = mScript->GetState();
    const int top = lua_gettop(L);
    // The call needs the function, its table and one text at a time; each text is moved into the
    // table before the next is pushed.
    lua_checkstack(L, 4);
    lua_getglobal(L, "DisplayDialog");
    lua_createtable(L, 1, 3);
    const auto set = [L](const str& text) {
        const str value = AsLongBracketText(text);
        lua_pushlstring(L, value.c_str(), static_cast<size_t>(value.byteLength()));
    };
    set(first);
    lua_rawseti(L, -2, 1);
    set(body);
    lua_setfield(L, -2, "body");
    set(title);
    lua_setfield(L, -2, "title");
    set(name);
    lua_setfield(L, -2, "name");
    mScript->RunFunction(1, 1);
    // The saved top has meaning only for L, so it is restored only while L is still the script's
    // current state.
    if (mScript->GetState() == L) lua_settop(L, top);
}

void TWindowManager::SetScreen(TScreen* screen) {
    if (!screen) return;
    mScreen = screen;
    PushModal(screen);
    const TRect viewport = TRenderer::GetInstance()->GetViewport();
    screen->SetSize(viewport.Width(), viewport.Height());
    // PushModal has already called OnAdded once, before the viewport size was applied; this call
    // comes with the size in place.
    screen->OnAdded();
}

// The caller's window becomes a child of the previous top, takes the focus and is handed to the
// script before its OnAdded runs.
void TWindowManager::PushModal(TModalWindow* modal) {
    if (!modal) return;
    TModalWindow* previous = GetTopModalWindow();
    if (previous) {
        const std::vector<TWindow*> captured(previous->GetCaptureList().begin(),
                                             previous->GetCaptureList().end());
        // Walks a copy, since OnMouseLeave may release a capture and change the list. Windows
        // without a modal ancestor are passed over.
        for (TWindow* window : captured) {
            if (window->GetModalParent()) window->OnMouseLeave();
        }
    }
    mModalStack.push_front(modal);
    if (previous) {
        previous->AddChild(modal, false);
        // PopModal does not undo this pause; DoPopModal resumes the clock of whichever window ends
        // up on top.
        previous->GetClock()->Pause();
    }
    TWindow* previousFocus = mFocus;
    // Set before OnFocus runs, so a handler that moves the focus elsewhere has the last word.
    mFocus = modal;
    modal->OnFocus(previousFocus);
    if (mScript) mScript->SetWindow(modal);
    modal->OnAdded();
    // Tested after OnAdded, which may have set a size. Only the width decides: a 0 by 50 window
    // under an 800 by 600 parent becomes 800 by 600.
    if (modal->GetWidth() == 0 && modal->GetParent())
        modal->SetSize(modal->GetParent()->GetWidth(), modal->GetParent()->GetHeight());
    Invalidate();
}

void TWindowManager::PopModal() {
    if (mModalStack.empty()) return;
    TModalWindow* top = mModalStack.front();
    if (TWindow* parent = top->GetParent()) parent->RemoveChild(top);
    // Only queued here, so top can still be used for the rest of this method.
    SafeDestroyWindow(top);
    mModalStack.pop_front();
    top->DeleteTasks();
    TModalWindow* next = GetTopModalWindow();
    if (mScript) mScript->SetWindow(next);
    if (next) {
        TWindow* previousFocus = mFocus;
        mFocus = next;
        next->OnFocus(previousFocus);
    }
    // The walk starts at top's children, so top itself gets no OnModalPopped from it.
    TModalPoppedSpider popped;
    top->ApplySpider(&popped, false);
    Invalidate();
    // Tells a Draw in progress to stop, because the list node its iterator stands on may have just
    // been erased.
    mAbortDraw = true;
}

void TWindowManager::DoPopModal(const str& name) {
    // Checked up front so that an unknown name pops nothing instead of emptying the stack. With C,
    // B, A from the top, "B" pops C and then B, leaving A.
    const bool named = std::any_of(mModalStack.begin(), mModalStack.end(), [&](TModalWindow* modal) {
        return modal->GetName() == name || modal->GetUniqueName() == name;
    });
    while (named && !mModalStack.empty()) {
        TModalWindow* top = mModalStack.front();
        const bool last = top->GetName() == name || top->GetUniqueName() == name;
        PopModal();
        if (last) break;
    }
    if (TModalWindow* top = GetTopModalWindow()) top->GetClock()->Resume();
}

TModalWindow* TWindowManager::GetTopModalWindow() const {
    return mModalStack.empty() ? nullptr : mModalStack.front();
}

bool TWindowManager::AddRootWindow(TWindow* window) {
    if (!window) return false;
    // Adding a listed window again moves it to the front instead of listing it twice, so one erase
    // in RemoveRootWindow is enough.
    mRootWindows.remove(window);
    mRootWindows.push_front(window);
    return window->OnAdded();
}

// Only unlists the window. It is not deleted, and DestroyAll will no longer delete it either.
bool TWindowManager::RemoveRootWindow(TWindow* window) {
    auto it = std::find(mRootWindows.begin(), mRootWindows.end(), window);
    if (it == mRootWindows.end()) return false;
    mRootWindows.erase(it);
    return true;
}

bool TWindowManager::SetFocus(TWindow* window) {
    TWindow* previous = mFocus;
    mFocus = window;
    if (window) window->OnFocus(previous);
    // Compared after OnFocus, so the answer reflects where the focus ended up: a handler that
    // gives it back to the previous window yields false.
    return mFocus != previous;
}

// The queue owns the message from here on; whatever is still queued at shutdown is deleted by
// DestroyAll.
void TWindowManager::PostMessage(TMessage* message) {
    if (message) mMessageQueue.push_back(message);
}

void TWindowManager::DispatchMessages() {
    while (!mMessageQueue.empty()) {
        TMessage* message = mMessageQueue.front();
        // Removed before delivery, so a handler may post or dispatch again without meeting the
        // same message twice. Messages posted meanwhile are delivered by this same loop.
        mMessageQueue.pop_front();
        DeliverQueued(message);
    }
}

void TWindowManager::DeliverQueued(TMessage* message) {
    if (message->GetType() == TMessage::kQuitNow) {
        delete message;
        if (TPlatform* platform = TPlatform::GetInstance()) platform->Quit();
        return;
    }
    TWindow* from = message->GetWindow();
    // A message without a window, or whose window was destroyed while it waited, goes to the focus
    // window, else to the top modal window.
    if (!from) from = mFocus ? mFocus : GetTopModalWindow();
    if (from) {
        // DeliverMessage takes ownership, so the message must not be touched after this call.
        from->DeliverMessage(message);
    } else {
        delete message;
    }
}

void TWindowManager::OnScriptMessage(TMessage* message, TLuaFunction* command) {
    if (mScript) {
        mScript->QueueMessage(message, command);
        return;
    }
    LogLine(str::getFormatted(
        "TWindowManager::OnScriptMessage dumps message[%p] command[%p] without processing [no script]",
        message, command));
    delete message;
}

TMessage* TWindowManager::GetMessageFromLua(const TLuaObjectWrapper* handle) {
    if (!handle) return nullptr;
    lua_State* L = handle->GetState();
    // The pushed value is popped again below, leaving the Lua stack as it was.
    handle->Push(L);
    TMessage* message = TMessage::ReadFromLua(L, -1);
    lua_pop(L, 1);
    return message;
}

TMessage* GetMessageFromLua(const TLuaObjectWrapper* handle) {
    return TWindowManager::GetMessageFromLua(handle);
}

void TWindowManager::SafeDestroyWindow(TWindow* window) {
    if (!window) return;
    if (Contains(mDestroyQueue, window)) {
        LogLine(str::getFormatted("Warning:: Calling SafeDestroyWindow twice on the same window[%p:%s]",
                                  window, window->GetName()));
    } else {
        mDestroyQueue.push_back(window);
    }
    // Climbs from each message's window, so messages for descendants lose their target too. If a
    // button inside the window has one queued, the climb from button to window finds the match and
    // clears it.
    for (TMessage* message : mMessageQueue) {
        for (TWindow* w = message->GetWindow(); w; w = w->GetParent()) {
            if (w == window) {
                message->SetWindow(nullptr);
                break;
            }
        }
    }
    for (TModalWindow* modal : mModalStack) modal->ReleaseCapture(window);
}

void TWindowManager::ProcessDestroyedWindows() {
    // Update calls this each time, so without the early return every update would call Invalidate.
    if (mDestroyQueue.empty()) return;
    // Destructors may queue more windows; they go in this same pass.
    while (!mDestroyQueue.empty()) {
        TWindow* window = mDestroyQueue.front();
        // Off the queue before the delete, so no freed pointer is listed while the destructor
        // runs.
        mDestroyQueue.pop_front();
        delete window;
    }
    Invalidate();
}

void TWindowManager::ForgetWindow(TWindow* window) {
    if (mFocus == window) mFocus = nullptr;
    if (mScript) mScript->ForgetWindow(window);
    // The screen can be popped like any modal window.
    if (mScreen == window) mScreen = nullptr;
    // A destroyed root window must not be drawn or offered events.
    mRootWindows.remove(window);
    // Matches this exact window only, with no climb through parents as in SafeDestroyWindow.
    for (TMessage* message : mMessageQueue) {
        if (message->GetWindow() == window) message->SetWindow(nullptr);
    }
    for (TModalWindow* modal : mModalStack) modal->ForgetWindow(window);
}

// Messages posted by the platform's tasks are delivered before the top modal window's tasks run;
// those posted by the latter wait for the next dispatch. Deletion comes last, after the tasks have
// finished with their windows.
bool TWindowManager::Update() {
    TPlatform* platform = TPlatform::GetInstance();
    if (!platform) return false;
    if (TTaskList* tasks = platform->GetTaskList()) tasks->RunTasks(0);
    DispatchMessages();
    if (TModalWindow* top = GetTopModalWindow()) top->RunTasks(0);
    ProcessDestroyedWindows();
    return true;
}

void TWindowManager::Draw() {
    mAbortDraw = false;
    if (mModalStack.empty()) return;
    TPlatform* platform = TPlatform::GetInstance();
    if (platform && platform->IsDrawingEnabled()) {
        if (TTaskList* tasks = platform->GetTaskList()) tasks->RunTasks(1);
        if (TModalWindow* top = GetTopModalWindow()) top->RunTasks(1);
    }
    // The tasks above may have popped a window and set this; left set, it would end the drawing
    // loop after one window.
    mAbortDraw = false;
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer->BeginDraw()) return;
    renderer->ClearDepthBuffer();
    // Cleared only once BeginDraw has succeeded, so a refused frame stays dirty, and before any
    // window draws, so a mark made while drawing is kept.
    mDirty = false;

    // The stack is tested for emptiness again below because the tasks run above may have popped
    // its last window.
    if (mTopModalOnly) {
        if (TModalWindow* top = GetTopModalWindow()) top->DrawTree();
    } else if (!mModalStack.empty()) {
        // Drawing starts at the topmost modal window that something opaque
        // covers and that spans the screen; without a screen window, none does.
        auto start = std::prev(mModalStack.end());
        if (mScreen) {
            const TRect screenRect = mScreen->GetScreenRect();
            // Searches from the top down. With C, B, A from the top and B qualifying, B and then C
            // are drawn and A is skipped; with no match, drawing starts at the bottom window.
            for (auto it = mModalStack.begin(); it != mModalStack.end(); ++it) {
                if (((*it)->GetFlags() & kWindowOpaque) && (*it)->GetScreenRect().Encloses(screenRect)) {
                    start = it;
                    break;
                }
            }
        }
        for (auto it = start;; --it) {
            (*it)->DrawTree();
            // A pop while drawing leaves the rest of the stack for the next frame.
            if (mAbortDraw || it == mModalStack.begin()) break;
        }
    }

    // Drawn after the modal windows and therefore over them, even when a pop cut the loop short.
    for (TWindow* root : mRootWindows) root->DrawTree();
    renderer->EndDraw(true);
}

void TWindowManager::HandleEvent(TEvent* event) {
    if (!event) return;
    if (TAssetManager* assets = TAssetManager::GetInstance()) assets->ServiceLoader();
    DispatchMessages();
    if (event->type == kEventCloseRequest && mScript) mScript->Resume(0);
    ProcessDestroyedWindows();
    // Fetched only after the messages, the script and the deletions have run, since each of them
    // can change the stack.
    TModalWindow* top = GetTopModalWindow();
    if (!top) return;
    // The handlers rewrite the point for each target, so they work on a copy and the caller's
    // event stays as it was.
    TEvent copy = *event;
    switch (copy.type) {
        case kEventMouseDown:
        case kEventMouseExtended:
        case kEventMouseUp:
        case kEventMouseMove:
        case kEventPointer:
            HandleMouse(copy, top);
            break;
        case kEventMouseLeave:
            HandleMouseLeave(top);
            break;
        case kEventKeyDown:
        case kEventKeyUp:
        case kEventCharacter:
            HandleKey(copy, top);
            break;
        case kEventActivate:
            break;
        default:
            DispatchMessages();
            top->HandleEvent(&copy);
            break;
    }
}

void TWindowManager::HandleMouse(TEvent& event, TModalWindow* top) {
    const TPoint screenPoint = event.point;
    TPlatform* platform = TPlatform::GetInstance();
    const bool relative = platform && platform->IsRelativeMouseMode();
    const bool relativeMove = relative && event.type == kEventMouseMove;

    // Captured windows come first, wherever the pointer is.
    const std::vector<TWindow*> captured(top->GetCaptureList().begin(), top->GetCaptureList().end());
    // Reset so that it reports only changes made during this loop; once it is set, each window in
    // the copy is checked against the live list before use.
    top->ClearCaptureChanged();
    for (TWindow* window : captured) {
        if (top->IsCaptureChanged() && !top->IsCaptured(window)) continue;
        // A captured window that the pointer has left is told so first. If it keeps its capture it
        // still gets the event; if it lets go, it is skipped.
        if (!relative && !window->GetScreenRect().Contains(screenPoint)) {
            window->OnMouseLeave();
            if (!top->IsCaptured(window)) {
                if (GetTopModalWindow() != top) break;
                continue;
            }
        }
        // A window at screen position (100, 50) sees (130, 70) as (30, 20). A relative move of (3,
        // -2) is passed unchanged, since conversion would subtract the window's origin from it.
        event.point = relativeMove ? screenPoint : InWindow(window, screenPoint);
        if (window->HandleEvent(&event) || GetTopModalWindow() != top) {
            DispatchMessages();
            return;
        }
    }
    event.point = screenPoint;
    // Relative moves reach captured windows only, as no window can be looked up under such a
    // point.
    if (relativeMove) {
        DispatchMessages();
        return;
    }

    const std::vector<TWindow*> roots(mRootWindows.begin(), mRootWindows.end());
    for (TWindow* root : roots) {
        // Membership is checked before the pointer is used, because an earlier root's handler may
        // have removed this one.
        if (!Contains(mRootWindows, root) || !IsShown(root)) continue;
        // FindWindowAt falls back to the root itself, so a shown root is offered the event even
        // when no child is hit.
        TWindow* target = root->FindWindowAt(InWindow(root, screenPoint), -1);
        event.point = InWindow(target, screenPoint);
        if (target->HandleEvent(&event)) {
            DispatchMessages();
            return;
        }
    }

    TWindow* target = top->FindWindowAt(InWindow(top, screenPoint), -1);
    event.point = InWindow(target, screenPoint);
    // A release nobody handled becomes a "press any key" message; with no window set, it goes to
    // the focus window first.
    if (!target->HandleEvent(&event) && event.type == kEventMouseUp)
        PostMessage(new TMessage(TMessage::kPressAnyKey, str("mouse:up"), nullptr));
    DispatchMessages();
}

void TWindowManager::HandleMouseLeave(TModalWindow* top) {
    const std::vector<TWindow*> captured(top->GetCaptureList().begin(), top->GetCaptureList().end());
    for (TWindow* window : captured) {
        // A handler may push or pop a modal window, and the remaining captures belong to one that
        // is no longer on top.
        if (GetTopModalWindow() != top) break;
        if (top->IsCaptured(window)) window->OnMouseLeave();
    }
    DispatchMessages();
}

void TWindowManager::HandleKey(TEvent& event, TModalWindow* top) {
    if (TWindow* focus = mFocus) {
        if (!focus->HandleEvent(&event) && event.type == kEventKeyDown) {
            // The key travels as an unsigned parameter; below zero it names a function key.
            const int32_t key = static_cast<int32_t>(event.param);
            // A parameter of 0xffffffff reads as -1 and takes the "key:" form; 65 takes the "raw:"
            // form.
            const str name = key < 0 ? str("key:") + TPlatform::GetKeyName(key) : str("raw:") + key;
            PostMessage(new TMessage(TMessage::kPressAnyKey, name, nullptr));
        }
    } else {
        // Without a focus window the top modal window gets the key, and declining it posts
        // nothing.
        top->HandleEvent(&event);
    }
    DispatchMessages();
}

void TWindowManager::DestroyAll() {
    while (!mModalStack.empty()) PopModal();
    // Deletes the popped modal windows before the roots, while the message queue still exists for
    // ForgetWindow to clear.
    ProcessDestroyedWindows();
    std::list<TWindow*> roots;
    // Swapped out first, so a destructor that leads to ForgetWindow cannot erase from the list
    // being walked.
    roots.swap(mRootWindows);
    for (TWindow* root : roots) delete root;
    std::list<TMessage*> messages;
    messages.swap(mMessageQueue);
    for (TMessage* message : messages) delete message;
}

}  // namespace KS50
