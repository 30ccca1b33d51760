// Scripts' movies play through the platform's movie handle.

#include "core/winscript/TWindowScript.h"
#include "platform/TFlashMovie.h"

namespace KS50 {

namespace {

// Adapts the platform's movie to the interface window scripts use: each call passes straight to
// the movie held by value, which therefore lives exactly as long as this object. No state is kept
// here, so what a script reads back is the movie's own answer.
class TFlashScriptMovie : public TScriptMovie {
public:
    explicit TFlashScriptMovie(const str& fileName) : mMovie(fileName) {}
    bool Start(bool loop, bool withFlashVars, bool keyboardToMovie) override {
        return mMovie.StartMovie(loop, withFlashVars, keyboardToMovie);
    }
    void Stop() override { mMovie.StopMovie(); }
    bool IsPlaying() const override { return mMovie.IsMoviePlaying(); }
    bool IsReady() const override { return mMovie.IsMovieReady(); }
    str GetVariable(const str& name, const str& defaultValue) const override {
        return mMovie.GetMovieVariable(name, defaultValue);
    }
    void SetVariable(const str& name, const str& value) override { mMovie.SetMovieVariable(name, value); }

private:
    TFlashMovie mMovie;
};

// Keeps no pointer to the new movie, so deleting it falls to the caller.
TScriptMovie* CreateFlashScriptMovie(const str& fileName) { return new TFlashScriptMovie(fileName); }

// In place before main, like the host's other services.
[[maybe_unused]] const bool gInstalled = (TWindowScript::SetMovieFactory(&CreateFlashScriptMovie), true);

}  // namespace

}  // namespace KS50
