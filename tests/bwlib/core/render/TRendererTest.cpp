/*
 * Exercises TRenderer from creation to destruction, mainly against a recording back end that keeps
 * its calls as strings and the flushed batches as a list of draws. Drawing needs an open frame or
 * render target with a 2D or 3D block inside it, and the mutex is held from the outer begin to its
 * end. Quads wait in a batch until a state change or the end of the frame flushes them, so the
 * tests check when a draw appears as well as what it holds. The renderer is one process-wide
 * instance: the RendererLife tests create and destroy it themselves, the others use the fixture's.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "bwlib/core/assets/AssetTestKit.h"
#include "bwlib/core/render/RenderTestKit.h"
#include "core/assets/TLoader.h"
#include "core/foundation/TPlatform.h"
#include "platform/TSdlApplication.h"
#include "support/PlatformTestEnv.h"

using namespace KS50;
using render_test::FakeTexture;
using render_test::LogLines;
using render_test::Quad;
using render_test::RendererTest;

namespace {

using Strings = std::vector<std::string>;

const TVec4 kRed(1, 0, 0, 1);

// Gives the position of the first call that starts with the prefix, or -1 if there is none.
// Comparing two positions shows the order in which the back end was called.
int IndexOf(const Strings& calls, const std::string& prefix) {
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
    return -1;
}

// Whether another thread could take the mutex within a short time.
bool OtherThreadCanLock(TMutex* mutex) {
    bool locked = false;
    // A thread of its own is needed because the mutex lets its holder lock it again, so a try from
    // the test's thread would succeed even inside a frame. The join comes before locked is read,
    // so the two threads never touch it at the same time.
    std::thread other([&] {
        locked = mutex->Lock(20);
        if (locked) mutex->Unlock();
    });
    other.join();
    return locked;
}

}  // namespace

TEST(RendererLife, OneRendererWiredToTheLoaderUntilDestroyed) {
    TRenderer::Destroy();
    // Setting a factory returns the one before it, which the end of the test puts back. Destroy
    // comes first so that no renderer made with the former factory is still in use.
    const TRenderer::TBackendFactory previous = TRenderer::SetBackendFactory(nullptr);

    // PeekInstance only looks, while GetInstance creates the renderer on its first call and
    // returns the same one afterwards.
    EXPECT_EQ(TRenderer::PeekInstance(), nullptr);
    TRenderer* renderer = TRenderer::GetInstance();
    EXPECT_EQ(TRenderer::GetInstance(), renderer);
    EXPECT_EQ(TLoader::GetRenderLock(), renderer->GetMutex());
    // Without a factory the back end draws nothing and says so.
    EXPECT_TRUE(renderer->LookupResource("gfxnull") == "1");
    EXPECT_TRUE(renderer->GetClipRect() == TRect());
    const TVec4 ambient = renderer->GetAmbientColor();
    EXPECT_EQ(ambient.w, -1.0f);
    EXPECT_NE(renderer->Get2dEffect(), nullptr);
    // The cache is allocated only once a display mode is applied, as the next test shows.
    EXPECT_FALSE(renderer->GetDrawCache()->IsAllocated());

    TRenderer::Destroy();
    EXPECT_EQ(TRenderer::PeekInstance(), nullptr);
    EXPECT_EQ(TLoader::GetRenderLock(), nullptr);
    TRenderer::Destroy();  // a second time is harmless
    TRenderer::SetBackendFactory(previous);
}

TEST(RendererLife, TheFacadeAppliesDisplayModesAndDestroysTheRenderer) {
    TPlatformTestEnv env;
    TRenderer::Destroy();
    const TRenderer::TBackendFactory previous = TRenderer::SetBackendFactory(&RecordingRendererImpl::Create);
    {
        // The platform lives in a block of its own so that its destructor, which destroys the
        // renderer, has run before the checks after the block.
        TPlatform platform{nullptr};
        platform.SetDisplayMode(800, 600, false, false, 0);
        TRenderer* renderer = TRenderer::PeekInstance();
        ASSERT_NE(renderer, nullptr);
        RecordingRendererImpl* backend = RecordingRendererImpl::Current();
        EXPECT_TRUE(renderer->GetDrawCache()->IsAllocated());
        EXPECT_EQ(renderer->GetScreenWidth(), 800);
        EXPECT_EQ(renderer->GetScreenHeight(), 600);
        EXPECT_EQ(backend->Matching("ApplySetting("),
                  (Strings{"ApplySetting(width,800)", "ApplySetting(height,600)"}));
        EXPECT_EQ(renderer->GetClipDepth(), 1);

        // The bottom entry stays; the new size goes on top of it, every time.
        platform.SetDisplayMode(1024, 768, true, false, 0);
        // The third mode replaces the entry of the second. If each mode only pushed its size, the
        // depth would be 3 here instead of 2.
        platform.SetDisplayMode(640, 480, true, false, 0);
        EXPECT_EQ(renderer->GetClipDepth(), 2);
        EXPECT_TRUE(renderer->GetClipRect() == TRect(0, 0, 640, 480));
        EXPECT_EQ(backend->Matching("SetScissor(").back(), "SetScissor(0,0,640,480)");
    }
    EXPECT_EQ(TRenderer::PeekInstance(), nullptr);
    EXPECT_EQ(TLoader::GetRenderLock(), nullptr);
    TRenderer::SetBackendFactory(previous);
}

// Misuse of the state machine: each case logs exactly its lines and leaves the
// renderer idle with the mutex free.
TEST_F(RendererTest, MisuseIsLoggedAndIgnored) {
    // The log is compared as a whole, so a line too many fails a case just as a missing one does.
    // The cases share one renderer, and the checks after each run make sure that no open block,
    // mutex hold or stack entry is carried into the next.
    struct Case {
        const char* name;
        std::function<void(TRenderer&)> run;
        Strings log;
    };
    const Case cases[] = {
        {"Begin2d twice; the refused scope does not end the block",
         [](TRenderer& r) {
             ASSERT_TRUE(r.BeginDraw());
             T2dScope outer;
             ASSERT_TRUE(T2dScope::Begin(outer));
             {
                 T2dScope inner;
                 EXPECT_FALSE(T2dScope::Begin(inner));
                 // Ending a scope whose Begin was refused does nothing and logs nothing. Otherwise
                 // the inner scope would close the block that the outer one still uses.
                 T2dScope::End(inner);
             }
             EXPECT_TRUE(r.IsIn2d());
             T2dScope::End(outer);
             EXPECT_FALSE(r.IsIn2d());
             r.EndDraw(true);
         },
         {"Begin2d called when already in Begin2d state"}},
        {"Begin2d with no frame open",
         [](TRenderer& r) { EXPECT_FALSE(r.Begin2d()); },
         {"ERROR: Calling Begin2d outside of a BeginDraw or BeginRenderTarget block!"}},
        {"End2d after EndDraw still leaves 2D",
         [](TRenderer& r) {
             ASSERT_TRUE(r.BeginDraw());
             ASSERT_TRUE(r.Begin2d());
             r.EndDraw(true);
             // The wrong order is reported, but the 2D state is still left. If it stayed set, the
             // next frame's Begin2d would be refused as already open.
             r.End2d();
             EXPECT_FALSE(r.IsIn2d());
         },
         {"ERROR: Calling End2d after EndDraw or EndRenderTarget!"}},
        {"End2d outside a 2D block",
         [](TRenderer& r) { r.End2d(); },
         {"End2d called when not in Begin2d state"}},
        {"drawing outside a 2D block",
         [](TRenderer& r) {
             ASSERT_TRUE(r.BeginDraw());
             Quad quad(0, 0, 1, 1);
             const uint16_t indices[] = {0, 1, 2};
             r.DrawVertices(kPrimTriangleFan, quad.Set());
             r.DrawIndexedVertices(kPrimTriangleList, quad.Set(), indices, 3);
             r.EndDraw(true);
         },
         {"DrawVertices called when not in Begin2d or Begin3d state",
          "DrawIndexedVertices called when not in Begin2d or Begin3d state"}},
        {"BeginRenderTarget inside a frame is refused silently",
         [](TRenderer& r) {
             ASSERT_TRUE(r.BeginDraw());
             boost::shared_ptr<FakeTexture> target = FakeTexture::Make("rt");
             // Marked as a render target so that the open frame is the only reason left for the
             // refusal.
             target->renderTarget = true;
             EXPECT_FALSE(r.BeginRenderTarget(target));
             EXPECT_TRUE(r.IsDrawing());
             r.EndDraw(true);
         },
         {}},
        {"FillRect on a render-target texture inside a frame",
         [](TRenderer& r) {
             ASSERT_TRUE(r.BeginDraw());
             boost::shared_ptr<FakeTexture> target = FakeTexture::Make("rt");
             target->renderTarget = true;
             // FillRect opens a render-target texture itself, which cannot work while a frame is
             // open. It logs that and gives up, and the frame stays open for the EndDraw below.
             r.FillRect(TRect(0, 0, 8, 8), kRed, target);
             r.EndDraw(true);
         },
         {"Attempt to draw to a render target texture with FillRect, and BeginRenderTarget() failed"}},
        {"ends without a begin",
         [](TRenderer& r) {
             r.EndDraw(true);
             // Neither end may release the mutex, since no begin took it; the lock count of 0
             // checked after each case covers this.
             r.EndRenderTarget();
         },
         {"EndDraw called when not in BeginDraw state",
          "EndRenderTarget called when not in BeginRenderTarget state"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogLines::Clear();
        c.run(*renderer);
        EXPECT_EQ(LogLines::Get(), c.log);
        EXPECT_FALSE(renderer->IsDrawing());
        EXPECT_FALSE(renderer->IsIn2d());
        EXPECT_EQ(renderer->GetMutex()->GetLockCount(), 0);
        EXPECT_EQ(renderer->GetViewportDepth(), 1);
        EXPECT_EQ(renderer->GetClipDepth(), 1);
    }
}

// A quad is pending in a 2D block; each step either draws it (a flush) or
// leaves it pending.
TEST_F(RendererTest, EveryStateChangeFlushesAndNothingElseDoes) {
    boost::shared_ptr<FakeTexture> a = FakeTexture::Make("a");
    boost::shared_ptr<FakeTexture> b = FakeTexture::Make("b");
    struct Case {
        const char* name;
        std::function<void(TRenderer&)> prepare;
        std::function<void(TRenderer&)> step;
        bool flushes;
    };
    const auto none = [](TRenderer&) {};
    // Differs from the fixture's 1024 by 768 viewport on purpose, because setting an equal
    // rectangle does not flush.
    const TRect other(10, 10, 500, 400);
    const Case cases[] = {
        {"2D effect changed, next draw", none,
         [&](TRenderer& r) {
             // The pending quad was drawn with normal blending, so the draw that follows the
             // change cannot join its batch. The old quad goes out and the new one becomes
             // pending.
             r.Get2dEffect()->SetBlendMode(TEffect::kBlendAdditive);
             DrawQuad(a);
         },
         true},
        {"another texture", none, [&](TRenderer&) { DrawQuad(b); }, true},
        {"another effect outside 2D", none,
         [](TRenderer& r) {
             // The 2D block has to end first: inside it SetEffect leaves the batch alone, as a
             // case further down shows. End2d does not flush either, so the quad is still pending
             // when the effect changes.
             r.End2d();
             r.SetEffect(T3dEffect::Create());
         },
         true},
        {"PushClipRect", none, [&](TRenderer& r) { r.PushClipRect(other); }, true},
        {"PopClipRect", [&](TRenderer& r) { r.PushClipRect(other); }, [](TRenderer& r) { r.PopClipRect(); },
         true},
        {"SetViewport to another rectangle", none, [&](TRenderer& r) { r.SetViewport(other); }, true},
        {"PushViewport", none, [&](TRenderer& r) { r.PushViewport(other); }, true},
        {"PopViewport", [&](TRenderer& r) { r.PushViewport(other); }, [](TRenderer& r) { r.PopViewport(); },
         true},
        {"SetWorldMatrix", none, [](TRenderer& r) { r.SetWorldMatrix(TMat4()); }, true},
        {"SetViewMatrix", none, [](TRenderer& r) { r.SetViewMatrix(TMat4()); }, true},
        {"SetProjectionMatrix", none, [](TRenderer& r) { r.SetProjectionMatrix(TMat4()); }, true},
        {"SetOrthoProjection", none, [](TRenderer& r) { r.SetOrthoProjection(0, 1); }, true},
        {"ClearDepthBuffer", none, [](TRenderer& r) { r.ClearDepthBuffer(); }, true},
        {"FillRect", none, [](TRenderer& r) { r.FillRect(TRect(0, 0, 5, 5), kRed); }, true},
        {"BeginRenderTarget, even refused", none,
         [](TRenderer& r) { EXPECT_FALSE(r.BeginRenderTarget(FakeTexture::Make("rt"))); }, true},
        {"EndDraw", none,
         [](TRenderer& r) {
             r.End2d();
             r.EndDraw(true);
         },
         true},
        {"the same texture again", none, [&](TRenderer&) { DrawQuad(a, 20, 20); }, false},
        {"a 2D effect setter with the value it has", none,
         [&](TRenderer& r) {
             r.Get2dEffect()->SetBlendMode(TEffect::kBlendNormal);
             DrawQuad(a);
         },
         false},
        {"SetViewport to the same rectangle", none,
         [](TRenderer& r) { r.SetViewport(TRect(0, 0, 1024, 768)); }, false},
        {"PopClipRect at the bottom", none, [](TRenderer& r) { r.PopClipRect(); }, false},
        {"PopViewport at the bottom", none, [](TRenderer& r) { r.PopViewport(); }, false},
        {"SetEffect inside 2D", none, [](TRenderer& r) { r.SetEffect(T3dEffect::Create()); }, false},
        {"End2d", none, [](TRenderer& r) { r.End2d(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(*renderer);
        Open2d();
        // This is the pending quad. The records are cleared only after it, so that calls from
        // prepare, from opening the block and from the case before do not count as the step's own.
        DrawQuad(a);
        backend->Clear();
        c.step(*renderer);
        if (c.flushes) {
            ASSERT_EQ(backend->draws.size(), 1u);
            // The quad's four corners form a fan of two triangles, which the batch holds as 6
            // separate vertices. A single draw with texture a also shows that a quad added by the
            // step itself is still waiting.
            EXPECT_EQ(backend->draws[0].vertexCount, 6);
            EXPECT_EQ(backend->draws[0].texture, a);
        } else {
            EXPECT_TRUE(backend->draws.empty());
        }
        // Back to the fixture's state for the next case.
        if (renderer->IsIn2d()) renderer->End2d();
        if (renderer->IsDrawing()) renderer->EndDraw(true);
        // Both pops do nothing at the bottom entry, so they can run whether or not the case pushed
        // something. SetViewport comes after them because it changes the top entry, which by then
        // is the bottom one.
        renderer->PopClipRect();
        renderer->PopViewport();
        renderer->SetViewport(TRect(0, 0, 1024, 768));
        renderer->SetEffect(boost::shared_ptr<TEffect>());
        renderer->Get2dEffect()->SetBlendMode(TEffect::kBlendNormal);
        renderer->Get2dEffect()->SetTexture(boost::shared_ptr<TTexture>());
        LogLines::Clear();
    }
}

TEST_F(RendererTest, ARenderTargetHoldsTheMutexAndItsEndDrawsThePendingBatch) {
    boost::shared_ptr<FakeTexture> target = FakeTexture::Make("rt", 128, 64);
    target->renderTarget = true;
    TMutex* mutex = renderer->GetMutex();

    ASSERT_TRUE(renderer->BeginRenderTarget(target));
    EXPECT_FALSE(renderer->IsNotInRenderTarget());
    EXPECT_FALSE(OtherThreadCanLock(mutex));
    // The back end puts the target's size on both stacks.
    EXPECT_TRUE(renderer->GetViewport() == TRect(0, 0, 128, 64));
    EXPECT_TRUE(renderer->GetClipRect() == TRect(0, 0, 128, 64));
    // The refused call must not add a hold either: one EndRenderTarget below is enough to let
    // another thread lock the mutex.
    EXPECT_FALSE(renderer->BeginRenderTarget(target));  // no nesting
    ASSERT_TRUE(renderer->Begin2d());
    DrawQuad(FakeTexture::Make("a"));
    renderer->End2d();
    // Leaving the 2D block does not flush. EndRenderTarget has to do it, and before it tells the
    // back end to finish, or the quad would land outside the target.
    EXPECT_TRUE(backend->draws.empty());
    renderer->EndRenderTarget();

    ASSERT_EQ(backend->draws.size(), 1u);
    EXPECT_LT(IndexOf(backend->calls, "DrawVertices"), IndexOf(backend->calls, "EndRenderTarget"));
    EXPECT_TRUE(renderer->IsNotInRenderTarget());
    EXPECT_TRUE(renderer->GetViewport() == TRect(0, 0, 1024, 768));
    EXPECT_TRUE(renderer->GetClipRect() == TRect(0, 0, 1024, 768));
    EXPECT_TRUE(OtherThreadCanLock(mutex));
    for (const std::string& line : LogLines::Get())
        EXPECT_EQ(line.find("called when"), std::string::npos) << line;
}

TEST_F(RendererTest, AFailedRenderTargetLeavesTheRendererIdleAndUnlocked) {
    backend->failRenderTarget = true;
    // The begin fails in the back end here, so the renderer has to undo its own state and give the
    // mutex back, because no EndRenderTarget will follow.
    EXPECT_FALSE(renderer->BeginRenderTarget(FakeTexture::Make("rt")));
    EXPECT_FALSE(renderer->IsDrawing());
    EXPECT_EQ(renderer->GetMutex()->GetLockCount(), 0);
    // The depth buffer is cleared also after a failure.
    EXPECT_EQ(backend->Count("ClearDepth"), 1);
    EXPECT_FALSE(renderer->BeginRenderTarget(boost::shared_ptr<TTexture>()));
}

TEST_F(RendererTest, AFrameHoldsTheMutexFromBeginDrawToEndDraw) {
    TMutex* mutex = renderer->GetMutex();
    EXPECT_TRUE(OtherThreadCanLock(mutex));
    ASSERT_TRUE(renderer->BeginDraw());
    EXPECT_FALSE(OtherThreadCanLock(mutex));
    // A second BeginDraw must not add a hold that EndDraw would leave behind.
    EXPECT_TRUE(renderer->BeginDraw());
    // One EndDraw is enough after two BeginDraw calls, and the back end sees a single EndFrame
    // with the flag passed on.
    renderer->EndDraw(true);
    EXPECT_TRUE(OtherThreadCanLock(mutex));
    EXPECT_EQ(backend->Matching("EndFrame"), (Strings{"EndFrame(true)"}));

    // A back end that cannot start a frame leaves the mutex free.
    backend->beginFrameResult = false;
    EXPECT_FALSE(renderer->BeginDraw());
    EXPECT_FALSE(renderer->IsDrawing());
    EXPECT_TRUE(OtherThreadCanLock(mutex));
}

TEST_F(RendererTest, AWaitingLoadGivesUpTheMutexCompletelyAndTakesItBackAsOften) {
    assets_test::AssetWorld world;
    boost::shared_ptr<FakeTexture> texture = FakeTexture::Make("late");
    texture->SetLoadState(TAsset::kNotLoaded);
    TMutex* mutex = renderer->GetMutex();
    // The start value -1 tells a load that never ran from one that ran and failed to get the
    // mutex, which would store 0. It is atomic because the load may write it from another thread.
    std::atomic<int> lockedByLoader{-1};
    texture->onLoad = [&] {
        // The drawing thread waits for this load while it holds the mutex twice, so both holds
        // must be given up or neither side could go on. The timeout turns such a deadlock into a
        // failed check instead of a hanging test.
        const bool locked = mutex->Lock(5000);
        lockedByLoader = locked;
        if (locked) mutex->Unlock();
    };

    Open2d();
    mutex->Lock();  // a second hold, as a locked texture keeps one
    DrawQuad(texture);
    EXPECT_EQ(lockedByLoader.load(), 1);
    EXPECT_EQ(texture->GetLoadState(), TAsset::kLoaded);
    EXPECT_TRUE(mutex->IsHeldByCurrentThread());
    // One hold belongs to the frame and one to the Lock above. If only one came back, the Unlock
    // and Close2d below would release more than is held.
    EXPECT_EQ(mutex->GetLockCount(), 2);
    mutex->Unlock();
    Close2d();

    ASSERT_EQ(backend->draws.size(), 1u);
    EXPECT_EQ(backend->draws[0].texture, texture);
}

TEST_F(RendererTest, Begin2dPutsThe2dStateInPlaceOnlyWhereItIsMissing) {
    boost::shared_ptr<T2dEffect> effect = renderer->Get2dEffect();
    // Each setting is moved away from what a 2D block needs, so the values read after Open2d can
    // only come from Begin2d putting them back.
    effect->SetBlendMode(TEffect::kBlendAdditive);
    effect->SetFilter(TBasicEffect::kFilterNearest);
    effect->SetWrap(TBasicEffect::kWrapRepeat, TBasicEffect::kWrapRepeat);
    effect->SetDepthTest(true);
    effect->SetDepthWrite(true);
    effect->SetCullMode(TEffect::kCullClockwise);
    effect->SetColorWrite(false);
    effect->SetAlphaWrite(false);

    Open2d();
    EXPECT_EQ(renderer->GetEffect(), boost::static_pointer_cast<TEffect>(effect));
    EXPECT_EQ(effect->GetBlendMode(), TEffect::kBlendNormal);
    EXPECT_EQ(effect->GetAlphaRef(), 1);
    EXPECT_EQ(effect->GetFilter(), TBasicEffect::kFilterLinear);
    EXPECT_EQ(effect->GetWrapS(), TBasicEffect::kWrapClamp);
    EXPECT_EQ(effect->GetWrapT(), TBasicEffect::kWrapClamp);
    EXPECT_FALSE(effect->GetDepthTest());
    EXPECT_FALSE(effect->GetDepthWrite());
    EXPECT_EQ(effect->GetCullMode(), TEffect::kCullNone);
    EXPECT_TRUE(effect->GetColorWrite());
    EXPECT_TRUE(effect->GetAlphaWrite());
    // First block: matrices, fixed state and projection all set, projection last.
    EXPECT_EQ(backend->calls,
              (Strings{"BeginFrame()", "SetView()", "SetWorld()", "Begin2dState()", "SetOrtho(0,1)"}));
    Close2d();

    struct Between {
        const char* name;
        std::function<void(TRenderer&)> run;
        Strings expected;
    };
    // Each step runs in a block of its own and then looks at what the following block sends. An
    // unchanged state costs no call, while a new viewport or a fill makes the projection due
    // again.
    const Between steps[] = {
        {"nothing changed", [](TRenderer&) {}, {}},
        {"viewport changed", [](TRenderer& r) { r.SetViewport(TRect(0, 0, 512, 384)); }, {"SetOrtho(0,1)"}},
        {"fill", [](TRenderer& r) { r.FillRect(TRect(0, 0, 1, 1), kRed); }, {"SetOrtho(0,1)"}},
        // The block's End2d restores the world matrix; the next Begin2d sets it once more.
        {"world matrix set inside the block",
         [](TRenderer& r) { r.SetWorldMatrix(TMat4()); },
         {"SetWorld()"}},
    };
    for (const Between& step : steps) {
        SCOPED_TRACE(step.name);
        Open2d();
        step.run(*renderer);
        Close2d();
        // Drops the calls of the step itself. BeginFrame is filtered out below because it belongs
        // to opening the frame, not to the 2D state.
        backend->Clear();
        Open2d();
        Strings seen;
        for (const std::string& call : backend->calls)
            if (call != "BeginFrame()") seen.push_back(call);
        EXPECT_EQ(seen, step.expected);
        Close2d();
        backend->Clear();
    }
}

TEST_F(RendererTest, EachPassOfAnEffectChainDrawsTheVerticesWithItsOwnTexture) {
    class SelfDrawingEffect : public TEffect {
    public:
        bool Apply(TRendererImpl*, TRenderer*) override { return false; }
        void Draw(TRenderer*, int kind, const TVertexSet& set, const uint16_t*, int) override {
            // Packs the primitive kind and the vertex count into one number, which stays
            // unambiguous for fewer than 100 vertices. The expected value shows that this pass
            // gets the original fan of four, not the six vertices of a batch.
            drawn.push_back(kind * 100 + set.count);
        }
        std::vector<int> drawn;
    };
    boost::shared_ptr<FakeTexture> a = FakeTexture::Make("a");
    boost::shared_ptr<FakeTexture> b = FakeTexture::Make("b");
    boost::shared_ptr<TEffect> second = T2dEffect::Create();
    boost::static_pointer_cast<T2dEffect>(second)->SetTexture(b);
    boost::shared_ptr<SelfDrawingEffect> third = boost::make_shared<SelfDrawingEffect>();
    second->SetNext(third);
    // The chain is the 2D effect with a, then second with b, then third, which draws for itself.
    renderer->Get2dEffect()->SetNext(second);

    Open2d();
    DrawQuad(a);
    // Each batched pass is flushed before the next pass starts.
    ASSERT_EQ(backend->draws.size(), 2u);
    EXPECT_EQ(backend->draws[0].texture, a);
    EXPECT_EQ(backend->draws[1].texture, b);
    EXPECT_EQ(third->drawn, (std::vector<int>{kPrimTriangleFan * 100 + 4}));
    Close2d();
    // Still two draws after the frame has ended: the second pass was flushed before the third
    // began, and the third put nothing in the batch.
    EXPECT_EQ(backend->draws.size(), 2u);
    renderer->Get2dEffect()->SetNext(boost::shared_ptr<TEffect>());
}

TEST_F(RendererTest, TexturesThatCannotBeBoundDrawWithout) {
    boost::shared_ptr<FakeTexture> slow = FakeTexture::Make("slow");
    slow->slow = true;
    Open2d();
    DrawQuad(slow);
    Close2d();
    ASSERT_EQ(backend->draws.size(), 1u);
    // The quad itself is not dropped; it reaches the back end with a null texture.
    EXPECT_EQ(backend->draws[0].texture, nullptr);
}

TEST_F(RendererTest, FillsAreMovedIntoTheViewportAndClampedToTheirTarget) {
    struct Case {
        TRect viewport;
        TRect rect;
        const char* expected;  // nullptr: nothing reaches the back end
    };
    // Rectangles are relative to the viewport and exclude their right and bottom edges, whereas
    // the back end gets screen positions with inclusive edges. In the first case 0..10 moves by
    // the origin 100,50 to 100..110 and 50..60, so 109 and 59 are passed. In the fifth the
    // viewport reaches past the 1024 by 768 screen, which limits the fill to 1023 and 767. With
    // the viewport at -100, 50..200 becomes -50..100 and leaves 0..99, while 0..50 lies wholly off
    // the screen.
    const Case cases[] = {
        {TRect(100, 50, 612, 434), TRect(0, 0, 10, 10), "FillRect(100,50,109,59,1,0,0,1,none)"},
        {TRect(100, 50, 612, 434), TRect(-20, -20, 10, 10), "FillRect(100,50,109,59,1,0,0,1,none)"},
        {TRect(100, 50, 612, 434), TRect(500, 300, 600, 400), "FillRect(600,350,611,433,1,0,0,1,none)"},
        {TRect(100, 50, 612, 434), TRect(600, 0, 700, 10), nullptr},
        {TRect(900, 700, 1100, 900), TRect(0, 0, 200, 200), "FillRect(900,700,1023,767,1,0,0,1,none)"},
        {TRect(-100, 0, 924, 768), TRect(0, 0, 50, 50), nullptr},
        {TRect(-100, 0, 924, 768), TRect(50, 0, 200, 10), "FillRect(0,0,99,9,1,0,0,1,none)"},
        {TRect(0, 0, 1024, 768), TRect(1030, 0, 1100, 10), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "nothing");
        renderer->SetViewport(c.viewport);
        backend->Clear();
        renderer->FillRect(c.rect, kRed);
        EXPECT_EQ(backend->Matching("FillRect("), c.expected ? Strings{c.expected} : Strings{});
    }
}

TEST_F(RendererTest, FillsOfTexturesAreClampedToTheTexture) {
    boost::shared_ptr<FakeTexture> texture = FakeTexture::Make("pixels", 64, 32);
    // Here the coordinates are the texture's own and the edges stay exclusive: 60..80 by 30..40 on
    // a 64 by 32 texture becomes 60..64 by 30..32, not 63 and 31. A rectangle that misses the
    // texture makes no call.
    const struct {
        TRect rect;
        const char* expected;
    } cases[] = {
        {TRect(-5, -5, 10, 10), "FillRect(0,0,10,10,1,0,0,1,pixels)"},
        {TRect(60, 30, 80, 40), "FillRect(60,30,64,32,1,0,0,1,pixels)"},
        {TRect(65, 0, 70, 5), nullptr},
        {TRect(0, 33, 5, 40), nullptr},
        {TRect(-10, -10, -1, 5), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "nothing");
        backend->Clear();
        renderer->FillRect(c.rect, kRed, texture);
        EXPECT_EQ(backend->Matching("FillRect("), c.expected ? Strings{c.expected} : Strings{});
    }
}

TEST_F(RendererTest, AFillOfARenderTargetBetweenFramesOpensTheTargetAndCoversItWhole) {
    // Larger than the screen: the fill is clamped to the target, not the screen.
    boost::shared_ptr<FakeTexture> target = FakeTexture::Make("rt", 2048, 1024);
    target->renderTarget = true;
    // With no frame open, FillRect can begin and end the target itself. The rectangle is cut to
    // 0..2048 by 0..1024 and passed with inclusive edges as 2047 and 1023. Afterwards both stacks,
    // the drawing state and the mutex must be as they were.
    renderer->FillRect(TRect(-10, -10, 4000, 4000), kRed, target);
    EXPECT_EQ(backend->Matching("FillRect("), (Strings{"FillRect(0,0,2047,1023,1,0,0,1,none)"}));
    EXPECT_LT(IndexOf(backend->calls, "BeginRenderTarget(rt)"), IndexOf(backend->calls, "FillRect("));
    EXPECT_LT(IndexOf(backend->calls, "FillRect("), IndexOf(backend->calls, "EndRenderTarget()"));
    EXPECT_TRUE(renderer->GetViewport() == TRect(0, 0, 1024, 768));
    EXPECT_TRUE(renderer->GetClipRect() == TRect(0, 0, 1024, 768));
    EXPECT_EQ(renderer->GetViewportDepth(), 1);
    EXPECT_EQ(renderer->GetClipDepth(), 1);
    EXPECT_FALSE(renderer->IsDrawing());
    EXPECT_EQ(renderer->GetMutex()->GetLockCount(), 0);
    EXPECT_TRUE(LogLines::Get().empty());
}

TEST_F(RendererTest, ClipAndViewportStacksKeepTheirBottomEntry) {
    // The bottom entry is what the renderer falls back to, so a pop there keeps it and does not
    // call the back end.
    renderer->PopClipRect();
    renderer->PopViewport();
    EXPECT_TRUE(backend->calls.empty());
    EXPECT_TRUE(renderer->GetClipRect() == TRect(0, 0, 1024, 768));
    EXPECT_TRUE(renderer->GetViewport() == TRect(0, 0, 1024, 768));

    renderer->PushClipRect(TRect(1, 2, 3, 4));
    renderer->PushViewport(TRect(5, 6, 7, 8));
    EXPECT_TRUE(renderer->GetClipRect() == TRect(1, 2, 3, 4));
    EXPECT_TRUE(renderer->GetViewport() == TRect(5, 6, 7, 8));
    EXPECT_EQ(renderer->GetViewportDepth(), 2);
    renderer->PopClipRect();
    renderer->PopViewport();
    renderer->PopClipRect();
    renderer->PopViewport();
    // A push sends the new rectangle and a pop sends the one that is uncovered. Just four calls
    // for two pushes and four pops show that the two extra pops stayed silent.
    EXPECT_EQ(backend->calls, (Strings{"SetScissor(1,2,3,4)", "SetViewport(5,6,7,8)",
                                       "SetScissor(0,0,1024,768)", "SetViewport(0,0,1024,768)"}));
    EXPECT_EQ(renderer->GetClipDepth(), 1);
    EXPECT_EQ(renderer->GetViewportDepth(), 1);
}

TEST_F(RendererTest, SettingsAreKeptAndOfferedToTheBackEnd) {
    renderer->ApplySetting("fps", "0");
    renderer->ApplySetting("initcache", "1");
    renderer->ApplySetting("width", "800");
    renderer->ApplySetting("somethingelse", "x");
    EXPECT_FALSE(renderer->IsFpsLineOn());
    EXPECT_EQ(renderer->GetScreenWidth(), 800);
    // "initcache" is missing from the list because the renderer keeps it to itself. Width is used
    // by the renderer and also passed on, and so is a key that it does not know.
    EXPECT_EQ(backend->Matching("ApplySetting("),
              (Strings{"ApplySetting(fps,0)", "ApplySetting(width,800)", "ApplySetting(somethingelse,x)"}));

    EXPECT_FALSE(renderer->ToggleDebugInfo());
    EXPECT_TRUE(renderer->IsDebugInfoOn());
    EXPECT_TRUE(renderer->ToggleDebugInfo());
    EXPECT_FALSE(renderer->IsDebugInfoOn());

    backend->resources["gfxnull"] = "1";
    EXPECT_TRUE(renderer->LookupResource("gfxnull") == "1");
}

TEST_F(RendererTest, OnlyAScreenSizedDrawableTextureCanTakeTheScreenCapture) {
    // The texture's size is compared with the screen's, so the width is set to match the 1024 by
    // 768 texture made below.
    renderer->ApplySetting("width", "1024");
    boost::shared_ptr<FakeTexture> fits = FakeTexture::Make("fits", 1024, 768);
    boost::shared_ptr<FakeTexture> small = FakeTexture::Make("small", 512, 384);
    boost::shared_ptr<FakeTexture> slow = FakeTexture::Make("slow", 1024, 768);
    slow->slow = true;
    // The first is refused for its size, the second in spite of a fitting size because it cannot
    // be drawn with. A refused texture leaves the capture unset.
    renderer->SetScreenCaptureTexture(small);
    renderer->SetScreenCaptureTexture(slow);
    EXPECT_EQ(renderer->GetScreenCaptureTexture(), nullptr);
    renderer->SetScreenCaptureTexture(fits);
    EXPECT_EQ(renderer->GetScreenCaptureTexture(), fits);
    // A null texture is not refused like the unfit ones: it clears the capture.
    renderer->SetScreenCaptureTexture(boost::shared_ptr<TTexture>());
    EXPECT_EQ(renderer->GetScreenCaptureTexture(), nullptr);
}

TEST_F(RendererTest, TheHostsDebugKeyTogglesTheOverlayOfAnExistingRenderer) {
    THostInputServices services;
    services.ToggleDebugOverlay();
    EXPECT_TRUE(renderer->IsDebugInfoOn());
    TRenderer::Destroy();
    // Without a renderer the key does nothing. In particular it must not create one, which is why
    // the check uses PeekInstance and not GetInstance.
    services.ToggleDebugOverlay();
    EXPECT_EQ(TRenderer::PeekInstance(), nullptr);
}
