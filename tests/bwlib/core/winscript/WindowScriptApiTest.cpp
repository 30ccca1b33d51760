/*
 * Checks the functions that window scripts call from Lua: text helpers, messages, dialogs built
 * from tables, loaders, delayed unloads and movies. Lua and Eval run code outside the window
 * script's coroutine, so whatever has to wait, such as DoModal, goes through MainLoop and is then
 * moved on with Send, ClickOn and Frame. Results come back as Lua globals, as text from Eval or as
 * the state of the window tree. Refuser and FakeMovie are plugged in as a window type and a movie
 * factory to force outcomes the tests need.
 */
#include <lua.hpp>

#include "core/foundation/KeyCodes.h"
#include "core/preload/TAssetLoader.h"
#include "core/widgets/TButton.h"
#include "tests/bwlib/core/winscript/WinScriptTestEnv.h"

namespace KS50 {
namespace test {
namespace {

using WindowScriptApi = WinScriptTest;

// A window type whose windows refuse to be added.
class Refuser : public TWindow {
public:
    static TWindow* Create() { return new Refuser(); }
    bool OnAdded() override { return false; }
};

// A movie that starts when its name says so.
class FakeMovie : public TScriptMovie {
public:
    explicit FakeMovie(const str& name) : mStarts(name == "good.swf") {}
    ~FakeMovie() override { ++sDeleted; }
    // Starts only for "good.swf" and only without looping. The result is stored as well as
    // returned, so IsPlaying and IsReady agree with what the caller was told.
    bool Start(bool loop, bool, bool) override { return mPlaying = mStarts && !loop; }
    void Stop() override { mPlaying = false; }
    bool IsPlaying() const override { return mPlaying; }
    bool IsReady() const override { return mPlaying; }
    // Ignores the default it is given, so "v!" for 'v' shows that the movie was asked and the
    // fallback was not used.
    str GetVariable(const str& name, const str&) const override { return name + "!"; }
    void SetVariable(const str&, const str&) override {}
    static TScriptMovie* Make(const str& name) { return new FakeMovie(name); }
    // Static, because the count is read after the movie it counts is gone.
    static int sDeleted;

private:
    bool mStarts;
    bool mPlaying = false;
};
int FakeMovie::sDeleted = 0;

// Each row compares the text of one Lua expression. A hot key is found whatever its case and the
// label keeps its own letter: '@a' marks the first 'A' of 'bAnana'. A marked letter outside ASCII
// loses its '&' but yields no key.
TEST_F(WindowScriptApi, TextHelpersAndColours) {
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"TagHotKey('@s', 'Save game')", "<u>S</u>ave game"},
        {"TagHotKey('@a', 'bAnana')", "b<u>A</u>nana"},
        {"TagHotKey('@x', 'Save')", "Save"},
        {"TagHotKey('', 'Save')", "Save"},
        {"TagHotKey('@\\195\\169', 'Caf\\195\\169')", "Caf<u>\xC3\xA9</u>"},
        {"table.concat({StripKeyFromLabel('&Save')}, '|')", "Save|@S"},
        {"table.concat({StripKeyFromLabel('Sa&ve')}, '|')", "Save|@v"},
        {"table.concat({StripKeyFromLabel('Plain')}, '|')", "Plain|"},
        {"table.concat({StripKeyFromLabel('Caf&\\195\\169')}, '|')", "Caf\xC3\xA9|"},
        {"table.concat(Color(255, 0, 0), ',')", "1,0,0,1"},
        {"table.concat(FColor(0.5, 1, 0), ',')", "0.5,1,0,1"},
        {"(function() gDialogWidth = 100 return table.concat(DistributeX(3), ',') end)()", "25,50,75"},
        {"GetString('#literal')", "literal"},
        {"kLowMemoryWarning .. ' ' .. kUserMessageBase .. ' ' .. kRadioButtonAlignment", "13 1000 4"},
        {"tostring(IsModalWindowOpen()) .. GetGlobalIntPreference()", "false0"},
        // Message userdata show their type and name, nothing else.
        {"CreateNamedMessage(1001, 'n').type .. CreateNamedMessage(1, 'n').name .. "
         "tostring(CreateNamedMessage(1, 'n').window)",
         "1001nnil"},
        // Nil arguments of a closure are kept.
        {"GetClosure(function(...) return select('#', ...) end, nil, 2, nil)()", "3"},
    };
    // DistributeX(3) splits the width of 100 into four equal gaps, hence 25, 50 and 75.
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

TEST_F(WindowScriptApi, MessageUserdataKeepTheirMetatableAndAreDeletedOnce) {
    // A script calling the collector by hand, then reading the message.
    EXPECT_EQ(Eval("select(2, pcall(function() local m = CreateNamedMessage(1, 'x'); "
                   "getmetatable(m).__gc(m); return m.name end)):match('attempt to index a boolean value$')"),
              "attempt to index a boolean value");
    // Scripts get false in place of the metatable, which is why indexing it above fails with a
    // boolean in the error text and __gc stays out of their reach.
    EXPECT_EQ(Eval("getmetatable(CreateNamedMessage(1, 'x'))"), "false");
    EXPECT_EQ(Eval("select(2, pcall(setmetatable, CreateNamedMessage(1, 'x'), {}))"),
              "bad argument #1 to '?' (table expected, got userdata)");
    // Collected messages go once; the ones kept still read.
    EXPECT_EQ(Eval("(function() local kept = CreateNamedMessage(7, 'kept'); for i = 1, 100 do "
                   "CreateNamedMessage(i, 'n') end collectgarbage(); collectgarbage(); "
                   "return kept.type .. kept.name end)()"),
              "7kept");

    // The collector, reached from the engine's side, leaves the userdata empty:
    // a later read is a Lua error and a second collection deletes nothing.
    lua_State* L = script->GetRootState();
    Lua("gMessage = CreateNamedMessage(3, 'gone')");
    // Fetched from the registry, since getmetatable would only give false.
    lua_getfield(L, LUA_REGISTRYINDEX, "bwMessageMetatable");
    lua_getfield(L, -1, "__gc");
    lua_getglobal(L, "gMessage");
    // The stack holds the metatable, __gc and the message. Copies of the last two feed the first
    // call and the originals feed the second, so only the metatable is left for the pop.
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    ASSERT_EQ(lua_pcall(L, 1, 0, 0), 0);
    ASSERT_EQ(lua_pcall(L, 1, 0, 0), 0);
    lua_pop(L, 1);
    EXPECT_EQ(Eval("select(2, pcall(function() return gMessage.name end)):match('the message was deleted')"),
              "the message was deleted");
    // Drops the last reference, so Lua runs the finalizer itself on the userdata that is already
    // empty.
    Lua("gMessage = nil collectgarbage()");
}

TEST_F(WindowScriptApi, DialogsBuiltFromTablesAtTheTopLevel) {
    // Has to come before the script below, which uses the type's name as a constructor.
    manager->RegisterWindowType("Refuser", AsClassId(&Refuser::Create));
    Lua("PushModal('dialog') MakeDialog{"
        "  Text{ name = 't', w = 100, h = 20, label = 'Hi' },"
        "  Button{ name = 'b', x = 0, y = 100, w = 50, h = 20 },"
        "  Window{ name = 'w', w = 10, h = 10 },"
        "  Refuser{ name = 'r', Text{ name = 'child', w = 10, h = 10, label = 'c' } },"
        "  function() GenericCreate{ typename = 'Unknown', name = 'u' } end,"
        "}");
    TModalWindow* dialog = manager->GetTopModalWindow();
    ASSERT_EQ(dialog->GetName(), "dialog");
    EXPECT_EQ(script->GetCurrentWindow(), dialog);
    EXPECT_EQ(Eval("GetLabel('t') .. ' ' .. GetLabel('nope') .. ' ' .. GetLabel('w')"),
              "Hi nope_is_not_found w_is_not_a_TText_window_or_TButton");
    Lua("SetLabel('t', 'Bye')");
    EXPECT_EQ(Eval("GetLabel('t')"), "Bye");
    // A refused window's children go under a plain window in its place.
    TWindow* child = Named("child");
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(child->GetParent()->GetClassName(), "TWindow");
    EXPECT_EQ(child->GetParent()->GetParent(), dialog);
    Frame();
    EXPECT_EQ(Named("u"), nullptr);
    // The last window of the list stays.
    EXPECT_EQ(Eval("PopWindow() .. ' ' .. PopWindow()"), "0 0");
    EXPECT_EQ(script->GetCurrentWindow(), dialog);
    EXPECT_EQ(Eval("GetWindowDepth()"), "2");

    Lua("SetPosition('t', kCenter, kMax - 20)");
    // Centred in a width of 1024, the 100 wide text starts at (1024 - 100) / 2 = 462. kMax is the
    // far edge itself, 768, so the top is 748 and the height of 20 ends on the edge.
    EXPECT_EQ(Named("t")->GetRect(), TRect(462, 748, 562, 768));

    // Hidden while hovered, a button forgets the hover.
    TButton* button = TWindow::GetCast<TButton>(Named("b"));
    Send(kEventMouseMove, 0, CentreOf(button));
    ASSERT_EQ(button->GetState(), TButton::kStateHover);
    // Joins two answers: true for the button that was found and false for a name no window has.
    EXPECT_EQ(Eval("SetWindowVisible('b', false) and not SetWindowVisible('nope', true)"), "true");
    EXPECT_EQ(button->GetFlags() & kWindowVisible, 0u);
    EXPECT_EQ(button->GetState(), TButton::kStateNormal);
    Lua("SetWindowVisible('b', true) SetButtonToggleState('b', true)");
    EXPECT_EQ(Eval("GetButtonToggleState('b')"), "true");

    // Only the part inside the screen is filled.
    backend->Clear();
    Lua("FillRect({1000, 700, 1100, 800}, {1, 0, 0})");
    // The far edges are recorded inclusively: a rectangle to 1100 and 800 is cut to the screen's
    // last column 1023 and last row 767.
    EXPECT_EQ(backend->Matching("FillRect("), Strings({"FillRect(1000,700,1023,767,1,0,0,0,none)"}));

    Lua("ClearModalChildren()");
    EXPECT_EQ(dialog->GetChildren().size(), 0u);
    EXPECT_EQ(dialog->GetRect(), TRect());
}

TEST_F(WindowScriptApi, ScriptMistakesAreRefusedOrForgotten) {
    // Waiting is for the coroutine only.
    EXPECT_EQ(Eval("select(2, pcall(HandleGetMessage))"),
              "HandleGetMessage waits only inside the window script's coroutine");
    EXPECT_NE(script->GetWaitState(), TWindowScript::kWaitParked);
    // A type name would be formatted into Lua source.
    manager->RegisterWindowType("x = 1 --", AsClassId(&Refuser::Create));
    // Put into Lua source, the name would have set x to 1 and turned the rest of the line into a
    // comment.
    EXPECT_EQ(Eval("tostring(x)"), "nil");
    // Without a current window nothing is made.
    script->SetWindow(nullptr);
    // Window{...} gives back a function; the trailing call is what tries to make the window.
    Lua("Window{ name = 'lost' }()");
    EXPECT_TRUE(TPlatformTestEnv::Logged("A window of type TWindow has no window to go into"));
    // A destroyed window leaves the script's list.
    Lua("PushModal('d') GenericCreate{ typename = 'Window', name = 'w', w = 10, h = 10 }");
    TModalWindow* dialog = manager->GetTopModalWindow();
    // The new window is the current one, so destroying it must also move the script back to the
    // dialog.
    ASSERT_EQ(script->GetCurrentWindow(), Named("w"));
    Lua("DestroyWindow('w')");
    Frame();
    EXPECT_EQ(Named("w"), nullptr);
    EXPECT_EQ(script->GetCurrentWindow(), dialog);
}

TEST_F(WindowScriptApi, AHotKeyTakenFromALabelPressesItsButton) {
    MainLoop("DoModal('scripts/hotkey_dialog.lua')");
    EXPECT_EQ(Global("gLabel"), "Save");
    Send(kEventKeyDown, 'S');
    EXPECT_EQ(script->GetGlobalNumber("gSaved"), 1);
}

TEST_F(WindowScriptApi, DoModalReturnsWhatWasGivenBeforeTheClose) {
    // tostring is needed for the first result: a nil would leave a hole in the table and
    // table.concat would fail on it.
    MainLoop("results = {} for i = 1, 3 do results[i] = tostring(DoModal('scripts/destroy_dialog.lua')) end");
    // Destroyed by its own name, the dialog leaves the stack at once.
    for (const char* button : {"bye", "five", "seven"}) {
        // The button is looked up in the top modal window, so the loop must have opened its next
        // dialog before each further round.
        ClickOn(button);
        Frame();
    }
    EXPECT_EQ(manager->GetTopModalWindow(), screen);
    EXPECT_EQ(Eval("table.concat(results, ',')"), "nil,5,7");
}

TEST_F(WindowScriptApi, LoadKeepsOneLoaderPerSpecAndGroup) {
    Lua("Load('scripts/loader.lua', 'dialogs') Load('scripts/loader.lua', 'dialogs')");
    // A loader's key is its spec and group joined by a colon.
    TAssetLoader* loader = script->GetLoader("scripts/loader.lua:dialogs");
    ASSERT_NE(loader, nullptr);
    // The one name under "scripts/test_" was loaded (twice over the same loader).
    EXPECT_EQ(loader->GetAssets().size(), 2u);
    // Listed once, although Load was called twice.
    EXPECT_EQ(script->GetLoaderList(), std::vector<TAssetLoader*>{loader});
    // A reset forgets the list, not the loaders.
    Lua("LoaderReset()");
    EXPECT_TRUE(script->GetLoaderList().empty());
    EXPECT_EQ(script->GetLoader("scripts/loader.lua:dialogs"), loader);
    Lua("Load('scripts/loader.lua', 'dialogs') Unload('scripts/loader.lua', 'dialogs') Unload('none')");
    EXPECT_EQ(script->GetLoader("scripts/loader.lua:dialogs"), nullptr);
    EXPECT_TRUE(script->GetLoaderList().empty());
}

TEST_F(WindowScriptApi, DelayedUnloadsGoInOrderAtTheFlush) {
    // _Unload is replaced by a recorder to make the order visible. A missing group arrives as an
    // empty string, giving "b:;", and the second Flush adds nothing because the first one emptied
    // the queue.
    Lua("log = '' _Unload = function(s, t) log = log .. s .. ':' .. t .. ';' end "
        "DelayedUnload('a', 'x') DelayedUnload('b') Flush() Flush()");
    EXPECT_EQ(Global("log"), "a:x;b:;");
}

TEST_F(WindowScriptApi, MoviesStartOutsideTheCoroutine) {
    // The host's movies never start here: a splash without a graphic leaves nothing.
    MainLoop("DisplaySplash('intro.swf', nil, 1000) done = true");
    EXPECT_EQ(Eval("done"), "true");
    EXPECT_EQ(manager->GetTopModalWindow(), screen);

    // The factory is shared by the whole class, so the previous one is kept and put back at the
    // end for later tests.
    const TWindowScript::TMovieFactory hostFactory = TWindowScript::SetMovieFactory(&FakeMovie::Make);
    MainLoop(
        "bad = StartMovie('bad.swf') good = StartMovie('good.swf') playing = IsMoviePlaying() "
        "value = GetMovieVariable('v', 'none')");
    EXPECT_EQ(Eval("tostring(bad) .. tostring(good) .. tostring(playing) .. value"), "falsetruetruev!");
    // Set to zero after both starts, so that the count covers only what CloseMovie deletes.
    FakeMovie::sDeleted = 0;
    script->CloseMovie();
    EXPECT_EQ(FakeMovie::sDeleted, 1);
    EXPECT_EQ(Eval("tostring(_IsMoviePlaying())"), "false");
    TWindowScript::SetMovieFactory(hostFactory);
}

}  // namespace
}  // namespace test
}  // namespace KS50
