/*
 * Runs a particle effect described in Lua. The script allocates record members and fills an init
 * stream and an animation stream with instructions, which C++ then runs over the particles. Bind
 * readies the script and the renderer's own members, Load runs a description, and Update calls the
 * script's update function before animating the live particles. Streams run through a plan over
 * batches where one can be prepared, otherwise particle by particle. Systems own their script or
 * share a single one, so the bound globals are aimed at the right system around Load and Update.
 */
#include "core/particles/TLuaParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <list>
#include <lua.hpp>
#include <new>

#include "core/assets/TAssetManager.h"
#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"
#include "core/lua/LuaState.h"
#include "core/lua/TScript.h"
#include "core/lua/TScriptCode.h"
#include "core/particles/ParticleLuaBindings.h"
#include "core/particles/T2dParticleRenderer.h"
#include "core/particles/TParticleCollection.h"
#include "core/particles/TParticlePlan.h"
#include "core/texture/TTexture.h"
#include "particles_bc.h"

namespace KS50 {

namespace {

constexpr char kMemberChunkName[] = "TLuaParticleSystem ParticleRenderer init string";

// Shared-script mode: one state for every system, with its own binding
// target. Main thread only.
struct TSharedScript {
    TScript* script = nullptr;
    int users = 0;
    TParticleGlobals globals;
};
TSharedScript gShared;
int32_t gNextSystemNumber = 0;

// The bound functions act on one system for a while, then on the one before.
class TTargetScope {
public:
    TTargetScope(TParticleGlobals* globals, TLuaParticleSystem* system)
        : mGlobals(globals), mPrevious(globals->system) {
        globals->system = system;
    }
    ~TTargetScope() { mGlobals->system = mPrevious; }
    TTargetScope(const TTargetScope&) = delete;
    TTargetScope& operator=(const TTargetScope&) = delete;

private:
    TParticleGlobals* mGlobals;
    TLuaParticleSystem* mPrevious;
};

// Loaded (waiting for it when it never was) and not failed.
bool IsUsable(const boost::shared_ptr<TAsset>& asset) {
    if (!asset) return false;
    if (asset->GetLoadState() == TAsset::kNotLoaded) asset->Load();
    return asset->GetLoadState() != TAsset::kLoadFailed;
}

}  // namespace

// operandWidths points either into the instruction's own inlineWidths or at storage elsewhere. A
// plain member copy would leave the first kind pointing into the source, which dangles once a
// growing stream moves its instructions.
TLuaParticleSystem::PInstruction::PInstruction(const PInstruction& other)
    : function(other.function), operandWidths(inlineWidths), operandCount(other.operandCount) {
    std::memcpy(inlineWidths, other.inlineWidths, sizeof(inlineWidths));
    if (other.operandWidths != other.inlineWidths) operandWidths = other.operandWidths;
}

TLuaParticleSystem::PInstruction& TLuaParticleSystem::PInstruction::operator=(const PInstruction& other) {
    function = other.function;
    operandCount = other.operandCount;
    std::memcpy(inlineWidths, other.inlineWidths, sizeof(inlineWidths));
    operandWidths = other.operandWidths == other.inlineWidths ? inlineWidths : other.operandWidths;
    return *this;
}

// Bind comes last: it runs the renderer's member script and lets it allocate, which needs the
// renderer, the collection and the sharing choice in place.
TLuaParticleSystem::TLuaParticleSystem(TParticleRenderer* renderer)
    : mRenderer(renderer), mCollection(new TParticleCollection()) {
    mInitPlan.reset(new TParticlePlan());
    mAnimPlan.reset(new TParticlePlan());
    if (!mRenderer) {
        mRenderer = new T2dParticleRenderer();
        mOwnsRenderer = true;
    }
    mSharing = GetBoolSetting("lpsonescript");
    if (mSharing) mSystemNumber = gNextSystemNumber++;
    mValues.data = mValueFloats;
    mValues.widths = mValueWidths;
    mValues.capacity = TParticleLayout::kMaxEntries;
    mStack.system = this;
    mStack.values = &mValues;
    Bind();
}

TLuaParticleSystem::~TLuaParticleSystem() {
    if (mSharing) {
        // Bind leaves the shared globals aimed at the system it ran for, and that pointer must not
        // outlive the system.
        if (gShared.globals.system == this) gShared.globals.system = nullptr;
        if (--gShared.users == 0) {
            delete gShared.script;
            gShared.script = nullptr;
        } else {
            // Other systems still use the state, so just this one's update function goes; the full
            // collection frees what only it held.
            mScript->DoLuaString(str::sprintf("Update%d=nil", mSystemNumber));
            lua_gc(mScript->GetState(), LUA_GCCOLLECT, 0);
        }
    } else {
        // The script goes first, as its bound functions refer to the globals.
        delete mScript;
        delete mGlobals;
    }
    mScript = nullptr;
    delete mCollection;
    FreeParticleBuffer();
    if (mOwnsRenderer) delete mRenderer;
}

// The first sharing system makes the script and later ones join it, counted by users. Without
// sharing, the script and its globals belong to this system alone.
void TLuaParticleSystem::MakeScript() {
    if (mSharing && gShared.script) {
        mScript = gShared.script;
        ++gShared.users;
        mGlobals = &gShared.globals;
        return;
    }
    mScript = new TScript();
    lua_State* L = mScript->GetState();
    OpenParticleLibraries(L);
    lua_newtable(L);
    lua_setglobal(L, "ParticleMemberMT");
    BindParticleRandom(L);
    if (mSharing) {
        gShared.script = mScript;
        gShared.users = 1;
        mGlobals = &gShared.globals;
    } else {
        mGlobals = new TParticleGlobals();
    }
}

// Order matters here. The collection is emptied before its buffer is freed, the globals are aimed
// at this system before a script calls them, and the renderer's member script runs last, from a
// float count of 0, so that its members open the record.
void TLuaParticleSystem::Bind() {
    ++mGeneration;
    mWidthPoolFill = 0;
    mInitStream.clear();
    mAnimStream.clear();
    mScratch.clear();
    mFunctions.clear();
    mMemberWidths.clear();
    mCollection->Clear();
    FreeParticleBuffer();

    // Asked before MakeScript, which sets gShared.script.
    const bool newScript = !(mSharing && gShared.script);
    MakeScript();
    mGlobals->system = this;
    for (const TParticleCommand& command : kParticleMetamethodCommands)
        mCreators[command.name] = command.creator;
    for (const TParticleCommand& command : kParticleFunctionCommands)
        RegisterFunctionType(command.name, command.creator);
    lua_State* L = mScript->GetRootState();
    mGlobals->Bind(L);
    if (newScript) {
        // Our own chunk: a failure here is not the description's.
        const int top = lua_gettop(L);
        if (LoadEmbeddedChunk(L, luaJIT_BC_particles, luaJIT_BC_particles_SIZE, "particles.lua") == 0)
            lua_pcall(L, 0, 0, 0);
        lua_settop(L, top);
    }
    mFloatsPerParticle = 0;
    const str members = mRenderer->GetMemberScript();
    RunChunk(members.c_str(), size_t(members.byteLength()), kMemberChunkName);
}

void TLuaParticleSystem::RunChunk(const char* bytes, size_t size, const char* chunkName) {
    // A description given as text may have left a coroutine waiting: loads
    // and errors go to the root state then, as the script host does.
    lua_State* L = mScript->GetState();
    lua_State* W = CallStateFor(L);
    const int top = lua_gettop(L);
    const int callTop = lua_gettop(W);
    lua_checkstack(W, 2);
    if (luaL_loadbuffer(W, bytes, size, chunkName) != 0) {
        // The load left its message on top, and _ALERT goes beneath it as the function to call. If
        // that call fails too, lua_settop clears its error.
        lua_getglobal(W, "_ALERT");
        lua_insert(W, -2);
        lua_pcall(W, 1, 0, 0);
        lua_settop(W, callTop);
        return;
    }
    if (W != L) lua_xmove(W, L, 1);
    mScript->RunFunction(0, 0);
    // The recorded top belongs to L, so it is restored only while L is still the script's current
    // state.
    if (mScript->GetState() == L) lua_settop(L, top);
}

// Takes a file name or the script itself: a name without ".lua" in it runs as Lua source. False
// means a missing file or a failed compile; an error while the description runs does not change
// the result.
bool TLuaParticleSystem::Load(const str& name) {
    TTargetScope target(mGlobals, this);
    mAccumulator = 0.0f;
    if (!std::strstr(name.c_str(), ".lua")) {
        mScript->DoLuaString(name);
    } else {
        if (!FileExists(name)) return false;
        const char* slash = std::strrchr(name.c_str(), '/');
        // Keeps the slash: "fx/smoke.lua" gives "fx/", and a name without a slash gives an empty
        // folder.
        mFolder = slash ? str(name.c_str(), int(slash - name.c_str()) + 1) : str();
        str error;
        const boost::shared_ptr<TScriptCode> code = TScriptCode::Compile(name, mFolder + "?;fx/?", &error);
        if (!code) {
            LogLine(str::sprintf("TLuaParticleSystem: cannot compile %s: %s", name.c_str(), error.c_str()));
            return false;
        }
        mCode = code;
        RunChunk(code->GetBytes(), size_t(code->GetSize()), name.c_str());
    }
    // Descriptions share the one global Update, so it is saved under this system's number, such as
    // Update3, before another load replaces it.
    if (mSharing) mScript->DoLuaString(str::sprintf("Update%d=Update", mSystemNumber));
    mDone = false;
    return true;
}

// The script gets seconds: 16 ms calls Update(0.016000). Animation follows the script, so
// particles made by that call are already animated in the same step.
void TLuaParticleSystem::Update(int32_t milliseconds) {
    {
        TTargetScope target(mGlobals, this);
        const double seconds = milliseconds / 1000.0;
        if (mSharing) {
            mScript->DoLuaString(str::sprintf("Update%d(%f);", mSystemNumber, seconds));
        } else {
            mScript->DoLuaString(str::sprintf("Update(%f);", seconds));
        }
    }
    AnimateParticles(uint32_t(milliseconds));
}

void TLuaParticleSystem::Draw(const TVec3& position) {
    if (mCollection->GetCount() == 0) return;
    mRenderer->Draw(position, mAlpha, mCollection->GetLiveList(), mCollection->GetCapacity());
}

void TLuaParticleSystem::SetAlpha(float alpha) { mAlpha = alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha; }

// Added functions get negative offsets, apart from record members, which start at 0: index 0
// becomes -1, index 1 becomes -2. The handle's width is the function's value count without
// operands.
int32_t TLuaParticleSystem::AddFunction(const str& name, TParticleFunction* function) {
    mFunctions.push_back(function);
    const int32_t offset = -int32_t(mFunctions.size());
    lua_State* L = mScript->GetRootState();
    PushParticleMember(L, ParticleMember(offset, function->GetValueCount(0, nullptr)));
    lua_setglobal(L, name.c_str());
    function->SetName(name);
    return offset;
}

TParticleFunction* TLuaParticleSystem::GetFunction(int64_t index) const {
    if (index < 0 || index >= int64_t(mFunctions.size())) return nullptr;
    return mFunctions[size_t(index)];
}

void TLuaParticleSystem::FreeParticleBuffer() {
    delete[] mParticleBuffer;
    mParticleBuffer = nullptr;
}

// Makes an empty store, losing the particles of the old one. The collection is cleared first
// because its records lie in the buffer. A bad count or failed allocation leaves no buffer.
void TLuaParticleSystem::SetNumParticles(int32_t count) {
    mCollection->Clear();
    FreeParticleBuffer();
    if (count < 0 || count > kMaxParticles) {
        LogLine(str::sprintf("SetNumParticles: %d particles cannot be held", count));
        return;
    }
    mParticleBuffer = new (std::nothrow) float[size_t(count) * mFloatsPerParticle];
    if (!mParticleBuffer) {
        LogLine(str::sprintf("SetNumParticles: no memory for %d particles", count));
        return;
    }
    if (!mCollection->Init(count, mFloatsPerParticle, mParticleBuffer)) FreeParticleBuffer();
}

bool TLuaParticleSystem::Allocate(int32_t width, ParticleMember* member) {
    // The total is stored as uint8_t. After the 2D renderer's ten floats, a width of 3 gives
    // offset 10 and a total of 13; a width of 246 would reach 256 and is refused with nothing
    // changed.
    if (width < 0 || mFloatsPerParticle + width > 255 || mMemberWidths.size() >= 255) return false;
    const int32_t offset = mFloatsPerParticle;
    mFloatsPerParticle = uint8_t(mFloatsPerParticle + width);
    mMemberWidths.push_back(uint8_t(width));
    ++mGeneration;
    *member = ParticleMember(offset, width);
    // Particles made before are too small for the new member: the store is
    // made again, empty, at the new size.
    if (mCollection->HasStorage()) SetNumParticles(mCollection->GetCapacity());
    return true;
}

void TLuaParticleSystem::SetTexture(const str& name) {
    TAssetManager* manager = TAssetManager::GetInstance();
    if (!manager) return;
    const str besides = mFolder + name;
    const bool hasFolder = mFolder.byteLength() > 0;
    // Four tries, each made only if the asset so far is not usable: find by name, find in the
    // folder, load by name, load from the folder. With folder "fx/", "spark.png" is also tried as
    // "fx/spark.png".
    boost::shared_ptr<TAsset> asset = manager->FindAsset(name);
    if (!IsUsable(asset) && hasFolder) asset = manager->FindAsset(besides);
    if (!IsUsable(asset)) asset = manager->LoadAsset(name, true, true);
    if (!IsUsable(asset) && hasFolder) asset = manager->LoadAsset(besides, true, true);
    if (!IsUsable(asset)) {
        LogLine(str::sprintf("TLuaParticleSystem: no texture %s", name.c_str()));
        return;
    }
    if (const boost::shared_ptr<TTexture> texture = TAsset::GetCast<TTexture>(asset))
        mRenderer->SetTexture(texture);
}

void TLuaParticleSystem::SetRendererOption(const str& name, const float* values) {
    mRenderer->SetOption(name, values);
}

uint32_t TLuaParticleSystem::GetParticleCount() const { return uint32_t(mCollection->GetCount()); }

// Ends one statement: its instructions go from mScratch to the stream unless it was marked as
// dropped. Flag and scratch are reset either way, so the next statement starts fresh.
void TLuaParticleSystem::Accumulate(TInstructionList& stream) {
    if (!mDropStatement) stream.insert(stream.end(), mScratch.begin(), mScratch.end());
    ++mGeneration;
    mDropStatement = false;
    mScratch.clear();
}

void TLuaParticleSystem::AccumulateInitStream() { Accumulate(mInitStream); }

void TLuaParticleSystem::AccumulateAnimStream() { Accumulate(mAnimStream); }

void TLuaParticleSystem::PreparePass(uint32_t timeStep) {
    std::memset(mValueWidths, 0, sizeof(mValueWidths));
    mValues.offsets[0] = 0;
    mValues.SetWidths(0, mValueWidths, TParticleLayout::kMaxEntries);
    // Fetched anew each pass, as the vector may have moved its bytes when a member was added.
    mRecord.widths = mMemberWidths.data();
    mRecord.capacity = int32_t(mMemberWidths.size());
    mRecord.offsets[0] = 0;
    mRecord.SetWidths(0, mRecord.widths, int32_t(mMemberWidths.size()));
    mRecord.timeStep = timeStep;
}

bool TLuaParticleSystem::RunInstructions(const TInstructionList& list, float* particle) {
    mRecord.data = particle;
    mStack.height = 0;
    mStack.resultHeight = 0;
    mStack.operandCount = 0;
    return TParticlePlan::RunList(list, 0, mRecord, mStack);
}

// Fractions carry over between calls. Adding 0.4 three times to an empty accumulator makes a
// particle at once (leaving -0.6), none on the second call (-0.2) and another on the third (0.2,
// then -0.8).
void TLuaParticleSystem::CreateParticles(float count) {
    // A NaN would stay in mAccumulator and stop creation from then on.
    if (!mCollection->HasStorage() || !std::isfinite(count)) return;
    mAccumulator += count;
    PreparePass(0);
    const bool planned = mRunsOverParticles && mInitPlan->Prepare(mInitStream, mGeneration, mRecord, mStack);
    // The smaller of the two sizes, so the copy stays inside both the defaults and the record.
    // Members past them keep the zeros from memset.
    const int32_t defaults = std::min<int32_t>(mRenderer->GetFloatsPerParticle(), mFloatsPerParticle);
    float* made[TParticlePlan::kRun];
    uint8_t alive[TParticlePlan::kRun];
    int pending = 0;
    while (mAccumulator > 0.0f) {
        mAccumulator -= 1.0f;
        float* particle = mCollection->Allocate();
        if (!particle) {
            // The store is full: the rest is forgotten, not made up for later.
            mAccumulator = 0.0f;
            break;
        }
        std::memset(particle, 0, size_t(mFloatsPerParticle) * sizeof(float));
        if (defaults > 0) std::memcpy(particle, mRenderer->GetDefaults(), size_t(defaults) * sizeof(float));
        if (!planned) {
            mRecord.alive = true;
            // A particle whose init stream fails is kept as far as it got.
            RunInstructions(mInitStream, particle);
            mCollection->AddParticle(particle);
            continue;
        }
        // Listed before its init instructions run, which happens once a run is full or the loop
        // ends. The alive flags are not read afterwards, so expiring during init does not take a
        // particle off the list.
        mCollection->AddParticle(particle);
        made[pending] = particle;
        alive[pending] = 1;
        if (++pending == TParticlePlan::kRun) {
            mInitPlan->Run(made, pending, alive);
            pending = 0;
        }
    }
    if (pending > 0) mInitPlan->Run(made, pending, alive);
}

void TLuaParticleSystem::AnimateOneByOne() {
    TParticleCollection::TList& live = mCollection->GetLiveList();
    const TParticleCollection::TList::TIterator end = live.end();
    TParticleCollection::TList::TIterator it = live.begin();
    while (it != end) {
        mRecord.alive = true;
        RunInstructions(mAnimStream, *it);
        if (mRecord.alive) {
            ++it;
            continue;
        }
        const TParticleCollection::TList::TIterator expired = it;
        // Steps on before the removal, which makes the expired position unusable.
        ++it;
        mCollection->RemoveParticle(expired);
    }
}

void TLuaParticleSystem::AnimateParticles(uint32_t milliseconds) {
    if (mCollection->GetCount() == 0) return;
    PreparePass(milliseconds);
    if (!mRunsOverParticles || !mAnimPlan->Prepare(mAnimStream, mGeneration, mRecord, mStack)) {
        AnimateOneByOne();
        return;
    }
    // Runs of particles in list order; the expired ones leave the list in
    // that order once their run is through. The live count bounds the walk,
    // sparing a comparison with the list's end per particle.
    std::list<float*>& live = mCollection->GetLiveItems();
    std::list<float*>::iterator it = live.begin();
    float* records[TParticlePlan::kRun];
    uint8_t alive[TParticlePlan::kRun];
    // Taken before any removal and lowered by whole runs, so expired particles do not upset the
    // walk.
    int32_t left = mCollection->GetCount();
    while (left > 0) {
        const std::list<float*>::iterator first = it;
        const int count = int(std::min<int32_t>(left, TParticlePlan::kRun));
        left -= count;
        for (int p = 0; p < count; ++p, ++it) {
            records[p] = *it;
            // The records lie anywhere in the store: fetched while the run is gathered.
            __builtin_prefetch(records[p]);
        }
        std::memset(alive, 1, size_t(count));
        mAnimPlan->Run(records, count, alive);
        if (std::find(alive, alive + count, uint8_t(0)) == alive + count) continue;
        // The iterator it already stands past this run, and erasing from a std::list leaves
        // iterators to other items valid, so the next run starts where it should.
        std::list<float*>::iterator at = first;
        for (int p = 0; p < count; ++p) {
            // RemoveParticle returns the position after the removed one, so at moves on by one
            // item either way.
            at = alive[p] ? std::next(at) : mCollection->RemoveParticle(at);
        }
    }
}

}  // namespace KS50
