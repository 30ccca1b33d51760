#pragma once

#include "core/foundation/str.h"

struct lua_State;

namespace KS50 {

class TLuaTable;
class TMessage;
class TModalWindow;
class TWindow;
class TWindowScript;

// The engine's Lua API of the window script: global functions over the
// window tree, messages, movies, sounds and settings. "The top modal" is the
// window manager's top modal window, "the current window" the script's.
class TWindowScriptApi {
public:
    explicit TWindowScriptApi(TWindowScript* script) : mScript(script) {}
    // Binds the functions into L's globals.
    void Bind(lua_State* L);

    unsigned RandRange(int low, int high);
    float RandFloat();
    void LoaderReset();
    void Load(const str& script, const str& group);
    void Unload(const str& script, const str& group);
    void PostCreate(TLuaTable* table, const str& typeName);
    str GetLabel(const str& name);
    void RegisterHotkey(const str& hotkey, const str& buttonName);
    void SetLabel(const str& name, const str& text);
    str TagHotKey(const str& key, const str& label, const str& ignored);
    void SetBitmap(const str& name, const str& image, float scale);
    void SetPosition(const str& name, int x, int y);
    void PlaySound(const str& name);
    int SetCommand(lua_State* L);
    int StripKeyFromLabel(lua_State* L);
    void SetWindowName(const str& name);
    void FillRect(TLuaTable* rect, TLuaTable* colour);
    unsigned GetTimer();
    str GetConfig(const str& key, const str& fallback);
    bool IsEnabled(const str& key);
    void DoSelectLayer(int layer);
    bool SetWindowVisible(const str& name, bool show);
    bool GetButtonToggleState(const str& name);
    void SetButtonToggleState(const str& name, bool on);
    int PopWindow();
    void RealSetFocus(const str& name);
    bool StringToClipboard(const str& text);
    void UpdateWindow();
    str PushModal(const str& name);
    void ClearModalChildren();
    int GetWindowDepth();
    void DoPopModal(const str& name);
    TMessage* CreateNamedMessage(int type, const str& name);
    TMessage* CreateCloseMessage();
    int PostMessage(lua_State* L);
    int PostMessageToParent(lua_State* L);
    str GetString(const str& label, const str& p1, const str& p2, const str& p3, const str& p4,
                  const str& p5);
    bool StartMovie(const str& fileName, bool translate, bool allowInput);
    bool IsMoviePlaying();
    bool IsMovieReady();
    void StopMovie();
    str GetMovieVariable(const str& name, const str& fallback);
    bool SetMovieVariable(const str& name, const str& value);
    bool ImageLoaded(const str& name);
    void DestroyWindow(const str& name);
    void DoFitToChildren();

private:
    // The first window with the name in the top modal's subtree.
    static TWindow* FindInTopModal(const str& name);
    // From the top modal up through its parents: the first level whose
    // subtree holds the name gives its window.
    static TWindow* FindUpFromTopModal(const str& name);
    int Post(lua_State* L, bool toParent);

    TWindowScript* mScript;
};

}  // namespace KS50
