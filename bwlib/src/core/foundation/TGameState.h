#pragma once

#include <map>
#include <vector>

#include "core/foundation/str.h"

// A listener of the game-state store: sees every write first, may filter every
// read and answers the game's questions to the engine. The store owns it.
class TGameStateHandler {
public:
    virtual ~TGameStateHandler() = default;

    // True consumes the write: later handlers and the store's own reaction skip it.
    virtual bool OnSetState(const KS50::str& key, const KS50::str& value) = 0;
    // The text to report instead of value.
    virtual KS50::str OnGetState(const KS50::str& key, const KS50::str& value);
    virtual bool QueryRestartMode() { return false; }
    virtual bool QueryJumpToMenu() { return false; }
    virtual bool QueryMuteGame() { return false; }
    // Reserved for the game; the store never asks it.
    virtual bool QueryReserved() { return false; }
    // Called once by the store just before it deletes the handler.
    virtual void Finish() { mFinished = true; }

    bool IsFinished() const { return mFinished; }

protected:
    bool mFinished = false;
};

namespace KS50 {

// The named game-state values shared by the engine, the scripts and the
// handlers. One instance, living only while the platform facade exists. Main thread only.
class TGameState {
public:
    // Creates the store on the first call made while the facade exists; null otherwise.
    static TGameState* GetInstance();
    // Finishes and deletes every handler, then the values.
    static void DestroyInstance();

    virtual ~TGameState();
    TGameState(const TGameState&) = delete;
    TGameState& operator=(const TGameState&) = delete;

    // Takes ownership.
    void AddHandler(TGameStateHandler* handler);

    // An absent key is stored empty first; the handlers may filter the answer.
    str GetState(const str& key);
    // A key written "++name" sets name to its current number plus one.
    void SetState(const str& key, const str& value);
    void SetStateInt(const str& key, int value);

    bool QueryMuteGame();
    bool QueryRestartMode();
    bool QueryJumpToMenu();

private:
    TGameState();
    // GetState, _SetState, QueryMuteGame, QueryRestartMode and
    // QueryJumpToMenu in the window script (TGameStateLua.cpp).
    static void BindScriptFunctions();
    void ApplyMute(const str& oldValue, const str& newValue);

    struct TRecord {
        std::map<str, str> mStates;
        // The master volume from before "mute" silenced the game.
        float mRememberedVolume = 0.0f;
        bool mHaveRemembered = false;
    };
    TRecord mRecord;
    std::vector<TGameStateHandler*> mHandlers;
};

}  // namespace KS50
