/*
 * Gives a modal window its behaviour on top of the plain window tree: keys become button presses,
 * and the focus, mouse capture and covering state of its descendants is kept in one place. TWindow
 * code finds this object by walking up the parents and calls SetCapture, ReleaseCapture and
 * SetCovering on it. A key press is turned into a canonical text, looked up in the hot-key map and
 * pressed by button name; Enter and Escape instead walk the tree with FindDefault. Tasks added
 * here go into a list that the destructor deletes.
 */
#include "core/window/TModalWindow.h"

#include <algorithm>
#include <string>

#include "core/foundation/KeyCodes.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TEvent.h"
#include "core/foundation/TMessage.h"
#include "core/foundation/TPlatform.h"
#include "core/widgets/TButton.h"
#include "core/window/TWindowManager.h"

namespace KS50 {

namespace {

str ModifierText(int modifiers) {
    str text;
    if (modifiers & kModifierShift) text += str("shift-");
    if (modifiers & kModifierControl) text += str("ctrl-");
    if (modifiers & kModifierAlt) text += str("alt-");
    return text;
}

bool IsFunctionKey(int key) { return key >= kKeyF1 && key < kKeyF1 + 12; }

}  // namespace

TWindow* TModalWindow::Create() { return new TModalWindow(); }

TModalWindow::TModalWindow() : mTaskList(new TTaskList()), mClock(TClock::Create()) {
    AddConstructionFlags(kWindowModal);
}

bool TModalWindow::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TModalWindow>() || TWindow::IsKindOf(id);
}

bool TModalWindow::IsKindOf(TClassIdInt id) const { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }

TModalWindow::~TModalWindow() {
    // Scripts learn that the window is gone.
    if (TWindowManager* manager = TWindowManager::GetInstance())
        manager->PostMessage(new TMessage(TMessage::kModalClosed, GetUniqueName(), nullptr));
    delete mTaskList;
    mTaskList = nullptr;
    mCaptureList.clear();
    mHotkeys.clear();
    mClock.reset();
    mCovering.clear();
}

bool TModalWindow::OnAdded() {
    mClock->Resume();
    return true;
}

void TModalWindow::PostChildrenInit(TWindowStyle* style) {
    FitToChildren();
    // The base class applies the style layout next, so a centred window without a style size is
    // centred by the size just fitted to its children.
    TWindow::PostChildrenInit(style);
}

bool TModalWindow::OnMessage(TMessage* message) {
    const str& name = message->GetName();
    if (message->GetType() == TMessage::kCloseWindow) {
        // Unnamed close requests are left unhandled, so DeliverMessage goes on with the focus
        // window and then the window manager.
        if (name.length() == 0) return false;
        if (TWindowManager* manager = TWindowManager::GetInstance()) manager->DoPopModal(name);
        return true;
    }
    if (name.find(str("http="), str::kAnchored, 0) != 0) return false;
    // Five is the length of "http="; the message counts as handled even when nothing follows it or
    // there is no platform.
    const str url = name.substr(5);
    TPlatform* platform = TPlatform::GetInstance();
    if (url.length() > 0 && platform) platform->OpenURL(url);
    return true;
}

bool TModalWindow::OnMouseDown(TPoint* point) {
    (void)point;
    TWindowManager* manager = TWindowManager::GetInstance();
    if (!mFocusWindow || !manager || mFocusWindow == manager->GetFocus()) return false;
    manager->SetFocus(mFocusWindow);
    return true;
}

bool TModalWindow::OnChar(const str& text) {
    const int c = text.charAt(0);
    if (c != kKeyEnter && c != kKeyEscape) return false;
    FindDefault buttons;
    ApplySpider(&buttons, false);
    TButton* button = c == kKeyEnter ? buttons.GetDefault() : buttons.GetCancel();
    if (button && button->DoAction()) return true;
    TWindow* from = mFocusWindow ? mFocusWindow : this;
    from->DeliverMessage(new TMessage(TMessage::kDefaultAction, str(), nullptr));
    return true;
}

bool TModalWindow::OnKeyDown(int key, int modifiers) {
    const str name = TPlatform::GetKeyName(key);
    // The exact modifier combination wins; "@" plus the key is tried second and matches whatever
    // modifiers are held. With Ctrl held and a key name of "S", "ctrl-S" is looked up first and
    // then "@S".
    str button = GetHotkey(NormalizeHotkey(ModifierText(modifiers) + name));
    if (button.length() == 0) button = GetHotkey(NormalizeHotkey(str("@") + name));
    if (button.length() == 0) return false;
    PressHotkeyButton(button);
    // No character follows a function key, so nothing is there to swallow.
    if (!IsFunctionKey(key)) SetHotkeyLatch(true);
    return true;
}

void TModalWindow::OnFocus(TWindow* previous) {
    (void)previous;
    TWindowManager* manager = TWindowManager::GetInstance();
    if (mFocusWindow && manager) manager->SetFocus(mFocusWindow);
}

void TModalWindow::RegisterHotkey(str& keyText, const str& buttonName) {
    // The caller's string is rewritten too, so it can be passed on to GetHotkey, which expects the
    // canonical form and does no normalizing.
    keyText = NormalizeHotkey(keyText);
    if (buttonName.length() > 0) {
        mHotkeys[keyText] = buttonName;
    } else {
        mHotkeys.erase(keyText);
    }
}

str TModalWindow::GetHotkey(const str& canonicalKey) const {
    auto it = mHotkeys.find(canonicalKey);
    return it == mHotkeys.end() ? str() : it->second;
}

// The modifiers are searched for in the whole text and appended in a fixed order, so spellings
// that differ in order or case share one map key. "Ctrl-Shift-a" is lower-cased, "shift-" ends at
// 11 and "ctrl-" at 5, the key starts at the larger, 11, and the result is "shift-ctrl-A".
str TModalWindow::NormalizeHotkey(const str& text) {
    str lower = text;
    lower.toLower();
    const std::string s(lower.c_str(), static_cast<size_t>(lower.byteLength()));
    std::string prefix;
    size_t keyStart = 0;
    if (lower.length() > 1 && s[0] == '@') {
        prefix = "@";
        keyStart = 1;
    } else {
        // The key follows the last modifier, wherever the modifiers stand.
        auto find = [&](const char* token) {
            const size_t at = s.rfind(token);
            if (at == std::string::npos) return false;
            keyStart = std::max(keyStart, at + std::char_traits<char>::length(token));
            return true;
        };
        if (find("shift-")) prefix += "shift-";
        const bool ctrl = find("ctrl-");
        // Both spellings are searched before they are combined, so keyStart passes whichever
        // stands last and "ctrl-" is added once.
        if (find("control-") || ctrl) prefix += "ctrl-";
        if (find("alt-")) prefix += "alt-";
    }
    str key(s.c_str() + keyStart, static_cast<int>(s.size() - keyStart));
    if (key.length() == 1) {
        const int c = key.charAt(0);
        if (c >= 'a' && c <= 'z') key = str(c - 'a' + 'A');
    }
    return str(prefix.c_str()) + key;
}

bool TModalWindow::PressHotkeyButton(const str& buttonName) {
    if (TButton* button = GetCast<TButton>(FindChildWindow(buttonName, -1))) return button->Press();
    LogLine(str::getFormatted("ERROR: Hot key button not found. Button:'%s'", buttonName));
    return false;
}

bool FindDefault::Visit(TWindow* child) {
    if (TButton* button = TWindow::GetCast<TButton>(child)) {
        if (mDefault && mCancel) return false;
        if (button->IsReachable()) {
            if (button->GetFlags() & kWindowDefaultButton) mDefault = button;
            if (button->GetFlags() & kWindowCancelButton) mCancel = button;
        }
    }
    child->ApplySpider(this, false);
    return true;
}

void TModalWindow::SetCapture(TWindow* window) {
    // Refusing duplicates keeps one entry per window, which is why ReleaseCapture may erase a
    // single match.
    if (!window || IsCaptured(window)) return;
    mCaptureList.push_back(window);
}

void TModalWindow::ReleaseCapture(TWindow* window) {
    auto it = std::find(mCaptureList.begin(), mCaptureList.end(), window);
    if (it == mCaptureList.end()) return;
    mCaptureChanged = true;
    mCaptureList.erase(it);
}

bool TModalWindow::IsCaptured(TWindow* window) const {
    return std::find(mCaptureList.begin(), mCaptureList.end(), window) != mCaptureList.end();
}

void TModalWindow::SetCovering(TWindow* window, bool covers) {
    if (covers) {
        mCovering.insert(window);
    } else {
        mCovering.erase(window);
    }
    // The flag follows from whether the set is empty, so one window that stops covering does not
    // clear it while another still covers.
    if (mCovering.empty()) {
        RemoveFlags(kWindowOpaque);
    } else {
        AddFlags(kWindowOpaque);
    }
}

void TModalWindow::SetFocusWindow(TWindow* window) {
    mFocusWindow = window;
    TWindowManager* manager = TWindowManager::GetInstance();
    // Moves the real focus at once when the modal window itself holds it; otherwise the new window
    // waits for OnFocus.
    if (manager && manager->GetFocus() == this) manager->SetFocus(window);
}

void TModalWindow::ForgetWindow(TWindow* window) {
    ReleaseCapture(window);
    if (mFocusWindow == window) mFocusWindow = nullptr;
    if (IsCovering(window)) SetCovering(window, false);
}

void TModalWindow::AddTask(TTask* task) { mTaskList->Add(task); }

void TModalWindow::RunTasks(int phase) { mTaskList->RunTasks(phase); }

void TModalWindow::DeleteTasks() { mTaskList->Clear(); }

}  // namespace KS50
