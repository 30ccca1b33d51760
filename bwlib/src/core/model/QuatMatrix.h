#pragma once

#include "core/foundation/TMatrix.h"
#include "core/foundation/TVector.h"

namespace KS50 {

// Bone matrices use column vectors (translation in elements 3, 7 and 11).
// These two are each other's inverse; change neither side alone.

// The rotation matrix of a quaternion (x, y, z, w), fourth row and column 0 0 0 1.
TMat4 QuatToRotationMatrix(const TQuat& q);
// The quaternion whose rotation matrix the matrix is; the translation is
// ignored and a rotation that is not orthonormal is made so first.
TQuat RotationMatrixToQuat(const TMat4& m);
// Spherical interpolation from p (a = 0) to q (a = 1) along the shorter arc.
TQuat SlerpQuat(const TQuat& p, const TQuat& q, float a);

}  // namespace KS50
