/*
 * Builds the pieces of small COLLADA documents as strings, for parser tests to join inside a root
 * element. The pieces refer to each other by fixed ids: Controller skins the geometry "geo", Scene
 * places that skin and the geometry and binds "mat" from Effects, and each Channel names the
 * sampler of an Animation. A test may leave a piece out, but an id changed here has to be changed
 * wherever it is used, in the tests' expectations too. Arguments go into the text as they are,
 * neither escaped nor checked.
 */
#pragma once

#include <string>

namespace dae_test {

// A float source of count elements of the given named params.
inline std::string FloatSource(const std::string& id, const std::string& values, int valueCount, int count,
                               int stride, const std::string& params, const std::string& extra = "") {
    // The counts are declared, not worked out: valueCount goes on the array, count and stride on
    // the accessor. A caller can thus make them disagree, as with "0 0 0", 3, 9, 3, which claims
    // nine elements over three floats. The text in extra lands inside the accessor tag, so it must
    // be attributes with a leading space, such as an offset.
    return "<source id=\"" + id + "\"><float_array id=\"" + id + "-a\" count=\"" +
           std::to_string(valueCount) + "\">" + values +
           "</float_array><technique_common><accessor source=\"#" + id + "-a\" count=\"" +
           std::to_string(count) + "\" stride=\"" + std::to_string(stride) + "\"" + extra + ">" + params +
           "</accessor></technique_common></source>";
}

inline const char* XYZ() {
    return "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" "
           "type=\"float\"/>";
}

// A single param that stands for 16 floats, so an accessor using it needs a stride of 16.
inline const char* Matrix() { return "<param name=\"TRANSFORM\" type=\"float4x4\"/>"; }

// A geometry "geo" of four positions at 100 times their size, one normal,
// one texture coordinate, and the given primitive elements.
inline std::string Geometry(const std::string& primitives) {
    // The 12 position values make 4 elements of 3. Position 1 is (100, 0, 50), which a unit of
    // 0.01 turns into (1, 0, 0.5). The colour source "col" is always written but matters only to
    // primitives that name it, and the VERTEX inputs reach the positions through "v".
    return "<library_geometries><geometry id=\"geo\"><mesh>" +
           FloatSource("pos", "0 0 0 100 0 50 0 100 0 100 100 0", 12, 4, 3, XYZ()) +
           FloatSource("nrm", "0 0 1", 3, 1, 3, XYZ()) +
           FloatSource("uv", "0.25 0.75", 2, 1, 2,
                       "<param name=\"S\" type=\"float\"/><param name=\"T\" type=\"float\"/>") +
           FloatSource("col", "1 0.5 0", 3, 1, 3,
                       "<param name=\"R\" type=\"float\"/><param name=\"G\" type=\"float\"/><param "
                       "name=\"B\" type=\"float\"/>") +
           "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>" + primitives +
           "</mesh></geometry></library_geometries>";
}

// Two triangles over positions 0 1 2 and 1 3 2, corners with normal and uv.
inline std::string LitTriangles() {
    // Each corner takes three indices, for position, normal and uv, so two triangles need 2 x 3 x
    // 3 = 18 numbers. The normal and uv index is 0 throughout, so corners that share a position
    // can be merged: 6 corners give 4 vertices.
    return "<triangles material=\"sym\" count=\"2\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
           "<input semantic=\"NORMAL\" source=\"#nrm\" offset=\"1\"/>"
           "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"2\" set=\"0\"/>"
           "<p>0 0 0 1 0 0 2 0 0 1 0 0 3 0 0 2 0 0</p></triangles>";
}

inline std::string Effects() {
    // "fx" holds the full chain from texture to sampler "samp", surface "surf" and image "img",
    // with only wrap_s given. The others each lack something: "fx2" has no diffuse, "fx3" names a
    // texture that does not exist, "fx4" has no shading element, "fx5" is constant, and material
    // "lost" points to an effect that is not defined.
    return "<library_images><image "
           "id=\"img\"><init_from>C:\\art\\wood.png</init_from></image></library_images>"
           "<library_effects><effect id=\"fx\"><profile_COMMON>"
           "<newparam sid=\"surf\"><surface type=\"2D\"><init_from>img</init_from></surface></newparam>"
           "<newparam "
           "sid=\"samp\"><sampler2D><source>surf</source><magfilter>LINEAR_MIPMAP_LINEAR</magfilter>"
           "<wrap_s>MIRROR</wrap_s></sampler2D></newparam>"
           "<technique sid=\"t\"><lambert><emission><color>0.1 0.2 0.3 1</color></emission>"
           "<diffuse><texture texture=\"samp\" texcoord=\"UV\"/></diffuse></lambert></technique>"
           "</profile_COMMON></effect>"
           "<effect id=\"fx2\"><profile_COMMON><technique "
           "sid=\"t\"><phong><shininess><float>8</float></shininess>"
           "</phong></technique></profile_COMMON></effect>"
           "<effect id=\"fx3\"><profile_COMMON><technique sid=\"t\"><blinn><diffuse><texture "
           "texture=\"nowhere\"/>"
           "</diffuse></blinn></technique></profile_COMMON></effect>"
           "<effect id=\"fx4\"><profile_COMMON><technique sid=\"t\"/></profile_COMMON></effect>"
           "<effect id=\"fx5\"><profile_COMMON><technique "
           "sid=\"t\"><constant/></technique></profile_COMMON></effect>"
           "</library_effects><library_materials>"
           "<material id=\"mat\"><instance_effect url=\"#fx\"/></material>"
           "<material id=\"mat2\"><instance_effect url=\"#fx2\"/></material>"
           "<material id=\"mat3\"><instance_effect url=\"#fx3\"/></material>"
           "<material id=\"mat4\"><instance_effect url=\"#fx4\"/></material>"
           "<material id=\"mat5\"><instance_effect url=\"#fx5\"/></material>"
           "<material id=\"lost\"><instance_effect url=\"#nofx\"/></material></library_materials>";
}

// A skin of geo over the joints Hips and LeftHand. Weight groups: position 0
// one influence, 1 two, 2 six (one of joint -1), 3 none.
inline std::string Controller(const std::string& vcount = "1 2 6 0",
                              const std::string& v = "0 0  0 1 1 2  -1 3 0 4 1 5 0 6 1 7 0 1",
                              const std::string& joints = "<input semantic=\"JOINT\" source=\"#jn\"/>",
                              const std::string& bindShape = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1") {
    // The numbers in v are pairs of joint and weight index, taken in the amounts vcount gives: 1 +
    // 2 + 6 + 0 = 9 pairs, 18 numbers. Position 1 has "0 1 1 2": joint 0 with 0.2 and joint 1 with
    // 0.6. Matrices are written row by row, so the -100 in the second inverse bind is a move along
    // y.
    return "<library_controllers><controller id=\"skin\"><skin source=\"#geo\">"
           "<bind_shape_matrix>" +
           bindShape +
           "</bind_shape_matrix>"
           "<source id=\"jn\"><Name_array id=\"jn-a\" count=\"2\">Hips "
           "LeftHand</Name_array><technique_common>"
           "<accessor source=\"#jn-a\" count=\"2\"><param name=\"JOINT\" type=\"name\"/></accessor>"
           "</technique_common></source>" +
           FloatSource("ib", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 1 0 0 0 0 1 0 -100 0 0 1 0 0 0 0 1", 32, 2, 16,
                       Matrix()) +
           FloatSource("w", "1 0.2 0.6 0.5 0.1 0.3 0.05 0.4", 8, 8, 1,
                       "<param name=\"WEIGHT\" type=\"float\"/>") +
           "<joints>" + joints +
           "<input semantic=\"INV_BIND_MATRIX\" source=\"#ib\"/></joints>"
           "<vertex_weights count=\"4\"><input semantic=\"JOINT\" source=\"#jn\" offset=\"0\"/>"
           "<input semantic=\"WEIGHT\" source=\"#w\" offset=\"1\"/><vcount>" +
           vcount + "</vcount><v>" + v + "</v></vertex_weights></skin></controller></library_controllers>";
}

inline std::string Scene() {
    // The tree holds the cases a skeleton reader must tell apart: a node without an id with "Lost"
    // below it, and "Tail", which has no sid. The skin lists LeftHand before its ancestor Hips,
    // and only the skin's instance binds a material, not the plain geometry beside it.
    return "<library_visual_scenes><visual_scene id=\"scene\">"
           "<node id=\"Hips\" sid=\"hips\"><matrix>1 0 0 0 0 1 0 150 0 0 1 0 0 0 0 1</matrix>"
           "<node id=\"Spine\" sid=\"spine\"><node id=\"LeftHand\" sid=\"hand\"/></node>"
           "<node sid=\"noid\"><node id=\"Lost\" sid=\"lost\"/></node><node id=\"Tail\"/></node>"
           "<node id=\"holder\"><instance_controller url=\"#skin\"><skeleton>#LeftHand</skeleton>"
           "<skeleton>#Hips</skeleton><bind_material><technique_common>"
           "<instance_material symbol=\"sym\" target=\"#mat\"/></technique_common></bind_material>"
           "</instance_controller><instance_geometry url=\"#geo\"/></node>"
           "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#scene\"/></scene>";
}

// Key 0 of each channel: a uniform scale of 2 moved by (100, 200, 300).
inline std::string Animation(const std::string& id, const std::string& end, const std::string& target,
                             int keys = 2) {
    // The suffixes t, m and s make the ids of the times, the matrices and the sampler, so the
    // channels of animation "a" must name "as". keys changes only the declared number of matrices:
    // with 1 there are fewer values than the two times, while the 32 floats stay. The second
    // matrix is the identity.
    return "<animation id=\"" + id + "\">" +
           FloatSource(id + "t", "0 " + end, 2, 2, 1, "<param name=\"TIME\" type=\"float\"/>") +
           FloatSource(id + "m", "2 0 0 100 0 2 0 200 0 0 2 300 0 0 0 1 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", 32,
                       keys, 16, Matrix()) +
           "<sampler id=\"" + id + "s\"><input semantic=\"INPUT\" source=\"#" + id +
           "t\"/><input semantic=\"OUTPUT\" source=\"#" + id + "m\"/></sampler>" + target + "</animation>";
}

inline std::string Channel(const std::string& sampler, const std::string& target) {
    // The '#' is added here, so the sampler id is passed without it.
    return "<channel source=\"#" + sampler + "\" target=\"" + target + "\"/>";
}

}  // namespace dae_test
