/*
 * Answers movie requests on a platform where no movie can play, and builds the parameter string a
 * movie would get. TFlashMovie owns one TFlashMovieData and forwards to it, after a version check
 * when starting. That check fails because the installed version is 0 and the least one is 4 or
 * more. BuildFlashVars is separate from the handles and works from a string table alone.
 */
#include "platform/TFlashMovie.h"

#include <limits.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>

#include "core/files/TFile.h"
#include "core/files/TStringTable.h"
#include "core/foundation/TBwVectorList.h"
#include "core/foundation/TPlatform.h"
#include "core/net/TSimpleHttp.h"

namespace KS50 {

namespace {

constexpr int kLeastVersionWithFlashVars = 6;
constexpr int kLeastVersionPlain = 4;

// Disk paths of the file layer may be relative to the working folder.
str FileUrl(const str& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string absolute(path.c_str(), static_cast<size_t>(path.byteLength()));
    // The empty test comes first, so the first character is read only when there is one. Any path
    // without a leading slash is put behind the working folder.
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof(cwd))) absolute = std::string(cwd) + "/" + absolute;
    }
    std::string url = "file://";
    for (const char ch : absolute) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // The bounds keep out blanks, control characters and bytes from 0x7F up. They also exclude
        // zero, which strchr would otherwise find at the end of its list.
        if (c > 0x20 && c < 0x7F && (std::isalnum(c) || std::strchr("/-._~!$&'()*+,;=:@", c))) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            // The upper and lower four bits give one digit each, so a blank (0x20) becomes "%20"
            // and '%' itself becomes "%25".
            url += kHex[c >> 4];
            url += kHex[c & 0x0F];
        }
    }
    return str(url.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------

TFlashMovieData::TFlashMovieData(const str& fileName) {
    mFileExists = KS50::FileExists(fileName);
    // The URL is fixed at construction; a file that appears later does not change mFileExists or
    // the URL.
    if (mFileExists) mMovieUrl = FileUrl(ResolvePath(fileName, false));
}

TFlashMovieData::~TFlashMovieData() { Stop(); }

bool TFlashMovieData::Start(bool, bool, bool) {
    if (!mFileExists) return false;
    // No web view with a plug-in can be made on this platform.
    return false;
}

void TFlashMovieData::Stop() {
    if (!mFileExists || !mWebViewShown) return;
    mWebViewShown = false;
}

bool TFlashMovieData::IsPlaying() const { return mFileExists && mWebViewShown; }

bool TFlashMovieData::IsReady() const { return mFileExists && mWebViewShown; }

// No variable is stored, so a value given to SetVariable is not returned here.
str TFlashMovieData::GetVariable(const str&, const str& defaultValue) const { return defaultValue; }

void TFlashMovieData::SetVariable(const str&, const str&) {}

// ---------------------------------------------------------------------------

TFlashMovie::TFlashMovie(const str& fileName) : mData(new TFlashMovieData(fileName)) {}

// The handle is the sole owner of mData, and copying is disabled so that it is deleted once.
TFlashMovie::~TFlashMovie() { delete mData; }

int TFlashMovie::GetLeastVersion(bool withFlashVars) {
    int least = withFlashVars ? kLeastVersionWithFlashVars : kLeastVersionPlain;
    const str setting = TPlatform::GetConfig("flashmajorversion");
    // The setting can only raise the limit. With FlashVars, 9 gives 9, while 5 leaves the limit at
    // 6.
    if (setting.byteLength() > 0 && setting.toInt() > least) least = setting.toInt();
    return least;
}

int TFlashMovie::GetInstalledVersion() { return 0; }

bool TFlashMovie::IsVersionSufficient(int installedVersion, bool withFlashVars) {
    return installedVersion >= GetLeastVersion(withFlashVars);
}

bool TFlashMovie::StartMovie(bool loop, bool withFlashVars, bool keyboardToMovie) {
    // Checking the version first means that an insufficient plug-in never reaches the movie data.
    if (!IsVersionSufficient(GetInstalledVersion(), withFlashVars)) return false;
    return mData->Start(loop, withFlashVars, keyboardToMovie);
}

void TFlashMovie::StopMovie() { mData->Stop(); }

bool TFlashMovie::IsMoviePlaying() const { return mData->IsPlaying(); }

bool TFlashMovie::IsMovieReady() const { return mData->IsReady(); }

str TFlashMovie::GetMovieVariable(const str& name, const str& defaultValue) const {
    return mData->GetVariable(name, defaultValue);
}

void TFlashMovie::SetMovieVariable(const str& name, const str& value) { mData->SetVariable(name, value); }

// ---------------------------------------------------------------------------

str BuildFlashVars(const TStringTable& table) {
    TBwVectorList<str> labels;
    table.GetFlashLabels(labels);
    str vars;
    bool first = true;
    for (auto it = labels.begin(); it != labels.end(); ++it) {
        const str& label = *it;
        str name;
        // "FLASH_TITLE" is passed on as "TITLE", while "flashTitle" keeps its full name. The
        // comparison is case-sensitive, and labels with neither prefix are left out.
        if (std::strncmp(label.c_str(), "FLASH_", 6) == 0) {
            name = str(label.c_str() + 6);
        } else if (std::strncmp(label.c_str(), "flash", 5) == 0) {
            name = label;
        } else {
            continue;
        }
        // The flag changes only for an accepted label, so skipped ones leave no stray "&" behind.
        if (!first) vars += "&";
        first = false;
        vars += name;
        vars += "=";
        // The lookup uses the full label, not the shortened name. Only the text is encoded; the
        // name goes in as it stands.
        vars += THttpData::UrlEncode(table.GetString(label));
    }
    return vars;
}

str BuildFlashVars() {
    TPlatform* platform = TPlatform::GetInstance();
    TStringTable* table = platform ? platform->GetStringTable() : nullptr;
    return table ? BuildFlashVars(*table) : str();
}

}  // namespace KS50
