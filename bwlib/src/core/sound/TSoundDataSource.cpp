/*
 * Maps file extensions to the builders that make data sources, and picks the file or builder for a
 * name. FindSoundFile and CreateSoundDataSource walk the same sorted map, so both try extensions
 * in the same order.
 */
#include "core/sound/TSoundDataSource.h"

#include <cstring>
#include <map>

#include "core/files/TFile.h"

namespace KS50 {

namespace {

using TBuilderMap = std::map<str, TSoundDataSourceBuilder*>;

TBuilderMap& Builders() {
    static TBuilderMap builders;
    return builders;
}

}  // namespace

void RegisterSoundDataSourceBuilder(const str& extension, TSoundDataSourceBuilder* builder) {
    // Registering an extension again replaces the earlier builder.
    Builders()[extension] = builder;
}

str FindSoundFile(const str& name) {
    if (FileExists(name)) return name;
    for (const auto& entry : Builders()) {
        const str candidate = name + str(".") + entry.first;
        if (FileExists(candidate)) return candidate;
    }
    return str();
}

boost::shared_ptr<TSoundDataSource> CreateSoundDataSource(const str& name, bool stream) {
    const TBuilderMap& builders = Builders();
    const char* dot = strrchr(name.c_str(), '.');
    if (dot) {
        // Only the text after the last dot counts: "a.b.ogg" looks up "ogg", while "v1.2/boom"
        // looks up "2/boom", finds nothing and falls through to the loop.
        auto it = builders.find(str(dot + 1));
        if (it != builders.end() && it->second) return it->second->Create(name, stream);
    }
    // No extension, or one nobody builds (a dot in a folder name): the
    // builders' own extensions are tried as suffixes.
    for (const auto& entry : builders) {
        if (entry.second && FileExists(name + str(".") + entry.first)) return entry.second->Create(name, stream);
    }
    return boost::shared_ptr<TSoundDataSource>();
}

}  // namespace KS50
