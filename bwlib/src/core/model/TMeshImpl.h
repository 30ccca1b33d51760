#pragma once

#include <vector>

#include "core/model/TMesh.h"

namespace KS50 {

// The mesh that owns its arrays: either 32-byte vertices or 24-byte coloured
// ones, never both.
class TMeshImpl : public TMesh {
public:
    // Takes ownership of the array (freed with delete[]).
    TMeshImpl(const str& name, TLitVert* coloredVertices, int vertexCount,
              const std::vector<uint16_t>& indices, int kind);
    // Takes ownership of the array; fills the normals left at zero for triangle kinds.
    TMeshImpl(const str& name, TVert* vertices, int vertexCount, const std::vector<uint16_t>& indices,
              int kind);
    ~TMeshImpl() override;
    TMeshImpl(const TMeshImpl&) = delete;
    TMeshImpl& operator=(const TMeshImpl&) = delete;

    // Registered as baseName<name>. Empty without vertices, for a vertex type
    // other than 1 and 2, or for an index past the vertices (logged).
    static boost::shared_ptr<TMesh> CreateFromMessage(const str& baseName, const KsProtoBuf::Mesh& message);

    bool DoLoad() override { return GetLoadState() == kLoaded; }
    void Draw() override;
    const uint16_t* GetIndices() override { return mIndices.data(); }
    int GetIndexCount() override { return static_cast<int>(mIndices.size()); }
    TVert* GetVertices() override { return mVertices; }
    TLitVert* GetColoredVertices() override { return mColoredVertices; }
    int GetVertexCount() override { return mVertexCount; }
    void WriteMessage(KsProtoBuf::Mesh& message) override;

    int GetKind() const { return mKind; }

private:
    void GenerateNormals();

    int mKind;
    TVert* mVertices = nullptr;
    TLitVert* mColoredVertices = nullptr;
    std::vector<uint16_t> mIndices;
    int mVertexCount;
};

}  // namespace KS50
