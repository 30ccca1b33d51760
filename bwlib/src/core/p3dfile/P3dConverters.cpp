/*
 * Translates between the protobuf messages of the model file and the engine's vectors, matrices,
 * colours, materials, strings and primitive kinds. The functions keep no state and come in read
 * and write pairs. Larger types are built from smaller ones: quaternions and matrices go through
 * the Vec4 pair, materials through the colour pair. A change to one direction needs the same
 * change in the other, or saved models will not read back alike.
 */
#include "core/p3dfile/P3dConverters.h"

#include "color.pb.h"
#include "mat.pb.h"
#include "material.pb.h"
#include "mesh.pb.h"
#include "quat.pb.h"
#include "vec.pb.h"

namespace KS50 {

void ReadVec2FromProto(const KsProtoBuf::Vec2& message, TVec2& value) {
    value = TVec2(message.x(), message.y());
}

void ReadVec3FromProto(const KsProtoBuf::Vec3& message, TVec3& value) {
    value = TVec3(message.x(), message.y(), message.z());
}

void ReadVec4FromProto(const KsProtoBuf::Vec4& message, TVec4& value) {
    value = TVec4(message.x(), message.y(), message.z(), message.w());
}

// The message nests its four components in an xyzw sub-message, so they are read as a TVec4 first.
void ReadQuatFromProto(const KsProtoBuf::Quat& message, TQuat& value) {
    TVec4 v;
    ReadVec4FromProto(message.xyzw(), v);
    value = TQuat(v);
}

// Rows count from 1 in the message and from 0 in the engine: row1 fills rows[0] and row4 fills
// rows[3].
void ReadMat4FromProto(const KsProtoBuf::Mat4& message, TMat4& value) {
    ReadVec4FromProto(message.row1(), value.rows[0]);
    ReadVec4FromProto(message.row2(), value.rows[1]);
    ReadVec4FromProto(message.row3(), value.rows[2]);
    ReadVec4FromProto(message.row4(), value.rows[3]);
}

// The word 0xFFFF0000 reads as red 1, green 0, blue 0, alpha 1.
void ReadColorFromProto(const KsProtoBuf::Color& message, TVec4& value) {
    value = TColor32(message.argb()).ToVec4();
}

// The four colours are stored as packed words, while shininess is copied as a plain number.
void ReadMaterialFromProto(const KsProtoBuf::Material& message, TMaterial& value) {
    ReadColorFromProto(message.diffuse(), value.diffuse);
    ReadColorFromProto(message.emissive(), value.emissive);
    ReadColorFromProto(message.ambient(), value.ambient);
    ReadColorFromProto(message.specular(), value.specular);
    value.shininess = message.shininess();
}

void WriteVec2ToProto(const TVec2& value, KsProtoBuf::Vec2& message) {
    message.set_x(value.x);
    message.set_y(value.y);
}

void WriteVec3ToProto(const TVec3& value, KsProtoBuf::Vec3& message) {
    message.set_x(value.x);
    message.set_y(value.y);
    message.set_z(value.z);
}

void WriteVec4ToProto(const TVec4& value, KsProtoBuf::Vec4& message) {
    message.set_x(value.x);
    message.set_y(value.y);
    message.set_z(value.z);
    message.set_w(value.w);
}

void WriteQuatToProto(const TQuat& value, KsProtoBuf::Quat& message) {
    // The quaternion is passed as a TVec4, matching the way ReadQuatFromProto builds it from one.
    WriteVec4ToProto(value, *message.mutable_xyzw());
}

void WriteMat4ToProto(const TMat4& value, KsProtoBuf::Mat4& message) {
    WriteVec4ToProto(value.rows[0], *message.mutable_row1());
    WriteVec4ToProto(value.rows[1], *message.mutable_row2());
    WriteVec4ToProto(value.rows[2], *message.mutable_row3());
    WriteVec4ToProto(value.rows[3], *message.mutable_row4());
}

// Packing four floats into one 32-bit word leaves 8 bits per channel, so a colour that is written
// and read again may differ slightly.
void WriteColorToProto(const TVec4& value, KsProtoBuf::Color& message) {
    message.set_argb(TColor32(value).value);
}

void WriteMaterialToProto(const TMaterial& value, KsProtoBuf::Material& message) {
    WriteColorToProto(value.diffuse, *message.mutable_diffuse());
    WriteColorToProto(value.emissive, *message.mutable_emissive());
    WriteColorToProto(value.ambient, *message.mutable_ambient());
    WriteColorToProto(value.specular, *message.mutable_specular());
    message.set_shininess(value.shininess);
}

str ReadStringFromProto(const std::string& text) { return str(text.data(), static_cast<int>(text.size())); }

// The byte count is passed, so zero bytes inside the text are kept.
std::string WriteStringToProto(const str& text) { return std::string(text.c_str(), text.byteLength()); }

// The file's own fan value has no case and arrives at the default together with unknown values.
int DrawTypeFromProto(int primitive) {
    switch (primitive) {
        case KsProtoBuf::Mesh::Primitive_Triangles:
            return kPrimTriangleList;
        case KsProtoBuf::Mesh::Primitive_TriangleStrip:
            return kPrimTriangleStrip;
        case KsProtoBuf::Mesh::Primitive_Lines:
            return kPrimLineList;
        case KsProtoBuf::Mesh::Primitive_LineStrip:
            return kPrimLineStrip;
        case KsProtoBuf::Mesh::Primitive_Points:
            return kPrimPointList;
        default:
            return kPrimTriangleFan;
    }
}

// The five listed kinds survive a round trip, for example Primitive_Lines to kPrimLineList and
// back. An unknown file value does not: it was read as a fan and is written as
// Primitive_TriangleFan.
int DrawTypeToProto(int kind) {
    switch (kind) {
        case kPrimTriangleList:
            return KsProtoBuf::Mesh::Primitive_Triangles;
        case kPrimTriangleStrip:
            return KsProtoBuf::Mesh::Primitive_TriangleStrip;
        case kPrimLineList:
            return KsProtoBuf::Mesh::Primitive_Lines;
        case kPrimLineStrip:
            return KsProtoBuf::Mesh::Primitive_LineStrip;
        case kPrimPointList:
            return KsProtoBuf::Mesh::Primitive_Points;
        default:
            return KsProtoBuf::Mesh::Primitive_TriangleFan;
    }
}

}  // namespace KS50
