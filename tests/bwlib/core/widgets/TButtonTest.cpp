#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "bwlib/core/widgets/WidgetTestEnv.h"
#include "core/files/TFile.h"
#include "core/sound/TSoundManager.h"
#include "core/widgets/TButton.h"
#include "core/widgets/TText.h"

using namespace KS50;
using namespace KS50::test;

namespace {

class ButtonTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        for (int i = 0; i < 4; ++i) Texture("btn/" + std::to_string(i), 80, 30);
    }

    // A button at (x, y) with the four state pictures.
    TButton* Button(const std::string& name, int x, int y, const std::string& more = "") {
        return Make<TButton>(dialog, "{name = '" + name + "', x = " + std::to_string(x) +
                                         ", y = " + std::to_string(y) +
                                         ", graphics = {'btn/0', 'btn/1', 'btn/2', 'btn/3'}" + more + "}");
    }
    // Initialised before it is attached, as code may do it: "on" then turns no sibling off.
    TButton* Detached(const std::string& style) {
        TButton* button = new TButton();
        TWindowStyle& s = kit.Style(style);
        button->Init(&s);
        dialog->AddChild(button, true);
        button->PostChildrenInit(&s);
        return button;
    }

    // The index of the one state picture shown, -1 when none or several are.
    static int ShownLayer(TButton* button) {
        int shown = -1;
        for (int i = 0; i < 4; ++i) {
            TWindow* image = button->FindChildWindow(str::getFormatted("image%d", i), 1);
            if (image && (image->GetFlags() & kWindowVisible)) {
                if (shown != -1) return -1;
                shown = i;
            }
        }
        return shown;
    }

    static TPoint Centre(TWindow* window) {
        const TRect r = window->GetScreenRect();
        return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    // The order of the lines in Calls() that contain the texts.
    static std::vector<size_t> Positions(const std::vector<std::string>& texts) {
        std::vector<size_t> at;
        for (const std::string& text : texts) {
            auto it = std::find(Calls().begin(), Calls().end(), text);
            at.push_back(it == Calls().end() ? SIZE_MAX : size_t(it - Calls().begin()));
        }
        return at;
    }
};

// Takes its button off the screen.
class DetachAction : public TButton::Action {
public:
    void Run(TButton* button) override {
        ++runs;
        TWindow* parent = button->GetParent();
        parent->RemoveChild(button);
        TWindowManager::GetInstance()->SafeDestroyWindow(button);
    }
    int runs = 0;
};

class CountAction : public TButton::Action {
public:
    explicit CountAction(int* runs) : mRuns(runs) {}
    void Run(TButton*) override { ++*mRuns; }

private:
    int* mRuns;
};

}  // namespace

TEST_F(ButtonTest, StatesFollowTheMouseAndShowTheirLayers) {
    TButton* button = Button("ok", 100, 100);
    EXPECT_EQ(button->GetRect(), TRect(100, 100, 180, 130));
    EXPECT_EQ(button->GetCurrentLayer(), 0);
    EXPECT_EQ(ShownLayer(button), 0);

    MouseMove(TPoint(110, 110));
    EXPECT_EQ(button->GetState(), TButton::kStateHover);
    EXPECT_EQ(ShownLayer(button), 2);
    EXPECT_TRUE(dialog->IsCaptured(button));
    MouseDown(TPoint(120, 110));
    EXPECT_EQ(button->GetState(), TButton::kStatePressed);
    EXPECT_EQ(ShownLayer(button), 1);
    MouseUp(TPoint(120, 110));
    EXPECT_EQ(button->GetState(), TButton::kStateHover);
    EXPECT_EQ(ShownLayer(button), 2);
    EXPECT_EQ(Delivered(), Strings({"3 ok"}));

    // Leaving the button; pressing and letting go outside presses nothing.
    MouseMove(TPoint(300, 300));
    EXPECT_EQ(button->GetState(), TButton::kStateNormal);
    EXPECT_FALSE(dialog->IsCaptured(button));
    MouseMove(TPoint(110, 110));
    MouseDown(TPoint(110, 110));
    MouseUp(TPoint(300, 300));
    EXPECT_EQ(button->GetState(), TButton::kStateNormal);
    EXPECT_EQ(ShownLayer(button), 0);
    EXPECT_EQ(Delivered(), Strings({"3 ok", "4 mouse:up"}));

    // A button that becomes unreachable goes back to normal.
    MouseMove(TPoint(110, 110));
    button->RemoveFlags(kWindowEnabled);
    EXPECT_EQ(button->GetState(), TButton::kStateNormal);
}

TEST_F(ButtonTest, TogglesAndRadioGroups) {
    TButton* toggle = Button("toggle", 0, 0, ", type = 1");
    ClickAt(Centre(toggle));
    EXPECT_TRUE(toggle->GetToggleState());
    EXPECT_EQ(ShownLayer(toggle), 3);
    MouseMove(TPoint(500, 500));
    EXPECT_EQ(ShownLayer(toggle), 1);
    ClickAt(Centre(toggle));
    EXPECT_FALSE(toggle->GetToggleState());
    MouseMove(TPoint(500, 500));
    EXPECT_EQ(ShownLayer(toggle), 0);

    const std::string radio = ", type = 2, on = true, graphics = {'btn/0', 'btn/1', 'btn/2', 'btn/3'}";
    TButton* first = Detached("{name = 'r1', beginGroup = true, y = 100" + radio + "}");
    TButton* second = Detached("{name = 'r2', y = 140" + radio + "}");
    TButton* third = Detached("{name = 'r3', y = 180, type = 2, graphics = {'btn/0'}}");
    TButton* next = Detached("{name = 'next', beginGroup = true, y = 220" + radio + "}");
    TButton* fourth = Detached("{name = 'r4', y = 260" + radio + "}");
    EXPECT_TRUE(first->GetToggleState() && second->GetToggleState() && next->GetToggleState());
    ClickAt(Centre(third));
    EXPECT_TRUE(third->GetToggleState());
    EXPECT_FALSE(first->GetToggleState());
    EXPECT_FALSE(second->GetToggleState());
    EXPECT_TRUE(next->GetToggleState());
    EXPECT_TRUE(fourth->GetToggleState());
    // The first of a group turns the rest off too.
    ClickAt(Centre(first));
    EXPECT_TRUE(first->GetToggleState());
    EXPECT_FALSE(third->GetToggleState());
    // One picture serves every layer of a button that has only one.
    MouseMove(TPoint(500, 500));
    EXPECT_EQ(ShownLayer(third), 0);
    third->SetState(TButton::kStateHover);
    EXPECT_EQ(ShownLayer(third), 0);
}

TEST_F(ButtonTest, MessagesAndActions) {
    // A close button posts kCloseWindow, then kButtonPress.
    TModalWindow* inner = new MessageSink();
    manager->PushModal(inner);
    TButton* close = Make<TButton>(inner, "{name = 'closer', close = true, graphics = {'btn/0'}}");
    const std::string innerName = inner->GetUniqueName().c_str();
    const std::string closing = "message 1 " + innerName;
    ClickAt(Centre(close));
    manager->DispatchMessages();
    const std::vector<size_t> at = Positions({closing, "message 3 closer"});
    EXPECT_LT(at[0], at[1]);
    EXPECT_NE(at[1], SIZE_MAX);
    EXPECT_EQ(manager->GetTopModalWindow(), dialog);
    manager->ProcessDestroyedWindows();
    EXPECT_EQ(Delivered().back(), "6 " + innerName);
    Calls().clear();

    // An action that takes the button away: no kButtonPress, unless it goes to the parent.
    TButton* leaving = Button("leaving", 0, 0);
    DetachAction* detach = new DetachAction();
    leaving->SetAction(detach);
    ClickAt(TPoint(10, 10));
    EXPECT_EQ(detach->runs, 1);
    EXPECT_TRUE(Delivered().empty());
    TButton* forwarded = Button("forwarded", 0, 40, ", sendToParent = true");
    forwarded->SetAction(new DetachAction());
    ClickAt(TPoint(10, 50));
    manager->DispatchMessages();
    EXPECT_NE(Positions({"_screen_:message 3 forwarded"})[0], SIZE_MAX);

    // An action that leaves the button in place: the message follows it.
    int runs = 0;
    TButton* staying = Button("staying", 0, 80);
    staying->SetAction(new CountAction(&runs));
    ClickAt(TPoint(10, 90));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Delivered(), Strings({"3 staying"}));
}

TEST_F(ButtonTest, LuaCommandsGoToTheWindowScript) {
    TButton* button = Button("scripted", 0, 0, ", command = function() ran = true end");
    ASSERT_TRUE(dynamic_cast<TButton::LuaAction*>(button->GetAction()));
    ClickAt(TPoint(10, 10));
    // The script's main loop is not waiting: the command is queued for its
    // next wait, and the message is still posted.
    std::unique_ptr<TLuaTable> commands(manager->GetScript()->GetGlobalTable("gCommandQueue"));
    EXPECT_EQ(commands->GetLength(), 1u);
    EXPECT_EQ(Delivered(), Strings({"3 scripted"}));
    EXPECT_EQ(kit.Script()->GetGlobalString("ran"), "");

    // The name reaches Lua intact, whatever it holds.
    for (const char* name : {"plain", "a]]b", "]]; os = nil --", "x\"y"}) {
        SetButtonNameForLua(kit.Script()->GetRootState(), name);
        kit.Run("result = GetButtonName()");
        EXPECT_EQ(kit.Script()->GetGlobalString("result"), name);
    }
}

TEST_F(ButtonTest, HitMasks) {
    // The left half of the mask is bright, the right half dark.
    boost::shared_ptr<PictureTexture> mask = Texture("btn/mask", 100, 100, 0xFF000000u);
    for (int y = 0; y < 100; ++y) std::fill_n(mask->pixels.begin() + y * 100, 50, 0xFF303030u);
    // Between them, columns at the threshold: all three channels at 19 is
    // outside, any one of them at 20 inside.
    const uint32_t edge[] = {0xFF131313u, 0xFF140000u, 0xFF001400u, 0xFF000014u};
    for (int y = 0; y < 100; ++y) {
        for (int i = 0; i < 4; ++i) std::fill_n(mask->pixels.begin() + y * 100 + 60 + 5 * i, 5, edge[i]);
    }
    Texture("btn/small", 50, 50);
    Texture("btn/large", 150, 150);
    TButton* small = Make<TButton>(dialog, "{name = 'small', mask = 'btn/mask', graphics = {'btn/small'}}");
    TButton* large =
        Make<TButton>(dialog, "{name = 'large', x = 200, mask = 'btn/mask', graphics = {'btn/large'}}");
    TButton* plain = Make<TButton>(dialog, "{name = 'plain', x = 400, graphics = {'btn/small'}}");
    const struct {
        TButton* button;
        int x;
        bool hits;
    } cases[] = {
        {small, 10, true}, {small, 24, true},  {small, 26, false},  {small, 49, false}, {large, 70, true},
        {large, 74, true}, {large, 76, false}, {large, 149, false}, {plain, 49, true},  {small, 31, false},
        {small, 33, true}, {small, 36, true},  {small, 38, true},
    };
    for (const auto& c : cases) {
        Calls().clear();
        ClickAt(TPoint(c.button->GetRect().left + c.x, 20));
        EXPECT_EQ(Delivered().size(), c.hits ? 1u : 0u) << c.button->GetName().c_str() << " at " << c.x;
        MouseMove(TPoint(900, 700));
    }
}

TEST_F(ButtonTest, RolloverAndClickSoundsStartInstances) {
    static const std::string ogg = [] {
        std::ifstream in(KS50_TEST_DIR "/../sound/fixtures/mono_0_5s.ogg", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    ASSERT_FALSE(ogg.empty());
    AddMemoryFile("sfx/click.ogg", ogg.data(), ogg.size());
    AddMemoryFile("sfx/over.ogg", ogg.data(), ogg.size());
    TSoundManager sounds(nullptr, false);
    TButton* button = Button("noisy", 0, 0, ", sound = 'sfx/click', rolloversound = 'sfx/over'");
    TButton* quiet = Button("quiet", 0, 40, ", sound = 'sfx/none'");

    MouseMove(TPoint(10, 10));
    EXPECT_EQ(sounds.GetInstanceCount(), 1);
    MouseDown(TPoint(10, 10));
    EXPECT_EQ(sounds.GetInstanceCount(), 1);
    // The click, then the roll-over again as the button shows its hover state.
    MouseUp(TPoint(10, 10));
    EXPECT_EQ(sounds.GetInstanceCount(), 3);
    ClickAt(TPoint(10, 50));
    EXPECT_EQ(Delivered(), Strings({"3 noisy", "3 quiet"}));
    EXPECT_EQ(sounds.GetInstanceCount(), 3);

    // A button out of reach stays silent.
    MouseMove(TPoint(500, 500));
    button->RemoveFlags(kWindowEnabled);
    button->SetState(TButton::kStateHover);
    EXPECT_EQ(sounds.GetInstanceCount(), 3);
    (void)quiet;
}

TEST_F(ButtonTest, HotKeysEnterAndEscapeReachTheirButtons) {
    Button("ok", 0, 0, ", default = true");
    TButton* cancel = Button("cancel", 0, 40, ", cancel = true");
    str key("control-x");
    dialog->RegisterHotkey(key, "ok");
    KeyDown('X', kModifierControl);
    Character('x');
    EXPECT_EQ(Delivered(), Strings({"3 ok"}));

    // The focus window hears of the key as well, unless the button left the screen.
    Calls().clear();
    Character(kKeyEnter);
    EXPECT_EQ(Delivered(), Strings({"2 ", "3 ok"}));
    Calls().clear();
    Character(kKeyEscape);
    EXPECT_EQ(Delivered(), Strings({"2 ", "3 cancel"}));

    // Hidden, the cancel button is passed over: the focus window hears kDefaultAction.
    Calls().clear();
    cancel->RemoveFlags(kWindowVisible);
    Character(kKeyEscape);
    EXPECT_EQ(Delivered(), Strings({"2 "}));

    str missing("F2");
    dialog->RegisterHotkey(missing, "nobody");
    KeyDown(kKeyF1 + 1);
    EXPECT_TRUE(TPlatformTestEnv::Logged("ERROR: Hot key button not found. Button:'nobody'"));
}

TEST_F(ButtonTest, LabelsAreTheTextChildNamedLabel) {
    TButton* button = Button("unlabelled", 0, 0);
    EXPECT_EQ(button->GetLabel(), "");
    button->SetLabel("ignored");

    // As a script builds it: the label is a child made between Init and PostChildrenInit.
    TButton* labelled = new TButton();
    dialog->AddChild(labelled, true);
    TWindowStyle& style = kit.Style("{name = 'labelled', graphics = {'btn/0', 'btn/1', 'btn/2'}}");
    labelled->Init(&style);
    TText* label = Make<TText>(labelled, "{name = 'label', label = 'Start', w = 80, h = 30}");
    labelled->PostChildrenInit(&style);
    EXPECT_EQ(labelled->GetLabel(), "Start");
    labelled->SetLabel("Stop");
    EXPECT_EQ(label->GetText(), "Stop");
    for (int state : {1, 2, 0}) {
        labelled->SetState(state);
        EXPECT_EQ(ShownLayer(labelled), state);
        EXPECT_TRUE(label->GetFlags() & kWindowVisible) << state;
    }
}
