/*
 * Plays a list of timed keys as one changing three-part value and fires a key's actions when an
 * update lands on it. The keys come from code, from a plain table or from a table of frame ranges,
 * which is turned into the same kind of list. Update advances the sequencer, scales its progress
 * to the total time, finds the current key and blends towards the next. Entering a key can play a
 * sound, start an effect and steer other animations by name through the registry. The Make
 * functions build an animation and, except for splines, register it.
 */
#include "engine/visualitem/KeyedAnimation.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "core/lua/TLuaTable.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/LuaReaders.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/ParticlesEffect.h"

using KS50::str;
using KS50::TLuaTable;
using KS50::TVec2;
using KS50::TVec3;

namespace lantern_works {

namespace {

const char kMalformedEntry[] = "Animation table contains malformed entry";

// Whether the field is there at all, whatever its value.
bool HasField(const TLuaTable& table, const char* name) {
    // A field that is found leaves its value on the Lua stack, so it has to be popped to keep the
    // stack balanced.
    if (!table.PushField(name)) return false;
    lua_pop(table.GetState(), 1);
    return true;
}

// The strings of entries 1 .. length of the list under name, in order.
std::vector<str> ReadNameList(TLuaTable& table, const char* name) {
    std::vector<str> names;
    // A missing list gives an empty vector, so an entry has to name only the actions it uses.
    std::unique_ptr<TLuaTable> list(table.GetTable(name));
    if (!list) return names;
    const unsigned length = list->GetLength();
    names.reserve(length);
    for (unsigned i = 1; i <= length; ++i) names.push_back(list->GetString(static_cast<double>(i), str()));
    return names;
}

// The sound, name and command lists an entry gives its (first) key.
void ReadKeyActions(TLuaTable& entry, KeyedAnimation::Key& key) {
    // action_run is not among these: ReadKeys reads it itself, so the entries of an extended
    // animation run no scripts.
    key.sound = entry.GetString("sound", str());
    key.name = entry.GetString("name", str());
    key.pauseList = ReadNameList(entry, "action_pause");
    key.resumeList = ReadNameList(entry, "action_resume");
    key.playList = ReadNameList(entry, "action_play");
    key.useList = ReadNameList(entry, "action_use");
    key.unuseList = ReadNameList(entry, "action_unuse");
    std::unique_ptr<TLuaTable> seeks(entry.GetTable("action_seek"));
    if (seeks) ReadSeekActions(*seeks, key.seekList);
}

uint32_t AddSaturating(uint32_t a, uint32_t b) {
    // Compares against the room left above a, because a + b could already have wrapped round.
    // 4294967290 + 10 gives 4294967295.
    return b > std::numeric_limits<uint32_t>::max() - a ? std::numeric_limits<uint32_t>::max() : a + b;
}

// Which of the curve fields a key entry held.
struct CurveFields {
    // Presence is kept apart from the value because a zero means something: init_velocity = 0 asks
    // for a start from rest, while leaving it out asks for steady motion.
    bool curve = false;
    bool acceleration = false;
    bool velocity = false;
    double curvePercent = 0;
};

// Completes the segment from previous to next. A curve makes the motion
// cover exactly the segment's length: u + a / 2 = length.
void CompleteSegment(KeyedAnimation::Key& previous, const KeyedAnimation::Key& next, const CurveFields& fields) {
    // Works on the earlier key, since a segment's length is known only once its end has been read.
    // The last key therefore never gets a segment.
    previous.dx = next.x - previous.x;
    previous.dy = next.y - previous.y;
    previous.dz = next.z - previous.z;
    const float length = std::sqrt(previous.dx * previous.dx + previous.dy * previous.dy + previous.dz * previous.dz);
    previous.length = length;
    if (fields.curve) {
        // The percentage sets how much of the length comes from acceleration. With length 100 and
        // a curve of 50, a is 100 and u is 50, and 50 + 100 / 2 covers the 100. At 0 the
        // acceleration vanishes and Update takes its straight blend.
        previous.u = 0.0f;
        previous.a = 2.0f * length;
        previous.a = static_cast<float>(fields.curvePercent / 100.0) * previous.a;
        previous.u = length - previous.a / 2.0f;
        return;
    }
    // The given value fixes the other one. Over a length of 100, a velocity of 20 makes a 160, and
    // an acceleration of 40 makes u 80. With neither field both stay 0, which Update treats as
    // steady motion.
    if (fields.velocity) previous.a = 2.0f * (length - previous.u);
    if (fields.acceleration) previous.u = length - previous.a / 2.0f;
}

KeyedAnimation::Key ValueKey(uint32_t time, const TVec3& value) {
    // Sets only time and value; everything else keeps the defaults of Key.
    KeyedAnimation::Key key;
    key.time = time;
    key.x = value.x;
    key.y = value.y;
    key.z = value.z;
    return key;
}

}  // namespace

// The names are matched exactly, and a type outside the list is a fatal error rather than a
// fallback.
AnimationType::Type AnimationTypeFromString(const str& type) {
    static const struct {
        const char* name;
        AnimationType::Type type;
    } kTypes[] = {{"animation", AnimationType::atAnimation},
                  {"animation_extended", AnimationType::atAnimationExtended},
                  {"position", AnimationType::atPosition},
                  {"rotation", AnimationType::atRotation},
                  {"scale", AnimationType::atScale},
                  {"transparency", AnimationType::atTransparency},
                  {"tint", AnimationType::atTint},
                  {"texture", AnimationType::atTexture}};
    for (const auto& entry : kTypes) {
        if (type == entry.name) return entry.type;
    }
    RaiseFatalError(str::getFormatted("Unknown animation %s", type));
}

KeyedAnimation::KeyedAnimation(const Key* keys, uint32_t count, const Sequencer::Ptr& sequencer, const str& name,
                               const TVec2& pivot, uint32_t frameCount)
    : mKeys(keys, keys + count), mFrameCount(frameCount), mSequencer(sequencer), mName(name), mPivot(pivot) {
    // The keys must already be in ascending order of time; unlike ReadKeys, this constructor does
    // not check them. The last one sets the total time, and without keys Update gives (0, 0, 0).
    if (!mKeys.empty()) mTotalTime = mKeys.back().time;
    Update();
}

KeyedAnimation::KeyedAnimation(TLuaTable& table, const Sequencer::Ptr& sequencer, EffectList* ownerEffects)
    : mSequencer(sequencer), mOwnerEffects(ownerEffects) {
    ReadKeys(table);
}

KeyedAnimation::KeyedAnimation(TLuaTable& table, const Sequencer::Ptr& sequencer, const str& type,
                               EffectList* ownerEffects, float defaultFramerate)
    : mDefaultFramerate(defaultFramerate > 0.0f ? defaultFramerate : 30.0f),
      mSequencer(sequencer),
      mOwnerEffects(ownerEffects) {
    // The frame rate is replaced by 30 when it is not positive, because ReadExtended divides 1000
    // by it.
    ReadExtended(table, type);
}

KeyedAnimation::~KeyedAnimation() = default;

void KeyedAnimation::ReadKeys(TLuaTable& table) {
    const unsigned count = table.GetLength();
    // All keys are created at once, so the references to the current and the previous key stay
    // valid through the loop.
    mKeys.assign(count, Key());
    // Values become positions, scales and angles: checked as item positions are.
    const str name = table.GetString("animation_name", "undefined");
    // The message names the animated set when the animation has no name.
    const str named = table.GetString("animation_name", table.GetString("name", "undefined"));
    const auto finite = [&](TLuaTable& entry, const char* key) {
        return ReadFiniteNumber(entry, key, 0, named);
    };
    // The curve fields of an entry describe the motion that starts at it, so they wait here until
    // the next entry supplies the end point.
    CurveFields previousFields;
    for (unsigned i = 0; i < count; ++i) {
        std::unique_ptr<TLuaTable> entry(table.GetTable(static_cast<double>(i + 1)));
        if (!entry) RaiseFatalError(kMalformedEntry);
        Key& key = mKeys[i];

        const double time = entry->GetNumber("time", 0);
        if (time < 0) {
            RaiseFatalError(str::getFormatted("Animation key can not have negative time %u", SaturateToInt(time)));
        }
        key.time = SaturateToUnsigned(time);
        key.x = static_cast<float>(finite(*entry, "x"));
        key.y = static_cast<float>(finite(*entry, "y"));
        key.z = static_cast<float>(finite(*entry, "z"));
        if (std::unique_ptr<TLuaTable> effect{entry->GetTable("particle_effect")}) {
            key.effect = MakeParticlesEffectFromTable(*effect);
        }

        CurveFields fields;
        fields.curve = HasField(*entry, "acc_curve");
        fields.curvePercent = finite(*entry, "acc_curve");
        fields.acceleration = HasField(*entry, "acceleration");
        fields.velocity = HasField(*entry, "init_velocity");
        const double acceleration = finite(*entry, "acceleration");
        const double velocity = finite(*entry, "init_velocity");
        // Either value follows from the other and the segment's length, so two non-zero ones could
        // contradict each other. A zero beside a non-zero value passes.
        if (acceleration != 0 && velocity != 0) {
            RaiseFatalError(
                str::getFormatted("%s - both values set 'acceleration' and 'init_velocity'", kMalformedEntry));
        }
        key.a = static_cast<float>(acceleration);
        key.u = static_cast<float>(velocity);
        ReadKeyActions(*entry, key);
        key.runList = ReadNameList(*entry, "action_run");

        if (i > 0) {
            Key& previous = mKeys[i - 1];
            CompleteSegment(previous, key, previousFields);
            // Equal times are allowed and make a jump: Update picks the later of the two keys. A
            // falling time would break its search from the end.
            if (key.time < previous.time) {
                RaiseFatalError(str::getFormatted("Times of animation keys %u %u do not form increasing sequence %u > %u",
                                                  i - 1, i, previous.time, key.time));
            }
        }
        previousFields = fields;
        mTotalTime = key.time;
    }
    // A longer duration rests on the last key. With that key at 1000 and an override of 2000,
    // progress 0.5 reaches it and the value then stays until the end.
    mTotalTime = GetNumber<unsigned>(table, "duration_override", mTotalTime, mTotalTime, 4294967295u);
    mName = name;
    mUsed = table.GetBool("start_used", true);
    // Runs after mUsed has been read, since Update does nothing for an unused animation.
    Update();
}

void KeyedAnimation::ReadExtended(TLuaTable& table, const str& type) {
    if (!(type == "animation_extended")) RaiseFatalError(str::getFormatted("Type %s not implemented", type));
    mName = table.GetString("animation_name", "undefined");
    mUsed = table.GetBool("start_used", true);
    const unsigned count = table.GetLength();
    // Each entry becomes two keys, at 2i and 2i + 1, one for its first and one for its last frame.
    mKeys.assign(size_t{count} * 2, Key());
    uint32_t total = 0;
    for (unsigned i = 0; i < count; ++i) {
        std::unique_ptr<TLuaTable> entry(table.GetTable(static_cast<double>(i + 1)));
        if (!entry) RaiseFatalError(kMalformedEntry);

        // The default of -1 makes a missing frame_start fail the check below, while a missing
        // frame_end means a single frame.
        const double frameStart = entry->GetNumber("frame_start", -1);
        if (frameStart < 0) {
            RaiseFatalError(str::getFormatted(
                "Animation frame_start must be presented and can not have negative value %u", SaturateToInt(frameStart)));
        }
        const double frameEnd = entry->GetNumber("frame_end", frameStart);
        if (frameEnd < 0) {
            RaiseFatalError(
                str::getFormatted("Animation frame_end can not have negative value %u", SaturateToInt(frameEnd)));
        }
        // The direction is added to the span to count frames: 3 to 7 gives 4 + 1 = 5, and the
        // backward run 7 to 3 gives 4 - 1 = 3.
        const double direction = frameEnd < frameStart ? -1.0 : 1.0;
        const double span = std::fabs(frameEnd - frameStart);
        // A backward run of one step would have no frames at all, and its
        // keys a value of span / 0.
        const uint32_t frames = std::max<uint32_t>(SaturateToUnsigned(span + direction), 1);

        uint32_t duration =
            SaturateToUnsigned(entry->GetNumber("duration", (1000.0f / mDefaultFramerate) * static_cast<float>(frames)));
        // A positive local_framerate wins over both duration and the default rate: 5 frames at 10
        // per second take 500 ms.
        const double localRate = entry->GetNumber("local_framerate", 0);
        if (localRate > 0) {
            duration = SaturateToUnsigned((1000.0f / static_cast<float>(localRate)) * static_cast<float>(frames));
        }

        // x carries the frame, y the span divided by the frames and z the lowest frame. y and z
        // are the same in both keys of an entry, so blending leaves them unchanged.
        const float perFrame = static_cast<float>(span) / static_cast<float>(frames);
        const float lowest = static_cast<float>(std::min(frameStart, frameEnd));
        Key& first = mKeys[size_t{i} * 2];
        first = ValueKey(total, TVec3(static_cast<float>(frameStart), perFrame, lowest));
        ReadKeyActions(*entry, first);
        const uint32_t start = total;
        // With an entry of 500 ms its keys stand at 0 and 499 and the next entry starts at 500.
        // Time is counted in whole milliseconds, so no update falls between 499 and 500 and the
        // end frame never blends into the next entry's start.
        total = AddSaturating(total, duration);
        // The second key ends the entry one millisecond before the next
        // begins; an entry of no time has both keys at its start.
        mKeys[size_t{i} * 2 + 1] =
            ValueKey(total > start ? total - 1 : start, TVec3(static_cast<float>(frameEnd), perFrame, lowest));
    }
    // The total is one more than the time of the last key unless the last entry takes no time, so
    // a finished animation rests on its end frame.
    mTotalTime = total;
    Update();
}

void ReadSeekActions(TLuaTable& list, std::vector<KeyedAnimation::KeyAction>& actions) {
    const unsigned length = list.GetLength();
    for (unsigned i = 1; i <= length; ++i) {
        std::unique_ptr<TLuaTable> entry(list.GetTable(static_cast<double>(i)));
        if (!entry) RaiseFatalError(kMalformedEntry);
        KeyedAnimation::KeyAction action;
        action.animationName = GetRequiredString(*entry, "animation_name", "Please specify animation name in seek action");
        const double progress = entry->GetNumber("progress", -1);
        action.keyName = entry->GetString("key", str());
        // A progress of 0 or more wins even when a key is named too; a negative one counts as not
        // given. With neither, the entry is a fatal error. Results are appended, so what actions
        // already holds stays.
        if (progress >= 0) {
            action.progress = static_cast<float>(progress);
        } else if (action.keyName.byteLength() > 0) {
            action.byKey = true;
        } else {
            RaiseFatalError("Please specify seek position. Use \"progress\" or \"key\"");
        }
        actions.push_back(action);
    }
}

void KeyedAnimation::Update(bool silent) {
    // An unused animation does not advance its sequencer either, so its value stands still.
    if (!mUsed) return;
    mSequencer->Update();
    if (mKeys.empty()) {
        mValue = TVec3(0, 0, 0);
        return;
    }
    // Progress is scaled by the total time, so key times are relative: the sequencer alone decides
    // how long the run really takes.
    const uint32_t t = SaturateToUnsigned(static_cast<float>(mTotalTime) * mSequencer->GetProgress());
    // Before the first key its value is held, but the key is not entered and its actions wait
    // until its time is reached.
    if (t < mKeys.front().time) {
        mValue = TVec3(mKeys.front().x, mKeys.front().y, mKeys.front().z);
        return;
    }
    // Scanning from the end finds the last key reached, and a finished
    // animation at once.
    size_t k = mKeys.size() - 1;
    while (mKeys[k].time > t) --k;
    // Actions fire only when the key changes, and only for the key this update lands on; keys
    // jumped over in a long step stay silent. A silent update still records the key, so its
    // actions are not made up for by the next normal update.
    if (static_cast<int32_t>(k) != mCurrentKey) {
        if (!silent) EnterKey(mKeys[k]);
        mCurrentKey = static_cast<int32_t>(k);
    }

    const Key& key = mKeys[k];
    if (k + 1 == mKeys.size()) {
        mValue = TVec3(key.x, key.y, key.z);
        return;
    }
    const Key& next = mKeys[k + 1];
    // next is later than t and key is not, so the divisor is never 0, even where several keys
    // share a time.
    const float q = static_cast<float>(t - key.time) / static_cast<float>(next.time - key.time);
    if (!(key.a == 0.0f)) {
        // Along the straight line to the next key, s(q) = u q + a q^2 / 2.
        const float distance = q * key.u + key.a * 0.5f * q * q;
        // Turns the distance into a share of the segment. With length 100, u = 50 and a = 100, q =
        // 0.5 gives 25 + 12.5 = 37.5, so the value stands at 0.375 of the way. A segment of no
        // length stays on its key.
        const float scale = key.length == 0.0f ? 0.0f : distance / key.length;
        mValue = TVec3(key.x + key.dx * scale, key.y + key.dy * scale, key.z + key.dz * scale);
    } else {
        mValue = TVec3(key.x + (next.x - key.x) * q, key.y + (next.y - key.y) * q, key.z + (next.z - key.z) * q);
    }
}

void KeyedAnimation::EnterKey(const Key& key) {
    if (key.sound.byteLength() > 0) PlaySoundFromDatabase(key.sound, false, 1.0f, 0, 0);
    // The key keeps one effect object and hands it over on each entry, so an effect still in the
    // list is started again instead of being added twice. Without an owner list the effect is left
    // out.
    if (mOwnerEffects && key.effect) mOwnerEffects->AddEffect(key.effect);
    AnimationRegistry& registry = AnimationRegistry::GetInstance();
    // The lists run in a fixed order and the later one has the last word: a name in both the pause
    // and the resume list is resumed last, and one in both the use and unuse lists ends unused.
    for (const str& name : key.pauseList) registry.PauseAnimation(name);
    for (const str& name : key.resumeList) registry.ResumeAnimation(name);
    for (const str& name : key.playList) registry.StartAnimation(name);
    for (const str& name : key.useList) registry.SetAnimationUsed(name, true);
    for (const str& name : key.unuseList) registry.SetAnimationUsed(name, false);
    for (const str& statement : key.runList) registry.RunScript(statement);
    // Seeks come after the starts, so an animation that is started and sought by the same key gets
    // its seek last.
    for (const KeyAction& seek : key.seekList) {
        if (seek.byKey) {
            registry.SeekAnimationToKey(seek.animationName, seek.keyName);
        } else {
            registry.SeekAnimation(seek.animationName, seek.progress);
        }
    }
    // Only a named key raises the event, and by then the key's other actions have been carried
    // out.
    if (key.name.byteLength() > 0) {
        FireEvent<const KeyedAnimationEventArg&>(mKeyEvent, KeyedAnimationEventArg{mName, key.name});
    }
    if (key.stop) mStop = true;
}

void KeyedAnimation::SeekToKey(const str& keyName) {
    // The first key of that name wins, and an unknown name leaves the sequencer as it is. A key at
    // 300 of 1200 sets progress 0.25; value and current key follow at the next Update.
    for (const Key& key : mKeys) {
        if (!(key.name == keyName)) continue;
        // With every key at time 0 there is no time to divide.
        mSequencer->SetProgress(mTotalTime == 0 ? 0.0f
                                                : static_cast<float>(key.time) / static_cast<float>(mTotalTime));
        return;
    }
}

void KeyedAnimation::SetPivot(int32_t x, int32_t y) { mPivot = TVec2(static_cast<float>(x), static_cast<float>(y)); }

void KeyedAnimation::SetClock(ClockStack::ClockType type) { mSequencer->SetClock(type); }

bool KeyedAnimation::HasActions() const {
    // Counts the pause, resume, play, seek and run lists. A key that has only a sound, an effect,
    // a name or use and unuse lists does not make this true.
    return std::any_of(mKeys.begin(), mKeys.end(), [](const Key& key) {
        return !key.pauseList.empty() || !key.resumeList.empty() || !key.playList.empty() || !key.seekList.empty() ||
               !key.runList.empty();
    });
}

KeyedAnimation::Ptr MakeKeyedAnimation(const KeyedAnimation::Key* keys, uint32_t count,
                                       const Sequencer::Ptr& sequencer, const str& name) {
    KeyedAnimation::Ptr animation(new KeyedAnimation(keys, count, sequencer, str()));
    // The name is set before Register, so the registry receives an animation that is already
    // named.
    animation->SetName(name);
    AnimationRegistry::GetInstance().Register(animation);
    return animation;
}

KeyedAnimation::Ptr MakeKeyedAnimationWithPivot(const KeyedAnimation::Key* keys, uint32_t count, const TVec2& pivot,
                                                uint32_t frameCount, const Sequencer::Ptr& sequencer,
                                                const str& name) {
    KeyedAnimation::Ptr animation(new KeyedAnimation(keys, count, sequencer, name, pivot, frameCount));
    AnimationRegistry::GetInstance().Register(animation);
    return animation;
}

KeyedAnimation::Ptr MakeLinearAnimation(const TVec3& from, const TVec3& to, const Sequencer::Ptr& sequencer) {
    // The 10 is only a scale, as the sequencer sets the real duration. Key time is whole, so the
    // value moves in tenths of the way.
    const KeyedAnimation::Key keys[] = {ValueKey(0, from), ValueKey(10, to)};
    return MakeKeyedAnimation(keys, 2, sequencer, str());
}

KeyedAnimation::Ptr MakeRampAnimation(uint32_t duration) {
    // All three parts rise together from 0 to 1. With a duration of 0 both keys stand at time 0
    // and the later one wins, so the value is 1 at once.
    const KeyedAnimation::Key keys[] = {ValueKey(0, TVec3(0, 0, 0)), ValueKey(duration, TVec3(1, 1, 1))};
    return MakeKeyedAnimation(keys, 2, MakeBasicSequencer(duration, 0, true, false), str());
}

KeyedAnimation::Ptr MakeHoldFadeAnimation(uint32_t hold, uint32_t fade) {
    // With a hold of 500 and a fade of 250 the keys stand at 0, 500 and 750, and at 625 the value
    // is 0.5.
    const KeyedAnimation::Key keys[] = {ValueKey(0, TVec3(1, 1, 1)), ValueKey(hold, TVec3(1, 1, 1)),
                                        ValueKey(hold + fade, TVec3(0, 0, 0))};
    // Without a hold the first key would only repeat the second; without a
    // fade the value stays 1.
    const KeyedAnimation::Key* first = hold == 0 ? keys + 1 : keys;
    // Two keys are taken either from the start or, without a hold, from the second on. With hold
    // and fade both 0 the pair shares time 0 and the last key wins, giving 0.
    const uint32_t count = hold == 0 || fade == 0 ? 2 : 3;
    return MakeKeyedAnimation(first, count, MakeBasicSequencer(hold + fade, 0, true, false), str());
}

KeyedAnimation::Ptr MakeFrameRunAnimation(const TVec2& pivot, uint32_t frames, uint32_t duration,
                                          const Sequencer::Ptr& sequencer) {
    const float n = static_cast<float>(frames);
    // x climbs evenly from 0 and equals the frame count only at the very end: with 8 frames over
    // 800 it is 4 at 400.
    const KeyedAnimation::Key keys[] = {ValueKey(0, TVec3(0, 0, 0)), ValueKey(duration, TVec3(n, 0, 0))};
    return MakeKeyedAnimationWithPivot(keys, 2, pivot, frames, sequencer, str());
}

KeyedAnimation::Ptr MakeConstantFrameAnimation(const TVec2& pivot, uint32_t frames, uint32_t duration,
                                               const Sequencer::Ptr& sequencer) {
    const float n = static_cast<float>(frames);
    // Both keys hold the same x, so the animation only lasts its duration while x stays at the
    // frame count.
    const KeyedAnimation::Key keys[] = {ValueKey(0, TVec3(n, 0, 0)), ValueKey(duration, TVec3(n, 0, 0))};
    return MakeKeyedAnimationWithPivot(keys, 2, pivot, frames, sequencer, str());
}

TVec3 GetControlPoint(const std::vector<TVec3>& points, int64_t index) {
    // Indexes outside the list give the nearest end point: -3 gives the first and the size gives
    // the last. The list must not be empty, which MakeSplineAnimation makes sure of before
    // calling.
    const int64_t last = static_cast<int64_t>(points.size()) - 1;
    return points[static_cast<size_t>(std::max<int64_t>(0, std::min(index, last)))];
}

KeyedAnimation::Ptr MakeSplineAnimation(const std::vector<TVec3>& points, uint32_t samples,
                                        const Sequencer::Ptr& sequencer) {
    if (points.empty()) return KeyedAnimation::Ptr();
    const int64_t n = static_cast<int64_t>(points.size());
    std::vector<KeyedAnimation::Key> keys;
    // One run of samples for each j from 0 to n, plus the closing key: 4 points with 20 samples
    // make 101 keys.
    keys.reserve(static_cast<size_t>(samples) * (points.size() + 1) + 1);
    for (int64_t j = 0; j <= n; ++j) {
        // The window of four points slides past both ends, where the end points repeat. At j = 0
        // all four are the first point, so the curve rests there for one run of samples.
        const TVec3 p0 = GetControlPoint(points, j - 3);
        const TVec3 p1 = GetControlPoint(points, j - 2);
        const TVec3 p2 = GetControlPoint(points, j - 1);
        const TVec3 p3 = GetControlPoint(points, j);
        for (uint32_t i = 0; i < samples; ++i) {
            const float d = static_cast<float>(i) / static_cast<float>(samples);
            // Weights of a uniform cubic B-spline. They add up to 1, at d = 0 being 1/6, 4/6, 1/6
            // and 0, so the curve is drawn towards the inner points without having to pass through
            // them.
            const float b0 = (1 - d) * (1 - d) * (1 - d) / 6;
            const float b1 = (3 * d * d * d - 6 * d * d + 4) / 6;
            const float b2 = (-3 * d * d * d + 3 * d * d + 3 * d + 1) / 6;
            const float b3 = d * d * d / 6;
            const TVec3 value(b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                              b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y,
                              b0 * p0.z + b1 * p1.z + b2 * p2.z + b3 * p3.z);
            // Keys stand 10 apart, so the time follows from the number already stored and stays
            // ascending.
            keys.push_back(ValueKey(static_cast<uint32_t>(10 * keys.size()), value));
        }
    }
    // The last run of samples ends short of the last point, so a closing key puts the end exactly
    // on it. With samples 0 this is the only key.
    keys.push_back(ValueKey(static_cast<uint32_t>(10 * keys.size()), points.back()));
    // Not handed to the registry, unlike the results of the other Make functions, so the key
    // actions of other animations cannot count on reaching it by name.
    return KeyedAnimation::Ptr(
        new KeyedAnimation(keys.data(), static_cast<uint32_t>(keys.size()), sequencer, str()));
}

KeyedAnimation::Ptr MakeKeyedAnimationFromTable(TLuaTable& table, const Sequencer::Ptr& sequencer,
                                                EffectList* ownerEffects) {
    // Registered only once the table has been read in full, so the registry does not see a
    // half-built animation.
    KeyedAnimation::Ptr animation(new KeyedAnimation(table, sequencer, ownerEffects));
    AnimationRegistry::GetInstance().Register(animation);
    return animation;
}

KeyedAnimation::Ptr MakeExtendedAnimation(TLuaTable& table, const Sequencer::Ptr& sequencer, const str& type,
                                          EffectList* ownerEffects, float defaultFramerate) {
    // Any type other than "animation_extended" is a fatal error while the table is read, before
    // anything is registered.
    KeyedAnimation::Ptr animation(new KeyedAnimation(table, sequencer, type, ownerEffects, defaultFramerate));
    AnimationRegistry::GetInstance().Register(animation);
    return animation;
}

}  // namespace lantern_works
