// The 3D stack: decoding and building a model file of a few megabytes,
// skinning a large mesh on the CPU, and sampling a skeletal animation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/assets/TAssetManager.h"
#include "core/daefile/TDaeFile.h"
#include "core/files/TFile.h"
#include "core/model/TMeshImpl.h"
#include "core/model/TSilhouette.h"
#include "core/model/TSkeletalAnimation.h"
#include "core/model/TSkeleton.h"
#include "core/model/TSkinMesh.h"
#include "core/p3dfile/P3dConverters.h"
#include "core/p3dfile/TP3dFile.h"
#include "p3dfile.pb.h"

using namespace KS50;

namespace {

// Meshes of 2,000 lit vertices each, about 4 MB in all.
std::string MakeLargeFile() {
    KsProtoBuf::P3dFile file;
    for (int m = 0; m < 60; ++m) {
        KsProtoBuf::Mesh& mesh = *file.add_meshes();
        mesh.set_name("mesh" + std::to_string(m));
        for (int v = 0; v < 2000; ++v) {
            KsProtoBuf::Vertex& vertex = *mesh.add_vertices();
            WriteVec3ToProto(TVec3(float(v), float(m), 1.5f), *vertex.mutable_position());
            WriteVec3ToProto(TVec3(0, 0, 1), *vertex.mutable_normal());
            WriteVec2ToProto(TVec2(0.25f, 0.75f), *vertex.mutable_uv());
        }
        for (int i = 0; i + 2 < 2000; ++i)
            for (int k = 0; k < 3; ++k) mesh.add_indices(uint32_t(i + k));
    }
    return file.SerializeAsString();
}

void BM_DecodeAndBuild(benchmark::State& state) {
    static const std::string bytes = MakeLargeFile();
    AddMemoryFile("bench/large.p3d", bytes.data(), bytes.size());
    for (auto _ : state) {
        TAssetManager manager;
        TP3dFile* raw = new TP3dFile("bench/large.p3d");
        boost::shared_ptr<TAsset> file(raw);
        raw->Load();
        if (raw->GetMeshes().size() != 60) state.SkipWithError("the file did not load");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    AddMemoryFile("bench/large.p3d", nullptr, 0);
}
BENCHMARK(BM_DecodeAndBuild)->Unit(benchmark::kMillisecond);

// Five triangle strips written as triangle lists of 10,000 triangles each,
// every corner with its own normal and texture index, so merging has work.
std::string MakeLargeDocument() {
    const int kPositions = 10002;
    std::string positions, normals, p;
    for (int i = 0; i < kPositions; ++i) {
        positions += std::to_string(i % 101) + " " + std::to_string(i / 101) + " 0 ";
        normals += "0 0 1 ";
    }
    for (int t = 0; t < 10000; ++t)
        for (int k = 0; k < 3; ++k) p += std::to_string(t + k) + " " + std::to_string(t + k) + " ";
    std::string doc = "<COLLADA><library_geometries><geometry id=\"g\"><mesh>";
    for (const char* id : {"pos", "nrm"}) {
        doc += std::string("<source id=\"") + id + "\"><float_array id=\"" + id + "-a\" count=\"" +
               std::to_string(kPositions * 3) + "\">" + (id[0] == 'p' ? positions : normals) +
               "</float_array><technique_common><accessor source=\"#" + id + "-a\" count=\"" +
               std::to_string(kPositions) +
               "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
               "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source>";
    }
    doc += "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>";
    for (int e = 0; e < 5; ++e)
        doc +=
            "<triangles count=\"10000\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
            "<input semantic=\"NORMAL\" source=\"#nrm\" offset=\"1\"/><p>" +
            p + "</p></triangles>";
    return doc + "</mesh></geometry></library_geometries></COLLADA>";
}

void BM_LoadDaeFiftyThousandTriangles(benchmark::State& state) {
    static const std::string text = MakeLargeDocument();
    AddMemoryFile("bench/large.dae", text.data(), text.size());
    for (auto _ : state) {
        TAssetManager manager;
        TDaeFile* raw = new TDaeFile("bench/large.dae");
        boost::shared_ptr<TAsset> file(raw);
        raw->Load();
        if (raw->GetMeshes().size() != 5) state.SkipWithError("the document did not load");
    }
    // Vertices read: three corners a triangle, merged on the way.
    state.SetItemsProcessed(int64_t(state.iterations()) * 150000);
    AddMemoryFile("bench/large.dae", nullptr, 0);
}
BENCHMARK(BM_LoadDaeFiftyThousandTriangles)->Unit(benchmark::kMillisecond);

void BM_SilhouetteTenThousandVertices(benchmark::State& state) {
    // A 100 x 100 grid bent into a half cylinder whose outline the eye sees.
    const int side = 100;
    std::vector<TVert> vertices(side * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float angle = 3.14159265f * x / (side - 1) - 1.5707963f;
            TVert& v = vertices[y * side + x];
            v.position = TVec3(std::cos(angle), float(y) / side, 3 + std::sin(angle));
            v.normal = TVec3(std::cos(angle), 0, std::sin(angle));
        }
    }
    std::vector<uint16_t> indices;
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            const uint16_t a = uint16_t(y * side + x), b = uint16_t(a + 1), c = uint16_t(a + side),
                           d = uint16_t(c + 1);
            for (uint16_t i : {a, c, b, b, c, d}) indices.push_back(i);
        }
    for (auto _ : state) {
        TSilhouette silhouette(3, TVec4(0, 0, 0, 1), TMat4(), TMat4(), TRect(0, 0, 1024, 768));
        int count = 0;
        benchmark::DoNotOptimize(silhouette.Build(vertices.data(), int(vertices.size()), indices.data(),
                                                  int(indices.size()), &count));
        if (count == 0) state.SkipWithError("no outline");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(vertices.size()));
}
BENCHMARK(BM_SilhouetteTenThousandVertices);

void BM_SkinTenThousandVertices(benchmark::State& state) {
    const int count = 10000;
    TVert* vertices = new TVert[count]();
    std::vector<TSkinMesh::TVertexSkinInfo> info(count);
    for (int v = 0; v < count; ++v) {
        vertices[v].position = TVec3(float(v % 100), float(v / 100), 0);
        vertices[v].normal = TVec3(0, 0, 1);
        for (int k = 0; k < 4; ++k) {
            info[v].indices[k] = uint16_t(k);
            info[v].weights[k] = 0.25f;
        }
    }
    boost::shared_ptr<TMesh> base(new TMeshImpl("base", vertices, count, {0, 1, 2}, kPrimTriangleList));
    std::vector<TBone> bones;
    std::vector<TMat4> inverseBinds;
    std::vector<str> joints;
    for (int j = 0; j < 4; ++j) {
        TMat4 bind;
        bind(0, 3) = float(j);
        bones.push_back(TBone(str::sprintf("j%d", j), str::sprintf("n%d", j), j - 1, bind));
        inverseBinds.push_back(TMat4());
        joints.push_back(str::sprintf("j%d", j));
    }
    TSkeleton skeleton("bench", bones);
    TSkinMesh skin("skin", base, info, inverseBinds, joints);
    for (auto _ : state) {
        skin.Skin(skeleton);
        benchmark::DoNotOptimize(skin.GetVertices());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_SkinTenThousandVertices);

void BM_Sample(benchmark::State& state) {
    std::vector<TAnimationChannel> channels(20);
    for (size_t c = 0; c < channels.size(); ++c) {
        channels[c].name = str::sprintf("bone%d", int(c));
        for (int k = 0; k < 31; ++k) {
            const float angle = 0.05f * float(k);
            channels[c].rotations.push_back(TQuat(0, std::sin(angle), 0, std::cos(angle)));
            channels[c].translations.push_back(TVec3(float(k), 0, 0));
            channels[c].scales.push_back(TVec3(1, 1, 1));
        }
    }
    TSkeletalAnimation animation("walk", channels, 1.0f);
    const str name("bone10");
    TQuat rotation;
    TVec3 translation, scale;
    float time = 0;
    for (auto _ : state) {
        time += 0.0137f;
        if (time > 1) time -= 1;
        benchmark::DoNotOptimize(animation.Sample(name, time, rotation, translation, scale));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_Sample);

}  // namespace
