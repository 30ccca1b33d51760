#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "core/foundation/TPlatform.h"
#include "core/lua/TScript.h"
#include "core/particles/ParticleRandom.h"
#include "core/particles/TLuaParticleSystem.h"
#include "core/particles/TParticleCollection.h"
#include "core/render/TRenderer.h"
#include "support/RecordingRendererImpl.h"
#include "support/ScreenRenderer.h"
#include "tests/bwlib/core/lua/LuaTestKit.h"

// A data folder, an asset manager, the log, and a renderer over the recording
// back end with a 1024 x 768 screen. Settings are cleared for every test.
class ParticleTest : public LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        mPreviousFactory = KS50::TRenderer::SetBackendFactory(&RecordingRendererImpl::Create);
        renderer = KS50::TRenderer::GetInstance();
        backend = RecordingRendererImpl::Current();
        ASSERT_NE(backend, nullptr);
        SizeRendererToScreen(renderer);
        backend->Clear();
    }
    void TearDown() override {
        KS50::TRenderer::Destroy();
        KS50::TRenderer::SetBackendFactory(mPreviousFactory);
        LuaTest::TearDown();
    }

public:
    // The generator in a known state (a system must be alive).
    static void SeedRandom(uint32_t word = 5489) { KS50::SeedParticleRandomForTests(&word, 1); }

    // Runs Lua in the system's state; answers the global "result" as text.
    static std::string Eval(KS50::TLuaParticleSystem& system, const std::string& code) {
        return LuaTest::Eval(*system.GetScript(), code);
    }
    static double Number(KS50::TLuaParticleSystem& system, const char* global) {
        return system.GetScript()->GetGlobalNumber(global);
    }

    // The live records, newest first.
    static std::vector<float*> Live(KS50::TLuaParticleSystem& system) {
        std::vector<float*> records;
        KS50::TParticleCollection::TList& live = system.GetCollection()->GetLiveList();
        for (auto it = live.begin(); it != live.end(); ++it) records.push_back(*it);
        return records;
    }

protected:
    // Draws the system at the offset in one frame and 2D block.
    void DrawFrame(KS50::TLuaParticleSystem& system, const KS50::TVec3& at = KS50::TVec3()) {
        ASSERT_TRUE(renderer->BeginDraw());
        {
            KS50::T2dScope scope;
            ASSERT_TRUE(KS50::T2dScope::Begin(scope));
            system.Draw(at);
        }
        renderer->EndDraw(true);
    }

    std::vector<KS50::TLitVert> DrawnVertices() const {
        std::vector<KS50::TLitVert> all;
        for (const RecordingRendererImpl::Draw& draw : backend->draws) {
            const std::vector<KS50::TLitVert> some = draw.As<KS50::TLitVert>();
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    }

    KS50::TRenderer* renderer = nullptr;
    RecordingRendererImpl* backend = nullptr;
    KS50::TRenderer::TBackendFactory mPreviousFactory = nullptr;
};
