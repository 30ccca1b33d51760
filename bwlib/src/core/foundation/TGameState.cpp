#include "core/foundation/TGameState.h"

#include "core/foundation/TPlatform.h"
#include "core/sound/TSoundManager.h"

KS50::str TGameStateHandler::OnGetState(const KS50::str& key, const KS50::str& value) {
    (void)key;
    return value;
}

namespace KS50 {

namespace {

TGameState* gInstance = nullptr;
bool gDestroying = false;

bool StartsWithIncrement(const str& key) {
    const char* bytes = key.c_str();
    return bytes[0] == '+' && bytes[1] == '+';
}

}  // namespace

TGameState* TGameState::GetInstance() {
    if (!gInstance && !gDestroying && TPlatform::GetInstance()) gInstance = new TGameState();
    return gInstance;
}

void TGameState::DestroyInstance() {
    // A handler's Finish may still read or write the store, or ask to destroy it again.
    if (!gInstance || gDestroying) return;
    gDestroying = true;
    delete gInstance;
    gInstance = nullptr;
    gDestroying = false;
}

TGameState::TGameState() { BindScriptFunctions(); }

TGameState::~TGameState() {
    // Each handler leaves the list before it finishes, so writes made from
    // Finish reach only the handlers still alive.
    while (!mHandlers.empty()) {
        TGameStateHandler* handler = mHandlers.front();
        mHandlers.erase(mHandlers.begin());
        handler->Finish();
        delete handler;
    }
}

void TGameState::AddHandler(TGameStateHandler* handler) {
    if (!handler) {
        LogLine("TGameState::AddHandler called with a null handler");
        return;
    }
    mHandlers.push_back(handler);
}

str TGameState::GetState(const str& key) {
    str value = mRecord.mStates[key];
    // By index: a handler may add another while it is being asked.
    for (size_t i = 0; i < mHandlers.size(); ++i) value = mHandlers[i]->OnGetState(key, value);
    return value;
}

void TGameState::SetState(const str& key, const str& value) {
    str name = key;
    str newValue = value;
    if (StartsWithIncrement(key)) {
        name = key.substr(2);
        // Widened so that the largest stored number still goes one up.
        long next = static_cast<long>(GetState(name).toInt()) + 1;
        newValue = str::getFormatted("%ld", next);
    }

    str oldValue;
    auto found = mRecord.mStates.find(name);
    if (found != mRecord.mStates.end()) {
        oldValue = found->second;
        found->second = newValue;
    } else {
        mRecord.mStates.emplace(name, newValue);
    }

    for (size_t i = 0; i < mHandlers.size(); ++i) {
        if (mHandlers[i]->OnSetState(name, newValue)) return;
    }
    if (name == "mute") ApplyMute(oldValue, newValue);
}

void TGameState::ApplyMute(const str& oldValue, const str& newValue) {
    bool muteNow = newValue.toInt() != 0;
    bool mutedBefore = oldValue.toInt() != 0;
    TSoundManager* sound = TSoundManager::GetInstance();
    if (muteNow && !mutedBefore) {
        if (!sound) return;
        mRecord.mRememberedVolume = sound->GetVolumeUnlocked(-1);
        mRecord.mHaveRemembered = true;
        sound->SetMasterVolume(0.0f);
    } else if (!muteNow && mutedBefore) {
        // Restore only a volume this store took away: when the mute was
        // consumed by a handler or came before the sound manager, the volume
        // was never touched and must not be set to 0 now.
        if (sound && mRecord.mHaveRemembered) sound->SetMasterVolume(mRecord.mRememberedVolume);
        mRecord.mRememberedVolume = 0.0f;
        mRecord.mHaveRemembered = false;
    }
}

void TGameState::SetStateInt(const str& key, int value) { SetState(key, str::getFormatted("%d", value)); }

bool TGameState::QueryMuteGame() {
    for (size_t i = 0; i < mHandlers.size(); ++i) {
        if (mHandlers[i]->QueryMuteGame()) return true;
    }
    return GetState("mute").toInt() != 0;
}

bool TGameState::QueryRestartMode() {
    for (size_t i = 0; i < mHandlers.size(); ++i) {
        if (mHandlers[i]->QueryRestartMode()) return true;
    }
    return false;
}

bool TGameState::QueryJumpToMenu() {
    for (size_t i = 0; i < mHandlers.size(); ++i) {
        if (mHandlers[i]->QueryJumpToMenu()) return true;
    }
    return false;
}

}  // namespace KS50
