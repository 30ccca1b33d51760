/*
 * Runs three long effects side by side so that a single frame shows them all. Build makes them and
 * adds them to a list; Update advances them through that list, while Draw goes to each effect
 * directly to give it its own clip. Release must come last, and Update and Draw do nothing without
 * a list.
 */
#include "effectsdemo.h"

#include <boost/make_shared.hpp>

#include "core/render/TRenderer.h"
#include "engine/core/Common.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/ParticlesEffect.h"

using namespace KS50;
using namespace lantern_works;

namespace effects_demo {

namespace {

// In milliseconds; long enough that the effects are still running in a short test.
const uint32_t kMinute = 60000;

EffectList* gList = nullptr;
boost::shared_ptr<LwEffect> gBlackOut;
boost::shared_ptr<LwEffect> gFlash;
boost::shared_ptr<LwEffect> gTrail;

}  // namespace

void Build() {
    gList = new EffectList();
    // Reversed: from black, lifting over the minute.
    gBlackOut = MakeBlackOut(kMinute, true, true, nullptr, "", 0, 0, 0, 1, 0);
    gFlash = boost::make_shared<FlashEffect>(kMinute, true, "");
    // The trail runs from lower left to upper right, across both halves.
    gTrail = MakeParticlesEffect("particles/trail.lua", TVec3(100, 650, 0), TVec3(920, 120, 0), kMinute, 2000, true,
                                 "", 1.0f, 0.85f, 0.3f, 1.0f, 1.0f, 25);
    for (const boost::shared_ptr<LwEffect>& effect : {gBlackOut, gFlash, gTrail}) gList->AddEffect(effect);
}

void Update() {
    if (gList) gList->Update();
}

void Draw() {
    TRenderer* renderer = TRenderer::GetInstance();
    if (!gList || !renderer->BeginDraw()) return;
    renderer->SetViewport(TRect(0, 0, 1024, 768));
    {
        T2dScope scope;
        if (T2dScope::Begin(scope)) {
            renderer->FillRect(kScreenRect, TVec4(0.4f, 0.4f, 0.4f, 1.0f), boost::shared_ptr<TTexture>());
            {
                // Each clip lives only for its block, so the halves meet at x = 512 and the trail
                // below is drawn unclipped over both.
                ScreenClip left(0, 0, 512, 768);
                if (left.IsActive()) gBlackOut->Draw();
            }
            {
                ScreenClip right(512, 0, 1024, 768);
                if (right.IsActive()) gFlash->Draw();
            }
            gTrail->Draw();
        }
    }
    renderer->EndDraw(true);
}

void Release() {
    gBlackOut.reset();
    gFlash.reset();
    gTrail.reset();
    delete gList;
    // Cleared because Update and Draw test it, and so that a second Release deletes nothing.
    gList = nullptr;
    AnimationRegistry::Destroy();
    ClockStack::Destroy();
}

}  // namespace effects_demo
