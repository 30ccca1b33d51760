#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/foundation/TClassId.h"
#include "core/foundation/str.h"
#include "core/lua/TScript.h"

struct lua_State;

namespace KS50 {

class TAssetLoader;
class TLuaObjectWrapper;
class TLuaTable;
class TMessage;
class TScriptMovie;
class TWindow;
class TWindowScriptApi;

// The one script of the window system. It binds the engine's window,
// message, movie, sound and settings API into its state, makes the engine's
// window types Lua constructors and runs the window-script library. The
// game's main-loop script runs in it as a coroutine that spends its life
// parked in HandleGetMessage, where the window manager hands it messages and
// commands.
class TWindowScript : public TScript {
public:
    // Null opens a new state. GetStatus() tells whether the library ran.
    explicit TWindowScript(lua_State* state = nullptr);
    ~TWindowScript() override;

    // 0 when the library loaded and ran, else the Lua status.
    int GetStatus() const { return mStatus; }

    // Hands a message (owned from here), a command (the caller keeps the
    // handle) or both to the script: at once when the coroutine is parked,
    // else into the library's queues. A message made in Lua reaches the
    // script as the value it was made from.
    bool QueueMessage(TMessage* message, TLuaObjectWrapper* command);

    // The window list becomes exactly that window (none for null).
    void SetWindow(TWindow* window);
    void PushWindow(TWindow* window);
    // Removes the current window unless it is the only one.
    bool PopWindow();
    size_t GetWindowCount() const { return mWindowList.size(); }
    // A destroyed window leaves the list.
    void ForgetWindow(TWindow* window);
    // The parent of windows made from Lua; null with an empty list.
    TWindow* GetCurrentWindow() const { return mWindowList.empty() ? nullptr : mWindowList.back(); }

    // Whether text windows look their labels up in the string table;
    // returns the previous setting.
    bool SetStringLookup(bool on);
    bool GetStringLookup() const { return mStringLookup; }

    // Runs the loader script on the loader kept under script + ":" +
    // group (made on first use) and starts loading.
    void Load(const str& script, const str& group);
    // Deletes the loader under script + ":" + group, if any.
    void Unload(const str& script, const str& group);
    // Forgets which loaders were started; they stay loaded.
    void ResetLoaderList() { mLoaderList.clear(); }
    const std::vector<TAssetLoader*>& GetLoaderList() const { return mLoaderList; }
    TAssetLoader* GetLoader(const str& key) const;

    // A movie that plays once; false (and no movie) when the name is empty
    // or it does not start.
    bool StartMovie(const str& fileName, bool translate, bool allowInput);
    // Stops and deletes the movie, if any.
    void StopMovie();
    TScriptMovie* GetMovie() const { return mMovie.get(); }
    // The same, with the Lua stack as it was (the application is closing).
    void CloseMovie();

    // Makes Lua name(table) a constructor of the window class creator makes.
    void DefineWindowType(const str& name, TClassIdFn creator);

    // Parked: the main-loop coroutine waits in HandleGetMessage.
    bool IsParked() const;
    int GetWaitState() const { return mWaitState; }

    bool DeferCall() override;
    int Resume(int nargs) override;

    // What "_StartMovie" plays movies with; the host installs it. Without
    // one, no movie starts. Returns the previous one.
    using TMovieFactory = TScriptMovie* (*)(const str& fileName);
    static TMovieFactory SetMovieFactory(TMovieFactory factory);
    // A movie for the file from the installed factory; without one (or when
    // it makes none) a movie that never starts. Never null.
    static std::unique_ptr<TScriptMovie> MakeMovie(const str& fileName);

    // Registers the metatable of message userdata ("bwMessageMetatable") in
    // L's VM: "type" and "name" read through the message, and the message
    // belongs to Lua.
    static void InstallMessageMetatable(lua_State* L);

    enum : int { kWaitIdle = 0, kWaitInitial = 1, kWaitRunning = 2, kWaitParked = 3 };

private:
    static TWindowScript* FromUpvalue(lua_State* L);
    static int HandleGetMessageThunk(lua_State* L);
    static int GenericCreateThunk(lua_State* L);

    void BindApi();
    int RunLibrary();
    // Runs Lua text on the state that may run it now, without a handler.
    void RunQuietly(const char* text, const char* chunkName);
    // Pushes a message for the script: a Lua-made one as its own value (the
    // wrapper is deleted), null as a new kCommandOnly message.
    void PushMessage(lua_State* L, TMessage* message);

    int HandleGetMessage(lua_State* L);
    int GenericCreate(lua_State* L);
    // Adds the window to the current window and initialises it from the
    // table; a refused one is replaced by a plain window (false).
    bool Attach(const TLuaTable& table, TWindow* window);

    std::unique_ptr<TWindowScriptApi> mApi;
    std::vector<TWindow*> mWindowList;
    // Started by _Load, in start order; the map owns them.
    std::vector<TAssetLoader*> mLoaderList;
    std::map<str, std::unique_ptr<TAssetLoader>> mLoaders;
    std::map<str, TClassIdFn> mWindowTypes;
    int mWaitState = kWaitInitial;
    // The coroutine HandleGetMessage last parked.
    lua_State* mParkedThread = nullptr;
    bool mStringLookup = false;
    std::unique_ptr<TScriptMovie> mMovie;
    int mStatus = 0;
};

// One movie as scripts drive it.
class TScriptMovie {
public:
    virtual ~TScriptMovie() = default;
    virtual bool Start(bool loop, bool withFlashVars, bool keyboardToMovie) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool IsReady() const = 0;
    virtual str GetVariable(const str& name, const str& defaultValue) const = 0;
    virtual void SetVariable(const str& name, const str& value) = 0;
};

}  // namespace KS50
