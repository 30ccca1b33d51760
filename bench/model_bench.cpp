// The 3D stack: decoding and building a model file of a few megabytes,
// skinning a large mesh on the CPU, and sampling a skeletal animation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "core/assets/TAssetManager.h"
#include "core/files/TFile.h"
#include "core/model/TMeshImpl.h"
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
    // Builds the file in memory and returns its serialized bytes, so the benchmark needs no model
    // on disk. The 60 meshes are alike except for their name and the y of their vertices.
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
        // A sliding window of three neighbouring vertices: i = 0 gives 0, 1, 2 and i = 1 gives 1,
        // 2, 3. The bound stops at i = 1997, so the largest index is 1999, the last vertex, and
        // each mesh gets 1,998 triangles.
        for (int i = 0; i + 2 < 2000; ++i)
            for (int k = 0; k < 3; ++k) mesh.add_indices(uint32_t(i + k));
    }
    return file.SerializeAsString();
}

void BM_DecodeAndBuild(benchmark::State& state) {
    // Static, so the file is made once even when the library calls this function again to settle
    // the iteration count, and the bytes outlive their registration below.
    static const std::string bytes = MakeLargeFile();
    AddMemoryFile("bench/large.p3d", bytes.data(), bytes.size());
    for (auto _ : state) {
        // A new manager and file object each pass, so every pass loads again. The file is declared
        // after the manager and is therefore released before it.
        TAssetManager manager;
        TP3dFile* raw = new TP3dFile("bench/large.p3d");
        // Takes ownership of raw, which stays valid for the calls below only while this pointer
        // lives.
        boost::shared_ptr<TAsset> file(raw);
        raw->Load();
        if (raw->GetMeshes().size() != 60) state.SkipWithError("the file did not load");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    AddMemoryFile("bench/large.p3d", nullptr, 0);
}
BENCHMARK(BM_DecodeAndBuild)->Unit(benchmark::kMillisecond);

void BM_SkinTenThousandVertices(benchmark::State& state) {
    const int count = 10000;
    TVert* vertices = new TVert[count]();
    std::vector<TSkinMesh::TVertexSkinInfo> info(count);
    for (int v = 0; v < count; ++v) {
        // Lays the vertices out on a 100 by 100 grid: vertex 1234 lands at (34, 12).
        vertices[v].position = TVec3(float(v % 100), float(v / 100), 0);
        vertices[v].normal = TVec3(0, 0, 1);
        for (int k = 0; k < 4; ++k) {
            info[v].indices[k] = uint16_t(k);
            // Four equal weights sum to 1, and every vertex uses all four joints.
            info[v].weights[k] = 0.25f;
        }
    }
    // The index list holds a single triangle; the item count below is in vertices, not triangles.
    boost::shared_ptr<TMesh> base(new TMeshImpl("base", vertices, count, {0, 1, 2}, kPrimTriangleList));
    std::vector<TBone> bones;
    std::vector<TMat4> inverseBinds;
    std::vector<str> joints;
    for (int j = 0; j < 4; ++j) {
        TMat4 bind;
        bind(0, 3) = float(j);
        // The bones form a chain through j - 1, with -1 for the first. Their "j" names must match
        // the joints list filled below.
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
            // Sine and cosine of the same angle keep the quaternion at unit length for every key.
            channels[c].rotations.push_back(TQuat(0, std::sin(angle), 0, std::cos(angle)));
            channels[c].translations.push_back(TVec3(float(k), 0, 0));
            channels[c].scales.push_back(TVec3(1, 1, 1));
        }
    }
    TSkeletalAnimation animation("walk", channels, 1.0f);
    // Made once outside the loop, so building the string is not timed.
    const str name("bone10");
    TQuat rotation;
    TVec3 translation, scale;
    float time = 0;
    for (auto _ : state) {
        time += 0.0137f;
        // Wraps the time so that it stays within the 1.0 length given above: after 73 steps it is
        // about 1.0001 and goes back to about 0.0001.
        if (time > 1) time -= 1;
        benchmark::DoNotOptimize(animation.Sample(name, time, rotation, translation, scale));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_Sample);

}  // namespace
