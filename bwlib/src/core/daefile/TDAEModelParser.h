#pragma once

#include <boost/shared_ptr.hpp>
#include <climits>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "core/foundation/TBwLinkList.h"
#include "core/foundation/TMatrix.h"
#include "core/foundation/str.h"
#include "core/model/TModel.h"

class TiXmlElement;

namespace KS50 {

class TAnimation;
class TCamera;
class TEffect;
class TMesh;
class TSkeleton;
class TTexture;

// Reads the meshes, skins, models and animations of a COLLADA document. The
// whole reading runs in the constructor; the document is outside input, so
// every count, offset and index it gives is checked before use.
class TDAEModelParser {
public:
    // A view of an array through a COLLADA accessor.
    template <class T>
    struct ArrayAccessor {
        const std::vector<T>* array = nullptr;
        int count = 0;
        int offset = 0;
        int stride = 1;
        // Array positions of the named components within an element.
        std::vector<unsigned> positions;
        // Raised by a read outside the array.
        bool* failed = nullptr;

        int Components() const { return static_cast<int>(positions.size()); }
        // The value at i * stride + offset + positions[j]; outside the array
        // the default value, and the load is marked failed.
        const T& operator()(int i, int j) const {
            static const T kDefault = T();
            if (!array || i < 0 || i >= count || j < 0 || j >= Components()) return Fail(kDefault);
            const long long at = static_cast<long long>(i) * stride + offset + positions[j];
            if (at < 0 || at >= static_cast<long long>(array->size())) return Fail(kDefault);
            return (*array)[static_cast<size_t>(at)];
        }

    private:
        const T& Fail(const T& value) const {
            if (failed) *failed = false;
            return value;
        }
    };

    struct TMeshMaterialData {
        boost::shared_ptr<TMesh> mesh;
        std::string material;
        std::string skeleton;
        std::string node;
        TMeshMaterialData() = default;
        TMeshMaterialData(const boost::shared_ptr<TMesh>& mesh_, const std::string& material_)
            : mesh(mesh_), material(material_) {}
    };

    struct TextureSampler {
        boost::shared_ptr<TTexture> texture;
        int32_t filter = -1;
        int32_t wrapS = -1;
        int32_t wrapT = -1;
    };

    struct StateMaps {
        std::map<std::string, std::vector<int>> intArrays;
        std::map<std::string, std::vector<float>> floatArrays;
        std::map<std::string, std::vector<std::string>> nameArrays;
        std::map<std::string, ArrayAccessor<float>> floatSources;
        std::map<std::string, ArrayAccessor<int>> intSources;
        std::map<std::string, ArrayAccessor<std::string>> nameSources;
        std::string currentId;
        const std::vector<int>* currentInts = nullptr;
        const std::vector<float>* currentFloats = nullptr;
        const std::vector<std::string>* currentNames = nullptr;

        const ArrayAccessor<float>* GetFloatSource(const std::string& id) const;
        const ArrayAccessor<std::string>* GetNameSource(const std::string& id) const;
    };

    // Files larger than this are refused before they are read.
    static constexpr long kMaxDocumentBytes = 64L * 1024 * 1024;
    // Indices are 16 bits.
    static constexpr int kMaxMeshVertices = 65536;

    // maxCount: the largest count any list of the document may claim (its
    // length in bytes). An empty texture folder selects "textures" beside the
    // model.
    TDAEModelParser(const str& baseName, TiXmlElement* root, const str& textureFolder, long maxCount);
    ~TDAEModelParser();
    TDAEModelParser(const TDAEModelParser&) = delete;
    TDAEModelParser& operator=(const TDAEModelParser&) = delete;

    bool GetSuccess() const { return mSuccess; }
    TBwLinkList<boost::shared_ptr<TCamera>>& GetCameras() { return mCameras; }
    TBwLinkList<boost::shared_ptr<TMesh>>& GetMeshes() { return mMeshes; }
    TBwLinkList<boost::shared_ptr<TAnimation>>& GetAnimations() { return mAnimations; }
    TBwLinkList<boost::shared_ptr<TModel>>& GetModels() { return mModels; }
    float GetUnitScale() const { return mUnitScale; }
    const std::string& GetTextureFolder() const { return mTextureFolder; }
    const StateMaps& GetMaps() const { return mMaps; }
    // The effect the material id maps to; reads the images, effects and
    // materials on the first call.
    boost::shared_ptr<TEffect> GetEffectOfMaterial(const std::string& materialId);

    // The number of values of a COLLADA value type ("float3" 3, "float4x4" 16...).
    static int TypeWidth(const std::string& typeName);
    static int32_t FilterFromText(const std::string& text);
    static int32_t WrapFromText(const std::string& text);
    // Exactly count values; false when the text has fewer (the rest read 0).
    static bool ReadFloatList(const char* text, int count, std::vector<float>& out);
    // Every value of the text, then cut or padded to count unless it is -1.
    static void ReadIntList(const char* text, int count, std::vector<int>& out);
    // False when the text ends before count names (the rest read empty).
    static bool ReadNameList(const char* text, int count, std::vector<std::string>& out);

private:
    struct Input;
    struct ThreeInts;

    bool CountAllowed(long long count, const char* what);
    bool ReadSource(TiXmlElement* source);
    bool ReadMatrixText(const char* text, float translationScale, TMat4& out);
    bool ReadMatrices(const ArrayAccessor<float>& source, float translationScale, std::vector<TMat4>& out);

    bool ReadGeometries();
    bool ReadMesh(const std::string& geometryId, TiXmlElement* mesh);
    bool ReadPrimitive(const std::string& geometryId, const ArrayAccessor<float>* positions,
                       TiXmlElement* element, int kind);
    void RegisterUnique(const std::string& name, const boost::shared_ptr<TMesh>& mesh);

    void ReadEffectLibraries();
    void ReadImage(TiXmlElement* image);
    void ReadEffect(TiXmlElement* effect);

    bool ReadScenes();
    std::string FindSkeletonRoot(TiXmlElement* scene);
    void BindNodes(TiXmlElement* parent, const std::string& sceneId, const std::string& root);
    void BindInstance(TiXmlElement* instance, const std::vector<TMeshMaterialData>& bindings,
                      const std::string& sceneId, const std::string& nodeId, const std::string* skeleton);
    const std::vector<TMeshMaterialData>* ReadController(const std::string& controllerId);
    bool ReadSkin(const std::string& controllerId, TiXmlElement* skin, const TMeshMaterialData& base);
    bool BuildModel(const std::string& sceneId);
    boost::shared_ptr<TSkeleton> GetSkeleton(const std::string& rootId);

    bool ReadAnimations();

    TBwLinkList<boost::shared_ptr<TCamera>> mCameras;
    TBwLinkList<boost::shared_ptr<TMesh>> mMeshes;
    TBwLinkList<boost::shared_ptr<TAnimation>> mAnimations;
    TBwLinkList<boost::shared_ptr<TModel>> mModels;
    bool mSuccess = true;
    StateMaps mMaps;
    str mBaseName;
    std::string mTextureFolder;
    float mUnitScale = 1;
    TiXmlElement* mRoot;
    long mMaxCount;
    std::map<std::string, boost::shared_ptr<TTexture>> mTextures;
    std::map<std::string, boost::shared_ptr<TEffect>> mEffects;
    std::map<std::string, boost::shared_ptr<TSkeleton>> mSkeletons;
    std::map<const TMesh*, std::map<int, std::vector<unsigned>>> mPositionMaps;
    std::map<std::string, std::vector<TMeshMaterialData>> mSceneBindings;
    std::map<std::string, std::vector<TMeshMaterialData>> mGeometryBindings;
    std::map<std::string, std::vector<TMeshMaterialData>> mControllerBindings;
    std::map<std::string, TextureSampler> mSamplers;
    bool mEffectsRead = false;
};

}  // namespace KS50
