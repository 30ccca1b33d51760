/*
 * Loads a model file, poses its first model and draws it frame by frame. Build fills the globals
 * gFile, gModel and gInstances, and Draw reads the last two without loading anything. If Build
 * finds no model, gModel stays empty and Draw paints just the background. Build appends to
 * gInstances, so Release has to come before a second Build.
 */
#include "modeldemo.h"

#include <cmath>

#include "core/anim/TAnimation.h"
#include "core/assets/TAssetManager.h"
#include "core/foundation/LogLine.h"
#include "core/model/TModel.h"
#include "core/p3dfile/TContainerFile.h"
#include "core/render/TRenderer.h"

using namespace KS50;

namespace model_demo {

namespace {

// An animation held at one time with full weight.
class HeldPose : public TAnimationInstance {
public:
    HeldPose(const boost::shared_ptr<TAnimation>& animation, float time)
        : mAnimation(animation), mTime(time) {}
    boost::shared_ptr<TAnimation> GetAnimation() const override { return mAnimation; }
    float GetWeight() const override { return 1.0f; }
    void Update() override {}
    float GetTime() const override { return mTime; }

private:
    boost::shared_ptr<TAnimation> mAnimation;
    float mTime;
};

boost::shared_ptr<TContainerFile> gFile;
boost::shared_ptr<TModel> gModel;
TAnimationInstanceList gInstances;

// The renderer's matrices take row vectors: this is the transpose of the usual
// column-vector perspective.
TMat4 Perspective(float fovY, float aspect, float zNear, float zFar) {
    // With the values Draw passes, f is 1 / tan(0.3927) = 2.414 and the x scale 2.414 / 1.333 =
    // 1.811. The -1 puts -z into w, so after the divide z = -0.1 lands on depth -1 and z = -100 on
    // +1.
    const float f = 1.0f / std::tan(fovY / 2);
    return TMat4(f / aspect, 0, 0, 0,                        //
                 0, f, 0, 0,                                 //
                 0, 0, (zFar + zNear) / (zNear - zFar), -1,  //
                 0, 0, 2 * zFar * zNear / (zNear - zFar), 0);
}

}  // namespace

void Build(const char* name, float time) {
    gFile = TAsset::GetCast<TContainerFile>(TAssetManager::GetInstance()->LoadAsset(name, true, false));
    if (!gFile || gFile->GetModels().empty()) {
        LogLine(str::sprintf("model %s has no model", name));
        return;
    }
    gModel = gFile->GetModels().front();
    if (!gFile->GetAnimations().empty())
        gInstances.push_back(
            boost::shared_ptr<TAnimationInstance>(new HeldPose(gFile->GetAnimations().front(), time)));
    LogLine(str::sprintf("model %s at %g", name, static_cast<double>(time)));
}

void Draw() {
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer->BeginDraw()) return;
    renderer->SetViewport(TRect(0, 0, 1024, 768));
    {
        T2dScope scope;
        if (T2dScope::Begin(scope))
            renderer->FillRect(TRect(0, 0, 1024, 768), TVec4(0.1f, 0.12f, 0.2f, 1.0f),
                               boost::shared_ptr<TTexture>());
    }
    renderer->ClearDepthBuffer();
    if (gModel && renderer->Begin3d()) {
        // Saved so that the model's perspective does not outlast the 3D part.
        const TMat4 projection = renderer->GetProjectionMatrix();
        renderer->SetProjectionMatrix(Perspective(0.785398f, 1024.0f / 768.0f, 0.1f, 100.0f));
        TMat4 view;
        // With row vectors the translation sits in the last row: the world moves 1 down and 6
        // along -z, which puts its origin well inside the 0.1 to 100 depth range.
        view.rows[3] = TVec4(0, -1, -6, 1);
        renderer->SetViewMatrix(view);
        gModel->Draw(gModel->GetMeshes(), gInstances, TMat4());
        renderer->SetProjectionMatrix(projection);
        renderer->End3d();
    }
    renderer->EndDraw(true);
}

void Release() {
    gInstances.clear();
    gModel.reset();
    gFile.reset();
}

}  // namespace model_demo
