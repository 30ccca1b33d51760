#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/foundation/TEvent.h"
#include "core/foundation/TMessage.h"
#include "core/foundation/TPlatform.h"
#include "core/lua/TLuaTable.h"
#include "core/render/TRenderer.h"
#include "core/window/TModalWindow.h"
#include "core/window/TScreen.h"
#include "core/window/TWindow.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TWindowScript.h"
#include "platform/TPlatformData.h"
#include "support/PlatformTestEnv.h"
#include "support/RecordingRendererImpl.h"
#include "support/ScreenRenderer.h"

namespace KS50 {
namespace test {

// What the probe windows were told, in order, as "name:what".
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

inline std::vector<std::string> CallsOf(const std::string& what) {
    std::vector<std::string> out;
    for (const std::string& call : Calls()) {
        const size_t colon = call.find(':');
        if (colon != std::string::npos && call.compare(colon + 1, what.size(), what) == 0)
            out.push_back(call);
    }
    return out;
}

// A window of class Base that logs every handler call. It handles the kinds
// named in takes ("down", "up", "move", "ext", "leave", "char", "keydown",
// "keyup", "message", "timer"); for the others it answers as Base does. The
// hook runs first, for side effects.
template <class Base>
class Probe : public Base {
public:
    explicit Probe(const std::string& name, const TRect& rect = TRect(), std::set<std::string> takes = {})
        : takes(std::move(takes)) {
        this->SetName(name.c_str());
        this->SetPosition(rect.left, rect.top);
        this->SetSize(rect.Width(), rect.Height());
    }
    ~Probe() override { Calls().push_back(Name() + ":deleted"); }

    bool OnMouseDown(TPoint* p) override { return Answer("down", *p) || Base::OnMouseDown(p); }
    bool OnMouseExtended(TPoint* p, int code) override {
        return Answer("ext " + std::to_string(code), *p) || Base::OnMouseExtended(p, code);
    }
    bool OnMouseUp(TPoint* p) override { return Answer("up", *p) || Base::OnMouseUp(p); }
    bool OnMouseMove(TPoint* p) override { return Answer("move", *p) || Base::OnMouseMove(p); }
    bool OnMouseLeave() override { return Answer("leave") || Base::OnMouseLeave(); }
    bool OnChar(const str& text) override {
        return Answer("char " + std::to_string(text.charAt(0))) || Base::OnChar(text);
    }
    bool OnKeyDown(int key, int modifiers) override {
        return Answer("keydown " + std::to_string(key) + " " + std::to_string(modifiers)) ||
               Base::OnKeyDown(key, modifiers);
    }
    bool OnKeyUp(int key) override { return Answer("keyup " + std::to_string(key)) || Base::OnKeyUp(key); }
    bool OnMessage(TMessage* m) override {
        return Answer("message " + std::to_string(m->GetType()) + " " + m->GetName().c_str()) ||
               Base::OnMessage(m);
    }
    bool OnTimer() override { return Answer("timer") || Base::OnTimer(); }
    void OnFocus(TWindow* previous) override {
        Calls().push_back(Name() + ":focus " + (previous ? previous->GetName().c_str() : "none"));
        Base::OnFocus(previous);
    }
    void OnModalPopped() override { Calls().push_back(Name() + ":popped"); }
    void Draw() override {
        Calls().push_back(Name() + ":draw");
        if (drawHook) drawHook();
        Base::Draw();
    }

    std::set<std::string> takes;
    std::function<void(const std::string&)> hook;
    std::function<void()> drawHook;

private:
    std::string Name() const { return this->GetName().c_str(); }
    bool Answer(const std::string& what) {
        Calls().push_back(Name() + ":" + what);
        if (hook) hook(what);
        return takes.count(what.substr(0, what.find(' '))) != 0;
    }
    bool Answer(const std::string& what, const TPoint& p) {
        return Answer(what + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
};

using ProbeWindow = Probe<TWindow>;
using ProbeModal = Probe<TModalWindow>;

inline uint64_t& FakeNowUs() {
    static uint64_t now = 0;
    return now;
}
inline uint64_t FakeNow() { return FakeNowUs(); }

// A running engine around a window manager: platform record and facade
// (with the window script bound), a recording renderer sized to the 1024 x 768 screen, the screen window
// pushed, and a clock the test drives.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Calls().clear();
        TWindow::SetHotkeyLatch(false);
        TPlatformData::SetTimeSource(&FakeNow);
        FakeNowUs() = 1000000;
        mPreviousFactory = TRenderer::SetBackendFactory(&RecordingRendererImpl::Create);
        manager = new TWindowManager();
        mRecord = new TPlatformData(manager, nullptr, nullptr);
        mPlatform = new TPlatform(mRecord);
        mPlatform->GetTimer();  // fixes the timer's origin
        renderer = TRenderer::GetInstance();
        SizeRendererToScreen(renderer);
        backend = RecordingRendererImpl::Current();
        screen = new Probe<TScreen>("_screen_");
        manager->SetScreen(screen);
        Calls().clear();
        TPlatformTestEnv::Log().clear();
    }
    void TearDown() override {
        delete mPlatform;  // and the window manager with it
        TRenderer::SetBackendFactory(mPreviousFactory);
        TPlatformData::SetTimeSource(nullptr);
    }

    void Advance(uint32_t ms) { FakeNowUs() += uint64_t{ms} * 1000u; }

    // A modal window pushed over the current top.
    ProbeModal* Push(const std::string& name, const TRect& rect = TRect(0, 0, 1024, 768),
                     std::set<std::string> takes = {}) {
        ProbeModal* modal = new ProbeModal(name, rect, std::move(takes));
        manager->PushModal(modal);
        return modal;
    }
    static ProbeWindow* Add(TWindow* parent, const std::string& name, const TRect& rect,
                            std::set<std::string> takes = {}) {
        ProbeWindow* window = new ProbeWindow(name, rect, std::move(takes));
        parent->AddChild(window, true);
        return window;
    }

    // Events as the SDL host builds them: screen points, the key as an unsigned parameter.
    void Send(uint32_t kind, uint32_t param, TPoint point = TPoint(), uint32_t flags = 0) {
        TEvent event = MakeTEvent(kind, param, point, flags);
        manager->HandleEvent(&event);
    }
    void Click(TPoint point, uint32_t kind = kEventMouseDown) { Send(kind, 0, point); }

    // Messages handed to the window script while its main loop did not
    // wait: they are queued for the script's next wait.
    int ScriptMessages() {
        std::unique_ptr<TLuaTable> queue(manager->GetScript()->GetGlobalTable("gMessageQueue"));
        return queue ? static_cast<int>(queue->GetLength()) : -1;
    }

    TPlatformData* Record() const { return mRecord; }

    TPlatformTestEnv mEnv;
    TWindowManager* manager = nullptr;
    TRenderer* renderer = nullptr;
    RecordingRendererImpl* backend = nullptr;
    Probe<TScreen>* screen = nullptr;

private:
    TRenderer::TBackendFactory mPreviousFactory = nullptr;
    TPlatformData* mRecord = nullptr;
    TPlatform* mPlatform = nullptr;
};

inline std::vector<std::string> Strings(std::initializer_list<const char*> items) {
    return std::vector<std::string>(items.begin(), items.end());
}

}  // namespace test
}  // namespace KS50
