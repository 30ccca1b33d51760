// Writes the sample model and its picture:
//   makemodel DATADIR     DATADIR/assets/samples/models/column.p3d,
//                         column_inked.p3d, column.dae and
//                         .../models/textures/column.png

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/files/TFile.h"
#include "core/model/TInkingEffect.h"
#include "core/texture/ImageCodecs.h"
#include "tools/makemodel/ColumnDae.h"
#include "tools/makemodel/ColumnModel.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makemodel DATADIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(argv[1]) / "assets" / "samples" / "models";
    fs::create_directories(folder / "textures");
    const KsProtoBuf::P3dFile column = makemodel::MakeColumnModel();
    // The same model outlined: its entry's effect draws an inking pass next.
    KsProtoBuf::P3dFile inked = column;
    KS50::TInkingEffect ink;
    ink.WriteMessage(*inked.mutable_models(0)->mutable_mesh_data(0)->mutable_effect()->mutable_next_effect());
    const std::pair<const char*, std::string> files[] = {{"column.p3d", column.SerializeAsString()},
                                                         {"column_inked.p3d", inked.SerializeAsString()},
                                                         {"column.dae", makemodel::MakeColumnDae()}};
    for (const auto& file : files) {
        std::ofstream out(folder / file.first, std::ios::binary | std::ios::trunc);
        out.write(file.second.data(), static_cast<std::streamsize>(file.second.size()));
        if (!out) {
            std::fprintf(stderr, "makemodel: cannot write %s\n", (folder / file.first).c_str());
            return 1;
        }
    }
    const int size = 32;
    const std::vector<uint8_t> pixels = makemodel::MakeColumnTexture(size);
    // The engine writes files below its roots: the textures folder stands in for the user's.
    const std::string textures = fs::absolute(folder / "textures").string();
    KS50::SetRootDirectories(textures.c_str(), textures.c_str(), textures.c_str());
    if (!KS50::WritePngFile("user:column.png", pixels.data(), size, size, size * 4)) {
        std::fprintf(stderr, "makemodel: cannot write the picture\n");
        return 1;
    }
    return 0;
}
