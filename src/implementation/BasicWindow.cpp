#include "implementation/BasicWindow.h"

#include <algorithm>
#include <list>
#include <memory>

#include "core/lua/TLuaTable.h"
#include "core/render/TRenderer.h"
#include "core/window/TModalWindow.h"
#include "core/window/TWindowManager.h"
#include "core/window/TWindowStyle.h"
#include "engine/core/LuaReaders.h"
#include "implementation/Cursor.h"
#include "implementation/SurfaceFactory.h"
#include "implementation/dialogs/PlayerNotices.h"

using KS50::TPoint;

namespace lantern_works {

namespace {

const uint32_t kTimerMs = 10;
// Each run schedules the next one a period later.
const int kTimerRepeat = 1;

}  // namespace

KS50::TWindow* BasicWindow::Create() { return new BasicWindow(); }

BasicWindow::~BasicWindow() { container.Clear(); }

bool BasicWindow::IsKindOf(KS50::TClassIdFn id) const { return id == ClassId() || TWindow::IsKindOf(id); }

bool BasicWindow::IsKindOf(KS50::TClassIdInt id) const {
    return IsKindOf(reinterpret_cast<KS50::TClassIdFn>(id));
}

void BasicWindow::Init(KS50::TWindowStyle* style) {
    if (KS50::TModalWindow* modal = GetModalParent()) modal->SetFocusWindow(this);
    TWindow::Init(style);
    std::unique_ptr<KS50::TLuaTable> list(style ? style->GetTable("surface_list") : nullptr);
    if (!list) detail::RaiseMissingSubtable("surface_list");
    const auto type =
        ContainerSurfaceType::Type(SurfaceFactory::Instance().LoadSurfaceList(container, *list));
    container.GetSurfaceByType(type)->UseAltAppearTransition(!GetInitialVisibility());
    container.PushActiveType(type);
    SetTimer(kTimerMs, kTimerRepeat);
}

bool BasicWindow::IsCoveredByModal() const {
    KS50::TWindowManager* manager = KS50::TWindowManager::GetInstance();
    KS50::TModalWindow* modal = GetModalParent();
    return manager && modal && manager->GetTopModalWindow() != modal;
}

void BasicWindow::Draw() {
    // A window opened over this one takes the pointer (events never fall
    // through a modal window): what was pointed at here is left, so nothing
    // under that window, or beside it, is drawn as pointed at. Moves go to
    // that window meanwhile: once it closes this one looks again.
    if (IsCoveredByModal()) {
        pointerStale = true;
        if (pointerInside) OnMouseLeave();
    }
    KS50::T2dScope scope;
    KS50::T2dScope::Begin(scope);
    Render();
    KS50::T2dScope::End(scope);
}

void BasicWindow::Render() { container.Render(); }

bool BasicWindow::OnTimer() {
    // Runs only while this window is on top: before the frame, its screens
    // learn where the pointer is now.
    if (pointerStale) LookForPointer();
    container.Update();
    // Only the top modal window's timer runs: the player is on this screen.
    ShowPlayerNotices(&container);
    return true;
}

bool BasicWindow::OnMouseDown(TPoint* point) { return point && container.DispatchMouseDown(*point); }

bool BasicWindow::OnMouseExtended(TPoint* point, int code) {
    if (point) container.DispatchExtendedMouse(*point, uint32_t(code));
    return true;
}

bool BasicWindow::OnMouseUp(TPoint* point) {
    if (point) container.DispatchMouseUp(*point);
    return true;
}

bool BasicWindow::OnMouseMove(TPoint* point) {
    pointerInside = true;
    if (point) pointerAt = *point;
    if (point) container.DispatchMouseMove(*point);
    return true;
}

bool BasicWindow::OnMouseLeave() {
    pointerInside = false;
    container.DispatchMouseLeave();
    return true;
}

bool BasicWindow::OnKeyDown(int key, int flags) {
    container.DispatchKey(uint32_t(key), uint32_t(flags));
    return true;
}

bool BasicWindow::OnKeyUp(int /*key*/) { return false; }

void BasicWindow::OnFocus(KS50::TWindow* previous) {
    TWindow::OnFocus(previous);
    pointerStale = true;
}

void BasicWindow::LookForPointer() {
    pointerStale = false;
    const Cursor* cursor = Cursor::Peek();
    KS50::TWindowManager* manager = KS50::TWindowManager::GetInstance();
    if (!cursor || !manager) return;
    // Off the root windows (the game ends) or hidden, the cursor is not told
    // of the pointer any more.
    const std::list<KS50::TWindow*>& roots = manager->GetRootWindows();
    const uint32_t shown = KS50::kWindowEnabled | KS50::kWindowVisible;
    if (std::find(roots.begin(), roots.end(), cursor) == roots.end() || (cursor->GetFlags() & shown) != shown)
        return;
    TPoint at;
    if (!cursor->FindPointer(at) || !GetScreenRect().Contains(at)) {
        if (pointerInside) OnMouseLeave();
        return;
    }
    ScreenToWindow(at);
    if (pointerInside && at == pointerAt) return;
    OnMouseMove(&at);
}

}  // namespace lantern_works
