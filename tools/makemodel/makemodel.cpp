// Writes the sample model and its picture:
//   makemodel DATADIR     DATADIR/assets/samples/models/column.p3d and
//                         .../models/textures/column.png

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/files/TFile.h"
#include "core/texture/ImageCodecs.h"
#include "tools/makemodel/ColumnModel.h"

// Serializes the built column model to disk through a plain stream, then passes the generated
// texture pixels to the engine's PNG writer. The folders come first because an output stream does
// not create them. A model write seen to fail ends the run before the picture is tried. Exit
// status 2 means wrong arguments and 1 a failed write.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makemodel DATADIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(argv[1]) / "assets" / "samples" / "models";
    fs::create_directories(folder / "textures");
    const std::string bytes = makemodel::MakeColumnModel().SerializeAsString();
    std::ofstream out(folder / "column.p3d", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "makemodel: cannot write %s\n", (folder / "column.p3d").c_str());
        return 1;
    }
    const int size = 32;
    const std::vector<uint8_t> pixels = makemodel::MakeColumnTexture(size);
    // The engine writes files below its roots: the textures folder stands in for the user's.
    const std::string textures = fs::absolute(folder / "textures").string();
    KS50::SetRootDirectories(textures.c_str(), textures.c_str(), textures.c_str());
    // The last argument is the row stride: 32 * 4 = 128 bytes, so pixels must hold 32 * 128 = 4096
    // bytes.
    if (!KS50::WritePngFile("user:column.png", pixels.data(), size, size, size * 4)) {
        std::fprintf(stderr, "makemodel: cannot write the picture\n");
        return 1;
    }
    return 0;
}
