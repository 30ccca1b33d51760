#pragma once
// The cut-scene screen: plays its movie full screen when it comes to the top
// and then moves the flow on to the next screen. The movie ends by itself, on
// a press, on Esc or on the application's close request. Where the movie
// cannot play, a Lua statement from the surface's config runs in its place
// and the first update goes on.

#include <memory>

#include "implementation/VisualItemSurface.h"

namespace KS50 {
class TScriptMovie;
}

namespace lantern_works {

class FlashSurface : public VisualItemSurface {
public:
    explicit FlashSurface(const KS50::str& surfaceRoot);
    ~FlashSurface() override;

    bool IsKindOf(int32_t kind) const override;
    // Reads "flash_movie", "next_scene" and "flash_substitute" from the
    // "basic_surface" kind table's "config"; the first two are required.
    void Initialize() override;
    void Update() override;
    void Activate() override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void OnKey(uint32_t character, uint32_t keyCode, bool& handled) override;

    // Stops the movie and switches to the next scene, once per activation.
    void GoToNextScene();
    // Passes the action sounds' volume to the movie once ("0" while muted,
    // every time).
    void ApplyMovieVolume();
    void OnGamePaused();
    void OnGameResumed();

    bool IsMovieStarted() const { return movieStarted; }
    const KS50::str& GetNextScene() const { return nextScene; }
    const KS50::str& GetSubstitute() const { return substitute; }
    KS50::TScriptMovie* GetMovie() const { return movie.get(); }

private:
    bool movieStarted = false;
    KS50::str nextScene;
    KS50::str substitute;
    std::unique_ptr<KS50::TScriptMovie> movie;
    bool volumeApplied = false;
};

}  // namespace lantern_works
