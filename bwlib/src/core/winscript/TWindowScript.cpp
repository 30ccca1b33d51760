/*
 * Runs the window script, a Lua coroutine that waits for messages and builds windows from tables.
 * HandleGetMessage parks the coroutine by yielding; QueueMessage and DeferCall resume it with a
 * message or command, or put the work into Lua queues when it is not parked. DefineWindowType
 * generates Lua constructors that tag a table with its type; GenericCreate reads the tag, makes
 * the window and hands it to Attach, which adds it to the current parent and makes it the next
 * parent. Asset loaders and one movie are held here too.
 */
#include "core/winscript/TWindowScript.h"

#include <algorithm>
#include <cstring>
#include <lua.hpp>

#include "core/foundation/LogLine.h"
#include "core/foundation/TMessage.h"
#include "core/lua/LuaBind.h"
#include "core/lua/LuaState.h"
#include "core/lua/TLuaMessageWrapper.h"
#include "core/lua/TLuaTable.h"
#include "core/preload/TAssetLoader.h"
#include "core/widgets/TButton.h"
#include "core/widgets/TImage.h"
#include "core/widgets/TSlider.h"
#include "core/widgets/TText.h"
#include "core/widgets/TTextEdit.h"
#include "core/window/TWindow.h"
#include "core/window/TWindowStyle.h"
#include "core/winscript/WindowScriptApi.h"
#include "window_script_library_bc.h"

namespace KS50 {

namespace {

TWindowScript::TMovieFactory gMovieFactory = nullptr;

const char kMetatableKey[] = "bwMessageMetatable";

// __index of message userdata: "type" and "name", nothing else.
int MessageIndex(lua_State* L) {
    TMessage* message = TMessage::ReadFromLua(L, 1);
    if (!message) return luaL_error(L, "the message was deleted");
    const char* key = lua_tostring(L, 2);
    if (!key) return 0;
    if (std::strcmp(key, "type") == 0) {
        lua_pushnumber(L, message->GetType());
        return 1;
    }
    if (std::strcmp(key, "name") == 0) {
        const str& name = message->GetName();
        lua_pushlstring(L, name.c_str(), static_cast<size_t>(name.byteLength()));
        return 1;
    }
    return 0;
}

// A message pushed to Lua belongs to Lua. The userdata forgets it as it
// goes, so nothing reads or deletes it again.
int MessageGc(lua_State* L) {
    if (TMessage* message = TMessage::ReadFromLua(L, 1)) {
        *static_cast<TMessage**>(lua_touserdata(L, 1)) = nullptr;
        delete message;
    }
    return 0;
}

}  // namespace

TWindowScript::TMovieFactory TWindowScript::SetMovieFactory(TMovieFactory factory) {
    const TMovieFactory previous = gMovieFactory;
    gMovieFactory = factory;
    return previous;
}

namespace {

// What a game gets where no movie can be made: it never plays, and its
// variables keep their defaults.
class TStillMovie : public TScriptMovie {
public:
    bool Start(bool, bool, bool) override { return false; }
    void Stop() override {}
    bool IsPlaying() const override { return false; }
    bool IsReady() const override { return false; }
    str GetVariable(const str&, const str& defaultValue) const override { return defaultValue; }
    void SetVariable(const str&, const str&) override {}
};

}  // namespace

// Falls back to a TStillMovie when there is no factory or the factory returns null, so the result
// is not null and callers need no check.
std::unique_ptr<TScriptMovie> TWindowScript::MakeMovie(const str& fileName) {
    std::unique_ptr<TScriptMovie> movie(gMovieFactory ? gMovieFactory(fileName) : nullptr);
    if (!movie) movie.reset(new TStillMovie());
    return movie;
}

TWindowScript::TWindowScript(lua_State* state) : TScript(state), mApi(new TWindowScriptApi(this)) {
    BindApi();
    // The generated constructors name Creating and DoWindow, which Lua looks up only when a
    // constructor is called, so these definitions can come before the library runs.
    DefineWindowType("Slider", TSlider::ClassId());
    DefineWindowType("Bitmap", TImage::ClassId());
    DefineWindowType("Button", TButton::ClassId());
    DefineWindowType("Text", TText::ClassId());
    DefineWindowType("TextEdit", TTextEdit::ClassId());
    DefineWindowType("Window", TWindow::ClassId());
    InstallMessageMetatable(mRootState);
    mStatus = RunLibrary();
}

TWindowScript::~TWindowScript() {
    mMovie.reset();
    // The loaders go before the state: their assets may hold Lua handles.
    if (mState) lua_gc(mState, LUA_GCCOLLECT, 0);
    mLoaderList.clear();
    mLoaders.clear();
}

void TWindowScript::Load(const str& script, const str& group) {
    const str key = script + ":" + group;
    // A new key gets a null entry here, which the next test fills. Loading "ui" with group "menu"
    // twice finds the key "ui:menu" again and reruns the script in the same loader, so the list
    // gets no duplicate.
    std::unique_ptr<TAssetLoader>& loader = mLoaders[key];
    if (!loader) {
        loader.reset(new TAssetLoader());
        mLoaderList.push_back(loader.get());
    }
    loader->RunScript(script, group);
    loader->Start();
}

void TWindowScript::Unload(const str& script, const str& group) {
    auto found = mLoaders.find(script + ":" + group);
    if (found == mLoaders.end()) return;
    // The list must not keep a deleted loader.
    mLoaderList.erase(std::remove(mLoaderList.begin(), mLoaderList.end(), found->second.get()),
                      mLoaderList.end());
    mLoaders.erase(found);
}

TAssetLoader* TWindowScript::GetLoader(const str& key) const {
    auto found = mLoaders.find(key);
    return found == mLoaders.end() ? nullptr : found->second.get();
}

TWindowScript* TWindowScript::FromUpvalue(lua_State* L) {
    return static_cast<TWindowScript*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int TWindowScript::HandleGetMessageThunk(lua_State* L) { return FromUpvalue(L)->HandleGetMessage(L); }

int TWindowScript::GenericCreateThunk(lua_State* L) { return FromUpvalue(L)->GenericCreate(L); }

void TWindowScript::BindApi() {
    lua_State* L = mRootState;
    mApi->Bind(L);
    // The two that reach into the coroutine itself.
    lua_checkstack(L, 2);
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &TWindowScript::HandleGetMessageThunk, 1);
    lua_setglobal(L, "HandleGetMessage");
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &TWindowScript::GenericCreateThunk, 1);
    lua_setglobal(L, "GenericCreate");
}

void TWindowScript::InstallMessageMetatable(lua_State* L) {
    lua_checkstack(L, 2);
    lua_newtable(L);
    lua_pushcfunction(L, &MessageGc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, &MessageIndex);
    lua_setfield(L, -2, "__index");
    // Scripts see no metatable, so they cannot call the collector themselves.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setfield(L, LUA_REGISTRYINDEX, kMetatableKey);
}

int TWindowScript::RunLibrary() {
    lua_State* L = mRootState;
    const int top = lua_gettop(L);
    int status = LoadEmbeddedChunk(L, luaJIT_BC_window_script_library, luaJIT_BC_window_script_library_SIZE,
                                   "gScreenInit");
    if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
    if (status != 0) {
        const char* text = lua_tostring(L, -1);
        LogLine(str::sprintf("The window-script library failed: %s", text ? text : "(no message)"));
    }
    lua_settop(L, top);
    return status;
}

void TWindowScript::DefineWindowType(const str& name, TClassIdFn creator) {
    // A name that is not an identifier would make the text something else.
    const char* bytes = name.c_str();
    bool identifier = name.byteLength() > 0 && !(bytes[0] >= '0' && bytes[0] <= '9');
    for (int i = 0; identifier && i < name.byteLength(); ++i) {
        const char c = bytes[i];
        identifier = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    if (!identifier) {
        LogLine(str::getFormatted("DefineWindowType: '%s' is not a Lua name", name));
        return;
    }
    // For Button this defines Button(table), which tags the table with typename 'Button' and
    // returns a function that calls DoWindow on it later. GenericCreate uses the tag to find the
    // creator stored below.
    RunQuietly(
        str::getFormatted("function %s( table )\tCreating( '%s', table );\ttable.typename='%s';\n\treturn "
                          "function() DoWindow( table ) end end;",
                          name, name, name)
            .c_str(),
        "DefineWindowType");
    mWindowTypes[name] = creator;
}

void TWindowScript::RunQuietly(const char* text, const char* chunkName) {
    lua_State* W = CallState();
    const int top = lua_gettop(W);
    lua_checkstack(W, 2);
    // Load and run errors are dropped here without a log entry or a result; the settop below
    // removes their message.
    if (luaL_loadbuffer(W, text, std::strlen(text), chunkName) == 0) lua_pcall(W, 0, 0, 0);
    lua_settop(W, top);
}

bool TWindowScript::IsParked() const {
    // All three conditions matter. A wait begun in a coroutine that the script created itself
    // records that thread, not the one Resume drives, and a coroutine that yielded for another
    // reason has not set the parked state.
    return mWaitState == kWaitParked && mParkedThread == GetState() && IsSuspended();
}

// Leaves one value on L and takes the message over in each case: null becomes a fresh kCommandOnly
// message, a TLuaMessageWrapper is unpacked to the Lua value it holds and then deleted, and
// anything else goes to Lua as userdata, which MessageGc deletes later.
void TWindowScript::PushMessage(lua_State* L, TMessage* message) {
    lua_checkstack(L, 2);
    if (!message) {
        TMessage::PushToLua(L, new TMessage(TMessage::kCommandOnly, str(), nullptr));
    } else if (message->IsKindOf(ClassIdOf<TLuaMessageWrapper>())) {
        static_cast<TLuaMessageWrapper*>(message)->GetLuaMessage().Push(L);
        delete message;
    } else {
        TMessage::PushToLua(L, message);
    }
}

// When the coroutine is parked, the arguments become the results of its waiting HandleGetMessage
// call: one for a message, two with a command. Otherwise they go to two separate Lua queues, and a
// null message is skipped there. The command is only pushed, not deleted.
bool TWindowScript::QueueMessage(TMessage* message, TLuaObjectWrapper* command) {
    if (IsParked()) {
        lua_State* L = GetState();
        PushMessage(L, message);
        int count = 1;
        if (command) {
            lua_checkstack(L, 1);
            command->Push(L);
            ++count;
        }
        if (Resume(count) != LUA_YIELD) mWaitState = kWaitIdle;
        return true;
    }
    lua_State* W = CallState();
    if (message) {
        PushMessage(W, message);
        // The chunk of text runs without arguments, so the value reaches it through a temporary
        // global, which the chunk clears to avoid keeping the message alive.
        lua_setglobal(W, "gMessageToQueue");
        RunQuietly("table.insert(gMessageQueue,gMessageToQueue); gMessageToQueue=nil;", "QueueMessage");
    }
    if (command) {
        lua_checkstack(W, 1);
        command->Push(W);
        lua_setglobal(W, "gMessageCommand");
        RunQuietly("table.insert(gCommandQueue,gMessageCommand); gMessageCommand=nil;", "QueueMessage");
    }
    return true;
}

// Expects the function to defer on top of GetState()'s stack and consumes it.
bool TWindowScript::DeferCall() {
    lua_State* L = GetState();
    if (IsParked()) {
        // The library takes it as a command without a message.
        lua_checkstack(L, 1);
        lua_pushnil(L);
        // Turns function, nil into nil, function: the order of message, then command, that
        // QueueMessage uses.
        lua_insert(L, -2);
        return Resume(2) == LUA_YIELD;
    }
    lua_State* W = CallState();
    if (W != L) lua_xmove(L, W, 1);
    lua_setglobal(W, "__injectfunction_temp");
    RunQuietly("table.insert(gCommandQueue,__injectfunction_temp); __injectfunction_temp = nil;",
               "InjectFunction deferring a command");
    return true;
}

int TWindowScript::Resume(int nargs) {
    // Leaving the parked state first makes IsParked false while the coroutine runs, so a message
    // sent from inside it is queued instead of resuming a running coroutine. An idle state stays
    // idle.
    if (mWaitState != kWaitIdle) mWaitState = kWaitRunning;
    const int status = TScript::Resume(nargs);
    if (status != LUA_YIELD) return status;

    // Work the coroutine asked to have done outside itself (the movie calls).
    lua_State* R = mRootState;
    lua_checkstack(R, 3);
    lua_getglobal(R, "gDeferredCommand");
    if (!lua_isfunction(R, -1)) {
        lua_pop(R, 1);
        return status;
    }
    // Cleared before the call, so that the same command is not run again at the next yield and the
    // command may set a new one.
    lua_pushnil(R);
    lua_setglobal(R, "gDeferredCommand");
    lua_getglobal(R, "_ALERT");
    lua_insert(R, -2);
    // The stack is _ALERT, command, so index -2 makes _ALERT the error handler. A failure is
    // turned into nil, and the coroutine receives one value either way.
    if (lua_pcall(R, 0, 1, -2) != 0) {
        lua_pop(R, 1);
        lua_pushnil(R);
    }
    lua_remove(R, -2);
    lua_State* L = GetState();
    lua_xmove(R, L, 1);
    // The value becomes the result of the coroutine's yield. The recursion goes on until a yield
    // leaves no command or the coroutine ends.
    return Resume(1);
}

int TWindowScript::HandleGetMessage(lua_State* L) {
    if (lua_pushthread(L)) {
        lua_pop(L, 1);
        return luaL_error(L, "HandleGetMessage waits only inside the window script's coroutine");
    }
    lua_pop(L, 1);
    if (lua_gettop(L) >= 1 && lua_isnumber(L, 1)) {
        Schedule(static_cast<int32_t>(LuaBinding::ToInteger(lua_tonumber(L, 1))), 1);
    } else {
        Unschedule();
    }
    // The wait is recorded first because nothing after lua_yield runs here; the script continues
    // with the values passed to Resume.
    mWaitState = kWaitParked;
    mParkedThread = L;
    lua_getglobal(L, "gYieldResult");
    return lua_yield(L, 1);
}

int TWindowScript::GenericCreate(lua_State* L) {
    if (!lua_istable(L, 1)) return 0;
    lua_settop(L, 1);
    lua_pushvalue(L, 1);
    const TLuaTable table(L);
    str typeName;
    {
        TWindowStyle style(&table);
        // The lookup follows the default style chain, so a table without its own typename may take
        // one from there. An unknown name creates nothing and logs nothing.
        typeName = style.GetString("typename", str());
    }
    auto found = mWindowTypes.find(typeName);
    if (found == mWindowTypes.end() || !found->second) return 0;
    TWindow* window = TWindow::CreateFromClassId(found->second);
    if (!window) return 0;
    window->AddFlags(kWindowInitPending | kWindowPostInitPending);
    Attach(table, window);
    return 0;
}

bool TWindowScript::Attach(const TLuaTable& table, TWindow* window) {
    TWindow* parent = GetCurrentWindow();
    if (!parent) {
        LogLine(str::getFormatted("A window of type %s has no window to go into", window->GetClassName()));
        delete window;
        return false;
    }
    // Added before Init, since layout values such as kCenter are measured against the parent.
    // Putting the window on mWindowList afterwards makes it the parent of the windows created
    // next, until PopWindow.
    if (parent->AddChild(window, true)) {
        TWindowStyle style(&table);
        window->Init(&style);
        mWindowList.push_back(window);
        RunQuietly(
            str::sprintf("gDialogWidth = %d; gDialogHeight= %d ;", window->GetWidth(), window->GetHeight())
                .c_str(),
            "Attach");
        return true;
    }
    // The refused window is queued for destruction already; a plain window
    // takes its place so that the table's children still get a parent.
    window->RemoveFlags(kWindowInitPending | kWindowPostInitPending);
    TWindow* plain = TWindow::Create();
    plain->AddFlags(kWindowInitPending | kWindowPostInitPending);
    Attach(table, plain);
    return false;
}

void TWindowScript::SetWindow(TWindow* window) {
    mWindowList.clear();
    if (window) mWindowList.push_back(window);
}

void TWindowScript::PushWindow(TWindow* window) {
    if (window) mWindowList.push_back(window);
}

bool TWindowScript::PopWindow() {
    // The bottom window stays: with a dialog and a button listed, the first call removes the
    // button and the second returns false.
    if (mWindowList.size() <= 1) return false;
    mWindowList.pop_back();
    return true;
}

void TWindowScript::ForgetWindow(TWindow* window) {
    for (auto it = mWindowList.begin(); it != mWindowList.end();) {
        // Repeated entries go as well, since the list holds plain pointers that would dangle once
        // the window is destroyed.
        it = *it == window ? mWindowList.erase(it) : it + 1;
    }
}

bool TWindowScript::SetStringLookup(bool on) {
    const bool previous = mStringLookup;
    mStringLookup = on;
    return previous;
}

bool TWindowScript::StartMovie(const str& fileName, bool translate, bool allowInput) {
    if (fileName.byteLength() == 0) return false;
    // The factory runs before the current movie is destroyed, and that movie is gone even when the
    // new one fails to start. An empty name returns earlier and leaves it alone.
    mMovie.reset(gMovieFactory ? gMovieFactory(fileName) : nullptr);
    if (mMovie && mMovie->Start(false, translate, allowInput)) return true;
    mMovie.reset();
    return false;
}

void TWindowScript::StopMovie() {
    if (!mMovie) return;
    mMovie->Stop();
    mMovie.reset();
}

void TWindowScript::CloseMovie() {
    if (!mMovie) return;
    lua_State* L = GetState();
    // The height is restored after the stop, so anything that stopping the movie leaves on this
    // stack does not reach the script as extra values.
    const int top = lua_gettop(L);
    StopMovie();
    lua_settop(L, top);
}

}  // namespace KS50
