#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/particles/TLuaParticleSystem.h"

namespace KS50 {

// An instruction list run one instruction at a time over a run of particles
// instead of one particle at a time. Where each value of the value stack
// starts and how wide it is does not depend on the particle, so it is worked
// out once per list: the values live in columns (one float of every particle
// of the run side by side), constants and what is computed from constants
// alone are computed once per pass, and each instruction walks the whole run.
// The results are those of the list run on each particle in turn; random
// draws and the cycles' counters are taken instruction by instruction.
// Functions that may do something the plan cannot foresee run particle by
// particle through their own Evaluate; a particle whose function then pushes
// another width than foreseen finishes its list on its own.
class TParticlePlan {
public:
    using TInstructionList = TLuaParticleSystem::TInstructionList;
    // Particles per run: the columns of a typical list stay in the first cache.
    static constexpr int kRun = 128;

    // Runs the list from instruction first on one particle, as far as it
    // goes; the stack as the instructions before left it. False when an
    // instruction failed.
    static bool RunList(const TInstructionList& list, size_t first, TParticleLayout& record,
                        TParticleValueStack& stack);

    // Fits the plan to the list as it is now (generation changes whenever it
    // or the record's members do) and evaluates its constants for this pass,
    // with the record view and the stack of the system (PreparePass done).
    // False when the list has to run particle by particle this pass.
    bool Prepare(const TInstructionList& list, uint32_t generation, TParticleLayout& record,
                 TParticleValueStack& stack);
    // The prepared list on count (at most kRun) records in order; alive[p]
    // is each one's alive flag, cleared by fExpire.
    void Run(float* const* records, int count, uint8_t* alive);

private:
    enum TKind : uint8_t {
        kUniform,
        kGet,
        kAssign,
        // member = member + value, in one walk.
        kAddTo,
        kAdd,
        kSub,
        kMul,
        kDiv,
        kUnm,
        kTimeScale,
        kLess,
        kLessEqual,
        kExpire,
        kRange,
        kAlpha,
        kFade,
        kVec,
        kRow,
    };

    // Where one value of the stack is: its float offset in the stack, its
    // width, and the constant pool entry when it is the same for every particle.
    struct TSlot {
        int32_t offset = 0;
        uint8_t width = 0;
        int32_t constant = -1;
        // A constant given in the list, the same in every pass.
        bool fixed = false;
    };

    struct TOp {
        TKind kind;
        uint32_t instruction;
        TParticleFunction* function;
        // Stack entry of operand 0, and the operand count.
        uint8_t height;
        uint8_t count;
        // Operands in mSlots; for row functions the entries below them too.
        uint32_t firstOperand;
        uint32_t firstBelow;
        TSlot result;
        bool pushes;
        // Row functions that may read or write the record.
        bool touchesRecord;
        // Uniform: the function failed when the plan was made.
        bool fails;
        // Member reads and writes: floats of the record.
        int32_t recordOffset;
        int32_t recordCount;
        // A fade of constants that reads its time straight from the record
        // (at timeOffset) and writes its result straight to the record (at
        // recordOffset), sparing the column copies of the read and the
        // assignment folded into it.
        bool timeFromRecord;
        bool resultToRecord;
        int32_t timeOffset;
        // A time scale or comparison that reads operand recordOperand straight
        // from the record at timeOffset, the member read before it folded in.
        bool operandFromRecord;
        uint8_t recordOperand;
    };

    // A value as a kernel reads it: component c of particle p.
    struct TView {
        const float* data;
        int comp;
        int step;
        float At(int c, int p) const { return data[c * comp + p * step]; }
    };

    bool Build(const TInstructionList& list, TParticleLayout& record, TParticleValueStack& stack);
    // Folds member reads, additions and assignments back to the member into one.
    void Fuse();
    // Folds a member read into the fade of constants after it, and the
    // assignment of its result to a member.
    void FuseFades(std::vector<bool>& dropped);
    // Folds a member read into the time scale or comparison right after it.
    void FuseReads(std::vector<bool>& dropped);
    // Puts the operands (for particle p) where the stack would have them.
    void LoadOperands(const TOp& op, int p, TParticleValueStack& stack);
    bool EvaluateUniform(const TOp& op, TParticleLayout& record, TParticleValueStack& stack, bool* ok);
    TView ViewOf(const TSlot& slot) const;
    float* Column(int32_t offset) { return mColumns.data() + size_t(offset) * kRun; }
    void RunRow(const TOp& op, float* const* records, int count, uint8_t* alive);
    void Divert(const TOp& op, int p, float* record, uint8_t* alive);
    void RunKernel(const TOp& op, float* const* records, int count, uint8_t* alive);
    // A fade whose values and durations are all constants.
    void RunConstantFade(const TOp& op, const TView* views, float* const* records, int count);

    const TInstructionList* mList = nullptr;
    uint32_t mGeneration = 0;
    bool mBuilt = false;
    bool mUsable = false;
    std::vector<TOp> mOps;
    std::vector<TSlot> mSlots;
    std::vector<float> mPool;
    std::vector<float> mColumns;
    uint32_t mTimeStep = 0;
    // Particles of the run still going through the list.
    uint8_t mActive[kRun] = {};
    bool mAllActive = true;
    TParticleLayout* mRecord = nullptr;
    TParticleValueStack* mStack = nullptr;
};

}  // namespace KS50
