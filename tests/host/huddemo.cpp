#include "huddemo.h"

#include <boost/make_shared.hpp>
#include <cstdio>
#include <cstring>

#include "core/render/TRenderer.h"
#include "engine/core/Common.h"
#include "engine/core/GameState.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/GameWindow.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/dialogs/InfoContent.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "implementation/surfaces/hud/HudSurface.h"

using namespace KS50;
using namespace lantern_works;

namespace hud_demo {

namespace {

GameWindow* gWindow = nullptr;
boost::shared_ptr<HudSurface> gHud;
boost::shared_ptr<DialogueSurface> gDialogue;

// A screen would draw nothing until its pictures are in; the host waits instead.
void LoadPictures(VisualItemManager& manager) {
    for (const boost::shared_ptr<DynamicTextureInfo>& info : manager.GetDynamicTextures())
        if (info->texture->GetLoadState() == TAsset::kNotLoaded) info->texture->Load();
}

template <class S>
boost::shared_ptr<S> AddLayer(const char* root, const char* name, ContainerSurfaceType::Type type) {
    const boost::shared_ptr<S> surface = boost::make_shared<S>(root);
    surface->SetName(name);
    surface->SetContainerType(type);
    surface->SetRectangle(TRect(0, 0, 1024, 768));
    gWindow->GetContainer().AddSurface(surface);
    surface->LoadRecursive();
    LoadPictures(*surface->GetVisualItemManager());
    return surface;
}

void SetKnownState() {
    GameState::Create(0);
    GameState& state = GameState::Instance();
    state.AddScore(12345, 0);
    state.SetJewels(7);
    state.SetHints(2);
    state.SetCoins(2);
    state.SetShards(1);
    state.GetBonusCounts()[5] = 3;
    state.SetTimer(1, 95000);
}

}  // namespace

void Build(const char* name) {
    SetKnownState();
    // Not shown itself: it owns the container the HUD looks for.
    gWindow = new GameWindow();
    gHud = AddLayer<HudSurface>("surfaces/hud/", "hud", ContainerSurfaceType::kHud);
    gDialogue = AddLayer<DialogueSurface>("surfaces/dialogue/", "dialogue", ContainerSurfaceType::kDialogue);
    gWindow->GetContainer().PushActiveType(ContainerSurfaceType::kHud);

    const uint32_t mode = std::strcmp(name, "board") == 0 ? HudRules::kJewelBoardMode : HudRules::kSceneMode;
    gHud->RefreshCounters();
    gHud->SetHudMode(mode);
    gHud->ApplyHudMode();
    gHud->SetTimerKind(1);
    gHud->ResumeCounter();
    gHud->ShowHud();
    // The fades count updates; the HUD's animation runs on the clock.
    AnimationRegistry::GetInstance().SeekAnimation("HudVisibility", 1.0f);
    for (int i = 0; i < 60; ++i) gHud->Update();
    std::printf("hud %s %u\n", name, mode);
    if (std::strcmp(name, "info") == 0) {
        gHud->ShowInfoWindow("island_museum_0");
        LoadPictures(gHud->GetInfoContent()->GetItemManager());
        gDialogue->SetVisibility(SurfaceVisibility::kShown);
        const TRect& rect = gDialogue->GetRectangle();
        std::printf("hud window %d %d %d %d\n", rect.left, rect.top, rect.right, rect.bottom);
        std::printf("hud portrait %d %d\n", int(gHud->GetInfoContent()->GetPortraitPosition().x),
                    int(gHud->GetInfoContent()->GetPortraitPosition().y));
    }
    std::fflush(stdout);
}

void Update() {
    if (gHud) gHud->Update();
    if (gDialogue) gDialogue->Update();
}

void Draw() {
    TRenderer* renderer = TRenderer::GetInstance();
    if (!gHud || !renderer->BeginDraw()) return;
    renderer->SetViewport(TRect(0, 0, 1024, 768));
    {
        T2dScope scope;
        if (T2dScope::Begin(scope)) {
            renderer->FillRect(kScreenRect, TVec4(0.4f, 0.4f, 0.4f, 1.0f), boost::shared_ptr<TTexture>());
            gHud->Render(RenderType::kAll);
            if (gDialogue->GetContent()) gDialogue->Render(RenderType::kAll);
        }
    }
    renderer->EndDraw(true);
}

void Release() {
    gHud.reset();
    gDialogue.reset();
    delete gWindow;
    gWindow = nullptr;
    AnimationRegistry::Destroy();
    GameState::Destroy();
    ClockStack::Destroy();
}

}  // namespace hud_demo
