#pragma once

#include <cstdint>

#include "core/foundation/TColor32.h"
#include "core/foundation/TVector.h"

namespace KS50 {

// Primitive kinds of the draw calls. Quads are fans of four vertices:
// top-left, top-right, bottom-right, bottom-left.
enum : int {
    kPrimPointList = 1,
    kPrimLineList = 2,
    kPrimLineStrip = 3,
    kPrimTriangleList = 4,
    kPrimTriangleStrip = 5,
    kPrimTriangleFan = 6,
};

// Vertex types of a TVertexSet.
enum : int {
    kVertexLit3d = 0,       // TVert, 32 bytes
    kVertexColored3d = 1,   // position, colour, uv: 24 bytes
    kVertexLit2d = 2,       // TLitVert, 24 bytes: every 2D quad
    kVertexScreen = 3,      // TScreenVert, 28 bytes: pre-transformed (vector drawer)
    kVertexNone = 4,
};

// Type 0: lit 3D geometry.
struct TVert {
    TVec3 position;
    TVec3 normal;
    TVec2 uv;
};
static_assert(sizeof(TVert) == 32, "vertex type 0 is 32 bytes");

// Types 1 and 2: position, packed colour 0xAARRGGBB, uv.
struct TLitVert {
    TVec3 position;
    TColor32 color;
    TVec2 uv;
};
static_assert(sizeof(TLitVert) == 24, "vertex types 1 and 2 are 24 bytes");

// Type 3: x, y, z, w (w carried, unused), colour, uv.
struct TScreenVert {
    float x = 0, y = 0, z = 0, w = 0;
    TColor32 color;
    float u = 0, v = 0;
};
static_assert(sizeof(TScreenVert) == 28, "vertex type 3 is 28 bytes");

// Bytes of one vertex of a type; 0 for an unknown type.
inline int VertexSize(int type) {
    switch (type) {
        case kVertexLit3d: return 32;
        case kVertexColored3d:
        case kVertexLit2d: return 24;
        case kVertexScreen: return 28;
        default: return 0;
    }
}

// A caller's vertex array described for the renderer; never owns the vertices.
struct TVertexSet {
    int32_t type = kVertexNone;
    void* vertices = nullptr;
    int32_t count = 0;

    TVertexSet() = default;
    TVertexSet(int32_t type_, void* vertices_, int32_t count_) : type(type_), vertices(vertices_), count(count_) {}
    TVertexSet(TVert* v, int32_t n) : TVertexSet(kVertexLit3d, v, n) {}
    TVertexSet(TLitVert* v, int32_t n) : TVertexSet(kVertexLit2d, v, n) {}
    TVertexSet(TScreenVert* v, int32_t n) : TVertexSet(kVertexScreen, v, n) {}
    // The same type and count over another array.
    TVertexSet(const TVertexSet& other, void* otherVertices)
        : type(other.type), vertices(otherVertices), count(other.count) {}
    TVertexSet(const TVertexSet&) = default;
    TVertexSet& operator=(const TVertexSet&) = default;

    void SetCount(int32_t n) { count = n; }
    int32_t GetCount() const { return count; }
};

struct TLight {
    int32_t type = 0;  // 0 directional, 1 point, 2 spot
    TVec4 diffuse{1, 1, 1, 0};
    TVec4 specular;
    TVec4 ambient;
    TVec3 position;
    TVec3 direction{0, 0, 1};
    float range = 18446742974197923840.0f;  // the largest float below 2^64
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    float reserved0 = 0, reserved1 = 0;
    bool enabled = true;
};

struct TMaterial {
    TVec4 diffuse;
    TVec4 ambient;
    TVec4 specular;
    TVec4 emissive;
    float shininess = 0;
};

}  // namespace KS50
