/*
 * Stores a camera's matrix and converts name and matrix to and from a message.
 */
#include "core/model/TCameraImpl.h"

#include "camera.pb.h"
#include "core/p3dfile/P3dConverters.h"

namespace KS50 {

TCameraImpl::TCameraImpl(const str& name) : TCamera(name) {}

TCameraImpl::~TCameraImpl() = default;

bool TCameraImpl::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TCameraImpl>() || TCamera::IsKindOf(id);
}

void TCameraImpl::WriteMessage(KsProtoBuf::Camera& message) {
    message.set_name(WriteStringToProto(GetName()));
    WriteMat4ToProto(GetMatrix(), *message.mutable_transform());
}

// The base name goes unused, as nothing is registered. Create starts with the identity matrix,
// which SetMatrix then replaces with the one read.
boost::shared_ptr<TCamera> TCameraImpl::CreateFromMessage(const str&, const KsProtoBuf::Camera& message) {
    TMat4 matrix;
    ReadMat4FromProto(message.transform(), matrix);
    boost::shared_ptr<TCamera> camera = TCamera::Create(ReadStringFromProto(message.name()));
    camera->SetMatrix(matrix);
    return camera;
}

}  // namespace KS50
