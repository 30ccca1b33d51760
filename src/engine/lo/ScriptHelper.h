#pragma once
// The object behind the scene's Lua API, one per location flow: the global
// functions through which a location's scripts change item states, switch
// screens, queue delayed statements and play sounds and particles. The flow
// makes it (which installs "SpawnParticles"), installs the rest when it
// starts and removes them at teardown. Each global calls through a handle
// that teardown clears, so a copy a script kept does nothing afterwards.
//
// The API is made of families, each adding its rows to one table in its own
// source (see SceneBindings.h); the table drives both installing and
// removing.

#include <cstdint>
#include <memory>

#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "engine/core/GameScript.h"
#include "engine/lo/ScriptBinding.h"

namespace lantern_works {

class LogicalItem;
class PuzzleLogicalSequence;
class SurfaceContainer;
class SceneDialogs;
class VisualItemSet;

class ScriptHelper {
public:
    typedef ScriptBindingTable<ScriptHelper> Table;

    // Installs "SpawnParticles" at once.
    explicit ScriptHelper(PuzzleLogicalSequence* sequence);
    // Removes whatever of its API is still installed.
    ~ScriptHelper();
    ScriptHelper(const ScriptHelper&) = delete;
    ScriptHelper& operator=(const ScriptHelper&) = delete;

    // Installs every family's rows; installing a name replaces its value.
    void RegisterBindings();
    // Removes every name this object installed (while it still holds its
    // closure), and the retired names nobody installs.
    void UnregisterBindings();
    // The rows every family adds, in installation order.
    void CollectBindings(Table& table);

    // The user-action flag; setting it notes the clock time of the press.
    void SetMouseHeld(bool held);
    bool IsMouseHeld() const { return mouseHeld; }
    uint32_t GetMouseDownTime() const { return mouseDownTime; }

    // The first item of the name in any block; traced and null when none.
    LogicalItem* FindLogicalItem(const KS50::str& name);
    // The set in the visual-item surface of the container layer; null for
    // layer 0, an empty name, no such surface or set.
    VisualItemSet* FindLayerVisualSet(const KS50::str& name, uint32_t layer);
    // The same on the container's active surface, each miss traced.
    VisualItemSet* FindActiveVisualSet(const KS50::str& name);

    // Guard R: the sequence replays a saved block.
    bool IsRestoring() const;
    // Guard A: the sequence takes input.
    bool IsActive() const;
    PuzzleLogicalSequence* GetSequence() const { return sequence; }
    // The game window's container; null without a game window.
    static SurfaceContainer* GetContainer();
    // The scene API of the location flow; null without a flow.
    static ScriptHelper* Current();

    // Items and states.
    uint32_t GetLOState(const KS50::str& item);
    void SetLOState(const KS50::str& item, uint32_t state);

    // Screens.
    void PrecacheAndSwitchTo(const KS50::str& screen);
    void CloseZoomin(uint32_t layer);

    // Delayed calls: the statement runs after delay ms of game time on the
    // context surface (the current zoom-in or screen when empty); a call for
    // a surface that is not shown waits in the game state.
    void ScheduleLuaCall(const KS50::str& statement, uint32_t delay, const KS50::str& context, bool keep);
    void DelayShowGuide(const KS50::str& name, uint32_t delay);
    void DelaySpawnParticles(float x, float y, uint32_t layer, const KS50::str& file, uint32_t duration,
                             uint32_t stay, uint32_t delay, const KS50::str& context);
    void DelayShowInfoWindow(const KS50::str& name, uint32_t delay, bool markVisited, bool force,
                             const KS50::str& location);
    // The id a new call takes: above every id the counter gave and the game
    // state holds.
    uint32_t NextCallId();

    // Particles and animations.
    void SpawnParticles(float x, float y, uint32_t layer, const KS50::str& file, uint32_t duration,
                        uint32_t stay);
    void ShowInterestingParticles(uint32_t kind);
    void StopAnimation(const KS50::str& animation, const KS50::str& manager);
    // Particles at the first bound set of the item's state (0: its current
    // one), on the layer of that set's surface, while a gameplay surface is
    // active.
    void SpawnParticlesOnItem(LogicalItem* item, uint32_t state, const KS50::str& file, uint32_t duration,
                              uint32_t stay);

    // The effect family (EffectBindings.cpp).
    // The location's info window, once unless forced; without one the
    // search's clock resumes.
    void ShowInfoWindow(const KS50::str& name, bool markVisited, bool force, const KS50::str& location);

    // The HUD, guide, dialog and progress family (HudBindings.cpp).
    // Forgets the round item list of the area.
    void EndRound(const KS50::str& area);
    // The three dialogs the API opens on the dialogue layer.
    SceneDialogs& GetDialogs();

    // The visual-set family (VisualSetBindings.cpp).
    // The set's picture's place, else the text centre of its first item with
    // a text, else the screen's centre; the screen's centre without the set.
    KS50::TVec2 GetVisualSetCenter(const KS50::str& name, uint32_t layer);
    // Freezes the set of the active surface where its position animations
    // have brought it; null (and nothing done) without a set whose first
    // item has a picture or a text.
    VisualItemSet* ClearMovements(const KS50::str& name);

private:
    bool mouseHeld = false;
    uint32_t mouseDownTime = 0;
    PuzzleLogicalSequence* sequence;
    uint32_t lastCallId = 0;
    OwnedScriptGlobals globals;
    // Made on first use; shared so that this header needs only its name.
    std::shared_ptr<SceneDialogs> dialogs;
};

}  // namespace lantern_works
