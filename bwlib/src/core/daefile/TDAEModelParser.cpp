/*
 * Turns a COLLADA document, already parsed by TinyXML, into engine meshes, skinned models,
 * skeletons, effects and animations. The constructor does the whole job in a fixed order:
 * geometries fill the binding tables, scenes bind those meshes to nodes and build models from
 * them, and animations come last. References between elements are resolved by id through tables
 * that live as long as the parser, so a source read for one mesh, skin or animation can be found
 * by later ones. Most readers carry on after a failure and report it through their result or
 * mSuccess, so a bad document can still yield part of its content.
 */
#include "core/daefile/TDAEModelParser.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "core/anim/TAnimation.h"
#include "core/assets/TAssetManager.h"
#include "core/foundation/LogLine.h"
#include "core/model/QuatMatrix.h"
#include "core/model/TCamera.h"
#include "core/model/TMeshImpl.h"
#include "core/model/TSkeletalAnimation.h"
#include "core/model/TSkeleton.h"
#include "core/model/TSkinMesh.h"
#include "core/model/TSkinnedModel.h"
#include "core/render/TEffect.h"
#include "core/texture/TSurfaceTexture.h"
#include "core/texture/TTexture.h"

namespace KS50 {

// One vertex attribute of a primitive: where its values come from and which slot of an index group
// selects them. A null source means the attribute is absent or its id named no float source;
// readers then use zeros.
struct TDAEModelParser::Input {
    const ArrayAccessor<float>* source = nullptr;
    int offset = INT_MIN;
};

// Key that identifies a unique vertex by its position, normal-or-colour and texture indices. The
// comparison is lexicographic, which gives std::map the strict ordering it needs.
struct TDAEModelParser::ThreeInts {
    int a, b, c;
    bool operator<(const ThreeInts& o) const {
        if (a != o.a) return a < o.a;
        if (b != o.b) return b < o.b;
        return c < o.c;
    }
};

namespace {

// Turns both a null element and an element without text into an empty string, so lookups can be
// nested, as in Text(Child(a, "b")), without a check at each level.
const char* Text(const TiXmlElement* element) {
    const char* text = element ? element->GetText() : nullptr;
    return text ? text : "";
}

std::string Attribute(const TiXmlElement* element, const char* name) {
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? value : "";
}

// A missing, malformed or null attribute reads as 0, so callers cannot tell "absent" from an
// explicit 0. ReadSource relies on that when it turns a stride of 0 into 1.
int IntAttribute(const TiXmlElement* element, const char* name) {
    int value = 0;
    if (!element || element->QueryIntAttribute(name, &value) != TIXML_SUCCESS) return 0;
    return value;
}

// A reference without its leading '#'.
std::string Reference(const TiXmlElement* element, const char* name) {
    const std::string value = Attribute(element, name);
    // The first character is dropped whatever it is, so "#wood" gives "wood". The empty case is
    // kept apart because substr(1) on an empty string throws.
    return value.empty() ? value : value.substr(1);
}

// Visits direct children only; callers that need deeper nodes recurse themselves. The next sibling
// is looked up after f returns, so f must not remove the element it was given.
template <class F>
void ForEachChild(TiXmlElement* parent, const char* name, F f) {
    if (!parent) return;
    for (TiXmlElement* child = parent->FirstChildElement(name); child;
         child = child->NextSiblingElement(name))
        f(child);
}

TiXmlElement* Child(TiXmlElement* parent, const char* name) {
    return parent ? parent->FirstChildElement(name) : nullptr;
}

// Lengths of rows 0..2 taken as four components each.
float RowLength(const TMat4& m, int row) {
    // The fourth component counts towards the length, so a caller that wants the scale of a row
    // has to clear the translation column first, as ReadAnimations does.
    return std::sqrt(m(row, 0) * m(row, 0) + m(row, 1) * m(row, 1) + m(row, 2) * m(row, 2) +
                     m(row, 3) * m(row, 3));
}

}  // namespace

// Returns null for an unknown id and also for an id whose source was built on an int or name
// array. The pointer refers to the entry inside the table, not to a copy.
const TDAEModelParser::ArrayAccessor<float>* TDAEModelParser::StateMaps::GetFloatSource(
    const std::string& id) const {
    auto it = floatSources.find(id);
    return it == floatSources.end() ? nullptr : &it->second;
}

// Same contract as GetFloatSource, for name arrays; ReadSkin uses it to get the joint names.
const TDAEModelParser::ArrayAccessor<std::string>* TDAEModelParser::StateMaps::GetNameSource(
    const std::string& id) const {
    auto it = nameSources.find(id);
    return it == nameSources.end() ? nullptr : &it->second;
}

// ---- tables and text ----

int TDAEModelParser::TypeWidth(const std::string& typeName) {
    static const std::map<std::string, int> widths = {
        {"bool", 1},
        {"bool2", 2},
        {"bool3", 3},
        {"bool4", 4},
        {"datetime", 1},
        {"float", 1},
        {"float2", 2},
        {"float3", 3},
        {"float4", 4},
        {"float2x2", 4},
        {"float2x3", 6},
        {"float2x4", 8},
        {"float3x2", 6},
        {"float3x3", 9},
        {"float3x4", 12},
        {"float4x2", 8},
        {"float4x3", 12},
        {"float4x4", 16},
        {"float7", 7},
        {"int", 1},
        {"int2", 2},
        {"int3", 3},
        {"int4", 4},
        {"int2x2", 4},
        {"int3x3", 9},
        {"int4x4", 16},
        {"morphmethodtype", 1},
        {"name", 1},
        {"ncname", 1},
        {"nodetype", 1},
        {"string", 1},
        {"idref", 1},
        {"token", 1},
        {"uint", 1},
        {"upaxistype", 1},
        {"urifragmenttype", 1},
        {"versiontype", 1},
        {"fx_sampler_filter_common", 1},
        {"fx_sampler_wrap_common", 1},
        {"fx_surface_face_enum", 1},
        {"fx_surface_type_enum", 1},
        {"fx_opaque_enum", 1},
        {"fx_surface_format_hint_channels_enum", 1},
        {"fx_surface_format_hint_precision_enum", 1},
        {"fx_surface_format_hint_range_enum", 1},
        {"fx_surface_format_hint_option_enum", 1},
    };
    // The table keys are lower case, so the name is folded before the lookup: "Name" and "name"
    // both give 1, "float4x4" gives 16. The cast to unsigned char is needed because tolower is
    // undefined for negative char values.
    std::string lower = typeName;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = widths.find(lower);
    // An unknown or missing type counts as one component, so the parameters after it still get a
    // position.
    return it == widths.end() ? 1 : it->second;
}

int32_t TDAEModelParser::FilterFromText(const std::string& text) {
    static const std::map<std::string, int32_t> filters = {
        {"NONE", 0},
        {"NEAREST", 0},
        {"LINEAR", 1},
        {"NEAREST_MIPMAP_NEAREST", 0},
        {"LINEAR_MIPMAP_NEAREST", 1},
        {"NEAREST_MIPMAP_LINEAR", 1},
        {"LINEAR_MIPMAP_LINEAR", 1},
    };
    auto it = filters.find(text);
    // Text that is not in the table, including the empty text of a missing magfilter element, is
    // treated like LINEAR. The comparison is case-sensitive.
    return it == filters.end() ? 1 : it->second;
}

int32_t TDAEModelParser::WrapFromText(const std::string& text) {
    static const std::map<std::string, int32_t> wraps = {
        {"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 0}, {"BORDER", 0}, {"NONE", 0},
    };
    auto it = wraps.find(text);
    // Unknown or missing text falls back to the same value as WRAP, so a sampler without wrap
    // elements repeats its texture.
    return it == wraps.end() ? 1 : it->second;
}

bool TDAEModelParser::ReadFloatList(const char* text, int count, std::vector<float>& out) {
    // The output gets its full size, filled with zeros, before parsing. Callers such as
    // ReadMatrixText can therefore index every element even after a failure: "1 2" with a count of
    // 3 returns false and leaves {1, 2, 0}.
    out.assign(static_cast<size_t>(std::max(count, 0)), 0.0f);
    const char* at = text ? text : "";
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const float value = std::strtof(at, &end);
        // strtof leaves end at the start when it finds no number, which covers both the end of the
        // text and a word that is not numeric.
        if (end == at) return false;
        out[static_cast<size_t>(i)] = value;
        at = end;
        const char* space = std::strchr(at, ' ');
        at = space ? space + 1 : at + std::strlen(at);
    }
    return true;
}

// A negative count takes every number in the text. Otherwise the result has exactly count entries:
// surplus numbers are dropped and missing ones become 0, so "4 5 6" gives {4, 5} for a count of 2
// and {4, 5, 6, 0, 0} for 5. Unlike the float and name readers it reports no failure.
void TDAEModelParser::ReadIntList(const char* text, int count, std::vector<int>& out) {
    out.clear();
    const char* at = text ? text : "";
    while (*at) {
        char* end = nullptr;
        const long value = std::strtol(at, &end, 10);
        // Ends the loop on trailing white space or on anything that is not a number; without it
        // the cursor would never advance.
        if (end == at) break;
        if (count < 0 || out.size() < static_cast<size_t>(count)) out.push_back(static_cast<int>(value));
        at = end;
    }
    if (count >= 0) out.resize(static_cast<size_t>(count), 0);
}

bool TDAEModelParser::ReadNameList(const char* text, int count, std::vector<std::string>& out) {
    // As in ReadFloatList, the size is fixed first, so names that the text does not supply stay
    // empty strings and the call returns false.
    out.assign(static_cast<size_t>(std::max(count, 0)), std::string());
    const char* at = text ? text : "";
    for (int i = 0; i < count; ++i) {
        while (*at == ' ') ++at;
        if (!*at) return false;
        const char* end = at;
        while (*end && !std::isspace(static_cast<unsigned char>(*end))) ++end;
        out[static_cast<size_t>(i)].assign(at, end);
        at = end;
        if (*at && *at != ' ') ++at;
    }
    return true;
}

// Counts come from attributes of the document, and vectors are sized from them before any text is
// parsed. This check against the limit given to the constructor has to come before such an
// allocation.
bool TDAEModelParser::CountAllowed(long long count, const char* what) {
    if (count <= mMaxCount) return true;
    LogLine(str::sprintf("TDAEModelParser : %s count %lld is larger than the document", what, count));
    return false;
}

// ---- sources ----

bool TDAEModelParser::ReadSource(TiXmlElement* source) {
    // Reads the arrays of a source into tables keyed by array id, then builds an accessor keyed by
    // the source id that describes how to walk one of them. For both tables the first entry with a
    // given id wins, and a repeated id is not parsed again.
    bool ok = true;
    auto readArray = [&](const char* tag, auto& table, auto setCurrent, auto parse) {
        TiXmlElement* array = Child(source, tag);
        if (!array) return;
        const std::string id = Attribute(array, "id");
        // These members remember the most recently read array. They serve as the fallback at the
        // end of this method, so the pointers of the other kinds are cleared to leave at most one
        // set.
        mMaps.currentId = id;
        mMaps.currentInts = nullptr;
        mMaps.currentFloats = nullptr;
        mMaps.currentNames = nullptr;
        auto found = table.find(id);
        if (found == table.end()) {
            const int count = std::max(IntAttribute(array, "count"), 0);
            // The entry is created before the count is checked, so an array that is refused stays
            // known as an empty one and later references to it still resolve.
            found = table.emplace(id, typename std::decay_t<decltype(table)>::mapped_type()).first;
            if (!CountAllowed(count, tag)) {
                ok = false;
            } else {
                ok = parse(Text(array), count, found->second) && ok;
            }
        }
        setCurrent(&found->second);
    };
    readArray(
        "float_array", mMaps.floatArrays, [&](const std::vector<float>* a) { mMaps.currentFloats = a; },
        [](const char* t, int n, std::vector<float>& out) { return ReadFloatList(t, n, out); });
    readArray(
        "int_array", mMaps.intArrays, [&](const std::vector<int>* a) { mMaps.currentInts = a; },
        [](const char* t, int n, std::vector<int>& out) {
            ReadIntList(t, n, out);
            return true;
        });
    for (const char* tag : {"Name_array", "IDREF_array"})
        readArray(
            tag, mMaps.nameArrays, [&](const std::vector<std::string>* a) { mMaps.currentNames = a; },
            [](const char* t, int n, std::vector<std::string>& out) { return ReadNameList(t, n, out); });

    const std::string id = Attribute(source, "id");
    // A source id is unique across the three kinds: once it has an accessor of any type, the
    // accessor element is not looked at again.
    if (mMaps.floatSources.count(id) || mMaps.intSources.count(id) || mMaps.nameSources.count(id)) return ok;
    TiXmlElement* accessor = Child(Child(source, "technique_common"), "accessor");
    if (!accessor) return ok;
    const std::string arrayId = Reference(accessor, "source");

    auto build = [&](auto& table, const auto* array) {
        auto& out = table[id];
        out.count = std::max(IntAttribute(accessor, "count"), 0);
        out.offset = std::max(IntAttribute(accessor, "offset"), 0);
        out.stride = std::max(IntAttribute(accessor, "stride"), 0);
        // An absent stride reads as 0 and means tightly packed single values here, as it does in
        // COLLADA, where the default stride is 1.
        if (out.stride == 0) out.stride = 1;
        // The accessor gets a pointer to the parser's own success flag. ReadMatrices uses this
        // link to learn whether its element reads went well.
        out.failed = &mSuccess;
        out.array = out.count == 0 ? nullptr : array;
        // With a zero count or an empty array no positions are recorded.
        if (!out.array || out.array->empty()) return;
        unsigned position = 0;
        ForEachChild(accessor, "param", [&](TiXmlElement* param) {
            const int width = TypeWidth(Attribute(param, "type"));
            // Only named parameters become components, while unnamed ones still take up room. For
            // a float named X, an unnamed float and a float named Z, positions becomes {0, 2}.
            if (param->Attribute("name")) {
                for (int k = 0; k < width; ++k) out.positions.push_back(position + k);
            }
            position += static_cast<unsigned>(width);
        });
    };
    auto f = mMaps.floatArrays.find(arrayId);
    if (f != mMaps.floatArrays.end()) {
        build(mMaps.floatSources, &f->second);
        return ok;
    }
    auto i = mMaps.intArrays.find(arrayId);
    if (i != mMaps.intArrays.end()) {
        build(mMaps.intSources, &i->second);
        return ok;
    }
    auto n = mMaps.nameArrays.find(arrayId);
    if (n != mMaps.nameArrays.end()) {
        build(mMaps.nameSources, &n->second);
        return ok;
    }
    // The accessor names no known array. That is accepted only when it refers to the id of the
    // source itself, in which case the array read last stands in; any other unresolved reference
    // is an error.
    if (arrayId != id) return false;
    if (mMaps.currentFloats) {
        build(mMaps.floatSources, mMaps.currentFloats);
    } else if (mMaps.currentInts) {
        build(mMaps.intSources, mMaps.currentInts);
    } else if (mMaps.currentNames) {
        build(mMaps.nameSources, mMaps.currentNames);
    } else {
        return false;
    }
    return ok;
}

// Sixteen values in row order, with the translation in column 3. Only the first three entries of
// that column are scaled, since rotation and scale have no unit. If the text is too short, the
// remaining entries are 0 and the result is false.
bool TDAEModelParser::ReadMatrixText(const char* text, float translationScale, TMat4& out) {
    std::vector<float> values;
    const bool ok = ReadFloatList(text, 16, values);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out(r, c) = values[static_cast<size_t>(r * 4 + c)];
    for (int r = 0; r < 3; ++r) out(r, 3) *= translationScale;
    return ok;
}

bool TDAEModelParser::ReadMatrices(const ArrayAccessor<float>& source, float translationScale,
                                   std::vector<TMat4>& out) {
    out.clear();
    // An accessor without components yields no matrices and is not an error here; ReadAnimations
    // notices the shortage by comparing the result with the number of keys.
    if (source.Components() == 0) return true;
    // The flag is shared with the accessor, so it is saved and raised before the reads. Afterwards
    // it shows the outcome of these reads alone, and line by line the old state is merged back so
    // that an earlier failure is not lost.
    const bool before = mSuccess;
    mSuccess = true;
    if (!CountAllowed(source.count, "matrix")) {
        mSuccess = before;
        return false;
    }
    for (int i = 0; i < source.count; ++i) {
        TMat4 m;
        // k counts through a matrix in row order: k = 7 is row 1, column 3, the y translation.
        for (int k = 0; k < 16; ++k) m(k / 4, k % 4) = source(i, k);
        for (int r = 0; r < 3; ++r) m(r, 3) *= translationScale;
        out.push_back(m);
    }
    const bool ok = mSuccess;
    mSuccess = before && ok;
    return ok;
}

// ---- the reader ----

TDAEModelParser::TDAEModelParser(const str& baseName, TiXmlElement* root, const str& textureFolder,
                                 long maxCount)
    : mBaseName(baseName), mTextureFolder(textureFolder.c_str()), mRoot(root), mMaxCount(maxCount) {
    // Without an explicit folder, textures are looked for beside the document: "models/hero.dae"
    // gives "models/textures", and a name without a slash gives "textures".
    if (mTextureFolder.empty()) {
        const std::string base = baseName.c_str();
        const size_t slash = base.rfind('/');
        mTextureFolder =
            (slash == std::string::npos ? std::string() : base.substr(0, slash + 1)) + "textures";
    }
    // ReadImage adds its own separator, so a trailing slash is removed here.
    if (!mTextureFolder.empty() && mTextureFolder.back() == '/') mTextureFolder.pop_back();
    // The unit has to be known before anything is read, because vertex positions, bone matrices
    // and animation translations are all multiplied by it as they are parsed. A null root passes
    // through Child unharmed and is handled below.
    if (TiXmlElement* unit = Child(Child(mRoot, "asset"), "unit")) {
        double meter = 0;
        if (unit->QueryDoubleAttribute("meter", &meter) == TIXML_SUCCESS)
            mUnitScale = static_cast<float>(meter);
    }
    if (!mRoot) {
        mSuccess = false;
        return;
    }
    // Geometries come first because binding a scene looks meshes up by geometry id and would
    // silently skip those not read yet.
    const bool geometries = ReadGeometries();
    const bool scenes = ReadScenes();
    const bool animations = ReadAnimations();
    // mSuccess stays in the conjunction because ReadController and GetSkeleton return objects
    // rather than a status and lower the flag directly.
    mSuccess = mSuccess && geometries && scenes && animations;
}

TDAEModelParser::~TDAEModelParser() = default;

// ---- geometry ----

bool TDAEModelParser::ReadGeometries() {
    TiXmlElement* library = Child(mRoot, "library_geometries");
    bool ok = true;
    ForEachChild(library, "geometry", [&](TiXmlElement* geometry) {
        const std::string id = Attribute(geometry, "id");
        // The call stands before "&& ok" so that it runs even after an earlier failure. The other
        // readers use the same order for the same reason.
        ForEachChild(geometry, "mesh", [&](TiXmlElement* mesh) { ok = ReadMesh(id, mesh) && ok; });
    });
    return ok;
}

bool TDAEModelParser::ReadMesh(const std::string& geometryId, TiXmlElement* mesh) {
    bool ok = true;
    // Sources must be in the tables before the vertices and primitive elements that refer to them
    // are resolved.
    ForEachChild(mesh, "source", [&](TiXmlElement* source) { ok = ReadSource(source) && ok; });
    // A primitive's VERTEX input only supplies an index offset; the position data itself comes
    // from the vertices element, so it is found once here and passed to every primitive. It stays
    // null if there is none, and ReadPrimitive then refuses.
    const ArrayAccessor<float>* positions = nullptr;
    ForEachChild(mesh, "vertices", [&](TiXmlElement* vertices) {
        ForEachChild(vertices, "input", [&](TiXmlElement* input) {
            if (Attribute(input, "semantic") == "POSITION")
                positions = mMaps.GetFloatSource(Reference(input, "source"));
        });
    });
    const std::pair<const char*, int> kinds[] = {
        {"triangles", kPrimTriangleList}, {"trifans", kPrimTriangleFan}, {"tristrips", kPrimTriangleStrip},
        {"lines", kPrimLineList},         {"linestrip", kPrimLineStrip},
    };
    // Meshes are created kind by kind in table order, not in document order, which also fixes
    // their order in the geometry's bindings.
    for (const auto& kind : kinds)
        ForEachChild(mesh, kind.first, [&](TiXmlElement* element) {
            ok = ReadPrimitive(geometryId, positions, element, kind.second) && ok;
        });
    return ok;
}

// Makes one mesh from one primitive element. COLLADA indexes position, normal and texture
// coordinate separately, while the engine mesh has one index per vertex, so each distinct
// combination of indices becomes a vertex of its own.
bool TDAEModelParser::ReadPrimitive(const std::string& geometryId, const ArrayAccessor<float>* positions,
                                    TiXmlElement* element, int kind) {
    const std::string material = Attribute(element, "material");
    int stride = 0;
    // INT_MIN marks "no VERTEX input seen", since 0 is a valid offset.
    int positionOffset = INT_MIN;
    Input normals, colors;
    std::map<int, Input> texSets;
    std::vector<int> offsets;
    ForEachChild(element, "input", [&](TiXmlElement* input) {
        const std::string semantic = Attribute(input, "semantic");
        const int offset = IntAttribute(input, "offset");
        const int set = IntAttribute(input, "set");
        const ArrayAccessor<float>* source = mMaps.GetFloatSource(Reference(input, "source"));
        if (semantic == "VERTEX") {
            positionOffset = offset;
        } else if (semantic == "TEXCOORD") {
            if (set >= 0) texSets[set] = Input{source, offset};
        } else if (semantic == "NORMAL" || semantic == "COLOR") {
            if (set > 0) return;
            (semantic == "NORMAL" ? normals : colors) = Input{source, offset};
        }
        offsets.push_back(offset);
        ++stride;
    });
    // Nothing has been registered at any point where this is called, so a refused primitive leaves
    // no mesh or binding behind.
    auto refuse = [&](const char* why) {
        LogLine(str::sprintf("TDAEModelParser : %s of geometry %s makes no mesh: %s", element->Value(),
                             geometryId.c_str(), why));
        return false;
    };
    if (positionOffset == INT_MIN || !positions) return refuse("no positions");
    // Keeps every group[offset] below inside the indices of its own vertex. Because a VERTEX input
    // was found, stride is at least 1 from here on and can be divided by.
    for (int offset : offsets)
        if (offset < 0 || offset >= stride) return refuse("an input offset outside its index group");

    // Held as long long so that the products below are computed in 64 bits and can be compared
    // with the limit before they are narrowed to int.
    const long long primitives = std::max(IntAttribute(element, "count"), 0);
    long long indexCount = 0;
    switch (kind) {
        case kPrimTriangleList:
            // Each corner of a triangle has one index per input: 2 triangles with 3 inputs need 3
            // * 2 * 3 = 18 indices.
            indexCount = stride * primitives * 3;
            break;
        case kPrimTriangleStrip:
        case kPrimTriangleFan:
            indexCount = stride * primitives + 2;
            break;
        case kPrimLineList:
            indexCount = stride * primitives * 2;
            break;
        default:
            indexCount = stride * primitives + 1;
            break;
    }
    if (!CountAllowed(indexCount, "index")) return false;
    std::vector<int> indices;
    ReadIntList(Text(Child(element, "p")), static_cast<int>(indexCount), indices);
    // ReadIntList pads to the requested length, so the list is empty only when the count itself
    // came to zero.
    if (indices.empty()) return false;

    // A vertex carries either a normal or a colour, never both, and normals win.
    if (normals.source) colors = Input();
    Input texture;
    // The map is ordered by set number, so the lowest set that has a usable source supplies the
    // single texture coordinate.
    for (const auto& set : texSets)
        if (set.second.source) {
            texture = set.second;
            break;
        }
    const bool colored = colors.source != nullptr;
    // The vertex key needs only one index for normal or colour, because at most one of them is in
    // use.
    const Input& second = colored ? colors : normals;

    // Maps an index combination to the vertex made for it. Groups (0,0,0), (1,0,1), (0,0,0) create
    // two vertices and the mesh indices 0, 1, 0.
    std::map<ThreeInts, int> merged;
    // Records which mesh vertices came from each position index. One position can be split into
    // several vertices by different normals or texture coordinates, and ReadSkin needs them all
    // because skin weights are given per position.
    std::map<int, std::vector<unsigned>> positionMap;
    std::vector<TVert> lit;
    std::vector<TLitVert> tinted;
    std::vector<uint16_t> meshIndices;
    const size_t groups = indices.size() / static_cast<size_t>(stride);
    auto component = [](const Input& in, int index, int k) {
        return in.source && in.source->Components() > k ? (*in.source)(index, k) : 0.0f;
    };
    for (size_t g = 0; g < groups; ++g) {
        const int* group = &indices[g * static_cast<size_t>(stride)];
        // Unused attributes get the constant INT_MIN so that they do not keep otherwise equal
        // vertices apart.
        const ThreeInts key{group[positionOffset], second.source ? group[second.offset] : INT_MIN,
                            texture.source ? group[texture.offset] : INT_MIN};
        auto found = merged.find(key);
        int vertex;
        if (found != merged.end()) {
            vertex = found->second;
        } else {
            vertex = static_cast<int>(merged.size());
            // The limit is tested before the vertex is added, because mesh indices are stored as
            // uint16_t and a larger number would wrap around.
            if (vertex >= kMaxMeshVertices) return refuse("more than 65536 vertices");
            merged.emplace(key, vertex);
            positionMap[key.a].push_back(static_cast<unsigned>(vertex));
            TVec3 position;
            for (int k = 0; k < 3; ++k)
                position[k] = positions->Components() > k ? (*positions)(key.a, k) * mUnitScale : 0.0f;
            // The vertical texture coordinate is flipped, so 0.25 in the document becomes 0.75 in
            // the mesh. It is 0 when the source has no second component.
            const TVec2 uv(component(texture, key.c, 0), texture.source && texture.source->Components() > 1
                                                             ? 1 - (*texture.source)(key.c, 1)
                                                             : 0.0f);
            if (colored) {
                TLitVert v;
                v.position = position;
                v.color = TColor32(TVec4(component(colors, key.b, 0), component(colors, key.b, 1),
                                         component(colors, key.b, 2), 0));
                v.uv = uv;
                tinted.push_back(v);
            } else {
                TVert v;
                v.position = position;
                v.normal = TVec3(component(normals, key.b, 0), component(normals, key.b, 1),
                                 component(normals, key.b, 2));
                v.uv = uv;
                lit.push_back(v);
            }
        }
        meshIndices.push_back(static_cast<uint16_t>(vertex));
    }
    boost::shared_ptr<TMesh> mesh;
    if (colored) {
        TLitVert* array = new TLitVert[tinted.size()];
        std::copy(tinted.begin(), tinted.end(), array);
        mesh.reset(
            new TMeshImpl(geometryId.c_str(), array, static_cast<int>(tinted.size()), meshIndices, kind));
    } else {
        TVert* array = new TVert[lit.size()];
        std::copy(lit.begin(), lit.end(), array);
        mesh.reset(new TMeshImpl(geometryId.c_str(), array, static_cast<int>(lit.size()), meshIndices, kind));
    }
    // Keyed by the mesh address, under which ReadSkin finds the map again. The mesh is also put in
    // mMeshes below, which holds a reference to it.
    mPositionMaps[mesh.get()] = std::move(positionMap);
    RegisterUnique(geometryId, mesh);
    // A geometry has one binding per primitive element. The material is still the symbol used in
    // the primitive; BindInstance turns it into a material id for each instance.
    mGeometryBindings[geometryId].push_back(TMeshMaterialData(mesh, material));
    mMeshes.push_back(mesh);
    return true;
}

// Appends underscores until the asset name is free: if "box" and "box_" are taken, the mesh is
// registered as "box__". Bindings hold the mesh pointer itself, so the changed name does not
// affect them. Without an asset manager the mesh is simply not registered.
void TDAEModelParser::RegisterUnique(const std::string& name, const boost::shared_ptr<TMesh>& mesh) {
    TAssetManager* manager = TAssetManager::GetInstance();
    if (!manager) return;
    std::string unique = name;
    while (manager->FindAsset(unique.c_str())) unique += "_";
    manager->RegisterAsset(unique.c_str(), mesh, false);
}

// ---- images, effects and materials ----

boost::shared_ptr<TEffect> TDAEModelParser::GetEffectOfMaterial(const std::string& materialId) {
    // Images and effects are read on the first request only, so a document whose scenes bind no
    // mesh loads no textures. An unknown material gives a null effect.
    if (!mEffectsRead) {
        mEffectsRead = true;
        ReadEffectLibraries();
    }
    auto it = mEffects.find(materialId);
    return it == mEffects.end() ? boost::shared_ptr<TEffect>() : it->second;
}

void TDAEModelParser::ReadEffectLibraries() {
    // The three passes depend on each other: effects look up images, and materials look up
    // effects.
    ForEachChild(mRoot, "library_images", [&](TiXmlElement* library) {
        ForEachChild(library, "image", [&](TiXmlElement* image) { ReadImage(image); });
    });
    ForEachChild(mRoot, "library_effects", [&](TiXmlElement* library) {
        ForEachChild(library, "effect", [&](TiXmlElement* effect) { ReadEffect(effect); });
    });
    ForEachChild(mRoot, "library_materials", [&](TiXmlElement* library) {
        ForEachChild(library, "material", [&](TiXmlElement* material) {
            const std::string effectId = Reference(Child(material, "instance_effect"), "url");
            auto it = mEffects.find(effectId);
            // Materials share the table with effects, so a material id leads straight to its
            // effect, and several materials can share one effect object. A material whose effect
            // could not be read gets a null entry.
            mEffects[Attribute(material, "id")] =
                it == mEffects.end() ? boost::shared_ptr<TEffect>() : it->second;
        });
    });
}

void TDAEModelParser::ReadImage(TiXmlElement* image) {
    TiXmlElement* from = Child(image, "init_from");
    if (!from) return;
    std::string path = Text(from);
    // Only the file name of the stored path is kept, whichever slash it uses: "C:\art\wood.png"
    // becomes "wood.png" inside the texture folder.
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const str name = (mTextureFolder + "/" + file).c_str();
    boost::shared_ptr<TTexture> texture = TTexture::Get(name);
    if (!texture) {
        // A placeholder, so that the effect still draws while the image is missing.
        texture = TSurfaceTexture::CreateBlank(4, 4, true, TSurfaceTexture::kBlankPlain, true, true);
    } else if (texture->GetLoadState() != TAsset::kLoaded) {
        texture->QueueLoad(false);
    }
    mTextures[Attribute(image, "id")] = texture;
}

void TDAEModelParser::ReadEffect(TiXmlElement* element) {
    // Images may be declared in the effect or in its profile as well as in the library. All go
    // into the same table and have to be there before the parameters below are resolved.
    ForEachChild(element, "image", [&](TiXmlElement* image) { ReadImage(image); });
    TiXmlElement* profile = Child(element, "profile_COMMON");
    if (!profile) return;
    ForEachChild(profile, "image", [&](TiXmlElement* image) { ReadImage(image); });
    const std::string id = Attribute(element, "id");
    ForEachChild(profile, "newparam", [&](TiXmlElement* param) {
        if (TiXmlElement* surface = Child(param, "surface")) {
            auto it = mTextures.find(Text(Child(surface, "init_from")));
            // The surface is entered among the textures under its own sid, so that a sampler can
            // look it up the same way as an image.
            mTextures[Attribute(param, "sid")] =
                it == mTextures.end() ? boost::shared_ptr<TTexture>() : it->second;
        }
    });
    // A second pass over the same elements, so that a sampler finds its surface even when it is
    // declared before it. The full chain runs from texture name to sampler, to surface, to image.
    ForEachChild(profile, "newparam", [&](TiXmlElement* param) {
        TiXmlElement* sampler = Child(param, "sampler2D");
        if (!sampler) return;
        TextureSampler& out = mSamplers[Attribute(param, "sid")];
        auto it = mTextures.find(Text(Child(sampler, "source")));
        out.texture = it == mTextures.end() ? boost::shared_ptr<TTexture>() : it->second;
        out.filter = FilterFromText(Text(Child(sampler, "magfilter")));
        out.wrapS = WrapFromText(Text(Child(sampler, "wrap_s")));
        out.wrapT = WrapFromText(Text(Child(sampler, "wrap_t")));
    });
    TiXmlElement* technique = Child(profile, "technique");
    TiXmlElement* shading = nullptr;
    const char* shadings[] = {"lambert", "constant", "phong", "blinn"};
    for (const char* name : shadings) {
        if (shading) break;
        shading = Child(technique, name);
    }
    // Without a supported shading element no entry is made, and materials that use this effect end
    // up with a null one.
    if (!shading) return;
    boost::shared_ptr<TEffect> created = T3dEffect::Create();
    T3dEffect& effect = static_cast<T3dEffect&>(*created);
    if (std::strcmp(shading->Value(), "constant") == 0) effect.SetShadeModel(T3dEffect::kShadeFlat);
    auto readColor = [&](const char* name, TVec4& color) {
        const char* text = Text(Child(Child(shading, name), "color"));
        float v[4] = {0, 0, 0, 0};
        // One number is enough; missing components are 0, so "0.5" gives (0.5, 0, 0, 0). With no
        // number at all the material keeps the value it already had.
        if (std::sscanf(text, "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]) < 1) return;
        color = TVec4(v[0], v[1], v[2], v[3]);
    };
    TMaterial material;
    readColor("emission", material.emissive);
    readColor("ambient", material.ambient);
    readColor("specular", material.specular);
    std::sscanf(Text(Child(Child(shading, "shininess"), "float")), "%f", &material.shininess);
    TiXmlElement* diffuse = Child(shading, "diffuse");
    if (TiXmlElement* texture = Child(diffuse, "texture")) {
        // With a texture the diffuse colour is set to white, so the colour comes from the texture
        // alone.
        material.diffuse = TVec4(1, 1, 1, 1);
        const TextureSampler& sampler = mSamplers[Attribute(texture, "texture")];
        effect.SetTexture(sampler.texture);
        effect.SetFilter(sampler.filter);
        effect.SetWrap(sampler.wrapS, sampler.wrapT);
    } else {
        readColor("diffuse", material.diffuse);
    }
    effect.SetMaterial(material);
    effect.SetCullMode(TEffect::kCullNone);
    mEffects[id] = created;
}

// ---- scenes, skins and skeletons ----

bool TDAEModelParser::ReadScenes() {
    bool ok = true;
    // All visual scenes are bound first and models are built in a second pass, because the scene
    // element refers to a visual scene by id. A visual scene that is not instanced there gets
    // bindings but no model.
    ForEachChild(mRoot, "library_visual_scenes", [&](TiXmlElement* library) {
        ForEachChild(library, "visual_scene", [&](TiXmlElement* scene) {
            const std::string id = Attribute(scene, "id");
            mSceneBindings[id];
            BindNodes(scene, id, FindSkeletonRoot(scene));
        });
    });
    ForEachChild(mRoot, "scene", [&](TiXmlElement* scene) {
        TiXmlElement* instance = Child(scene, "instance_visual_scene");
        if (instance) ok = BuildModel(Reference(instance, "url")) && ok;
    });
    return ok;
}

// Finds one node that can serve as the root of every skeleton used in the scene. If the
// controllers name different roots, the result is their deepest common ancestor; it is empty when
// no controller names a skeleton.
std::string TDAEModelParser::FindSkeletonRoot(TiXmlElement* scene) {
    // Every node with the chain of nodes above it, in document order.
    std::vector<std::pair<TiXmlElement*, std::vector<TiXmlElement*>>> nodes;
    std::vector<std::string> roots;
    std::vector<TiXmlElement*> path;
    std::function<void(TiXmlElement*)> walk = [&](TiXmlElement* parent) {
        ForEachChild(parent, "node", [&](TiXmlElement* node) {
            path.push_back(node);
            nodes.emplace_back(node, path);
            ForEachChild(node, "instance_controller", [&](TiXmlElement* instance) {
                ForEachChild(instance, "skeleton", [&](TiXmlElement* skeleton) {
                    const std::string text = Text(skeleton);
                    if (!text.empty()) roots.push_back(text.substr(1));
                });
            });
            walk(node);
            path.pop_back();
        });
    };
    walk(scene);
    if (roots.empty()) return std::string();
    auto pathOf = [&](const std::string& id) -> const std::vector<TiXmlElement*>* {
        for (const auto& n : nodes)
            if (Attribute(n.first, "id") == id) return &n.second;
        return nullptr;
    };
    std::string root = roots[0];
    for (size_t i = 1; i < roots.size(); ++i) {
        // Folds the roots in one at a time. A root that is not a node of this scene, or that
        // shares no ancestor with the current result, is ignored and the current result stays.
        if (roots[i] == root) continue;
        const auto* a = pathOf(root);
        const auto* b = pathOf(roots[i]);
        if (!a || !b) continue;
        TiXmlElement* common = nullptr;
        // Paths start at the top and end with the node itself. A/B/C and A/B/D give B, and A/B
        // with A/B/C also gives B, since the upper node is on both paths.
        for (size_t k = 0; k < a->size() && k < b->size() && (*a)[k] == (*b)[k]; ++k) common = (*a)[k];
        if (common) root = Attribute(common, "id");
    }
    return root;
}

void TDAEModelParser::BindNodes(TiXmlElement* parent, const std::string& sceneId, const std::string& root) {
    ForEachChild(parent, "node", [&](TiXmlElement* node) {
        const std::string nodeId = Attribute(node, "id");
        ForEachChild(node, "instance_controller", [&](TiXmlElement* instance) {
            const std::string url = Reference(instance, "url");
            // Without a skeleton the controller reference is looked up among the geometries and
            // bound as a rigid mesh, so ReadController is not used.
            if (root.empty()) {
                auto it = mGeometryBindings.find(url);
                if (it != mGeometryBindings.end())
                    BindInstance(instance, it->second, sceneId, nodeId, nullptr);
                return;
            }
            if (const std::vector<TMeshMaterialData>* bindings = ReadController(url))
                BindInstance(instance, *bindings, sceneId, nodeId, &root);
        });
        ForEachChild(node, "instance_geometry", [&](TiXmlElement* instance) {
            auto it = mGeometryBindings.find(Reference(instance, "url"));
            if (it != mGeometryBindings.end()) BindInstance(instance, it->second, sceneId, nodeId, nullptr);
        });
        BindNodes(node, sceneId, root);
    });
}

void TDAEModelParser::BindInstance(TiXmlElement* instance, const std::vector<TMeshMaterialData>& bindings,
                                   const std::string& sceneId, const std::string& nodeId,
                                   const std::string* skeleton) {
    TiXmlElement* technique = Child(Child(instance, "bind_material"), "technique_common");
    // The bindings belong to the geometry or controller and are shared by all its instances, so
    // node, skeleton and material are filled in on copies.
    std::vector<TMeshMaterialData> copies = bindings;
    for (TMeshMaterialData& binding : copies) {
        if (skeleton) binding.skeleton = *skeleton;
        binding.node = nodeId;
        if (!technique) continue;
        for (TiXmlElement* m = technique->FirstChildElement("instance_material"); m;
             m = m->NextSiblingElement("instance_material")) {
            if (Attribute(m, "symbol") == binding.material) {
                // Replaces the symbol with the id of the instance's material. Leaving the loop at
                // the first match also keeps the new id from being taken for another symbol.
                binding.material = Reference(m, "target");
                break;
            }
        }
    }
    std::vector<TMeshMaterialData>& list = mSceneBindings[sceneId];
    list.insert(list.end(), copies.begin(), copies.end());
}

const std::vector<TDAEModelParser::TMeshMaterialData>* TDAEModelParser::ReadController(
    const std::string& controllerId) {
    // A skin is built once, however many nodes instance the controller.
    auto known = mControllerBindings.find(controllerId);
    if (known != mControllerBindings.end()) return &known->second;
    TiXmlElement* controller = nullptr;
    ForEachChild(mRoot, "library_controllers", [&](TiXmlElement* library) {
        ForEachChild(library, "controller", [&](TiXmlElement* c) {
            if (!controller && Attribute(c, "id") == controllerId) controller = c;
        });
    });
    if (!controller) return nullptr;
    // The entry is made before the skin is looked at, so a controller without a skin or with an
    // unknown geometry is remembered as an empty list and not searched for again. Null is returned
    // only for an unknown controller id.
    std::vector<TMeshMaterialData>& out = mControllerBindings[controllerId];
    TiXmlElement* skin = Child(controller, "skin");
    if (!skin) return &out;
    auto base = mGeometryBindings.find(Reference(skin, "source"));
    if (base == mGeometryBindings.end()) return &out;
    bool ok = true;
    // ReadSkin appends its mesh to the same list that out refers to. The loop runs over the
    // geometry's bindings, which it does not change.
    for (const TMeshMaterialData& binding : base->second) ok = ReadSkin(controllerId, skin, binding) && ok;
    if (!ok) mSuccess = false;
    return &out;
}

// Wraps one mesh of the geometry in a skin mesh. It reads weights per position, spreads them over
// the vertices that ReadPrimitive made from that position, and keeps the four strongest joints of
// each. When a needed part is missing, no mesh is made and that alone is not a failure.
bool TDAEModelParser::ReadSkin(const std::string& controllerId, TiXmlElement* skin,
                               const TMeshMaterialData& base) {
    bool ok = true;
    ForEachChild(skin, "source", [&](TiXmlElement* source) { ok = ReadSource(source) && ok; });
    TMat4 bindShape;
    if (TiXmlElement* shape = Child(skin, "bind_shape_matrix"))
        ok = ReadMatrixText(Text(shape), mUnitScale, bindShape) && ok;
    TiXmlElement* weights = Child(skin, "vertex_weights");
    // Joint and weight are found by their place among the inputs, and group ends up as the number
    // of indices per influence in the v list.
    int jointAt = -1, weightAt = -1, group = 0;
    const ArrayAccessor<float>* weightSource = nullptr;
    ForEachChild(weights, "input", [&](TiXmlElement* input) {
        const std::string semantic = Attribute(input, "semantic");
        if (semantic == "JOINT") jointAt = group;
        if (semantic == "WEIGHT") {
            weightAt = group;
            weightSource = mMaps.GetFloatSource(Reference(input, "source"));
        }
        ++group;
    });
    TiXmlElement* vcountElement = Child(weights, "vcount");
    TiXmlElement* vElement = Child(weights, "v");
    if (!vcountElement || !vElement) return ok;
    std::vector<int> v, vcount;
    // The v list has no count of its own, so all of it is read; its length is checked against
    // vcount further down.
    ReadIntList(Text(vElement), -1, v);
    const int count = std::max(IntAttribute(weights, "count"), 0);
    if (!CountAllowed(count, "vcount")) return false;
    ReadIntList(Text(vcountElement), count, vcount);
    const ArrayAccessor<std::string>* jointNames = nullptr;
    const ArrayAccessor<float>* inverseBinds = nullptr;
    ForEachChild(Child(skin, "joints"), "input", [&](TiXmlElement* input) {
        const std::string semantic = Attribute(input, "semantic");
        if (semantic == "JOINT") jointNames = mMaps.GetNameSource(Reference(input, "source"));
        if (semantic == "INV_BIND_MATRIX") inverseBinds = mMaps.GetFloatSource(Reference(input, "source"));
    });
    if (!inverseBinds || !weightSource || !jointNames || jointAt < 0 || !base.mesh) return ok;

    std::vector<TMat4> matrices;
    // Read unscaled, because the unit scale is applied to the bind pose below.
    ok = ReadMatrices(*inverseBinds, 1.0f, matrices) && ok;
    for (TMat4& m : matrices) {
        if (mUnitScale != 1) {
            // The scale belongs to the joint's position, so the matrix is inverted back to the
            // bind pose, scaled there and inverted again. For an unrotated joint at 100 and a
            // scale of 0.01, the translation goes from -100 to 100, to 1, to -1.
            TMat4 inverse = m.Inverse();
            for (int r = 0; r < 3; ++r) inverse(r, 3) *= mUnitScale;
            m = inverse.Inverse();
        }
        // With the translation in column 3, the right-hand factor acts first: a vertex goes
        // through the bind shape and then into joint space. bindShape was already scaled when it
        // was read.
        m = m * bindShape;
    }
    std::vector<TSkinMesh::TVertexSkinInfo> info(
        static_cast<size_t>(std::max(base.mesh->GetVertexCount(), 0)));
    const std::map<int, std::vector<unsigned>>& positionMap = mPositionMaps[base.mesh.get()];
    long long o = 0;
    for (size_t i = 0; i < vcount.size(); ++i) {
        const long long n = std::max(vcount[i], 0);
        // Stops before reading past the v list. Vertices handled so far keep their weights and the
        // mesh is still built, but the result is false.
        if (o + n * group > static_cast<long long>(v.size())) {
            LogLine(str::sprintf("TDAEModelParser : the weights of skin %s run past its list",
                                 controllerId.c_str()));
            ok = false;
            break;
        }
        // A geometry can be split into several meshes, so this one may not use position i. Its
        // influences are then skipped, while o still has to move past them.
        auto targets = positionMap.find(static_cast<int>(i));
        if (targets != positionMap.end()) {
            std::vector<std::pair<float, int>> pairs;
            for (long long t = 0; t < n; ++t) {
                const size_t at = static_cast<size_t>(o + t * group);
                const float weight = weightAt >= 0 ? (*weightSource)(v[at + weightAt], 0) : 0.0f;
                const int joint = v[at + jointAt] == -1 ? 0xFFFF : (v[at + jointAt] & 0xFFFF);
                pairs.emplace_back(weight, joint);
            }
            // Descending by weight, so that cutting the list to four drops the weakest influences;
            // equal weights are ordered by joint index.
            std::sort(pairs.begin(), pairs.end(),
                      [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a > b; });
            const size_t m = std::min<size_t>(pairs.size(), 4);
            float sum = 0;
            for (size_t k = 0; k < m; ++k) sum += pairs[k].first;
            // Dividing by the sum makes the kept weights add up to 1: 0.4, 0.2, 0.1, 0.1 sum to
            // 0.8 and become 0.5, 0.25, 0.125, 0.125. A sum of zero cannot be divided by, so those
            // vertices keep their initial skin info.
            if (sum != 0) {
                for (unsigned vertex : targets->second) {
                    if (vertex >= info.size()) continue;
                    for (size_t k = 0; k < m; ++k) {
                        info[vertex].indices[k] = static_cast<uint16_t>(pairs[k].second);
                        info[vertex].weights[k] = pairs[k].first / sum;
                    }
                }
            }
        }
        o += n * group;
    }
    std::vector<str> names;
    for (int i = 0; i < jointNames->count; ++i) names.push_back((*jointNames)(i, 0).c_str());
    boost::shared_ptr<TMesh> mesh(new TSkinMesh(controllerId.c_str(), base.mesh, info, matrices, names));
    RegisterUnique(controllerId, mesh);
    mControllerBindings[controllerId].push_back(TMeshMaterialData(mesh, base.material));
    mMeshes.push_back(mesh);
    return ok;
}

bool TDAEModelParser::BuildModel(const std::string& sceneId) {
    auto it = mSceneBindings.find(sceneId);
    // A scene that is unknown or has nothing bound produces no model and is not an error.
    if (it == mSceneBindings.end() || it->second.empty()) return true;
    std::string skeletonName;
    TModel::TMeshList entries;
    for (const TMeshMaterialData& binding : it->second) {
        if (!binding.mesh) continue;
        // A model has a single skeleton. The first one named decides, and meshes bound to another
        // are left out; meshes without a skeleton are always kept.
        if (!skeletonName.empty() && !binding.skeleton.empty() && binding.skeleton != skeletonName) continue;
        if (!binding.skeleton.empty()) skeletonName = binding.skeleton;
        TModel::TModelMeshData entry(binding.mesh);
        entry.attachNode = binding.node.c_str();
        entry.effect = GetEffectOfMaterial(binding.material);
        entry.visible = true;
        entries.push_back(entry);
    }
    boost::shared_ptr<TSkeleton> skeleton;
    if (!skeletonName.empty()) skeleton = GetSkeleton(skeletonName);
    mModels.push_back(
        boost::shared_ptr<TModel>(new TSkinnedModel(sceneId.c_str(), skeleton, entries, TMat4())));
    return true;
}

boost::shared_ptr<TSkeleton> TDAEModelParser::GetSkeleton(const std::string& rootId) {
    auto known = mSkeletons.find(rootId);
    // Only skeletons that were found are cached; an unknown root returns null and is searched for
    // again next time.
    if (known != mSkeletons.end()) return known->second;
    TiXmlElement* found = nullptr;
    std::function<void(TiXmlElement*)> search = [&](TiXmlElement* parent) {
        ForEachChild(parent, "node", [&](TiXmlElement* node) {
            // The walk cannot be broken off from inside the callback, so once a match exists the
            // remaining calls return at once. The first match in document order wins.
            if (found) return;
            if (Attribute(node, "id") == rootId) {
                found = node;
                return;
            }
            search(node);
        });
    };
    ForEachChild(mRoot, "library_visual_scenes", [&](TiXmlElement* library) {
        ForEachChild(library, "visual_scene", [&](TiXmlElement* scene) { search(scene); });
    });
    if (!found) return boost::shared_ptr<TSkeleton>();
    std::vector<TBone> bones;
    // Adds a node before its children, so a bone's parent index is always smaller than its own;
    // the root has -1. A node without an id is left out together with everything below it.
    std::function<void(TiXmlElement*, int)> collect = [&](TiXmlElement* node, int parent) {
        if (!node->Attribute("id")) return;
        TMat4 bind;
        if (TiXmlElement* matrix = Child(node, "matrix")) {
            if (!ReadMatrixText(Text(matrix), mUnitScale, bind)) mSuccess = false;
        }
        // Nodes without a sid stay in the list under a placeholder name, because the transforms of
        // the joints below them are relative to them.
        const std::string sid = node->Attribute("sid") ? Attribute(node, "sid") : "NOT_A_BONE";
        bones.emplace_back(sid.c_str(), Attribute(node, "id").c_str(), parent, bind);
        const int self = static_cast<int>(bones.size()) - 1;
        ForEachChild(node, "node", [&](TiXmlElement* child) { collect(child, self); });
    };
    collect(found, -1);
    // bones is not empty here: BuildModel passes a non-empty root id, so the node found has an id
    // and was added first.
    boost::shared_ptr<TSkeleton> skeleton(new TSkeleton(bones[0].jointName, bones));
    mSkeletons[rootId] = skeleton;
    return skeleton;
}

// ---- animations ----

bool TDAEModelParser::ReadAnimations() {
    bool ok = true;
    ForEachChild(mRoot, "library_animations", [&](TiXmlElement* library) {
        // Each animation library becomes one animation that holds all its channels and lasts until
        // the latest final key among them.
        std::vector<TAnimationChannel> channels;
        float duration = 0;
        ForEachChild(library, "animation", [&](TiXmlElement* animation) {
            ForEachChild(animation, "source", [&](TiXmlElement* source) { ok = ReadSource(source) && ok; });
            ForEachChild(animation, "channel", [&](TiXmlElement* channel) {
                const std::string samplerId = Reference(channel, "source");
                const std::string target = Attribute(channel, "target");
                size_t at = target.find("/transform");
                if (at == std::string::npos) at = target.find("/matrix");
                // Only channels that drive a whole matrix are used. "Hip/transform" gives the node
                // name "Hip", while "Hip/transform(3)(0)" addresses a single element and is
                // skipped without an error.
                if (at == std::string::npos || target.find('(', at) != std::string::npos) return;
                TiXmlElement* sampler = nullptr;
                ForEachChild(animation, "sampler", [&](TiXmlElement* s) {
                    if (!sampler && Attribute(s, "id") == samplerId) sampler = s;
                });
                if (!sampler) return;
                const ArrayAccessor<float>* times = nullptr;
                const ArrayAccessor<float>* values = nullptr;
                ForEachChild(sampler, "input", [&](TiXmlElement* input) {
                    const std::string semantic = Attribute(input, "semantic");
                    if (semantic == "INPUT") times = mMaps.GetFloatSource(Reference(input, "source"));
                    if (semantic == "OUTPUT") values = mMaps.GetFloatSource(Reference(input, "source"));
                });
                if (!times || !values) return;
                if (times->count > 0) duration = std::max(duration, (*times)(times->count - 1, 0));
                std::vector<TMat4> matrices;
                ok = ReadMatrices(*values, mUnitScale, matrices) && ok;
                // There must be a matrix for every key, since the loop below indexes matrices by
                // key; extra matrices are ignored.
                if (matrices.size() < static_cast<size_t>(times->count)) {
                    LogLine(str::sprintf("TDAEModelParser : channel %s has fewer values than keys",
                                         target.c_str()));
                    ok = false;
                    return;
                }
                TAnimationChannel out;
                out.name = target.substr(0, at).c_str();
                for (int i = 0; i < times->count; ++i) {
                    TMat4 m = matrices[static_cast<size_t>(i)];
                    out.translations.push_back(TVec3(m(0, 3), m(1, 3), m(2, 3)));
                    // The translation has been saved, and clearing it keeps RowLength from
                    // counting it as part of the scale.
                    m(0, 3) = m(1, 3) = m(2, 3) = 0;
                    out.scales.push_back(TVec3(RowLength(m, 0), RowLength(m, 1), RowLength(m, 2)));
                    for (int r = 0; r < 3; ++r) {
                        const float length = RowLength(m, r);
                        // Dividing by the row length removes the scale and leaves a pure rotation:
                        // a row (0, 2, 0) has length 2 and becomes (0, 1, 0). A row of zeros is
                        // left as it is to avoid dividing by zero.
                        if (length != 0) m.rows[r] /= length;
                    }
                    TQuat q = RotationMatrixToQuat(m);
                    const float norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
                    // Rounding in the conversion can leave the quaternion slightly off unit
                    // length, so it is normalised; one of zero length is kept unchanged.
                    if (norm != 0) q = TQuat(q.x / norm, q.y / norm, q.z / norm, q.w / norm);
                    out.rotations.push_back(q);
                }
                channels.push_back(out);
            });
        });
        if (!channels.empty())
            mAnimations.push_back(
                boost::shared_ptr<TAnimation>(new TSkeletalAnimation("animation", channels, duration)));
    });
    return ok;
}

}  // namespace KS50
