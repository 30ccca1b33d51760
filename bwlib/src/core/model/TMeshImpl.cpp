/*
 * Owns a mesh's vertex and index arrays, draws them and converts them to and from messages.
 * Whichever vertex array is not null decides the format in Draw and WriteMessage.
 * CreateFromMessage checks the indices first, then fills a new array, hands it to the matching
 * constructor and registers the result. The constructor for 32-byte vertices also works out
 * missing normals.
 */
#include "core/model/TMeshImpl.h"

#include "core/foundation/LogLine.h"
#include "core/model/SubAssetNames.h"
#include "core/p3dfile/P3dConverters.h"
#include "core/render/TRenderer.h"
#include "mesh.pb.h"

namespace KS50 {

TMeshImpl::TMeshImpl(const str& name, TLitVert* coloredVertices, int vertexCount,
                     const std::vector<uint16_t>& indices, int kind)
    : TMesh(name),
      mKind(kind),
      mColoredVertices(coloredVertices),
      mIndices(indices),
      mVertexCount(vertexCount) {
    // The data is complete on construction, so DoLoad has nothing to do but report this state.
    SetLoadState(kLoaded);
}

TMeshImpl::TMeshImpl(const str& name, TVert* vertices, int vertexCount, const std::vector<uint16_t>& indices,
                     int kind)
    : TMesh(name), mKind(kind), mVertices(vertices), mIndices(indices), mVertexCount(vertexCount) {
    SetLoadState(kLoaded);
    // Reads the vertices, indices and kind, so it may run only once all members are initialised.
    GenerateNormals();
}

TMeshImpl::~TMeshImpl() {
    // At least one of the two is null, and delete[] on null does nothing.
    delete[] mVertices;
    delete[] mColoredVertices;
}

// Area-weighted normals for the vertices that came without one; vertices that
// carry a normal are never changed.
void TMeshImpl::GenerateNormals() {
    // Other kinds have no triangles to take a normal from. Coloured meshes never get here, as
    // their constructor does not call this.
    if (mKind != kPrimTriangleList && mKind != kPrimTriangleStrip && mKind != kPrimTriangleFan) return;
    const TVec3 zero;
    // Recorded before any face is added: a half-summed normal is no longer zero and would pass for
    // a given one.
    std::vector<bool> given(mVertexCount);
    bool allGiven = true;
    for (int i = 0; i < mVertexCount; ++i) {
        given[i] = mVertices[i].normal != zero;
        allGiven = allGiven && given[i];
    }
    if (allGiven) return;
    const int count = static_cast<int>(mIndices.size());
    // A list moves on by whole triangles, strips and fans by one index: six indices make two
    // triangles in a list but four in a strip. Leftover indices at the end of a list are ignored.
    for (int p = 0; p + 2 < count; p += (mKind == kPrimTriangleList ? 3 : 1)) {
        // All triangles of a fan share its first index: at p = 2 the corners are indices 0, 3 and
        // 4.
        const int a = mKind == kPrimTriangleFan ? mIndices[0] : mIndices[p];
        const int b = mIndices[p + 1];
        const int c = mIndices[p + 2];
        // A mesh built directly may carry indices past its vertices.
        if (a >= mVertexCount || b >= mVertexCount || c >= mVertexCount) continue;
        const TVec3& pa = mVertices[a].position;
        // The cross product is twice as long as the triangle's area, which gives the weighting:
        // edges of 2 and 3 at a right angle add a vector of length 6. It must not be normalised
        // before summing. A triangle without area adds nothing.
        const TVec3 face = (mVertices[b].position - pa).Cross(mVertices[c].position - pa);
        for (int corner : {a, b, c})
            if (!given[corner]) mVertices[corner].normal += face;
    }
    // Only the summed normals are brought to unit length; given ones keep theirs.
    for (int i = 0; i < mVertexCount; ++i)
        if (!given[i]) mVertices[i].normal.Normalize();
}

void TMeshImpl::Draw() {
    const TVertexSet set = mVertices ? TVertexSet(kVertexLit3d, mVertices, mVertexCount)
                                     : TVertexSet(kVertexColored3d, mColoredVertices, mVertexCount);
    TRenderer::GetInstance()->DrawIndexedVertices(mKind, set, GetIndices(), GetIndexCount());
}

void TMeshImpl::WriteMessage(KsProtoBuf::Mesh& message) {
    message.set_name(WriteStringToProto(GetName()));
    message.set_primitive(static_cast<KsProtoBuf::Mesh::Primitive>(DrawTypeToProto(mKind)));
    for (uint16_t index : mIndices) message.add_indices(index);
    for (int i = 0; i < mVertexCount; ++i) {
        KsProtoBuf::Vertex& vertex = *message.add_vertices();
        if (mVertices) {
            WriteVec3ToProto(mVertices[i].position, *vertex.mutable_position());
            WriteVec3ToProto(mVertices[i].normal, *vertex.mutable_normal());
            WriteVec2ToProto(mVertices[i].uv, *vertex.mutable_uv());
        } else {
            WriteVec3ToProto(mColoredVertices[i].position, *vertex.mutable_position());
            // The packed colour is written as it stands, and CreateFromMessage rebuilds it from
            // the same value.
            vertex.mutable_color()->set_argb(mColoredVertices[i].color.value);
            WriteVec2ToProto(mColoredVertices[i].uv, *vertex.mutable_uv());
        }
    }
    // Tells CreateFromMessage whether to read normals or colours from the vertices, so it must
    // match the branch taken in the loop above.
    message.set_vertex_type(mVertices ? KsProtoBuf::Mesh::VertexType_PositionNormalUv
                                      : KsProtoBuf::Mesh::VertexType_PositionColorUv);
}

boost::shared_ptr<TMesh> TMeshImpl::CreateFromMessage(const str& baseName, const KsProtoBuf::Mesh& message) {
    const str name = ReadStringFromProto(message.name());
    const int kind = DrawTypeFromProto(message.primitive());
    const int vertexCount = message.vertices_size();
    if (vertexCount == 0) return boost::shared_ptr<TMesh>();
    std::vector<uint16_t> indices;
    indices.reserve(message.indices_size());
    for (uint32_t index : message.indices()) {
        const uint16_t cut = static_cast<uint16_t>(index);
        // Drawing or skinning would read past the vertex array.
        if (cut >= vertexCount) {
            LogLine(str::sprintf("TMeshImpl : mesh '%s' has index %u past its %d vertices", name.c_str(),
                                 static_cast<unsigned>(cut), vertexCount));
            // Nothing has been allocated or registered yet, so there is nothing to undo.
            return boost::shared_ptr<TMesh>();
        }
        indices.push_back(cut);
    }
    boost::shared_ptr<TMesh> mesh;
    switch (message.vertex_type()) {
        case KsProtoBuf::Mesh::VertexType_PositionNormalUv: {
            TVert* vertices = new TVert[vertexCount]();
            for (int i = 0; i < vertexCount; ++i) {
                const KsProtoBuf::Vertex& vertex = message.vertices(i);
                ReadVec3FromProto(vertex.position(), vertices[i].position);
                ReadVec3FromProto(vertex.normal(), vertices[i].normal);
                ReadVec2FromProto(vertex.uv(), vertices[i].uv);
            }
            // The mesh now owns the array, so it is not deleted here. Vertices whose normal was
            // read as zero get one in this constructor.
            mesh.reset(new TMeshImpl(name, vertices, vertexCount, indices, kind));
            break;
        }
        case KsProtoBuf::Mesh::VertexType_PositionColorUv: {
            TLitVert* vertices = new TLitVert[vertexCount]();
            for (int i = 0; i < vertexCount; ++i) {
                const KsProtoBuf::Vertex& vertex = message.vertices(i);
                ReadVec3FromProto(vertex.position(), vertices[i].position);
                vertices[i].color = TColor32(vertex.color().argb());
                ReadVec2FromProto(vertex.uv(), vertices[i].uv);
            }
            mesh.reset(new TMeshImpl(name, vertices, vertexCount, indices, kind));
            break;
        }
        default:
            LogLine(str::sprintf("TMeshImpl : Attempt to create a mesh with unknown vertex type %d",
                                 static_cast<int>(message.vertex_type())));
            // The pointer is still empty here, and the mesh is not registered.
            return mesh;
    }
    // Comes last, so that the asset manager is only handed finished meshes.
    RegisterSubAsset(baseName, name, mesh);
    return mesh;
}

}  // namespace KS50
