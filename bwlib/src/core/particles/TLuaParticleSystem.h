#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "core/particles/ParticleFunctions.h"
#include "core/particles/ParticleRandom.h"
#include "core/particles/TParticleFunction.h"

struct lua_State;

namespace KS50 {

class TParticleCollection;
class TParticleGlobals;
class TParticlePlan;
class TParticleRenderer;
class TScript;
class TScriptCode;

// A particle system whose behaviour is written in Lua. A description (a Lua
// file, or Lua text given directly) declares per-particle members, compiles
// per-particle statements into the init stream (run once on each new
// particle) and the anim stream (run on every live particle each frame), and
// defines "Update", which the system calls every frame and which decides how
// many particles to emit.
//
// With the setting "lpsonescript" on, all systems share one Lua state: each
// keeps its update function in "Update<number>", and the bound functions act
// on the system that is loading or updating (otherwise on the one made last).
class TLuaParticleSystem {
public:
    // One compiled instruction: the function and its operand widths as known
    // when it was compiled.
    struct PInstruction {
        boost::shared_ptr<TParticleFunction> function;
        // The inline widths, or a place in the system's width pool for more
        // than three operands.
        uint8_t* operandWidths;
        uint8_t inlineWidths[3] = {0, 0, 0};
        uint8_t operandCount = 0;

        PInstruction() : operandWidths(inlineWidths) {}
        PInstruction(const PInstruction& other);
        PInstruction& operator=(const PInstruction& other);
    };
    using TInstructionList = std::vector<PInstruction>;

    static constexpr int kWidthPoolBytes = 1024;
    // More particles than this are refused like a store that cannot be made:
    // every slot costs a list entry as well as its floats.
    static constexpr int32_t kMaxParticles = 1 << 20;

    // Null makes a 2D renderer of the system's own.
    explicit TLuaParticleSystem(TParticleRenderer* renderer = nullptr);
    virtual ~TLuaParticleSystem();
    TLuaParticleSystem(const TLuaParticleSystem&) = delete;
    TLuaParticleSystem& operator=(const TLuaParticleSystem&) = delete;

    // Runs a description: a name without ".lua" is Lua text; otherwise the
    // file, compiled once and shared. False when the file is missing or does
    // not compile; errors while it runs are logged and do not change the result.
    virtual bool Load(const str& name);
    // The description's update for this frame, then the anim pass.
    virtual void Update(int32_t milliseconds);

    // Draws the live particles at the offset with the system alpha.
    void Draw(const TVec3& position);
    // Clamped to 0..1.
    void SetAlpha(float alpha);
    float GetAlpha() const { return mAlpha; }
    // True once the script has called "Done" since the last Load.
    bool IsDone() const { return mDone; }
    void Done() { mDone = true; }

    // Makes the function (kept by the caller) a member named name that
    // scripts use in expressions; returns its member offset -(index + 1).
    int32_t AddFunction(const str& name, TParticleFunction* function);
    // The added function at index; null outside the list.
    TParticleFunction* GetFunction(int64_t index) const;

    TScript* GetScript() const { return mScript; }
    TParticleRenderer* GetRenderer() const { return mRenderer; }
    TParticleCollection* GetCollection() const { return mCollection; }

    // What the bound functions do.
    void SetNumParticles(int32_t count);
    void SetTexture(const str& name);
    void CreateParticles(float count);
    // A new member of the record; false when the record would pass 255
    // floats or 255 members.
    bool Allocate(int32_t width, ParticleMember* member);
    void SetRendererOption(const str& name, const float* values);
    uint32_t GetParticleCount() const;
    void AccumulateInitStream();
    void AccumulateAnimStream();
    // Compiles the value at argument 1 into the scratch list; pushes its width
    // (nothing for tables that compile to nothing) and answers the results.
    int CompileParam(lua_State* L);
    void RegisterFunctionType(const str& name, TParticleFunctionCreator creator);
    // Empty, after an alert, for an unknown name.
    boost::shared_ptr<TParticleFunction> CreateFunction(const str& name);
    void AnimateParticles(uint32_t milliseconds);
    // On by default: each instruction runs over many particles at a time.
    // Off, every particle runs its lists on its own; the results are the same
    // but for the order in which random numbers are drawn.
    void SetRunsOverParticles(bool on) { mRunsOverParticles = on; }

    const TInstructionList& GetInitStream() const { return mInitStream; }
    const TInstructionList& GetAnimStream() const { return mAnimStream; }
    const TInstructionList& GetScratchList() const { return mScratch; }
    int32_t GetFloatsPerParticle() const { return mFloatsPerParticle; }
    const std::vector<uint8_t>& GetMemberWidths() const { return mMemberWidths; }
    int32_t GetSystemNumber() const { return mSystemNumber; }
    float GetEmissionAccumulator() const { return mAccumulator; }
    const str& GetFolder() const { return mFolder; }
    const boost::shared_ptr<TScriptCode>& GetDescriptionCode() const { return mCode; }
    bool IsSharingScript() const { return mSharing; }

private:
    void Bind();
    void MakeScript();
    // Loads the bytes under the chunk name and runs them, errors through _ALERT.
    void RunChunk(const char* bytes, size_t size, const char* chunkName);
    // Value storage and record view for a pass.
    void PreparePass(uint32_t timeStep);
    // False when an instruction failed.
    bool RunInstructions(const TInstructionList& list, float* particle);
    void Accumulate(TInstructionList& stream);
    void FreeParticleBuffer();
    void AnimateOneByOne();

    TParticleRenderer* mRenderer;
    TParticleCollection* mCollection;
    TScript* mScript = nullptr;
    int32_t mSystemNumber = 0;
    boost::shared_ptr<TScriptCode> mCode;
    str mFolder;
    float* mParticleBuffer = nullptr;
    uint8_t mFloatsPerParticle = 0;
    std::vector<uint8_t> mMemberWidths;
    std::vector<TParticleFunction*> mFunctions;
    std::map<str, TParticleFunctionCreator> mCreators;
    uint8_t mWidthPool[kWidthPoolBytes] = {};
    uint8_t mWidthPoolFill = 0;
    TInstructionList mInitStream;
    TInstructionList mAnimStream;
    TInstructionList mScratch;
    float mAlpha = 1.0f;
    bool mDone = false;
    float mAccumulator = 0.0f;
    bool mOwnsRenderer = false;

    // Set at construction from "lpsonescript".
    bool mSharing = false;
    // The bound functions' target: the system's own, or the shared script's.
    TParticleGlobals* mGlobals = nullptr;
    // An unknown command drops the statement being compiled.
    bool mDropStatement = false;
    TParticleRandomUse mRandom;

    // Plans of the two streams, made again whenever a stream or the record's
    // members change (the generation counts the changes).
    bool mRunsOverParticles = true;
    uint32_t mGeneration = 0;
    std::unique_ptr<TParticlePlan> mInitPlan;
    std::unique_ptr<TParticlePlan> mAnimPlan;

    // Reused by every pass.
    TParticleLayout mValues;
    TParticleLayout mRecord;
    TParticleValueStack mStack;
    uint8_t mValueWidths[TParticleLayout::kMaxEntries + 1] = {};
    float mValueFloats[TParticleValueStack::kMaxFloats] = {};
};

}  // namespace KS50
