#pragma once

#include "core/foundation/str.h"

namespace KS50 {

class TStringTable;

// The work behind a movie handle. This platform has no browser plug-in, so no
// web view is ever shown: every query answers as with none.
class TFlashMovieData {
public:
    explicit TFlashMovieData(const str& fileName);
    ~TFlashMovieData();
    TFlashMovieData(const TFlashMovieData&) = delete;
    TFlashMovieData& operator=(const TFlashMovieData&) = delete;

    bool Start(bool loop, bool withFlashVars, bool keyboardToMovie);
    void Stop();
    bool IsPlaying() const;
    bool IsReady() const;
    str GetVariable(const str& name, const str& defaultValue) const;
    void SetVariable(const str& name, const str& value);

    bool FileExists() const { return mFileExists; }
    // A file URL of the movie's disk location; empty when the file is missing.
    str GetMovieUrl() const { return mMovieUrl; }

private:
    bool mFileExists = false;
    str mMovieUrl;
    bool mWebViewShown = false;
    bool mSavedCursorVisible = true;
};

// The handle scripts and screens hold for one movie file.
class TFlashMovie {
public:
    explicit TFlashMovie(const str& fileName);
    ~TFlashMovie();
    TFlashMovie(const TFlashMovie&) = delete;
    TFlashMovie& operator=(const TFlashMovie&) = delete;

    bool StartMovie(bool loop, bool withFlashVars, bool keyboardToMovie);
    void StopMovie();
    bool IsMoviePlaying() const;
    bool IsMovieReady() const;
    str GetMovieVariable(const str& name, const str& defaultValue) const;
    void SetMovieVariable(const str& name, const str& value);

    // The least plug-in major version a movie needs: 6 with FlashVars, 4
    // without, raised by the setting "flashmajorversion".
    static int GetLeastVersion(bool withFlashVars);
    // The installed plug-in's major version; 0 here, where there is none.
    static int GetInstalledVersion();
    static bool IsVersionSufficient(int installedVersion, bool withFlashVars);

private:
    TFlashMovieData* mData;
};

// The movie parameters from the string table's Flash labels, as
// name=encoded-text pairs joined with "&".
str BuildFlashVars(const TStringTable& table);
// The same from the running application's string table; empty without one.
str BuildFlashVars();

}  // namespace KS50
