/*
 * Lets render tests draw through a real TRenderer and then read back what reached its back end.
 * RendererTest swaps in the recording back end, and a test opens a frame, sends quads with a
 * FakeTexture set and closes the frame, after which the recorded draws can be checked. LogLines
 * gathers log text in one static list shared by its instances, so creating a second one wipes what
 * the first had collected.
 */
#pragma once

#include "support/StubTexture.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <functional>
#include <string>
#include <vector>

#include "core/foundation/LogLine.h"
#include "core/render/TDrawCache.h"
#include "core/render/TEffect.h"
#include "core/render/TRenderer.h"
#include "core/texture/TTexture.h"
#include "support/RecordingRendererImpl.h"
#include "support/ScreenRenderer.h"

namespace render_test {

// A texture that only answers questions: size, name, flags, a uv transform.
class FakeTexture : public StubTexture {
public:
    FakeTexture(const char* name, int width, int height) : StubTexture(width, height), mName(name) {}

    static boost::shared_ptr<FakeTexture> Make(const char* name, int width = 64, int height = 64) {
        return boost::make_shared<FakeTexture>(name, width, height);
    }

    KS50::str GetName() const override { return KS50::str(mName.c_str()); }
    bool IsSlow() override { return slow; }
    bool IsRenderTarget() const override { return renderTarget; }
    // Returns false and leaves out and rotated untouched when there is no transform, so the result
    // has to be checked first; rotated may be null.
    bool GetUVTransform(float out[4], bool* rotated) const override {
        if (!hasTransform) return false;
        for (int i = 0; i < 4; ++i) out[i] = transform[i];
        if (rotated) *rotated = false;
        return true;
    }
    bool DoLoad() override {
        if (onLoad) onLoad();
        return true;
    }

    bool slow = false;
    bool renderTarget = false;
    bool hasTransform = false;
    // U offset, v offset, u scale, v scale; the default maps coordinates onto themselves.
    float transform[4] = {0, 0, 1, 1};
    std::function<void()> onLoad;

private:
    std::string mName;
};

// Four corners of an axis-aligned quad, top-left first, clockwise.
struct Quad {
    KS50::TLitVert v[4];
    // Quad(0, 0, 10, 10) gives (0,0), (10,0), (10,10), (0,10), so a fan over it makes the
    // triangles 0-1-2 and 0-2-3.
    Quad(float x, float y, float w, float h, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
        const float xs[4] = {x, x + w, x + w, x};
        const float ys[4] = {y, y, y + h, y + h};
        const float us[4] = {u0, u1, u1, u0};
        const float vs[4] = {v0, v0, v1, v1};
        for (int i = 0; i < 4; ++i) {
            v[i].position = KS50::TVec3(xs[i], ys[i], 0);
            v[i].color = KS50::TColor32(0xFFFFFFFFu);
            v[i].uv = KS50::TVec2(us[i], vs[i]);
        }
    }
    KS50::TVertexSet Set() { return KS50::TVertexSet(v, 4); }
};

// Log lines of the test's own thread and any other.
class LogLines {
public:
    LogLines() {
        // The list outlives the instance, so lines from an earlier test have to go before the hook
        // starts adding new ones.
        Lines().clear();
        mPrevious = KS50::SetLogHook(&Capture);
    }
    ~LogLines() { KS50::SetLogHook(mPrevious); }
    static std::vector<std::string> Get() { return Lines(); }
    static void Clear() { Lines().clear(); }

private:
    static void Capture(const char* text) { Lines().push_back(text); }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    KS50::TLogHook mPrevious = nullptr;
};

// A renderer over the recording back end, with its cache allocated, a
// 1024 x 768 screen, a full-screen viewport and clip.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Any earlier renderer goes first, so that GetInstance builds one from the recording
        // factory.
        KS50::TRenderer::Destroy();
        mPreviousFactory = KS50::TRenderer::SetBackendFactory(&RecordingRendererImpl::Create);
        renderer = KS50::TRenderer::GetInstance();
        backend = RecordingRendererImpl::Current();
        ASSERT_NE(backend, nullptr);
        SizeRendererToScreen(renderer, AllocateCache());
        // Whatever the setup recorded or logged is dropped, so tests can count from zero.
        backend->Clear();
        LogLines::Clear();
    }
    void TearDown() override {
        KS50::TRenderer::Destroy();
        KS50::TRenderer::SetBackendFactory(mPreviousFactory);
    }
    // SetUp asks this; a fixture returns false to start with a cache that is not allocated.
    virtual bool AllocateCache() const { return true; }

    // Opens a frame and a 2D block.
    void Open2d() {
        ASSERT_TRUE(renderer->BeginDraw());
        ASSERT_TRUE(renderer->Begin2d());
    }
    // Closes in the reverse order of Open2d; tests read the recorded draws after this, once the
    // pending batch has gone out.
    void Close2d() {
        renderer->End2d();
        renderer->EndDraw(true);
    }
    // A quad through the 2D effect with that texture.
    void DrawQuad(const boost::shared_ptr<KS50::TTexture>& texture, float x = 0, float y = 0) {
        // Set before the vertices go in, because a batch holds one texture and a change splits it.
        renderer->Get2dEffect()->SetTexture(texture);
        Quad quad(x, y, 10, 10);
        renderer->DrawVertices(KS50::kPrimTriangleFan, quad.Set());
    }
    // One entry per draw call: {12, 6} means two quads batched together and a third drawn apart.
    std::vector<int> DrawnVertexCounts() const {
        std::vector<int> counts;
        for (const RecordingRendererImpl::Draw& draw : backend->draws) counts.push_back(draw.vertexCount);
        return counts;
    }

    LogLines log;
    KS50::TRenderer* renderer = nullptr;
    RecordingRendererImpl* backend = nullptr;
    KS50::TRenderer::TBackendFactory mPreviousFactory = nullptr;
};

}  // namespace render_test
