#pragma once
// What the image and item tests share: a texture that records how it is
// drawn, the recording renderer, a Lua state for definition tables and the
// throwing fatal-error handler.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <memory>
#include <string>
#include <vector>

#include "bwlib/core/render/RenderTestKit.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/render/TEffect.h"
#include "engine/visualitem/DynamicTexture.h"
#include "engine/visualitem/TextureCache.h"
#include "support/GameTestKit.h"
#include "support/StubTexture.h"

namespace item_test {

// "left,top,right,bottom".
inline std::string RectText(const KS50::TRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A loaded texture that keeps the params of every draw, in order, in the
// list all recording textures share.
class RecordingTexture : public StubTexture {
public:
    struct DrawCall {
        std::string texture;
        KS50::TDrawParams params;
    };
    RecordingTexture(const char* name, int width, int height) : StubTexture(width, height), mName(name) {}
    static boost::shared_ptr<RecordingTexture> Make(const char* name, int width, int height) {
        return boost::make_shared<RecordingTexture>(name, width, height);
    }
    KS50::str GetName() const override { return KS50::str(mName.c_str()); }
    void DrawWithParams(const KS50::TDrawParams& params) override {
        Draws().push_back({mName, params});
        if (!drawQuads) return;
        KS50::TRenderer* renderer = KS50::TRenderer::PeekInstance();
        KS50::TVec2 corners[4];
        KS50::TVec2 uv[2];
        GetQuad(params, corners, uv);
        KS50::TLitVert vertices[4];
        KS50::BuildQuadVerticesAt(vertices, corners, uv, params.alpha, KS50::TVec3(1, 1, 1));
        renderer->Get2dEffect()->SetTexture(boost::static_pointer_cast<KS50::TTexture>(shared_from_this()));
        renderer->DrawVertices(KS50::kPrimTriangleFan, KS50::TVertexSet(vertices, 4));
    }
    static std::vector<DrawCall>& Draws() {
        static std::vector<DrawCall> draws;
        return draws;
    }
    // Also draw the quad through the renderer, so the back end sees it in
    // order with everything else.
    bool drawQuads = false;

private:
    std::string mName;
};

// The recording renderer with three dynamic textures: "Opaque" 64 x 32,
// "graded" 16 x 16 and "mask" 64 x 32.
class ItemTest : public render_test::RendererTest {
protected:
    void SetUp() override {
        render_test::RendererTest::SetUp();
        RecordingTexture::Draws().clear();
        Add("Opaque", 64, 32);
        Add("graded", 16, 16);
        Add("mask", 64, 32);
    }
    void TearDown() override {
        textures.clear();
        lantern_works::TextureCache::Destroy();
        render_test::RendererTest::TearDown();
    }
    void Add(const char* name, int width, int height) {
        textures.push_back(lantern_works::MakeDynamicTextureInfo(
            name, "", uint32_t(width), uint32_t(height), RecordingTexture::Make(name, width, height)));
    }
    // The table the Lua expression evaluates to.
    std::unique_ptr<KS50::TLuaTable> Table(const std::string& expression) {
        script.DoLuaString(("test_table = " + expression).c_str());
        std::unique_ptr<KS50::TLuaTable> table(script.GetGlobalTable("test_table"));
        EXPECT_TRUE(table) << expression;
        return table;
    }
    static std::vector<RecordingTexture::DrawCall>& Draws() { return RecordingTexture::Draws(); }

    game_test::FatalErrorTrap trap;
    KS50::TScript script;
    lantern_works::DynamicTextureVector textures;
};

}  // namespace item_test
