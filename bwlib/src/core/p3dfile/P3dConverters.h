#pragma once

#include <string>

#include "core/foundation/TMatrix.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "core/render/TRenderTypes.h"

namespace KsProtoBuf {
class Vec2;
class Vec3;
class Vec4;
class Quat;
class Mat4;
class Color;
class Material;
}  // namespace KsProtoBuf

namespace KS50 {

// Between the model-file messages and the engine's value types. Readers take
// the message first; writers set every field they own, creating absent
// sub-messages on the way.
void ReadVec2FromProto(const KsProtoBuf::Vec2& message, TVec2& value);
void ReadVec3FromProto(const KsProtoBuf::Vec3& message, TVec3& value);
void ReadVec4FromProto(const KsProtoBuf::Vec4& message, TVec4& value);
void ReadQuatFromProto(const KsProtoBuf::Quat& message, TQuat& value);
// An absent row reads as all zero.
void ReadMat4FromProto(const KsProtoBuf::Mat4& message, TMat4& value);
// The colour word 0xAARRGGBB as red, green, blue, alpha in 0..1.
void ReadColorFromProto(const KsProtoBuf::Color& message, TVec4& value);
void ReadMaterialFromProto(const KsProtoBuf::Material& message, TMaterial& value);

void WriteVec2ToProto(const TVec2& value, KsProtoBuf::Vec2& message);
void WriteVec3ToProto(const TVec3& value, KsProtoBuf::Vec3& message);
void WriteVec4ToProto(const TVec4& value, KsProtoBuf::Vec4& message);
void WriteQuatToProto(const TQuat& value, KsProtoBuf::Quat& message);
void WriteMat4ToProto(const TMat4& value, KsProtoBuf::Mat4& message);
void WriteColorToProto(const TVec4& value, KsProtoBuf::Color& message);
void WriteMaterialToProto(const TMaterial& value, KsProtoBuf::Material& message);

// Message strings are UTF-8 bytes, as the engine string's.
str ReadStringFromProto(const std::string& text);
std::string WriteStringToProto(const str& text);

// The file's primitive value to the renderer's kind: unknown values give a fan.
int DrawTypeFromProto(int primitive);
// The inverse: kinds outside 1..5 give the file's fan.
int DrawTypeToProto(int kind);

}  // namespace KS50
