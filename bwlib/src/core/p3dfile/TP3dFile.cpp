/*
 * Loads a ".p3d" file into the lists inherited from the container. DoLoad reads the whole file
 * into memory, Decode turns the bytes into a protobuf message under size and nesting limits, and
 * Build converts its entries into animations, cameras, meshes and models. The result is kept in
 * mOutcome under a mutex, so later load requests get the first answer without touching the file.
 */
#include "core/p3dfile/TP3dFile.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/stubs/common.h>

#include <vector>

#include "core/files/TFile.h"
#include "core/model/TCameraImpl.h"
#include "core/model/TMeshImpl.h"
#include "core/model/TSkeletalAnimation.h"
#include "core/model/TSkinMesh.h"
#include "core/model/TSkinnedModel.h"
#include "p3dfile.pb.h"

namespace KS50 {

TP3dFile::TP3dFile(const str& fileName) : mFileName(fileName) {}

// Unload runs in the body, while the name, the mutex and the lists still exist.
TP3dFile::~TP3dFile() { Unload(); }

bool TP3dFile::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TP3dFile>() || TContainerFileImpl::IsKindOf(id);
}

bool TP3dFile::Decode(const void* bytes, long size, KsProtoBuf::P3dFile& message) {
    GOOGLE_PROTOBUF_VERIFY_VERSION;
    message.Clear();
    // The upper limit also keeps the cast of size to int in range.
    if (size < 0 || size > kMaxFileBytes) return false;
    google::protobuf::io::CodedInputStream stream(static_cast<const uint8_t*>(bytes), static_cast<int>(size));
    stream.SetRecursionLimit(kMaxNesting);
    // ParseFromCodedStream fails on a missing required field; ConsumedEntireMessage also refuses a
    // parse that stopped at a stray end tag before the end of the bytes.
    return message.ParseFromCodedStream(&stream) && stream.ConsumedEntireMessage();
}

bool TP3dFile::DoLoad() {
    // Held through Build, so a second thread waits and then reads the outcome. The mutex is not
    // recursive: nothing called from Build may load this same object again.
    std::lock_guard<std::mutex> lock(mLoadMutex);
    if (mOutcome != 0) return mOutcome == 1;
    // An empty name fails without setting mOutcome.
    if (mFileName.byteLength() == 0) return false;
    // Set to refused in advance, so the early returns below need not record their failure.
    mOutcome = 2;
    TFile file;
    if (!file.Open(mFileName, 0)) return false;
    const long size = file.GetLength();
    if (size < 0 || size > kMaxFileBytes) return false;
    // The extra byte keeps the buffer non-empty, and its pointer valid, for a file of length 0.
    std::vector<char> buffer(static_cast<size_t>(size) + 1);
    if (file.Read(buffer.data(), static_cast<int>(size)) != size) return false;
    file.Close();
    KsProtoBuf::P3dFile message;
    if (!Decode(buffer.data(), size, message)) return false;
    // Frees the raw bytes before Build, as the message holds its own copies.
    std::vector<char>().swap(buffer);
    Build(message);
    mOutcome = 1;
    return true;
}

// Groups in file order, each complete before the next: models find their
// meshes and skins among the objects registered before them.
void TP3dFile::Build(const KsProtoBuf::P3dFile& message) {
    const str baseName = GetBaseName();
    for (const KsProtoBuf::SkeletalAnimation& in : message.animations())
        if (boost::shared_ptr<TAnimation> animation = TSkeletalAnimation::CreateFromMessage(baseName, in))
            mAnimations.push_back(animation);
    for (const KsProtoBuf::Camera& in : message.cameras())
        if (boost::shared_ptr<TCamera> camera = TCameraImpl::CreateFromMessage(baseName, in))
            mCameras.push_back(camera);
    for (const KsProtoBuf::Mesh& in : message.meshes())
        if (boost::shared_ptr<TMesh> mesh = TMeshImpl::CreateFromMessage(baseName, in))
            mMeshes.push_back(mesh);
    // Skins join the mesh list after the plain meshes, so on equal names FindMesh returns the
    // plain mesh.
    for (const KsProtoBuf::Skin& in : message.skins())
        if (boost::shared_ptr<TMesh> mesh = TSkinMesh::CreateFromMessage(baseName, in))
            mMeshes.push_back(mesh);
    for (const KsProtoBuf::Model& in : message.models()) {
        // A model without a skeleton is left out, as TSkinnedModel is the one model type built
        // here.
        if (!in.has_skeleton()) continue;
        if (boost::shared_ptr<TModel> model = TSkinnedModel::CreateFromMessage(baseName, in))
            mModels.push_back(model);
    }
}

}  // namespace KS50
