#pragma once

// The sample model: a column of three rings of eight vertices with caps,
// skinned to two bones, "root" and "tip", with an animation "bend" that turns
// the tip by 60 degrees over a second, a camera "front" and a skinned model
// "column". Every object is built with the engine's classes and written
// through its own WriteMessage. Shared by makemodel and fuzzseeds.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/model/TCamera.h"
#include "core/model/TMeshImpl.h"
#include "core/model/TSkeletalAnimation.h"
#include "core/model/TSkeleton.h"
#include "core/model/TSkinMesh.h"
#include "core/model/TSkinnedModel.h"
#include "core/render/TEffect.h"
#include "p3dfile.pb.h"

namespace makemodel {

// The texture name the model's effect carries, beside the model file.
inline const char* ColumnTextureName() { return "textures/column.png"; }

// A bone matrix (column vectors) that only translates.
inline KS50::TMat4 Translation(float x, float y, float z) {
    KS50::TMat4 m;
    m(0, 3) = x;
    m(1, 3) = y;
    m(2, 3) = z;
    return m;
}

// A turn about z by angle radians, as the bone matrices read it.
inline KS50::TQuat TurnAboutZ(float angle) {
    return KS50::TQuat(0, 0, std::sin(angle / 2), std::cos(angle / 2));
}

inline KsProtoBuf::P3dFile MakeColumnModel() {
    using namespace KS50;
    const int kSides = 8;
    const int kRings = 3;
    const float kRadius = 0.5f;
    const float kHeight = 2.0f;
    const float kPi = 3.14159265f;

    // Rings bottom to top, then the bottom and top centres.
    const int vertexCount = kSides * kRings + 2;
    TVert* vertices = new TVert[vertexCount]();
    for (int r = 0; r < kRings; ++r) {
        for (int s = 0; s < kSides; ++s) {
            const float angle = 2 * kPi * s / kSides;
            TVert& v = vertices[r * kSides + s];
            v.position =
                TVec3(kRadius * std::cos(angle), kHeight * r / (kRings - 1), kRadius * std::sin(angle));
            v.uv = TVec2(float(s) / kSides, float(r) / (kRings - 1));
        }
    }
    const int bottom = kSides * kRings;
    const int top = bottom + 1;
    vertices[bottom].position = TVec3(0, 0, 0);
    vertices[top].position = TVec3(0, kHeight, 0);
    std::vector<uint16_t> indices;
    for (int r = 0; r + 1 < kRings; ++r) {
        for (int s = 0; s < kSides; ++s) {
            const uint16_t a = uint16_t(r * kSides + s), b = uint16_t(r * kSides + (s + 1) % kSides);
            const uint16_t c = uint16_t(a + kSides), d = uint16_t(b + kSides);
            for (uint16_t i : {a, c, b, b, c, d}) indices.push_back(i);
        }
    }
    for (int s = 0; s < kSides; ++s) {
        const int next = (s + 1) % kSides;
        for (int i : {bottom, s, next}) indices.push_back(uint16_t(i));
        const int ring = (kRings - 1) * kSides;
        for (int i : {top, ring + next, ring + s}) indices.push_back(uint16_t(i));
    }
    boost::shared_ptr<TMesh> mesh(
        new TMeshImpl("columnMesh", vertices, vertexCount, indices, kPrimTriangleList));

    // Two influences a vertex, the tip's growing with the height; the larger
    // weight goes first, since a zero weight ends a vertex's influences.
    std::vector<TSkinMesh::TVertexSkinInfo> skinInfo(vertexCount);
    for (int i = 0; i < vertexCount; ++i) {
        const float tip = vertices[i].position.y / kHeight;
        std::pair<float, uint16_t> pairs[2] = {{1 - tip, 0}, {tip, 1}};
        if (pairs[1].first > pairs[0].first) std::swap(pairs[0], pairs[1]);
        for (int k = 0; k < 2; ++k) {
            skinInfo[i].indices[k] = pairs[k].second;
            skinInfo[i].weights[k] = pairs[k].first;
        }
    }
    const TMat4 tipBind = Translation(0, 1, 0);
    TSkinMesh skin("columnSkin", mesh, skinInfo, {TMat4(), tipBind.Inverse()}, {"root", "tip"});
    boost::shared_ptr<TSkeleton> skeleton(new TSkeleton(
        "columnSkeleton", {TBone("root", "root", -1, TMat4()), TBone("tip", "tip", 0, tipBind)}));

    // The tip turns by 60 degrees over a second, in 11 keys.
    TAnimationChannel root, tip;
    root.name = "root";
    tip.name = "tip";
    for (int k = 0; k < 11; ++k) {
        root.rotations.push_back(TQuat(0, 0, 0, 1));
        root.translations.push_back(TVec3());
        root.scales.push_back(TVec3(1, 1, 1));
        tip.rotations.push_back(TurnAboutZ(kPi / 3 * k / 10));
        tip.translations.push_back(TVec3(0, 1, 0));
        tip.scales.push_back(TVec3(1, 1, 1));
    }
    TSkeletalAnimation bend("bend", {root, tip}, 1.0f);

    boost::shared_ptr<TCamera> front = TCamera::Create("front");
    front->SetMatrix(Translation(0, 1, 5));

    // Emissive, so it shows without lights; values a lambert effect can carry too.
    boost::shared_ptr<TEffect> effect = T3dEffect::Create();
    T3dEffect& lit = static_cast<T3dEffect&>(*effect);
    TMaterial material;
    material.emissive = TVec4(0.9f, 0.45f, 0.1f, 1);
    material.diffuse = TVec4(1, 1, 1, 1);
    lit.SetMaterial(material);
    lit.SetCullMode(TEffect::kCullNone);
    boost::shared_ptr<TMesh> skinShared(
        new TSkinMesh("columnSkin", mesh, skinInfo, {TMat4(), tipBind.Inverse()}, {"root", "tip"}));
    TModel::TMeshList entries;
    TModel::TModelMeshData entry(skinShared);
    entry.effect = effect;
    entries.push_back(entry);
    TSkinnedModel model("column", skeleton, entries, TMat4());

    KsProtoBuf::P3dFile file;
    bend.WriteMessage(*file.add_animations());
    front->WriteMessage(*file.add_cameras());
    skin.WriteSkinMessage(*file.add_skins());
    model.WriteMessage(*file.add_models());
    // The effect has no texture object here; the file names the picture beside it.
    file.mutable_models(0)->mutable_mesh_data(0)->mutable_effect()->mutable_basic_effect()->set_texture(
        ColumnTextureName());
    return file;
}

// The column's picture: warm white with faint vertical stripes, RGBA.
inline std::vector<uint8_t> MakeColumnTexture(int size) {
    std::vector<uint8_t> pixels(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &pixels[(size_t(y) * size + x) * 4];
            const uint8_t shade = (x % 8 == 0) ? 225 : 255;
            p[0] = shade;
            p[1] = shade;
            p[2] = shade;
            p[3] = 255;
        }
    }
    return pixels;
}

}  // namespace makemodel
