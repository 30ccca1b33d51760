/*
 * Puts together a modal dialog of widgets from Lua style text and plain coloured textures, then
 * prints where to click and what the dialog hears. Build starts the script state first, because
 * each TStyle runs its table there, and Make takes each child window through its stages of
 * creation. Messages that reach TDialog become log lines, so a reader of the output can follow
 * each click. The script state and the textures are shared globals that live from Build to
 * Release.
 */
#include "widgetdialog.h"

#include <cstdio>
#include <functional>
#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "core/assets/TAssetManager.h"
#include "core/foundation/TMessage.h"
#include "core/lua/TLuaObjectWrapper.h"
#include "core/lua/TScript.h"
#include "core/render/TRenderer.h"
#include "core/text/TTextGraphic.h"
#include "core/texture/TTexture.h"
#include "core/widgets/TButton.h"
#include "core/widgets/TImage.h"
#include "core/widgets/TSlider.h"
#include "core/widgets/TText.h"
#include "core/widgets/TTextEdit.h"
#include "core/window/TModalWindow.h"
#include "core/window/TScreen.h"
#include "core/window/TWindowManager.h"
#include "core/window/TWindowStyle.h"

using namespace KS50;

namespace widget_dialog {

namespace {

// Flushed line by line, since output to a pipe or file is otherwise buffered and a waiting reader
// would not see the line yet.
void Log(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::unique_ptr<TScript> gScript;
// One reference to each texture made by Solid, held until Release.
std::vector<boost::shared_ptr<TTexture>> gTextures;

// A texture of one colour (0xAARRGGBB), cached under the name given.
std::string Solid(const std::string& name, int width, int height, uint32_t color) {
    // Returns the name for use in a style table, or an empty string if the texture cannot be
    // created or locked; in that case nothing is registered or kept.
    boost::shared_ptr<TTexture> texture = TTexture::Create(width, height, false, 0);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!texture || !texture->Lock(&pixels, &pitch, 2)) return std::string();
    // The pitch counts pixels, not bytes, because it indexes a uint32_t pointer. It may differ
    // from the width, so each row starts at y * pitch.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixels[y * pitch + x] = color;
    }
    texture->Unlock();
    TAssetManager::GetInstance()->RegisterAsset(name.c_str(), texture, false);
    gTextures.push_back(texture);
    return name;
}

// A style table on the script's state, for as long as the window's making lasts.
class TStyle {
public:
    // The table is Lua source, so it may use expressions and the script's globals, such as
    // kCenter. It is stored in the global __style and pushed on the stack for the wrapper. Each
    // new TStyle overwrites that global.
    explicit TStyle(const std::string& table) {
        gScript->DoLuaString(("__style = " + table).c_str());
        lua_State* L = gScript->GetRootState();
        lua_getglobal(L, "__style");
        mHandle.reset(new TLuaObjectWrapper(L));
        mStyle.reset(new TWindowStyle(mHandle.get()));
    }
    TWindowStyle* operator->() { return mStyle.get(); }
    TWindowStyle* Get() { return mStyle.get(); }

private:
    // The style is built on the wrapper's raw pointer, so the wrapper is declared first: members
    // are destroyed in reverse order, and the style goes before what it points to.
    std::unique_ptr<TLuaObjectWrapper> mHandle;
    std::unique_ptr<TWindowStyle> mStyle;
};

// As the window script makes windows: attached, initialised, its children
// made, then done.
template <class T>
T* Make(TWindow* parent, const std::string& table, const std::function<void(T*)>& children = nullptr) {
    // The pending flags are set before the window is attached, and the children are made between
    // Init and PostChildrenInit, so that the last step finds them in place. The one style serves
    // both calls and must live until the second. Returns null if the parent refuses the child;
    // nothing is initialised then.
    T* window = static_cast<T*>(T::Create());
    window->AddFlags(kWindowInitPending | kWindowPostInitPending);
    if (!parent->AddChild(window, true)) return nullptr;
    TStyle style(table);
    window->Init(style.Get());
    if (children) children(window);
    window->PostChildrenInit(style.Get());
    return window;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The point comes in the window's own coordinates, by value, and is converted in place to screen
// coordinates.
void LogAt(const char* what, TWindow* window, TPoint point) {
    window->WindowToScreen(point);
    Log(std::string("at ") + what + " " + std::to_string(point.x) + " " + std::to_string(point.y));
}

void LogCentre(const char* what, TWindow* window) {
    LogAt(what, window, TPoint(window->GetWidth() / 2, window->GetHeight() / 2));
}

// The middle of the first run of a link, in the text window's coordinates.
TPoint LinkPoint(TText* text, const char* id) {
    const TTextGraphic* graphic = text->GetGraphic();
    if (!graphic) return TPoint();
    float top = float(graphic->GetYAnchor()) + graphic->GetYShift();
    for (const auto& line : graphic->GetLines()) {
        for (const TTextRun& run : line->runs) {
            if (run.linkId == id) {
                const float middle = float(line->anchor) + line->shift + float(run.left + run.right) / 2;
                return TPoint(int(middle), int(top) + line->height / 2);
            }
        }
        top += float(line->height);
    }
    return TPoint();
}

// The dialog: a filled panel that logs every message it receives.
class TDialog : public TModalWindow {
public:
    static TWindow* Create() { return new TDialog(); }

    void Draw() override {
        TRenderer::GetInstance()->FillRect(GetLocalRect(), TVec4(0.25f, 0.3f, 0.4f, 1.0f));
    }
    bool OnMessage(TMessage* message) override {
        // Closing is left to the base class and is not logged. The other messages are logged and
        // reported as handled.
        if (message->GetType() == TMessage::kCloseWindow) return TModalWindow::OnMessage(message);
        std::string line = "message " + std::to_string(message->GetType()) + " " + message->GetName().c_str();
        TWindow* from = message->GetWindow();
        if (TTextEdit* entry = TWindow::GetCast<TTextEdit>(from))
            line += std::string(" text=") + entry->GetText().c_str();
        if (TSlider* slider = TWindow::GetCast<TSlider>(from)) {
            char value[32];
            std::snprintf(value, sizeof value, " value=%.2f", slider->GetValue());
            line += value;
        }
        // A press on one radio button also prints the state of all three, so the log shows whether
        // the rest of the group went off. After a press on the second, the line should end in
        // "radios off on off".
        if (message->GetType() == TMessage::kButtonPress && message->GetName().find(str("radio")) == 0) {
            line += " radios";
            for (const char* name : {"radio1", "radio2", "radio3"}) {
                TButton* radio = GetCast<TButton>(FindChildWindow(str(name), -1));
                line += radio && radio->GetToggleState() ? " on" : " off";
            }
        }
        Log(line);
        return true;
    }
};

// A filled rectangle behind the entry.
class TPanel : public TWindow {
public:
    static TWindow* Create() { return new TPanel(); }
    void Draw() override {
        TRenderer::GetInstance()->FillRect(GetLocalRect(), TVec4(0.1f, 0.1f, 0.15f, 1.0f));
    }
};

// A single table field without outer braces or commas, to be spliced into the style strings below.
const char* const kWhiteFont = "font = {'__DEFAULT', 18, {1, 1, 1, 1}}";

}  // namespace

void Build() {
    // Comes before anything else, as TStyle needs the state and the dialog's style reads kCenter.
    gScript.reset(new TScript());
    gScript->DoLuaString("kCenter = 80000 kMax = 160000");
    TWindowManager* manager = TWindowManager::GetInstance();
    manager->GetScreen()->SetColor(TVec4(0.1f, 0.1f, 0.1f, 1.0f));

    // Sized before it is pushed (a centred window takes its size from the
    // style only once its children are made); centred on the screen then.
    TDialog* dialog = static_cast<TDialog*>(TDialog::Create());
    dialog->AddFlags(kWindowInitPending | kWindowPostInitPending);
    dialog->SetSize(600, 450);
    // Used again by PostChildrenInit at the end of Build, so it has to outlive the making of all
    // the children.
    TStyle dialogStyle("{name = 'widgets', x = kCenter, y = kCenter}");
    dialog->Init(dialogStyle.Get());
    manager->PushModal(dialog);

    const std::string pushPictures = "{" + Quoted(Solid("widgets/push0", 160, 40, 0xFF2050C0u)) + ", " +
                                     Quoted(Solid("widgets/push1", 160, 40, 0xFF102060u)) + ", " +
                                     Quoted(Solid("widgets/push2", 160, 40, 0xFF4080F0u)) + "}";
    TButton* push = Make<TButton>(dialog, "{name = 'push', x = 30, y = 30, graphics = " + pushPictures + "}",
                                  [](TButton* button) {
                                      // Made in the callback, so the label is a child of the
                                      // button before the button's PostChildrenInit. It has the
                                      // size of the pictures, 160 by 40, and so covers the whole
                                      // button.
                                      Make<TText>(button,
                                                  "{name = 'label', label = 'Push', w = 160, h = 40, "
                                                  "flags = 1 + 4, " +
                                                      std::string(kWhiteFont) + "}");
                                  });

    const std::string radioPictures = "{" + Quoted(Solid("widgets/radio0", 30, 30, 0xFF808080u)) + ", " +
                                      Quoted(Solid("widgets/radio1", 30, 30, 0xFF20C020u)) + ", " +
                                      Quoted(Solid("widgets/radio2", 30, 30, 0xFFB0B0B0u)) + ", " +
                                      Quoted(Solid("widgets/radio3", 30, 30, 0xFF80F080u)) + "}";
    std::vector<TButton*> radios;
    for (int i = 1; i <= 3; ++i) {
        // The buttons stand at y = 100, 150 and 200. The first one opens the group and starts
        // switched on.
        radios.push_back(Make<TButton>(dialog, "{name = 'radio" + std::to_string(i) +
                                                   "', type = 2, x = 30, y = " + std::to_string(50 + 50 * i) +
                                                   (i == 1 ? ", beginGroup = true, on = true" : "") +
                                                   ", graphics = " + radioPictures + "}"));
    }

    // The long brackets let the markup keep its single quotes. The link's id is the push button's
    // name, and LinkPoint looks for the same id below.
    TText* info =
        Make<TText>(dialog, "{name = 'info', x = 230, y = 30, w = 340, h = 60, " + std::string(kWhiteFont) +
                                ", label = [[Press <a id='push' color='#FFE040'>the push button</a> "
                                "from here.]]}");

    // The panel leaves a border around the entry made next: 10 on the left and right, 4 above and
    // below.
    Make<TPanel>(dialog, "{name = 'entrypanel', x = 230, y = 120, w = 300, h = 40}");
    TTextEdit* entry =
        Make<TTextEdit>(dialog, "{name = 'entry', x = 240, y = 124, w = 280, h = 32, length = 12, " +
                                    std::string(kWhiteFont) + "}");

    TSlider* slider = Make<TSlider>(
        dialog, "{name = 'slider', x = 230, y = 220, w = 300, h = 20, value = 0.25, railtop = " +
                    Quoted(Solid("widgets/railtop", 12, 6, 0xFF606060u)) +
                    ", railmid = " + Quoted(Solid("widgets/railmid", 12, 8, 0xFFA0A0A0u)) +
                    ", railbot = " + Quoted(Solid("widgets/railbot", 12, 6, 0xFF606060u)) +
                    ", sliderimage = " + Quoted(Solid("widgets/thumb", 24, 24, 0xFFF08020u)) +
                    ", sliderrollimage = " + Quoted(Solid("widgets/thumbhover", 24, 24, 0xFFF0E020u)) + "}");

    dialog->PostChildrenInit(dialogStyle.Get());

    // The points are taken last, after each window has been through PostChildrenInit, so that they
    // match the finished layout.
    LogCentre("push", push);
    for (size_t i = 0; i < radios.size(); ++i)
        LogCentre(("radio" + std::to_string(i + 1)).c_str(), radios[i]);
    LogAt("link", info, LinkPoint(info, "push"));
    LogCentre("entry", entry);
    LogCentre("thumb", slider->GetThumb());
    // The last column that still belongs to the slider: for a width of 300 that is x = 299, as x =
    // 300 would lie just outside.
    LogAt("sliderend", slider, TPoint(slider->GetWidth() - 1, slider->GetHeight() / 2));
    // Printed after all the points, so a reader that waits for this line already has them.
    Log("widgets ready");
}

void Release() {
    gTextures.clear();
    // The windows keep no Lua values, so the styles' state can go before them.
    gScript.reset();
}

}  // namespace widget_dialog
