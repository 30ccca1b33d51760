#pragma once

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>
#include <vector>

#include "bwlib/core/window/StyleKit.h"
#include "bwlib/core/window/WindowTestEnv.h"
#include "core/assets/TAssetManager.h"
#include "core/foundation/KeyCodes.h"
#include "core/render/TDrawParams.h"
#include "support/StubTexture.h"

namespace KS50 {
namespace test {

// A loaded texture known by name: one colour (0xAARRGGBB) or pixels of the
// test's choosing, which Lock hands out; it records what it draws.
class PictureTexture : public StubTexture {
public:
    PictureTexture(const std::string& name, int width, int height, uint32_t color, bool alpha)
        : StubTexture(width, height), pixels(size_t(width) * height, color), mName(name), mAlpha(alpha) {}

    void DrawWithParams(const TDrawParams& params) override { drawn.push_back(params); }
    bool Lock(uint32_t** out, int* pitch, int) override {
        *out = pixels.data();
        *pitch = mWidth;
        return true;
    }
    str GetName() const override { return str(mName.c_str()); }
    bool HasAlpha() override { return mAlpha; }

    std::vector<uint32_t> pixels;
    std::vector<TDrawParams> drawn;

private:
    std::string mName;
    bool mAlpha;
};

// A modal window that takes every message after noting it as "message kind
// name"; a kCloseWindow message still closes modal windows.
class MessageSink : public TModalWindow {
public:
    bool OnMessage(TMessage* message) override {
        Calls().push_back("message " + std::to_string(message->GetType()) + " " + message->GetName().c_str());
        TModalWindow::OnMessage(message);
        return true;
    }
};

// A running window system (see WindowTest) with a dialog pushed over the
// screen, an asset cache of named textures, and the widgets' style tables
// written in the window script.
class WidgetTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Styles live in the window script, as the script's windows' do.
        kit.Use(manager->GetScript());
        dialog = new MessageSink();
        manager->PushModal(dialog);
        Calls().clear();
        backend->Clear();
    }

    void TearDown() override {
        kit.Clear();
        WindowTest::TearDown();
    }

    // A texture in the asset cache under name, kept for the whole test.
    boost::shared_ptr<PictureTexture> Texture(const std::string& name, int width, int height,
                                              uint32_t color = 0xFFFFFFFFu, bool alpha = false) {
        boost::shared_ptr<PictureTexture> texture =
            boost::make_shared<PictureTexture>(name, width, height, color, alpha);
        assets.RegisterAsset(name.c_str(), texture, false);
        mTextures.push_back(texture);
        return texture;
    }

    // Made as the window script makes its windows: attached (with OnAdded),
    // initialised from the style, then done with its children.
    template <class T>
    T* Make(TWindow* parent, const std::string& style) {
        T* window = static_cast<T*>(T::Create());
        window->AddFlags(kWindowInitPending | kWindowPostInitPending);
        if (!parent->AddChild(window, true)) return nullptr;
        TWindowStyle& s = kit.Style(style);
        window->Init(&s);
        window->PostChildrenInit(&s);
        return window;
    }

    // Events as the SDL host builds them.
    void MouseMove(TPoint p) { Send(kEventMouseMove, 0, p); }
    void MouseDown(TPoint p) { Send(kEventMouseDown, 0, p); }
    void MouseUp(TPoint p) { Send(kEventMouseUp, 0, p); }
    void ClickAt(TPoint p) {
        MouseMove(p);
        MouseDown(p);
        MouseUp(p);
    }
    // Keys carry the last mouse position; here one that no widget covers.
    void KeyDown(int key, uint32_t modifiers = 0) {
        Send(kEventKeyDown, static_cast<uint32_t>(key), kKeyPoint, modifiers);
    }
    void Character(int c) { Send(kEventCharacter, static_cast<uint32_t>(c), kKeyPoint); }
    // A key the host follows with its own character (Enter, Tab, Backspace, Escape).
    void KeyWithCharacter(int key) {
        KeyDown(key);
        Character(key);
    }
    void Type(const std::string& text) {
        for (char c : text) {
            const int key = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
            KeyDown(key);
            Character(static_cast<unsigned char>(c));
        }
    }

    // The messages the dialog took, as "kind name", in order.
    std::vector<std::string> Delivered() {
        manager->DispatchMessages();
        std::vector<std::string> out;
        for (const std::string& call : Calls()) {
            if (call.compare(0, 8, "message ") == 0) out.push_back(call.substr(8));
        }
        return out;
    }

    static constexpr TPoint kKeyPoint{1000, 760};

    StyleKit kit;
    TAssetManager assets;
    MessageSink* dialog = nullptr;

private:
    std::vector<boost::shared_ptr<PictureTexture>> mTextures;
};

}  // namespace test
}  // namespace KS50
