/*
 * Turns the sample model into one XML string, built in memory and returned whole. MakeColumnDae
 * first rebuilds the skin, skeleton and animation objects from the message, then walks their
 * vertices, indices and influences to fill space-separated number lists, and at the end places
 * those lists in the document. DaeMatrix formats the bone and key matrices, and DaeFloatSource
 * wraps a finished list as a source element. The parts refer to one another by id strings and by
 * position in the lists, so an id or an order changed in one place has to change wherever it is
 * referred to.
 */
#pragma once

// The sample column as a COLLADA document: the same mesh, skin, skeleton,
// animation and textured emissive effect as the ".p3d" sample, read back from
// that file's objects. Positions, joint translations and animated
// translations are written at 100 times with a unit of 0.01. Shared by
// makemodel and fuzzseeds.
#include <sstream>
#include <string>

#include "core/model/QuatMatrix.h"
#include "core/model/TSkeletalAnimation.h"
#include "core/model/TSkeleton.h"
#include "core/model/TSkinMesh.h"
#include "tools/makemodel/ColumnModel.h"

namespace makemodel {

// Has to agree with the meter="0.01" written in the asset element: a reader multiplies the two, so
// the ring radius of 0.5 is written as 50 and read as 0.5 again.
constexpr float kDaeUnitsPerMeter = 100;

// Row order, translation in the fourth column, translation scaled.
inline std::string DaeMatrix(const KS50::TMat4& m, float translationScale) {
    std::ostringstream out;
    // r * 4 + c is zero for the first number alone, so spaces fall between numbers and not before
    // them. The scale applies to the top three entries of the fourth column; the rotation part has
    // no length unit, and the corner entry m(3, 3) must keep its value for the matrix to stay
    // affine.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out << (r * 4 + c ? " " : "") << (c == 3 && r < 3 ? m(r, c) * translationScale : m(r, c));
    return out.str();
}

// The values arrive already joined by spaces and are not counted here, so the caller must pass
// valueCount equal to count times stride: 26 positions of stride 3 need 78. The id also yields the
// inner "-array" id that the accessor points to. Nothing is escaped, so ids and params must
// already be valid XML.
inline std::string DaeFloatSource(const std::string& id, const std::string& values, size_t valueCount,
                                  size_t count, int stride, const std::string& params) {
    std::ostringstream out;
    out << "<source id=\"" << id << "\"><float_array id=\"" << id << "-array\" count=\"" << valueCount
        << "\">" << values << "</float_array><technique_common><accessor source=\"#" << id
        << "-array\" count=\"" << count << "\" stride=\"" << stride << "\">" << params
        << "</accessor></technique_common></source>\n";
    return out.str();
}

inline std::string MakeColumnDae() {
    using namespace KS50;
    // The message is expected to hold a skin, a model and an animation at index 0, as
    // MakeColumnModel adds them.
    const KsProtoBuf::P3dFile file = MakeColumnModel();
    const boost::shared_ptr<TMesh> skinMesh = TSkinMesh::CreateFromMessage("column", file.skins(0));
    // The cast is unchecked and relies on the skin factory having made a TSkinMesh; the same holds
    // for the animation below.
    const TSkinMesh& skin = static_cast<const TSkinMesh&>(*skinMesh);
    TMesh& mesh = *skin.GetBaseMesh();
    const boost::shared_ptr<TSkeleton> skeleton =
        TSkeleton::CreateFromMessage("column", file.models(0).skeleton());
    const boost::shared_ptr<TAnimation> animation =
        TSkeletalAnimation::CreateFromMessage("column", file.animations(0));
    const TSkeletalAnimation& bend = static_cast<const TSkeletalAnimation&>(*animation);
    const char* xyz =
        "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" "
        "type=\"float\"/>";
    const char* matrix = "<param name=\"TRANSFORM\" type=\"float4x4\"/>";

    std::ostringstream positions, normals, uvs, p;
    const int n = mesh.GetVertexCount();
    for (int i = 0; i < n; ++i) {
        const TVert& v = mesh.GetVertices()[i];
        positions << (i ? " " : "") << v.position.x * kDaeUnitsPerMeter << " "
                  << v.position.y * kDaeUnitsPerMeter << " " << v.position.z * kDaeUnitsPerMeter;
        normals << (i ? " " : "") << v.normal.x << " " << v.normal.y << " " << v.normal.z;
        // The second coordinate is flipped, so the rings at 0, 0.5 and 1 are written as 1, 0.5 and
        // 0. A reader has to flip it again to get the mesh's own values.
        uvs << (i ? " " : "") << v.uv.x << " " << 1 - v.uv.y;
    }
    for (int i = 0; i < mesh.GetIndexCount(); ++i) {
        const int index = mesh.GetIndices()[i];
        // Position, normal and texture coordinate are separate inputs at offsets 0, 1 and 2, yet
        // all three lists follow vertex order, so the same index serves each. A triangle 0, 8, 1
        // becomes "0 0 0 8 8 8 1 1 1".
        p << (i ? " " : "") << index << " " << index << " " << index;
    }

    std::ostringstream weights, vcount, v, inverseBinds;
    // Counts the weights written so far, which makes it both the index of the next weight and,
    // after the loop, the size of the weight source.
    int weightCount = 0;
    for (int i = 0; i < n; ++i) {
        const TSkinMesh::TVertexSkinInfo& info = skin.GetSkinInfo()[i];
        int used = 0;
        for (int k = 0; k < 4; ++k) {
            // Empty slots and zero weights are left out. A vertex at the bottom or top keeps one
            // influence and one in the middle ring keeps two at 0.5, which makes 9 + 16 + 9 = 34
            // weights for the column.
            if (info.indices[k] == 0xFFFF || info.weights[k] == 0) continue;
            weights << (weightCount ? " " : "") << info.weights[k];
            // Each pair is a joint index, then the index of the weight just written.
            v << (weightCount ? " " : "") << info.indices[k] << " " << weightCount;
            ++weightCount;
            ++used;
        }
        // Written even when it is zero, since a reader uses these counts to cut the flat pair list
        // into vertices.
        vcount << (i ? " " : "") << used;
    }
    std::string joints;
    for (size_t j = 0; j < skin.GetJointNames().size(); ++j) {
        // The order must stay that of the skin's joints, because the pairs above refer to joints
        // by position. Names are split at spaces, so a name must not contain one.
        joints += (j ? " " : "") + std::string(skin.GetJointNames()[j].c_str());
        inverseBinds << (j ? " " : "") << DaeMatrix(skin.GetSkinMatrices()[j].inverseBind, kDaeUnitsPerMeter);
    }

    std::ostringstream doc;
    // The emission colour below is a literal equal to the one MakeColumnModel sets, so the two
    // have to be changed together. The triangles name only "columnSymbol"; the instance_material
    // in the scene ties it to the material.
    doc << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        << "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
        << "<asset><unit name=\"centimeter\" meter=\"0.01\"/><up_axis>Y_UP</up_axis></asset>\n"
        << "<library_images><image id=\"columnImage\"><init_from>" << ColumnTextureName()
        << "</init_from></image></library_images>\n"
        << "<library_effects><effect id=\"columnEffect\"><profile_COMMON>"
        << "<newparam sid=\"columnSurface\"><surface type=\"2D\"><init_from>columnImage</init_from></surface>"
        << "</newparam><newparam sid=\"columnSampler\"><sampler2D><source>columnSurface</source>"
        << "<magfilter>LINEAR</magfilter><wrap_s>WRAP</wrap_s><wrap_t>WRAP</wrap_t></sampler2D></newparam>"
        << "<technique sid=\"common\"><lambert><emission><color>0.9 0.45 0.1 1</color></emission>"
        << "<diffuse><texture texture=\"columnSampler\" texcoord=\"UV\"/></diffuse></lambert></technique>"
        << "</profile_COMMON></effect></library_effects>\n"
        << "<library_materials><material id=\"columnMaterial\"><instance_effect url=\"#columnEffect\"/>"
        << "</material></library_materials>\n"
        << "<library_geometries><geometry id=\"columnMesh\"><mesh>\n"
        << DaeFloatSource("columnPositions", positions.str(), size_t(n) * 3, size_t(n), 3, xyz)
        << DaeFloatSource("columnNormals", normals.str(), size_t(n) * 3, size_t(n), 3, xyz)
        << DaeFloatSource("columnUVs", uvs.str(), size_t(n) * 2, size_t(n), 2,
                          "<param name=\"S\" type=\"float\"/><param name=\"T\" type=\"float\"/>")
        << "<vertices id=\"columnVertices\"><input semantic=\"POSITION\" "
           "source=\"#columnPositions\"/></vertices>\n"
        << "<triangles material=\"columnSymbol\" count=\"" << mesh.GetIndexCount() / 3 << "\">"
        << "<input semantic=\"VERTEX\" source=\"#columnVertices\" offset=\"0\"/>"
        << "<input semantic=\"NORMAL\" source=\"#columnNormals\" offset=\"1\"/>"
        << "<input semantic=\"TEXCOORD\" source=\"#columnUVs\" offset=\"2\" set=\"0\"/>\n<p>" << p.str()
        << "</p></triangles>\n</mesh></geometry></library_geometries>\n"
        << "<library_controllers><controller id=\"columnSkin\"><skin source=\"#columnMesh\">"
        << "<bind_shape_matrix>" << DaeMatrix(TMat4(), 1) << "</bind_shape_matrix>\n"
        << "<source id=\"columnJoints\"><Name_array id=\"columnJoints-array\" count=\""
        << skin.GetJointNames().size() << "\">" << joints
        << "</Name_array><technique_common><accessor source=\"#columnJoints-array\" count=\""
        << skin.GetJointNames().size()
        << "\"><param name=\"JOINT\" type=\"name\"/></accessor></technique_common>"
        << "</source>\n"
        << DaeFloatSource("columnInverseBinds", inverseBinds.str(), skin.GetJointNames().size() * 16,
                          skin.GetJointNames().size(), 16, matrix)
        << DaeFloatSource("columnWeights", weights.str(), size_t(weightCount), size_t(weightCount), 1,
                          "<param name=\"WEIGHT\" type=\"float\"/>")
        << "<joints><input semantic=\"JOINT\" source=\"#columnJoints\"/>"
        << "<input semantic=\"INV_BIND_MATRIX\" source=\"#columnInverseBinds\"/></joints>\n"
        << "<vertex_weights count=\"" << n
        << "\"><input semantic=\"JOINT\" source=\"#columnJoints\" offset=\"0\"/>"
        << "<input semantic=\"WEIGHT\" source=\"#columnWeights\" offset=\"1\"/>\n<vcount>" << vcount.str()
        << "</vcount>\n<v>" << v.str() << "</v></vertex_weights></skin></controller></library_controllers>\n";

    // The bones as nested nodes, each with its bind matrix.
    std::string nodes;
    const std::vector<TBone>& bones = skeleton->GetBones();
    // Runs from the last bone to the first and wraps what is built so far in the next node, so
    // "tip" ends up inside "root". Parent indices are not read: the bones must form a single
    // chain, each the child of the one before. Testing before the decrement lets the unsigned
    // index stop at zero.
    for (size_t b = bones.size(); b-- > 0;) {
        std::string inner;
        inner.swap(nodes);
        // A nested node's matrix is relative to its parent. The root's bind is the identity, so
        // the tip's translation of 1, written as 100, is the same in either space.
        nodes = "<node id=\"" + std::string(bones[b].nodeId.c_str()) + "\" sid=\"" +
                std::string(bones[b].jointName.c_str()) + "\" type=\"JOINT\"><matrix>" +
                DaeMatrix(bones[b].bind, kDaeUnitsPerMeter) + "</matrix>" + inner + "</node>";
    }
    // The skeleton element names the first bone as the root for joint lookup, so there must be at
    // least one bone.
    doc << "<library_visual_scenes><visual_scene id=\"column\">" << nodes
        << "<node id=\"columnHolder\"><instance_controller url=\"#columnSkin\"><skeleton>#"
        << bones[0].nodeId.c_str() << "</skeleton><bind_material><technique_common>"
        << "<instance_material symbol=\"columnSymbol\" target=\"#columnMaterial\"/></technique_common>"
        << "</bind_material></instance_controller></node></visual_scene></library_visual_scenes>\n";

    // The tip's channel as sampled matrices, evenly spaced over the duration.
    doc << "<library_animations>";
    for (const TAnimationChannel& channel : bend.GetChannels()) {
        // The root's keys are all the identity, equal to its bind matrix, so its node needs no
        // animation.
        if (std::string(channel.name.c_str()) != "tip") continue;
        // The rotations set the key count, and scales and translations are read at the same
        // indices, so they need at least as many entries.
        const size_t keys = channel.rotations.size();
        std::ostringstream times, values;
        for (size_t k = 0; k < keys; ++k) {
            // With 11 keys over one second the times are 0, 0.1 and so on up to 1. A single key
            // divides by 1 and lands at time 0 instead of dividing zero by zero.
            times << (k ? " " : "") << bend.GetDuration() * k / (keys > 1 ? keys - 1 : 1);
            TMat4 m = QuatToRotationMatrix(channel.rotations[k]);
            for (int r = 0; r < 3; ++r) {
                // Scaling column c by scale c gives rotation times scale, so the scale acts first,
                // along the bone's own axes.
                for (int c = 0; c < 3; ++c) m(r, c) *= channel.scales[k][c];
                m(r, 3) = channel.translations[k][r];
            }
            // The translation was stored unscaled, so it is scaled just once, here: the tip's 1
            // becomes 100, matching its node and inverse bind matrix.
            values << (k ? " " : "") << DaeMatrix(m, kDaeUnitsPerMeter);
        }
        const std::string id = "column-" + std::string(channel.name.c_str());
        doc << "<animation id=\"" << id << "\">"
            << DaeFloatSource(id + "-input", times.str(), keys, keys, 1,
                              "<param name=\"TIME\" type=\"float\"/>")
            << DaeFloatSource(id + "-output", values.str(), keys * 16, keys, 16, matrix) << "<sampler id=\""
            << id << "-sampler\"><input semantic=\"INPUT\" source=\"#" << id
            << "-input\"/><input semantic=\"OUTPUT\" "
            << "source=\"#" << id << "-output\"/></sampler><channel source=\"#" << id
            << "-sampler\" target=\"" << channel.name.c_str() << "/transform\"/></animation>";
    }
    doc << "</library_animations>\n<scene><instance_visual_scene url=\"#column\"/></scene>\n</COLLADA>\n";
    return doc.str();
}

}  // namespace makemodel
