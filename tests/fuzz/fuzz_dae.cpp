// A ".dae" model file read through its container, then every model posed by
// each animation at two times, skinned and drawn on the null back end.
#include <string>

#include "FuzzModel.h"
#include "core/anim/TAnimation.h"
#include "core/assets/TAssetManager.h"
#include "core/daefile/TDaeFile.h"
#include "core/model/TMesh.h"
#include "core/model/TModel.h"
#include "core/render/TNullRendererImpl.h"
#include "core/render/TRenderer.h"
#include "support/ScreenRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static KS50::TRenderer* const renderer = fuzz_model::Setup();
    fuzz::TFuzzFile input("fuzz/model.dae", data, size);
    // A manager of its own per run: the cache forgets the last run's objects.
    KS50::TAssetManager manager;
    KS50::TDaeFile* raw = new KS50::TDaeFile("fuzz/model.dae");
    const boost::shared_ptr<KS50::TAsset> asset(raw);
    raw->Load();

    // A failed document keeps what it built: draw that too.
    fuzz_model::DrawModels(renderer, raw->GetModels(), raw->GetAnimations());
    if (!renderer->BeginDraw() || !renderer->Begin3d()) fuzz::Fail("cannot begin 3D drawing");
    for (const boost::shared_ptr<KS50::TMesh>& mesh : raw->GetMeshes()) mesh->Draw();
    renderer->End3d();
    renderer->EndDraw(true);
    return 0;
}
