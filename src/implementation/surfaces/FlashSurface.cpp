/*
 * Plays a cut-scene movie and switches to the configured next scene when the movie ends or is
 * skipped. Initialize reads the config and makes the movie, Activate starts it, and Update notices
 * the end by polling, not through an event. movieStarted, set by Activate and cleared by
 * GoToNextScene, keeps one activation from switching twice. Pausing travels through a variable
 * inside the movie: the pause handlers write it and Update reads it back.
 */
#include "implementation/surfaces/FlashSurface.h"

#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/winscript/TWindowScript.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/core/GameScript.h"
#include "engine/core/LuaReaders.h"
#include "engine/core/Settings.h"
#include "engine/lo/ScriptHelper.h"
#include "implementation/surfaces/hud/HudLink.h"

namespace lantern_works {

namespace {

const char kVolume[] = "flash_volume";
const char kPaused[] = "flash_is_paused";
const uint32_t kEscape = 27;

}  // namespace

FlashSurface::FlashSurface(const KS50::str& surfaceRoot) : VisualItemSurface(surfaceRoot) {}

FlashSurface::~FlashSurface() {
    movie.reset();
    // The pause and resume handlers hold a plain pointer to this surface, so they must be gone
    // before it is.
    if (Settings* settings = Settings::Instance()) {
        Unsubscribe(settings->GetPausedEvent(), new SimpleHandler<FlashSurface>(this, nullptr));
        Unsubscribe(settings->GetResumedEvent(), new SimpleHandler<FlashSurface>(this, nullptr));
    }
}

bool FlashSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kFlashSurface || VisualItemSurface::IsKindOf(kind);
}

void FlashSurface::Initialize() {
    VisualItemSurface::Initialize();
    if (Settings* settings = Settings::Instance()) {
        Subscribe(settings->GetPausedEvent(),
                  new SimpleHandler<FlashSurface>(this, &FlashSurface::OnGamePaused));
        Subscribe(settings->GetResumedEvent(),
                  new SimpleHandler<FlashSurface>(this, &FlashSurface::OnGameResumed));
    }
    std::unique_ptr<KS50::TLuaTable> table = LoadSurfaceTable("basic_surface");
    std::unique_ptr<KS50::TLuaTable> config(GetSubtable(*table, "config"));
    KS50::str file;
    if (config) {
        file = ReadString(*config, "flash_movie", KS50::str());
        nextScene = ReadString(*config, "next_scene", KS50::str());
        substitute = ReadString(*config, "flash_substitute", KS50::str());
    }
    // Checked only after the optional config block: a missing config table leaves both strings
    // empty and ends in the same fatal errors as a missing entry.
    RaiseFatalErrorIf(file.byteLength() == 0,
                      "Please specify path where flash is located by 'flash_movie' in config.lua");
    RaiseFatalErrorIf(nextScene.byteLength() == 0,
                      "Please specify name of next scene by 'next_scene' variable in config.lua");
    movie = KS50::TWindowScript::MakeMovie(file);
}

void FlashSurface::Activate() {
    VisualItemSurface::Activate();
    const bool started = movie && movie->Start(false, false, true);
    HudLink& hud = FindHud();
    hud.SetButtonsBlocked(false);
    hud.EnableMapButton();
    // Set even when the movie failed to start: the next Update then finds it not playing and moves
    // on, after the substitute has run.
    movieStarted = true;
    if (started && movie->IsPlaying()) {
        if (movie->IsReady()) ApplyMovieVolume();
        if (ExtendedSoundManager* sounds = ExtendedSoundManager::Instance())
            sounds->SetMusicPackage("silent");
    } else if (substitute.byteLength() > 0) {
        if (KS50::TScript* script = GetGameScript()) script->DoLuaString(substitute);
    }
}

void FlashSurface::Update() {
    VisualItemSurface::Update();
    if (!movie) return;
    // A paused movie may report that it is not playing. Reading back the "1" written by
    // OnGamePaused keeps a pause from being taken for the end.
    const KS50::str paused = movie->GetVariable(kPaused, KS50::str());
    if (movie->IsPlaying() || paused == "1") {
        if (movie->IsReady()) ApplyMovieVolume();
        return;
    }
    if (movieStarted && !movie->IsPlaying()) GoToNextScene();
}

void FlashSurface::ApplyMovieVolume() {
    if (volumeApplied || !movie) return;
    ExtendedSoundManager* sounds = ExtendedSoundManager::Instance();
    // volumeApplied stays false here, so later updates keep coming back and send the real volume
    // once the sound is no longer muted.
    if (sounds && sounds->IsMuted()) {
        movie->SetVariable(kVolume, "0");
        return;
    }
    // Scales to whole percent and cuts the fraction: 0.5 becomes 50.0 and is sent as "50". Without
    // a sound manager, or at zero or below, "0" is sent and counts as applied.
    const float volume = sounds ? sounds->GetVolume(0) * 100.0f : 0.0f;
    const unsigned value = volume > 0.0f ? unsigned(volume) : 0u;
    movie->SetVariable(kVolume, KS50::str::getFormatted("%i", value));
    volumeApplied = true;
}

void FlashSurface::GoToNextScene() {
    // One switch per activation: a press followed by an update asks once.
    if (!movieStarted) return;
    movieStarted = false;
    if (movie) movie->Stop();
    if (ScriptHelper* helper = ScriptHelper::Current()) helper->PrecacheAndSwitchTo(nextScene);
}

void FlashSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseDown(point, handled);
    GoToNextScene();
}

void FlashSurface::OnKey(uint32_t character, uint32_t /*keyCode*/, bool& /*handled*/) {
    if (character == kEscape) GoToNextScene();
}

void FlashSurface::OnGamePaused() {
    if (movie && movie->IsPlaying() && movie->IsReady()) movie->SetVariable(kPaused, "1");
}

void FlashSurface::OnGameResumed() {
    // Unlike the pause handler, this does not ask for IsPlaying, since a paused movie may not
    // report it and would then keep its "1".
    if (movie && movie->IsReady()) movie->SetVariable(kPaused, "0");
}

}  // namespace lantern_works
