/*
 * Gives window scripts their global Lua functions for finding and changing windows, posting
 * messages, loading assets and playing sounds and movies. Bind registers them in a Lua state, and
 * a script call then arrives in the matching method. Lookups by name start either at the window
 * manager's top modal window or at the script's current window, so the same name can lead to
 * different windows in different functions. Loaders, the movie and the window list belong to
 * TWindowScript, to which those calls are forwarded; this class keeps nothing but the pointer to
 * it. Without a window manager or a matching window, calls do nothing or return a fallback.
 */
#include "core/winscript/WindowScriptApi.h"

#include <lua.hpp>

#include "core/files/TStringTable.h"
#include "core/foundation/TMessage.h"
#include "core/foundation/TPlatform.h"
#include "core/lua/LuaBind.h"
#include "core/lua/TLuaMessageWrapper.h"
#include "core/lua/TLuaTable.h"
#include "core/render/TRenderer.h"
#include "core/sound/TSound.h"
#include "core/sound/TSoundInstance.h"
#include "core/texture/TTexture.h"
#include "core/widgets/TButton.h"
#include "core/widgets/TImage.h"
#include "core/widgets/TLayeredWindow.h"
#include "core/widgets/TText.h"
#include "core/window/TModalWindow.h"
#include "core/window/TScreen.h"
#include "core/window/TWindowManager.h"
#include "core/window/TWindowStyle.h"
#include "core/winscript/TWindowScript.h"

namespace KS50 {

namespace {

TWindowManager* Manager() { return TWindowManager::GetInstance(); }

TModalWindow* TopModal() {
    TWindowManager* manager = Manager();
    return manager ? manager->GetTopModalWindow() : nullptr;
}

// A null root gives null, so callers can pass the result of TopModal() or GetCurrentWindow()
// without checking it first.
TWindow* Find(TWindow* root, const str& name) { return root ? root->FindChildWindow(name, -1) : nullptr; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Changes only the ASCII capitals; the bytes of a multi-byte UTF-8 character pass through as they
// are.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Lua copies the bytes, so the text may go away right after the call.
void PushStr(lua_State* L, const str& text) {
    lua_pushlstring(L, text.c_str(), static_cast<size_t>(text.byteLength()));
}

}  // namespace

// Functions bound with BindFunction take typed arguments, while those bound with BindRawFunction
// read the Lua stack themselves and return the number of results they pushed. Each binding gets
// this object's address, so the object must live as long as scripts in L can call the functions.
void TWindowScriptApi::Bind(lua_State* L) {
    using A = TWindowScriptApi;
    BindFunction(L, "RandRange", this, &A::RandRange);
    BindFunction(L, "RandFloat", this, &A::RandFloat);
    BindFunction(L, "LoaderReset", this, &A::LoaderReset);
    BindFunction(L, "_Load", this, &A::Load);
    BindFunction(L, "_Unload", this, &A::Unload);
    BindFunction(L, "PostCreate", this, &A::PostCreate);
    BindFunction(L, "GetLabel", this, &A::GetLabel);
    BindFunction(L, "_RegisterHotkey", this, &A::RegisterHotkey);
    BindFunction(L, "SetLabel", this, &A::SetLabel);
    BindFunction(L, "TagHotKey", this, &A::TagHotKey);
    BindFunction(L, "_SetBitmap", this, &A::SetBitmap);
    BindFunction(L, "SetPosition", this, &A::SetPosition);
    BindFunction(L, "PlaySound", this, &A::PlaySound);
    // Raw because SetCommand needs the Lua function itself from the stack and StripKeyFromLabel
    // returns two values.
    BindRawFunction(L, "SetCommand", this, &A::SetCommand);
    BindRawFunction(L, "StripKeyFromLabel", this, &A::StripKeyFromLabel);
    BindFunction(L, "SetWindowName", this, &A::SetWindowName);
    BindFunction(L, "FillRect", this, &A::FillRect);
    BindFunction(L, "GetTimer", this, &A::GetTimer);
    BindFunction(L, "GetConfig", this, &A::GetConfig);
    BindFunction(L, "IsEnabled", this, &A::IsEnabled);
    BindFunction(L, "DoSelectLayer", this, &A::DoSelectLayer);
    BindFunction(L, "SetWindowVisible", this, &A::SetWindowVisible);
    BindFunction(L, "GetButtonToggleState", this, &A::GetButtonToggleState);
    BindFunction(L, "SetButtonToggleState", this, &A::SetButtonToggleState);
    BindFunction(L, "PopWindow", this, &A::PopWindow);
    BindFunction(L, "RealSetFocus", this, &A::RealSetFocus);
    BindFunction(L, "StringToClipboard", this, &A::StringToClipboard);
    BindFunction(L, "UpdateWindow", this, &A::UpdateWindow);
    BindFunction(L, "PushModal", this, &A::PushModal);
    BindFunction(L, "ClearModalChildren", this, &A::ClearModalChildren);
    BindFunction(L, "GetWindowDepth", this, &A::GetWindowDepth);
    BindFunction(L, "DoPopModal", this, &A::DoPopModal);
    // HandleGetMessage and GenericCreate come from the script itself.
    BindFunction(L, "CreateNamedMessage", this, &A::CreateNamedMessage);
    BindFunction(L, "CreateCloseMessage", this, &A::CreateCloseMessage);
    // Raw because the argument may be either a table or a message, which Post tells apart by its
    // Lua type.
    BindRawFunction(L, "PostMessage", this, &A::PostMessage);
    BindRawFunction(L, "PostMessageToParent", this, &A::PostMessageToParent);
    BindFunction(L, "_GetString", this, &A::GetString);
    BindFunction(L, "_StartMovie", this, &A::StartMovie);
    BindFunction(L, "_IsMoviePlaying", this, &A::IsMoviePlaying);
    BindFunction(L, "IsMovieReady", this, &A::IsMovieReady);
    BindFunction(L, "StopMovie", this, &A::StopMovie);
    BindFunction(L, "_GetMovieVariable", this, &A::GetMovieVariable);
    BindFunction(L, "_SetMovieVariable", this, &A::SetMovieVariable);
    BindFunction(L, "ImageLoaded", this, &A::ImageLoaded);
    BindFunction(L, "DestroyWindow", this, &A::DestroyWindow);
    BindFunction(L, "DoFitToChildren", this, &A::DoFitToChildren);
}

TWindow* TWindowScriptApi::FindInTopModal(const str& name) { return Find(TopModal(), name); }

TWindow* TWindowScriptApi::FindUpFromTopModal(const str& name) {
    for (TWindow* level = TopModal(); level; level = level->GetParent()) {
        if (TWindow* found = Find(level, name)) return found;
    }
    return nullptr;
}

unsigned TWindowScriptApi::RandRange(int low, int high) {
    TPlatform* platform = TPlatform::GetInstance();
    // Without a platform the result is low itself, which still lies in the range asked for.
    return static_cast<unsigned>(platform ? platform->RandRange(low, high) : low);
}

float TWindowScriptApi::RandFloat() {
    TPlatform* platform = TPlatform::GetInstance();
    return platform ? platform->RandFloat() : 0.0f;
}

void TWindowScriptApi::LoaderReset() { mScript->ResetLoaderList(); }

void TWindowScriptApi::Load(const str& script, const str& group) { mScript->Load(script, group); }

void TWindowScriptApi::Unload(const str& script, const str& group) { mScript->Unload(script, group); }

// Finishes the current window once its children exist. The second argument is ignored.
void TWindowScriptApi::PostCreate(TLuaTable* table, const str&) {
    TWindow* window = mScript->GetCurrentWindow();
    if (!window) return;
    if (!table) {
        window->PostChildrenInit(nullptr);
        return;
    }
    // The style lives on this stack frame and is valid only during the call below.
    TWindowStyle style(table);
    window->PostChildrenInit(&style);
}

str TWindowScriptApi::GetLabel(const str& name) {
    TModalWindow* top = TopModal();
    if (!top) return str();
    TWindow* found = Find(top, name);
    // A failed lookup comes back as visible text: for the name "ok" the script gets
    // "ok_is_not_found". Only a missing top modal gives an empty string.
    if (!found) return name + "_is_not_found";
    if (TText* text = found->GetCast<TText>()) return text->GetText();
    if (TButton* button = found->GetCast<TButton>()) return button->GetLabel();
    return name + "_is_not_a_TText_window_or_TButton";
}

void TWindowScriptApi::RegisterHotkey(const str& hotkey, const str& buttonName) {
    TModalWindow* top = TopModal();
    // StripKeyFromLabel returns an empty key for a label without a marker; such a key registers
    // nothing here.
    if (!top || hotkey.byteLength() == 0) return;
    str key = hotkey;
    top->RegisterHotkey(key, buttonName);
}

void TWindowScriptApi::SetLabel(const str& name, const str& text) {
    TWindow* found = FindInTopModal(name);
    if (!found) return;
    if (TText* window = found->GetCast<TText>()) {
        window->SetText(text);
    } else if (TButton* button = found->GetCast<TButton>()) {
        button->SetLabel(text);
    }
}

// Underlines the hotkey in a label by wrapping the first match of the key's last character in a u
// tag. For the key "@s" and the label "Close" the match is at index 3, and the result is
// "Clo<u>s</u>e".
str TWindowScriptApi::TagHotKey(const str& key, const str& label, const str&) {
    const int keyLength = key.byteLength();
    if (keyLength == 0) return label;
    // The last character of the key, whole even when it is not ASCII.
    const char* keyBytes = key.c_str();
    // UTF-8 continuation bytes have the bit form 10xxxxxx, so the loop walks back over them to the
    // lead byte. For a key ending in the bytes C3 A9, start moves from A9 to C3 and c holds both.
    // The test for start > 0 keeps a malformed key from running off the front.
    int start = keyLength - 1;
    while (start > 0 && (static_cast<unsigned char>(keyBytes[start]) & 0xC0) == 0x80) --start;
    const std::string c(keyBytes + start, static_cast<size_t>(keyLength - start));
    const std::string text(label.c_str(), static_cast<size_t>(label.byteLength()));
    size_t at = std::string::npos;
    // Only ASCII letters match without regard to case. Any other character has to match byte for
    // byte.
    if (c.size() == 1 && IsAsciiLetter(c[0])) {
        for (size_t i = 0; i < text.size() && at == std::string::npos; ++i) {
            if (AsciiLower(text[i]) == AsciiLower(c[0])) at = i;
        }
    } else {
        at = text.find(c);
    }
    if (at == std::string::npos) return label;
    // The matched piece is cut from the label, not from the key, so the label keeps its own
    // capitals. The match ends within the text, so the last substr cannot go out of range.
    const std::string tagged =
        text.substr(0, at) + "<u>" + text.substr(at, c.size()) + "</u>" + text.substr(at + c.size());
    return str(tagged.c_str(), static_cast<int>(tagged.size()));
}

void TWindowScriptApi::SetBitmap(const str& name, const str& image, float scale) {
    TImage* window = TWindow::GetCast<TImage>(FindInTopModal(name));
    // The texture is fetched only once an image window is found, so a wrong name loads nothing.
    if (window) window->SetTexture(TTexture::Get(image), scale);
}

bool TWindowScriptApi::ImageLoaded(const str& name) {
    TImage* window = TWindow::GetCast<TImage>(FindInTopModal(name));
    // False covers three cases: no such window, a window that is not an image, and an image
    // without a texture.
    return window && window->GetTexture();
}

void TWindowScriptApi::SetPosition(const str& name, int x, int y) {
    TWindow* window = FindInTopModal(name);
    if (!window) return;
    TWindow* parent = window->GetParent();
    int32_t left = x;
    int32_t top = y;
    // Width and height are local copies that only feed ResolveLayout; the window's own size is not
    // set here. A window without a parent is resolved against a size of 0.
    int32_t width = window->GetWidth();
    int32_t height = window->GetHeight();
    window->ResolveLayout(left, width, parent ? parent->GetWidth() : 0, false, false);
    window->ResolveLayout(top, height, parent ? parent->GetHeight() : 0, false, false);
    window->SetPosition(left, top);
}

void TWindowScriptApi::PlaySound(const str& name) {
    if (boost::shared_ptr<TSound> sound = TSound::Get(name, true)) sound->Play(false);
}

int TWindowScriptApi::SetCommand(lua_State* L) {
    const str name = LuaBinding::TArg<str>::Read(L, 1);
    TButton* button = TWindow::GetCast<TButton>(FindInTopModal(name));
    // A missing button or a second argument that is not a function leaves the button's present
    // action in place.
    if (!button || !lua_isfunction(L, 2)) return 0;
    // TLuaFunction gets only the state, so the function is copied to the top of the stack for it,
    // even if the script passed further arguments.
    lua_pushvalue(L, 2);
    button->SetAction(new TButton::LuaAction(new TLuaFunction(L)));
    return 0;
}

// Splits a label at its first '&' into the text to show and the hotkey. "&Save" gives "Save" and
// "@S"; "A&&B" gives "A&B" and "@&", since later marks stay in the text.
int TWindowScriptApi::StripKeyFromLabel(lua_State* L) {
    const str label = LuaBinding::TArg<str>::Read(L, 1);
    const std::string text(label.c_str(), static_cast<size_t>(label.byteLength()));
    const size_t at = text.find('&');
    if (at == std::string::npos) {
        // Two values are pushed here as well, so a script can assign both results whether or not
        // the label had a marker.
        PushStr(L, label);
        lua_pushliteral(L, "");
        return 2;
    }
    std::string key;
    // The length test comes first because the '&' may be the last byte. A byte of 128 or more
    // belongs to a multi-byte character, of which one byte would be a broken key; the '&' is then
    // still removed, but the key stays empty.
    if (at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) < 128)
        key = "@" + text.substr(at + 1, 1);
    const std::string stripped = text.substr(0, at) + text.substr(at + 1);
    lua_pushlstring(L, stripped.data(), stripped.size());
    lua_pushlstring(L, key.data(), key.size());
    return 2;
}

void TWindowScriptApi::SetWindowName(const str& name) {
    if (TWindow* window = mScript->GetCurrentWindow()) window->SetName(name);
}

void TWindowScriptApi::FillRect(TLuaTable* rect, TLuaTable* colour) {
    TWindowManager* manager = Manager();
    TWindow* root = manager ? manager->GetScreen() : nullptr;
    if (!rect || !root) return;
    // A missing entry of the rectangle counts as 0.
    const auto edge = [&](double index) {
        return static_cast<int32_t>(LuaBinding::ToInteger(rect->GetNumber(index, 0.0)));
    };
    const TRect wanted(edge(1), edge(2), edge(3), edge(4));
    const TRect clipped = TRect::Intersection(wanted, root->GetScreenRect());
    // A rectangle wholly off the screen ends here, before the renderer is touched.
    if (clipped.IsEmpty()) return;
    // Without a colour table all four channels are 0, and so is a single channel that the table
    // lacks.
    const auto channel = [&](double index) {
        return colour ? static_cast<float>(colour->GetNumber(index, 0.0)) : 0.0f;
    };
    const TVec4 color(channel(1), channel(2), channel(3), channel(4));
    TRenderer* renderer = TRenderer::GetInstance();
    // The push and the pop must stay paired around the fill, or the clip would also apply to later
    // drawing.
    renderer->PushClipRect(clipped);
    renderer->FillRect(clipped, color);
    renderer->PopClipRect();
}

unsigned TWindowScriptApi::GetTimer() {
    TPlatform* platform = TPlatform::GetInstance();
    return platform ? platform->GetTimer() : 0;
}

str TWindowScriptApi::GetConfig(const str& key, const str& fallback) {
    return TPlatform::GetConfig(key, fallback);
}

bool TWindowScriptApi::IsEnabled(const str& key) { return GetBoolSetting(key); }

void TWindowScriptApi::DoSelectLayer(int layer) {
    if (TLayeredWindow* window = TWindow::GetCast<TLayeredWindow>(mScript->GetCurrentWindow()))
        window->SelectLayer(layer);
}

// Searches beyond the top modal through its parents, unlike SetLabel. The result tells whether the
// window was found, not whether its visibility changed.
bool TWindowScriptApi::SetWindowVisible(const str& name, bool show) {
    TWindow* window = FindUpFromTopModal(name);
    if (!window) return false;
    if (show) {
        window->AddFlags(kWindowVisible);
    } else {
        window->RemoveFlags(kWindowVisible);
        // Hiding a button counts as the mouse leaving it, so it does not keep its hover state
        // while hidden.
        if (TButton* button = window->GetCast<TButton>()) button->OnMouseLeave();
    }
    if (TWindowManager* manager = Manager()) manager->Invalidate();
    return true;
}

bool TWindowScriptApi::GetButtonToggleState(const str& name) {
    TButton* button = TWindow::GetCast<TButton>(FindUpFromTopModal(name));
    return button && button->GetToggleState();
}

// Does not stop at the first match as GetButtonToggleState does: every level up from the top modal
// is searched, and the button found there is set. Subtrees can overlap, so one button may be set
// more than once, each time to the same value.
void TWindowScriptApi::SetButtonToggleState(const str& name, bool on) {
    for (TWindow* level = TopModal(); level; level = level->GetParent()) {
        if (TButton* button = TWindow::GetCast<TButton>(Find(level, name))) button->SetToggleState(on);
    }
}

int TWindowScriptApi::PopWindow() {
    const int before = static_cast<int>(mScript->GetWindowCount());
    mScript->PopWindow();
    // Worked out from the count before the pop: with three windows the result is 2. With one
    // window it is 0, although TWindowScript keeps that last window in its list.
    return before - 1;
}

void TWindowScriptApi::RealSetFocus(const str& name) {
    // An unknown name passes null to SetFocus.
    if (TWindowManager* manager = Manager()) manager->SetFocus(Find(mScript->GetCurrentWindow(), name));
}

bool TWindowScriptApi::StringToClipboard(const str& text) {
    TPlatform* platform = TPlatform::GetInstance();
    return platform && platform->StringToClipboard(text);
}

void TWindowScriptApi::UpdateWindow() {
    if (TWindowManager* manager = Manager()) manager->Invalidate();
}

// The modal gets its name before it enters the stack. The unique name returned is the one to give
// to DoPopModal later, as DestroyWindow does.
str TWindowScriptApi::PushModal(const str& name) {
    TWindowManager* manager = Manager();
    if (!manager) return str();
    TModalWindow* modal = static_cast<TModalWindow*>(TModalWindow::Create());
    modal->SetName(name);
    manager->PushModal(modal);
    return modal->GetUniqueName();
}

void TWindowScriptApi::ClearModalChildren() {
    TModalWindow* top = TopModal();
    if (!top) return;
    // Tasks go before the children, so none of them is left to work on a deleted window. The modal
    // itself stays on the stack, empty and with its size and position at zero.
    top->DeleteTasks();
    top->DeleteChildren();
    top->SetSize(0, 0);
    top->SetPosition(0, 0);
}

// Counts the top modal and all its ancestors: a modal whose parent is a root window gives 2, and
// no modal gives 0.
int TWindowScriptApi::GetWindowDepth() {
    int depth = 0;
    for (TWindow* level = TopModal(); level; level = level->GetParent()) ++depth;
    return depth;
}

void TWindowScriptApi::DoPopModal(const str& name) {
    if (TWindowManager* manager = Manager()) manager->DoPopModal(name);
}

TMessage* TWindowScriptApi::CreateNamedMessage(int type, const str& name) {
    return new TMessage(type, name, nullptr);
}

TMessage* TWindowScriptApi::CreateCloseMessage() {
    TWindow* window = mScript->GetCurrentWindow();
    // The message carries the unique name of the window that is current now; later changes to the
    // window list do not alter it.
    return new TMessage(TMessage::kCloseWindow, window ? window->GetUniqueName() : str(), nullptr);
}

// Posts the last argument of the call, as the value on top of the stack is the one examined.
// Anything but a table or a message is dropped without an error.
int TWindowScriptApi::Post(lua_State* L, bool toParent) {
    TWindowManager* manager = Manager();
    // An empty stack has to be ruled out first, because index -1 refers to nothing there.
    if (!manager || lua_gettop(L) == 0) return 0;
    const int type = lua_type(L, -1);
    if (type != LUA_TTABLE && !TMessage::ReadFromLua(L, -1)) return 0;
    TLuaMessageWrapper* message = new TLuaMessageWrapper(L);
    if (toParent) {
        TModalWindow* top = manager->GetTopModalWindow();
        // The target is set before posting and is null when there is no top modal.
        message->SetWindow(top ? top->GetParent() : nullptr);
    }
    manager->PostMessage(message);
    return 0;
}

int TWindowScriptApi::PostMessage(lua_State* L) { return Post(L, false); }

int TWindowScriptApi::PostMessageToParent(lua_State* L) { return Post(L, true); }

str TWindowScriptApi::GetString(const str& label, const str& p1, const str& p2, const str& p3, const str& p4,
                                const str& p5) {
    // A leading '#' marks literal text: "#Hello" gives "Hello" without a table lookup, and the
    // parameters are not used. An empty label is fine here, since its first byte is the
    // terminator.
    if (label.c_str()[0] == '#') return label.substr(1);
    TPlatform* platform = TPlatform::GetInstance();
    TStringTable* table = platform ? platform->GetStringTable() : nullptr;
    return table ? table->GetString(label, p1, p2, p3, p4, p5) : str();
}

bool TWindowScriptApi::StartMovie(const str& fileName, bool translate, bool allowInput) {
    return mScript->StartMovie(fileName, translate, allowInput);
}

bool TWindowScriptApi::IsMoviePlaying() { return mScript->GetMovie() && mScript->GetMovie()->IsPlaying(); }

bool TWindowScriptApi::IsMovieReady() { return mScript->GetMovie() && mScript->GetMovie()->IsReady(); }

void TWindowScriptApi::StopMovie() { mScript->StopMovie(); }

str TWindowScriptApi::GetMovieVariable(const str& name, const str& fallback) {
    // IsMoviePlaying is false without a movie, so GetMovie is not null when it is used here;
    // SetMovieVariable relies on the same check.
    return IsMoviePlaying() ? mScript->GetMovie()->GetVariable(name, fallback) : fallback;
}

bool TWindowScriptApi::SetMovieVariable(const str& name, const str& value) {
    if (!IsMoviePlaying()) return false;
    mScript->GetMovie()->SetVariable(name, value);
    return true;
}

// The search starts at the script's current window, not at the top modal. A window without a
// parent is left alone.
void TWindowScriptApi::DestroyWindow(const str& name) {
    TWindowManager* manager = Manager();
    TWindow* window = Find(mScript->GetCurrentWindow(), name);
    if (!manager || !window || !window->GetParent()) return;
    // A window of the modal stack leaves it by a pop; destroyed behind the
    // stack's back, the next update would still run its tasks.
    for (TModalWindow* modal : manager->GetModalStack()) {
        if (modal == window) {
            // The pop may change the stack this loop walks over, so the function returns at once.
            manager->DoPopModal(window->GetUniqueName());
            return;
        }
    }
    // Detached from its parent first, so the tree no longer holds the window when it is handed
    // over for destruction.
    window->GetParent()->RemoveChild(window);
    manager->SafeDestroyWindow(window);
}

void TWindowScriptApi::DoFitToChildren() {
    if (TWindow* window = mScript->GetCurrentWindow()) window->FitToChildren();
}

}  // namespace KS50
