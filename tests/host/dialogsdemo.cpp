#include "dialogsdemo.h"

#include <boost/make_shared.hpp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/render/TRenderer.h"
#include "engine/core/Common.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/dialogs/InfoContent.h"
#include "implementation/dialogs/YesNoContent.h"
#include "implementation/surfaces/DialogueSurface.h"

using namespace KS50;
using namespace lantern_works;

namespace dialogs_demo {

namespace {

const char kThreeLines[] =
    "The notebook lies open on the desk.\nIts last page is folded at the corner.\nSomeone has been "
    "here before you.";

boost::shared_ptr<DialogueSurface> gSurface;
std::unique_ptr<VisualItemContent> gContent;

// A screen would draw nothing until its pictures are in; the host waits instead.
void LoadPictures(VisualItemManager& manager) {
    for (const boost::shared_ptr<DynamicTextureInfo>& info : manager.GetDynamicTextures())
        if (info->texture->GetLoadState() == TAsset::kNotLoaded) info->texture->Load();
}

}  // namespace

void Build(const char* name) {
    gSurface = boost::make_shared<DialogueSurface>("surfaces/dialogue/");
    gSurface->SetName("dialogue");
    gSurface->SetRectangle(TRect(0, 0, 1024, 768));
    gSurface->LoadRecursive();
    LoadPictures(*gSurface->GetVisualItemManager());
    if (std::strcmp(name, "info") == 0) {
        InfoContent* info = new InfoContent();
        gContent.reset(info);
        info->Initialize();
        info->SetCaption(Localize("dialogue@ttl@sample"));
        info->SetPortrait("notebook.png");
        info->SetText(kThreeLines);
        info->LayoutText();
    } else {
        YesNoContent* question = new YesNoContent();
        gContent.reset(question);
        question->Initialize();
        question->SetText(Localize("common_exit@dlc@question"));
    }
    LoadPictures(gContent->GetItemManager());
    gSurface->ShowContent(gContent.get());
    gSurface->SetVisibility(SurfaceVisibility::kShown);
    const TRect& rect = gSurface->GetRectangle();
    std::printf("dialogs %s %d %d %d %d\n", name, rect.left, rect.top, rect.right, rect.bottom);
    if (InfoContent* info = dynamic_cast<InfoContent*>(gContent.get())) {
        std::printf("dialogs portrait %d %d\n", int(info->GetPortraitPosition().x),
                    int(info->GetPortraitPosition().y));
    }
    std::fflush(stdout);
}

void Update() {
    if (gSurface) gSurface->Update();
}

void Draw() {
    TRenderer* renderer = TRenderer::GetInstance();
    if (!gSurface || !renderer->BeginDraw()) return;
    renderer->SetViewport(TRect(0, 0, 1024, 768));
    {
        T2dScope scope;
        if (T2dScope::Begin(scope)) {
            renderer->FillRect(kScreenRect, TVec4(0.4f, 0.4f, 0.4f, 1.0f), boost::shared_ptr<TTexture>());
            gSurface->Render(RenderType::kAll);
        }
    }
    renderer->EndDraw(true);
}

void Release() {
    if (gSurface) gSurface->ShowContent(nullptr);
    gContent.reset();
    gSurface.reset();
    AnimationRegistry::Destroy();
    ClockStack::Destroy();
}

}  // namespace dialogs_demo
