#pragma once

#include <boost/shared_ptr.hpp>
#include <list>
#include <map>
#include <set>

#include "core/foundation/TClock.h"
#include "core/foundation/TTaskList.h"
#include "core/window/TWindow.h"

namespace KS50 {

class TButton;
class TTask;

// A window that can stand on the window manager's modal stack. While it is on
// top it gets the input; it keeps the windows that capture the mouse, runs its
// windows' timers on a clock of its own (paused while another modal window
// lies on top), remembers which window should have the keyboard focus, maps
// hot keys to buttons and knows which opaque windows cover it completely.
class TModalWindow : public TWindow {
public:
    static TWindow* Create();
    static TClassIdFn ClassId() { return AsClassId(&Create); }

    TModalWindow();
    const char* GetClassName() const override { return "TModalWindow"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    ~TModalWindow() override;
    // Starts or resumes the clock.
    bool OnAdded() override;
    // Always grows to enclose the children first.
    void PostChildrenInit(TWindowStyle* style) override;
    // kCloseWindow pops the modal windows down to the one it names; a name
    // starting "http=" opens the rest through the platform.
    bool OnMessage(TMessage* message) override;
    bool OnMouseDown(TPoint* point) override;
    // Enter and Escape: the default (cancel) button acts; unless that took
    // it off the screen, the focus window gets kDefaultAction as well.
    bool OnChar(const str& text) override;
    // Hot keys press their buttons.
    bool OnKeyDown(int key, int modifiers) override;
    // Passes the focus on to the focus window.
    void OnFocus(TWindow* previous) override;
    // keyText becomes its canonical form; an empty button name removes the entry.
    virtual void RegisterHotkey(str& keyText, const str& buttonName);

    using TWindow::SetCapture;
    void SetCapture(TWindow* window);
    void ReleaseCapture(TWindow* window);
    bool IsCaptured(TWindow* window) const;
    // The windows that capture the mouse, in the order they asked.
    const std::list<TWindow*>& GetCaptureList() const { return mCaptureList; }
    // Set whenever a window leaves the capture list.
    bool IsCaptureChanged() const { return mCaptureChanged; }
    void ClearCaptureChanged() { mCaptureChanged = false; }

    // Keeps the covered flag: set while some opaque window covers the whole modal window.
    void SetCovering(TWindow* window, bool covers);
    bool IsCovering(TWindow* window) const { return mCovering.count(window) != 0; }

    TWindow* GetFocusWindow() const { return mFocusWindow; }
    void SetFocusWindow(TWindow* window);
    // A window being destroyed leaves the capture list, the focus window and the covering set.
    void ForgetWindow(TWindow* window);

    void AddTask(TTask* task);
    void RunTasks(int phase);
    void DeleteTasks();
    const boost::shared_ptr<TClock>& GetClock() const { return mClock; }

    // Lower-cased modifiers in the order shift, ctrl, alt, then the key: one
    // character upper-cased, a key name lower-cased. "@key" keeps its "@".
    static str NormalizeHotkey(const str& text);
    // The button of that name in this modal window, pressed; false when there is none.
    bool PressHotkeyButton(const str& buttonName);
    // The canonical key text's button name, empty when none.
    str GetHotkey(const str& canonicalKey) const;

private:
    std::list<TWindow*> mCaptureList;
    bool mCaptureChanged = false;
    TTaskList* mTaskList;
    TWindow* mFocusWindow = nullptr;
    std::set<TWindow*> mCovering;
    boost::shared_ptr<TClock> mClock;
    std::map<str, str> mHotkeys;
};

// Finds a modal window's default and cancel buttons, the last reachable ones
// depth first; once both are known, a child list's walk ends at its next button.
class FindDefault : public TWindowSpider {
public:
    bool Visit(TWindow* child) override;
    TButton* GetDefault() const { return mDefault; }
    TButton* GetCancel() const { return mCancel; }

private:
    TButton* mDefault = nullptr;
    TButton* mCancel = nullptr;
};

template <>
inline TClassIdFn ClassIdOf<TModalWindow>() {
    return TModalWindow::ClassId();
}

}  // namespace KS50
