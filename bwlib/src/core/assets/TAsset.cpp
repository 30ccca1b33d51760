/*
 * Gives assets their default kind tests, their route into loading and the editing of the option
 * part of names. A load resets the state, then goes to the manager's queue, or to the loader's
 * fallback when no manager exists. Option edits parse the name into a sorted set and write it
 * back, so the same base and options give the same name whatever order they came in.
 */
#include "core/assets/TAsset.h"

#include <cstring>
#include <set>

#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/foundation/TFrameActivity.h"

namespace KS50 {

namespace {

// Adds the tokens of text, split at every "," and "?", to tokens.
void CollectOptions(const str& text, std::set<str>& tokens) {
    const char* bytes = text.c_str();
    const int length = text.byteLength();
    int start = 0;
    for (int i = 0; i <= length; ++i) {
        // The loop runs one step past the last byte so that the end closes the final token too.
        // Empty tokens are dropped: "a,,b?" gives a and b.
        if (i == length || bytes[i] == ',' || bytes[i] == '?') {
            if (i > start) tokens.insert(str(bytes + start, i - start));
            start = i + 1;
        }
    }
}

// The option tokens of a name: everything after its first "?".
std::set<str> OptionsOf(const str& name) {
    std::set<str> tokens;
    const char* bytes = name.c_str();
    const char* mark = strchr(bytes, '?');
    if (mark) CollectOptions(str(mark + 1), tokens);
    return tokens;
}

str JoinOptions(const str& base, const std::set<str>& tokens) {
    str result = base;
    bool first = true;
    for (const str& token : tokens) {
        result += first ? str("?") : str(",");
        result += token;
        first = false;
    }
    return result;
}

}  // namespace

TAsset::~TAsset() = default;

bool TAsset::IsKindOf(TClassIdFn id) const { return id == ClassIdOf<TAsset>(); }

bool TAsset::IsKindOf(TClassIdInt id) const { return id == AsClassIdInt(ClassIdOf<TAsset>()); }

boost::shared_ptr<TAsset> TAsset::FindSubAsset(const str&) { return boost::shared_ptr<TAsset>(); }

void TAsset::QueueLoad(bool wait) {
    SetLoadState(kNotLoaded);
    // Empty for an asset on the stack or still in its constructor. The load needs shared ownership
    // because the queue keeps its own reference, so such an asset just stays kNotLoaded.
    boost::shared_ptr<TAsset> self = weak_from_this().lock();
    if (!self) {
        LogLine(str::sprintf("TAsset::QueueLoad: a %s that no shared pointer holds cannot be loaded",
                             GetClassName()));
        return;
    }
    if (wait) TFrameActivity::Count(TFrameActivity::kLoadWait, 1, 0);
    TFrameActivity::TScope waited(wait ? TFrameActivity::kLoadWait : TFrameActivity::kKindCount);
    if (TAssetManagerBase* manager = TAssetManager::GetInstance()) {
        manager->QueueLoad(self, wait);
    } else {
        TLoader::LoadWithoutLoader(self, wait);
    }
}

void TAsset::Load() { QueueLoad(true); }

str TAsset::StripOptions(const str& name) {
    const char* bytes = name.c_str();
    const char* mark = strchr(bytes, '?');
    if (!mark) return name;
    return str(bytes, static_cast<int>(mark - bytes));
}

str TAsset::AddOptions(const str& name, const str& options) {
    std::set<str> tokens = OptionsOf(name);
    // Duplicates merge in the set: "bg.png?b,a" with "c,a" becomes "bg.png?a,b,c".
    CollectOptions(options, tokens);
    return JoinOptions(StripOptions(name), tokens);
}

str TAsset::RemoveOptions(const str& name, const str& options) {
    std::set<str> tokens = OptionsOf(name);
    std::set<str> removed;
    CollectOptions(options, removed);
    for (const str& token : removed) tokens.erase(token);
    // When no token is left the result is the bare base, without a trailing "?".
    return JoinOptions(StripOptions(name), tokens);
}

}  // namespace KS50
