#pragma once
// A generated screen of 500 items in 200 sets (20 of them with the sample
// fountain as particles) and 100 animations, as Lua: the tables "screen"
// and "screen_animations". Its textures are "screen/t0.png" to
// "screen/t3.png", 64 x 64; the benchmark puts them in the texture cache.

#include <fstream>
#include <iterator>
#include <string>

namespace bench_screen {

constexpr int kItems = 500;
constexpr int kSets = 200;
constexpr int kAnimations = 100;
const char* const kTextureNames[] = {"t0.png", "t1.png", "t2.png", "t3.png"};
const char* const kAnimationTypes[] = {"position", "rotation", "scale", "transparency", "tint", "texture"};

inline std::string ReadSource(const char* path) {
    std::ifstream in(std::string(KS50_SOURCE_DIR) + "/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The particle description as a Lua string literal (text: no file lookup).
inline std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return quoted + "\"";
}

// The screen's definition "screen" and its animations "screen_animations".
inline std::string Screen() {
    const std::string fountain = Quoted(ReadSource("data/assets/particles/fountain.lua"));
    std::string lua = "screen = { Textures = {";
    for (const char* name : kTextureNames)
        lua += "{ image = '" + std::string(name) + "', width = 64, height = 64 },";
    lua += "}, Items = {\n";
    for (int i = 0; i < kItems; ++i) {
        const int set = i % kSets;
        const int index = i / kSets;
        // Every tenth set is a shield, every third selectable.
        const std::string name = "set" + std::to_string(set) + (set % 10 == 5 ? "_pr_" : "");
        lua += "{ name = '" + name + "', index = " + std::to_string(index) +
               ", selectable = " + (set % 3 == 0 ? "true" : "false") + ", image = { image = '" +
               kTextureNames[i % 4] + "', x = " + std::to_string((i * 37) % 960) +
               ", y = " + std::to_string((i * 53) % 700) + " }";
        if (index == 0 && set % 10 == 0) lua += ", particles = " + fountain;
        lua += " },\n";
    }
    lua += "} }\nscreen_animations = {\n";
    for (int a = 0; a < kAnimations; ++a) {
        const std::string type = kAnimationTypes[a % 6];
        lua += "{ name = 'set" + std::to_string(a * 2) + "', type = '" + type +
               "', animation_duration = 2000, { time = 0, x = 1, y = 1, z = 1 }, "
               "{ time = 1000, x = 2, y = 0.5, z = 0.5 }, { time = 2000, x = 1, y = 1, z = 1 } },\n";
    }
    return lua + "}\n";
}

}  // namespace bench_screen
