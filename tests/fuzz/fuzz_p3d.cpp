// A ".p3d" model file read through its container, then every model posed by
// each animation at two times, skinned and drawn on the null back end, and
// every object written back.
#include <string>

#include "FuzzInput.h"
#include "core/anim/TAnimation.h"
#include "core/assets/TAssetManager.h"
#include "core/model/TCamera.h"
#include "core/model/TMesh.h"
#include "core/model/TModel.h"
#include "core/model/TSkinMesh.h"
#include "core/p3dfile/TP3dFile.h"
#include "core/render/TNullRendererImpl.h"
#include "core/render/TRenderer.h"
#include "p3dfile.pb.h"
#include "support/ScreenRenderer.h"

namespace {

KS50::TRendererImpl* MakeNullBackend() { return new KS50::TNullRendererImpl(); }

KS50::TRenderer* Setup() {
    fuzz::Setup();
    KS50::TRenderer::SetBackendFactory(&MakeNullBackend);
    KS50::TRenderer* renderer = KS50::TRenderer::GetInstance();
    SizeRendererToScreen(renderer);
    return renderer;
}

class Held : public KS50::TAnimationInstance {
public:
    Held(const boost::shared_ptr<KS50::TAnimation>& animation, float time)
        : mAnimation(animation), mTime(time) {}
    boost::shared_ptr<KS50::TAnimation> GetAnimation() const override { return mAnimation; }
    float GetWeight() const override { return 1.0f; }
    void Update() override {}
    float GetTime() const override { return mTime; }

private:
    boost::shared_ptr<KS50::TAnimation> mAnimation;
    float mTime;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static KS50::TRenderer* const renderer = Setup();
    fuzz::TFuzzFile input("fuzz/model.p3d", data, size);
    // A manager of its own per run: the cache forgets the last run's objects.
    KS50::TAssetManager manager;
    KS50::TP3dFile* raw = new KS50::TP3dFile("fuzz/model.p3d");
    const boost::shared_ptr<KS50::TAsset> asset(raw);
    raw->Load();
    if (raw->GetLoadState() != KS50::TAsset::kLoaded) return 0;

    if (!renderer->BeginDraw()) fuzz::Fail("cannot begin drawing");
    if (!renderer->Begin3d()) fuzz::Fail("cannot begin 3D drawing");
    for (const boost::shared_ptr<KS50::TModel>& model : raw->GetModels()) {
        for (const boost::shared_ptr<KS50::TAnimation>& animation : raw->GetAnimations()) {
            for (float time : {0.0f, animation->GetDuration() * 0.37f}) {
                model->Draw(model->GetMeshes(),
                            {boost::shared_ptr<KS50::TAnimationInstance>(new Held(animation, time))},
                            KS50::TMat4());
            }
        }
        model->Draw(model->GetMeshes(), {}, KS50::TMat4());
    }
    renderer->End3d();
    renderer->EndDraw(true);

    KsProtoBuf::P3dFile out;
    for (const boost::shared_ptr<KS50::TAnimation>& animation : raw->GetAnimations())
        animation->WriteMessage(*out.add_animations());
    for (const boost::shared_ptr<KS50::TCamera>& camera : raw->GetCameras())
        camera->WriteMessage(*out.add_cameras());
    for (const boost::shared_ptr<KS50::TMesh>& mesh : raw->GetMeshes()) {
        if (mesh->IsKindOf(KS50::AsClassIdInt(KS50::ClassIdOf<KS50::TSkinMesh>())))
            static_cast<KS50::TSkinMesh&>(*mesh).WriteSkinMessage(*out.add_skins());
        else
            mesh->WriteMessage(*out.add_meshes());
    }
    for (const boost::shared_ptr<KS50::TModel>& model : raw->GetModels())
        model->WriteMessage(*out.add_models());
    const std::string bytes = out.SerializeAsString();
    // What the engine writes, it reads.
    KsProtoBuf::P3dFile again;
    if (!KS50::TP3dFile::Decode(bytes.data(), static_cast<long>(bytes.size()), again)) {
        // Strings of the input need not be valid UTF-8 and lengths stay bounded; only a
        // message over the size limit may fail.
        if (bytes.size() <= static_cast<size_t>(KS50::TP3dFile::kMaxFileBytes))
            fuzz::Fail("a written file does not read");
    }
    return 0;
}
