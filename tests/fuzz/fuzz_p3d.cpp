// A ".p3d" model file read through its container, then every model posed by
// each animation at two times, skinned and drawn on the null back end, and
// every object written back.
#include <string>

#include "FuzzModel.h"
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static KS50::TRenderer* const renderer = fuzz_model::Setup();
    fuzz::TFuzzFile input("fuzz/model.p3d", data, size);
    // A manager of its own per run: the cache forgets the last run's objects.
    KS50::TAssetManager manager;
    KS50::TP3dFile* raw = new KS50::TP3dFile("fuzz/model.p3d");
    const boost::shared_ptr<KS50::TAsset> asset(raw);
    raw->Load();
    if (raw->GetLoadState() != KS50::TAsset::kLoaded) return 0;

    fuzz_model::DrawModels(renderer, raw->GetModels(), raw->GetAnimations());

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
