#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/render/TNullRendererImpl.h"
#include "core/render/TRenderer.h"
#include "core/texture/TTexture.h"

// A back end that records every call the renderer and the effects make, in
// order, as text such as "SetScissor(0,0,1024,768)", and keeps a copy of
// everything drawn. It keeps state like the null back end, so the renderer
// behaves as over a real device.
//
// Plug it in before the renderer is built:
//     KS50::TRenderer::SetBackendFactory(&RecordingRendererImpl::Create);
//     KS50::TRenderer::GetInstance();
//     RecordingRendererImpl* backend = RecordingRendererImpl::Current();
class RecordingRendererImpl : public KS50::TNullRendererImpl {
public:
    struct Draw {
        int kind = 0;
        int vertexType = 0;
        int vertexCount = 0;
        // 0 for a draw without indices.
        int indexCount = 0;
        bool indexed = false;
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
        // The back end's current texture when the draw arrived.
        boost::shared_ptr<KS50::TTexture> texture;

        // The vertices as an array of V (TLitVert, TVert, TScreenVert...).
        template <class V>
        std::vector<V> As() const {
            std::vector<V> out(vertices.size() / sizeof(V));
            if (!out.empty()) std::memcpy(out.data(), vertices.data(), out.size() * sizeof(V));
            return out;
        }
    };

    RecordingRendererImpl() { Current() = this; }
    ~RecordingRendererImpl() override {
        if (Current() == this) Current() = nullptr;
    }

    static KS50::TRendererImpl* Create() { return new RecordingRendererImpl(); }
    // The most recently made one still alive.
    static RecordingRendererImpl*& Current() {
        static RecordingRendererImpl* current = nullptr;
        return current;
    }

    // Forgets the calls and draws so far (state stays).
    void Clear() {
        calls.clear();
        draws.clear();
    }
    // Calls whose text starts with prefix, e.g. "DrawVertices" or "SetScissor(".
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& call : calls) n += call.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
    // Calls whose text starts with prefix, in order.
    std::vector<std::string> Matching(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& call : calls)
            if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
        return out;
    }

    bool BeginFrame() override {
        Log("BeginFrame()");
        return beginFrameResult;
    }
    void Flush(bool flush) override { Log("Flush", flush); }
    void EndFrame(bool flush) override { Log("EndFrame", flush); }
    bool Begin2dState() override {
        Log("Begin2dState()");
        return true;
    }
    void End2dState() override { Log("End2dState()"); }

    void SetBlendMode(int mode) override {
        Log("SetBlendMode", mode);
        TNullRendererImpl::SetBlendMode(mode);
    }
    void SetColorWrite(bool on) override { Log("SetColorWrite", on); }
    void SetAlphaWrite(bool on) override { Log("SetAlphaWrite", on); }
    void SetAlphaRef(uint8_t reference) override { Log("SetAlphaRef", static_cast<int>(reference)); }
    void SetCullMode(int mode) override { Log("SetCullMode", mode); }
    void SetDepthTest(bool on) override { Log("SetDepthTest", on); }
    void SetDepthWrite(bool on) override { Log("SetDepthWrite", on); }
    void SetShadeModel(int model) override { Log("SetShadeModel", model); }
    void SetFilter(int filter) override {
        Log("SetFilter", filter);
        TNullRendererImpl::SetFilter(filter);
    }
    void SetWrap(int wrapS, int wrapT, int unit) override { Log("SetWrap", wrapS, wrapT, unit); }
    void SetMaterial(const KS50::TMaterial&) override { Log("SetMaterial()"); }
    void SetAmbient(const KS50::TVec4& c) override { Log("SetAmbient", c.x, c.y, c.z, c.w); }
    void SetLight(int index, const KS50::TLight* light) override {
        Log("SetLight", index, light ? (light->enabled ? "on" : "off") : "none");
    }

    void SetTexture(const boost::shared_ptr<KS50::TTexture>& texture) override {
        Log("SetTexture", Name(texture));
        TNullRendererImpl::SetTexture(texture);
    }
    void SetToonTexture(const boost::shared_ptr<KS50::TTexture>& texture) override {
        Log("SetToonTexture", Name(texture));
        TNullRendererImpl::SetToonTexture(texture);
    }

    void SetWorld(const KS50::TMat4& m) override {
        Log("SetWorld()");
        TNullRendererImpl::SetWorld(m);
    }
    void SetView(const KS50::TMat4& m) override {
        Log("SetView()");
        TNullRendererImpl::SetView(m);
    }
    void SetProjection(const KS50::TMat4& m) override {
        Log("SetProjection()");
        TNullRendererImpl::SetProjection(m);
    }
    void SetOrtho(float nearZ, float farZ) override {
        Log("SetOrtho", nearZ, farZ);
        TNullRendererImpl::SetOrtho(nearZ, farZ);
    }

    void SetScissor(const KS50::TRect& r) override {
        Log("SetScissor", r.left, r.top, r.right, r.bottom);
        TNullRendererImpl::SetScissor(r);
    }
    void SetViewport(const KS50::TRect& r) override {
        Log("SetViewport", r.left, r.top, r.right, r.bottom);
        TNullRendererImpl::SetViewport(r);
    }
    void ClearDepth() override { Log("ClearDepth()"); }

    bool BeginRenderTarget(const boost::shared_ptr<KS50::TTexture>& texture) override {
        Log("BeginRenderTarget", Name(texture));
        if (failRenderTarget) return false;
        return TNullRendererImpl::BeginRenderTarget(texture);
    }
    void EndRenderTarget() override {
        Log("EndRenderTarget()");
        TNullRendererImpl::EndRenderTarget();
    }

    void DrawVertices(int kind, const KS50::TVertexSet& set, const uint16_t* indices = nullptr,
                      int indexCount = 0) override {
        Log("DrawVertices", kind, set.type, set.count, indexCount);
        Draw draw;
        draw.kind = kind;
        draw.vertexType = set.type;
        draw.vertexCount = set.count;
        draw.indexCount = indices ? indexCount : 0;
        draw.indexed = indices != nullptr;
        const int bytes = KS50::VertexSize(set.type) * set.count;
        if (set.vertices && bytes > 0) {
            const uint8_t* first = static_cast<const uint8_t*>(set.vertices);
            draw.vertices.assign(first, first + bytes);
        }
        if (indices && indexCount > 0) draw.indices.assign(indices, indices + indexCount);
        draw.texture = GetTexture();
        draws.push_back(std::move(draw));
        TNullRendererImpl::DrawVertices(kind, set, indices, indexCount);
    }
    void FillRect(int left, int top, int right, int bottom, const KS50::TVec4& color,
                  const boost::shared_ptr<KS50::TTexture>& texture) override {
        Log("FillRect", left, top, right, bottom, color.x, color.y, color.z, color.w, Name(texture));
    }

    void ApplySetting(const KS50::str& key, const KS50::str& value) override {
        Log("ApplySetting", key.c_str(), value.c_str());
        TNullRendererImpl::ApplySetting(key, value);
    }
    // Answers from resources; names not listed there answer empty, as a
    // drawing back end does (so loads are waited for).
    KS50::str LookupResource(const KS50::str& name) override {
        auto it = resources.find(name.c_str());
        return it == resources.end() ? KS50::str() : KS50::str(it->second.c_str());
    }

    std::vector<std::string> calls;
    std::vector<Draw> draws;
    std::map<std::string, std::string> resources;
    bool beginFrameResult = true;
    bool failRenderTarget = false;

    // A texture in the log: its name, or its address when it has none.
    static std::string Name(const boost::shared_ptr<KS50::TTexture>& texture) {
        if (!texture) return "none";
        const KS50::str name = texture->GetName();
        if (name.byteLength() > 0) return name.c_str();
        std::ostringstream out;
        out << "tex@" << static_cast<const void*>(texture.get());
        return out.str();
    }

private:
    static void Put(std::ostringstream& out, bool v) { out << (v ? "true" : "false"); }
    static void Put(std::ostringstream& out, const std::string& v) { out << v; }
    static void Put(std::ostringstream& out, const char* v) { out << v; }
    template <class T>
    static void Put(std::ostringstream& out, const T& v) {
        out << v;
    }

    void Log(const char* text) { calls.emplace_back(text); }
    template <class... Args>
    void Log(const char* name, const Args&... args) {
        std::ostringstream out;
        out << name << "(";
        int i = 0;
        ((out << (i++ ? "," : ""), Put(out, args)), ...);
        out << ")";
        calls.push_back(out.str());
    }
};

// A renderer of one test's own over the recording back end. A renderer left by
// an earlier test (a texture's lock makes one over the default back end) goes
// first; at the end of the scope the renderer goes and the previous factory is
// put back, also when an assertion ends the test early.
class RecordingRendererScope {
public:
    RecordingRendererScope() {
        KS50::TRenderer::Destroy();
        mPrevious = KS50::TRenderer::SetBackendFactory(&RecordingRendererImpl::Create);
        renderer = KS50::TRenderer::GetInstance();
        backend = RecordingRendererImpl::Current();
    }
    ~RecordingRendererScope() {
        KS50::TRenderer::Destroy();
        KS50::TRenderer::SetBackendFactory(mPrevious);
    }
    RecordingRendererScope(const RecordingRendererScope&) = delete;
    RecordingRendererScope& operator=(const RecordingRendererScope&) = delete;

    KS50::TRenderer* renderer = nullptr;
    RecordingRendererImpl* backend = nullptr;

private:
    KS50::TRenderer::TBackendFactory mPrevious = nullptr;
};
