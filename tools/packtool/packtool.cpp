// Builds the engine's data containers:
//   packtool pack OUT.bwp ROOTDIR   every file under ROOTDIR, named relative to it
//   packtool zxml OUT IN            one XML file in the compressed form

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/packtool/PackWriter.h"

namespace fs = std::filesystem;

namespace {

// Returns status 2, so callers can tell a wrong command line from a failed run, which returns 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: packtool pack OUT.bwp ROOTDIR\n"
                 "       packtool zxml OUT IN\n");
    return 2;
}

// Replaces the old contents of bytes. An empty file succeeds and leaves bytes empty.
bool ReadWhole(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteWhole(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Lists and sorts the names, then reads every file into memory before opening the output, so an
// unreadable input leaves an existing pack untouched.
int Pack(const fs::path& out, const fs::path& root) {
    std::error_code error;
    if (!fs::is_directory(root, error)) {
        std::fprintf(stderr, "packtool: %s is not a folder\n", root.c_str());
        return 1;
    }
    // A pack written inside its own folder is not packed into itself.
    const fs::path outPath = fs::weakly_canonical(out, error);
    std::vector<std::string> names;
    // The error_code forms report a listing failure without throwing; the loop then stops and the
    // check below refuses a partial pack.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        std::error_code ignored;
        // Both paths are canonical, so different spellings of the output's location still compare
        // equal.
        if (fs::weakly_canonical(it->path(), ignored) == outPath) continue;
        // With root "data", the file "data/a/b.png" is stored as "a/b.png", with "/" on every
        // platform.
        names.push_back(it->path().lexically_relative(root).generic_string());
    }
    if (error) {
        std::fprintf(stderr, "packtool: cannot list %s: %s\n", root.c_str(), error.message().c_str());
        return 1;
    }
    // Directory iteration order is unspecified; sorting makes the same tree give the same table
    // order.
    std::sort(names.begin(), names.end());

    std::vector<packtool::TPackEntry> entries;
    // Mirrors the layout of MakePack: 8 header bytes, then per file a length byte, the name, two
    // 32-bit fields and the data. A lone "a.txt" of 10 bytes gives 8 + 1 + 5 + 8 + 10 = 32.
    uint64_t total = 8;
    for (const std::string& name : names) {
        // The table keeps the name length in one byte, so 256 would be stored as 0.
        if (name.size() > 255) {
            std::fprintf(stderr, "packtool: the name %s is longer than 255 bytes\n", name.c_str());
            return 1;
        }
        packtool::TPackEntry entry{name, std::string()};
        if (!ReadWhole(root / name, entry.bytes)) {
            std::fprintf(stderr, "packtool: cannot read %s\n", name.c_str());
            return 1;
        }
        total += 1 + name.size() + 8 + entry.bytes.size();
        entries.push_back(std::move(entry));
    }
    // MakePack counts offsets in 32 bits and would wrap silently, so the 64-bit total is checked
    // before calling it.
    if (total > UINT32_MAX) {
        std::fprintf(stderr, "packtool: the pack would pass 4 GiB\n");
        return 1;
    }
    if (!WriteWhole(out, packtool::MakePack(entries))) {
        std::fprintf(stderr, "packtool: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %zu files\n", out.c_str(), entries.size());
    return 0;
}

int Zxml(const fs::path& out, const fs::path& in) {
    std::string text;
    if (!ReadWhole(in, text)) {
        std::fprintf(stderr, "packtool: cannot read %s\n", in.c_str());
        return 1;
    }
    // The header stores the text size in 32 bits.
    if (text.size() > UINT32_MAX) {
        std::fprintf(stderr, "packtool: %s is too large\n", in.c_str());
        return 1;
    }
    std::string packed = packtool::MakeZxml(text);
    // Empty means compression failed: even an empty text yields a header and a zlib stream.
    if (packed.empty()) {
        std::fprintf(stderr, "packtool: cannot compress %s\n", in.c_str());
        return 1;
    }
    if (!WriteWhole(out, packed)) {
        std::fprintf(stderr, "packtool: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The count includes the program name; both commands take the output path before the input.
    if (argc != 4) return Usage();
    const std::string command = argv[1];
    if (command == "pack") return Pack(argv[2], argv[3]);
    if (command == "zxml") return Zxml(argv[2], argv[3]);
    return Usage();
}
