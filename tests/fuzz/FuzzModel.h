/*
 * Setup comes first: it installs the back end's factory before asking for the renderer, which
 * DrawModels then takes. DrawModels wraps an animation and a time in a fresh Held for each pose,
 * and a begin call that fails ends the process through fuzz::Fail.
 */
#pragma once
// What the model-file targets share: the null back end and a held animation.
#include "FuzzInput.h"
#include "core/anim/TAnimation.h"
#include "core/model/TModel.h"
#include "core/render/TNullRendererImpl.h"
#include "core/render/TRenderer.h"
#include "support/ScreenRenderer.h"

namespace fuzz_model {

KS50::TRendererImpl* MakeNullBackend() { return new KS50::TNullRendererImpl(); }

KS50::TRenderer* Setup() {
    fuzz::Setup();
    KS50::TRenderer::SetBackendFactory(&MakeNullBackend);
    KS50::TRenderer* renderer = KS50::TRenderer::GetInstance();
    SizeRendererToScreen(renderer);
    return renderer;
}

// Stays at the time it was built with, at full weight: Update does nothing, so a draw cannot move
// the pose on.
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

// Every model posed by each animation at two times, then unposed, drawn in one 3D block.
template <class Models, class Animations>
void DrawModels(KS50::TRenderer* renderer, const Models& models, const Animations& animations) {
    if (!renderer->BeginDraw()) fuzz::Fail("cannot begin drawing");
    if (!renderer->Begin3d()) fuzz::Fail("cannot begin 3D drawing");
    for (const boost::shared_ptr<KS50::TModel>& model : models) {
        for (const boost::shared_ptr<KS50::TAnimation>& animation : animations) {
            // The start and a point inside the animation: a duration of 2 gives times 0 and 0.74.
            for (float time : {0.0f, animation->GetDuration() * 0.37f}) {
                model->Draw(model->GetMeshes(),
                            {boost::shared_ptr<KS50::TAnimationInstance>(new Held(animation, time))},
                            KS50::TMat4());
            }
        }
        // Runs even when there are no animations, so each model is drawn at least once.
        model->Draw(model->GetMeshes(), {}, KS50::TMat4());
    }
    renderer->End3d();
    renderer->EndDraw(true);
}

}  // namespace fuzz_model
