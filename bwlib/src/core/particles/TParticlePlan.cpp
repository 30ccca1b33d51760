/*
 * Turns a particle program, a list of stack instructions, into a plan that runs it over a whole
 * batch of particles one operation at a time. Build walks the list with a symbolic stack, folds
 * what is the same for every particle into a constant pool and gives each other value a column;
 * the Fuse passes then merge neighbouring operations. Prepare has to succeed before Run, since it
 * refreshes the constants and stores the record, stack and time step that Run relies on. Run goes
 * through the operations in order, with kernels over columns where the shape is known and the
 * instruction's own Evaluate elsewhere. A particle that fails, or whose result has an unforeseen
 * shape, leaves the batch, the latter finishing its list through RunList.
 */
#include "core/particles/TParticlePlan.h"

#include <algorithm>
#include <cstring>

#include "core/particles/ParticleFunctions.h"
#include "core/particles/ParticleRandom.h"

namespace KS50 {

namespace {

// Results of the functions that build them in a scratch of four floats.
constexpr int kScratch = 4;

// A class derived from F matches too, and a null pointer gives false.
template <class F>
bool Is(TParticleFunction* function) {
    return dynamic_cast<F*>(function) != nullptr;
}

// Engine functions that neither read nor write the record.
bool LeavesRecord(TParticleFunction* f) {
    // A function missing from this list is taken to touch the record, which is the cautious answer
    // for a new class.
    return Is<FAdd>(f) || Is<FSub>(f) || Is<FMul>(f) || Is<FDiv>(f) || Is<FUnm>(f) || Is<FTimeScale>(f) ||
           Is<FAge>(f) || Is<FVec>(f) || Is<FDistance>(f) || Is<FAlpha>(f) || Is<FVIndex>(f) || Is<FLt>(f) ||
           Is<FLe>(f) || Is<FFade>(f) || Is<F2dRotation>(f) || Is<FSelect>(f) || Is<FHSL>(f) ||
           Is<FExpire>(f) || Is<FRange>(f) || Is<FPick>(f) || Is<F2dRadius>(f) || Is<FDebug>(f) ||
           Is<FOpenCycle>(f) || Is<FClosedCycle>(f);
}

// Engine functions whose result depends on their operands and the time step
// alone, and that report nothing: on constants they give a constant.
bool IsUniform(TParticleFunction* f, int count, const uint8_t* widths) {
    // With any other operands FHSL is not folded and ends up as a row operation in Build.
    if (Is<FHSL>(f)) return count == 1 && widths[0] == 4;
    // FRange, FPick, FExpire and a few others of the list above are left out on purpose: folding
    // FRange, for one, would draw a single random number and hand it to every particle.
    return Is<FAdd>(f) || Is<FSub>(f) || Is<FMul>(f) || Is<FDiv>(f) || Is<FUnm>(f) || Is<FTimeScale>(f) ||
           Is<FAge>(f) || Is<FVec>(f) || Is<FDistance>(f) || Is<FAlpha>(f) || Is<FVIndex>(f) || Is<FLt>(f) ||
           Is<FLe>(f) || Is<FFade>(f) || Is<F2dRotation>(f) || Is<FSelect>(f);
}

// value, duration, value, ... with values of one width up to four: the fade
// then reads its operands and nothing past them.
bool IsRegularFade(int count, const uint8_t* widths) {
    // The time plus value, duration, value makes an even count: 4 for one step, 6 for two. The
    // smallest is 2, a time and a single value.
    if (count < 2 || count % 2 != 0 || widths[0] < 1) return false;
    const uint8_t width = widths[1];
    if (width < 1 || width > kScratch) return false;
    for (int i = 1; i < count; ++i) {
        // Odd places hold values and must share one width; even places hold durations and must be
        // one float.
        if (widths[i] != (i % 2 ? width : 1)) return false;
    }
    return true;
}

// A constant of FPush: its floats and width.
bool ReadConstant(TParticleFunction* f, const float** values, uint8_t* width) {
    // The pointer handed out leads into the function object itself, so the caller copies the
    // floats while that object lives. Reading a vector from its x on relies on its members lying
    // side by side.
    if (auto* push = dynamic_cast<FPush<float>*>(f)) {
        *values = &push->GetValue();
        *width = 1;
    } else if (auto* push2 = dynamic_cast<FPush<TVec2>*>(f)) {
        *values = &push2->GetValue().x;
        *width = 2;
    } else if (auto* push3 = dynamic_cast<FPush<TVec3>*>(f)) {
        *values = &push3->GetValue().x;
        *width = 3;
    } else if (auto* push4 = dynamic_cast<FPush<TVec4>*>(f)) {
        *values = &push4->GetValue().x;
        *width = 4;
    } else {
        // An FPush of another type is no constant here; Build then treats it like any other
        // function.
        return false;
    }
    return true;
}

// out[c][p] = f(a[c][p], b[c][p]) over columns or constants, with the four
// cases spelt out so that each loop is a plain one.
template <class View, class F>
void Pairwise(float* out, int width, int count, int run, const View& a, const View& b, F f) {
    // In a view, comp is the distance between components and step the distance between particles,
    // 0 for a constant. Component 2 of particle 5 in a column is at 2 * run + 5. The result may
    // share the column of the first operand, which works because each element is read before the
    // same element is written.
    for (int c = 0; c < width; ++c) {
        float* to = out + c * run;
        const float* x = a.data + c * a.comp;
        const float* y = b.data + c * b.comp;
        if (a.step && b.step) {
            for (int p = 0; p < count; ++p) to[p] = f(x[p], y[p]);
        } else if (a.step) {
            const float v = *y;
            for (int p = 0; p < count; ++p) to[p] = f(x[p], v);
        } else if (b.step) {
            const float v = *x;
            for (int p = 0; p < count; ++p) to[p] = f(v, y[p]);
        } else {
            const float v = f(*x, *y);
            for (int p = 0; p < count; ++p) to[p] = v;
        }
    }
}

// out[c][p] = f(record, other) with the record's floats from at as operand
// `side` (0: left) and the other operand a column or a constant.
template <class View, class F>
void FromRecord(float* out, int width, int count, int run, float* const* records, int32_t at, const View& other,
                int side, F f) {
    // The record's floats lie side by side per particle, so component c is at + c in each record,
    // while the result still goes to columns.
    for (int c = 0; c < width; ++c) {
        float* to = out + c * run;
        const float* y = other.data + c * other.comp;
        const int32_t from = at + c;
        // The side has to be kept apart because f need not be symmetric: a comparison with its
        // operands swapped gives another answer.
        if (other.step == 0) {
            const float v = *y;
            if (side == 0) {
                for (int p = 0; p < count; ++p) to[p] = f(records[p][from], v);
            } else {
                for (int p = 0; p < count; ++p) to[p] = f(v, records[p][from]);
            }
        } else if (side == 0) {
            for (int p = 0; p < count; ++p) to[p] = f(records[p][from], y[p]);
        } else {
            for (int p = 0; p < count; ++p) to[p] = f(y[p], records[p][from]);
        }
    }
}

}  // namespace

// Interprets the list from instruction `first` on for a single particle, starting from the values
// already on the stack. The operands of an instruction are the topmost ones: with 5 values and 2
// operands, height becomes 3 and the function finds its operands at entries 3 and 4. False means
// that the particle stopped early; what it wrote to the record before that stays.
bool TParticlePlan::RunList(const TInstructionList& list, size_t first, TParticleLayout& record,
                            TParticleValueStack& stack) {
    for (size_t i = first; i < list.size(); ++i) {
        const TLuaParticleSystem::PInstruction& instruction = list[i];
        const uint8_t count = instruction.operandCount;
        if (stack.resultHeight >= count) {
            stack.height = uint8_t(stack.resultHeight - count);
            stack.operandCount = count;
        } else if (!stack.AreOperandsInside()) {
            // With too few values the instruction sees what stands there, left
            // by earlier particles: only the values of this run are known to fit.
            return false;
        }
        if (!instruction.function->Evaluate(record, stack)) return false;
        // What the function left on the stack is what the next instruction may take its operands
        // from.
        stack.resultHeight = stack.height;
    }
    return true;
}

// A slot with a pool index is a constant: components 1 apart, the same for all particles.
// Otherwise the slot's stack offset picks its column, with kRun floats for each float of the
// stack. The view holds a bare pointer, so it must not be kept across a change in size of the pool
// or the columns.
TParticlePlan::TView TParticlePlan::ViewOf(const TSlot& slot) const {
    if (slot.constant >= 0) return TView{mPool.data() + slot.constant, 1, 0};
    return TView{mColumns.data() + size_t(slot.offset) * kRun, kRun, 1};
}

// Lays out the operands of one particle on the interpreter's stack, just as Evaluate would find
// them had the list run for that particle alone. Entries below the operands are not filled; Divert
// does that when they are needed.
void TParticlePlan::LoadOperands(const TOp& op, int p, TParticleValueStack& stack) {
    TParticleLayout& values = *stack.values;
    const int height = op.height;
    // Set apart from the loop because an instruction without operands still needs to know where
    // its result goes.
    values.offsets[height] = op.result.offset;
    for (int i = 0; i < op.count; ++i) {
        const TSlot& slot = mSlots[op.firstOperand + size_t(i)];
        const int entry = height + i;
        values.widths[entry] = slot.width;
        values.offsets[entry] = slot.offset;
        // The entry after the last operand gets its start as well. With a base of 4 and widths 3
        // and 1 the offsets become 4, 7 and 8.
        values.offsets[entry + 1] = slot.offset + slot.width;
        const TView view = ViewOf(slot);
        for (int c = 0; c < slot.width; ++c) values.data[slot.offset + c] = view.At(c, p);
    }
    values.count = height + op.count;
    stack.height = uint8_t(height);
    stack.resultHeight = uint8_t(height + op.count);
    stack.operandCount = op.count;
}

// Evaluates an operation on constants once for all particles; index 0 will do because constant
// views ignore it. The return value says whether the outcome has a shape the plan can hold, and
// *ok whether the function itself succeeded.
bool TParticlePlan::EvaluateUniform(const TOp& op, TParticleLayout& record, TParticleValueStack& stack,
                                    bool* ok) {
    LoadOperands(op, 0, stack);
    *ok = op.function->Evaluate(record, stack);
    // A failure is an outcome the plan can represent, so it is not a reason to give up the plan.
    if (!*ok) return true;
    // A uniform function that succeeds pushes one value.
    return stack.height == op.height + 1 && stack.values->offsets[op.height] == op.result.offset;
}

// Follows the list without running particles, keeping for each stack entry its width, its offset
// and, for constants, its place in the pool. False means that the list cannot be planned; Prepare
// remembers that. Uniform functions are evaluated on the way, because their result widths are
// needed for what follows.
bool TParticlePlan::Build(const TInstructionList& list, TParticleLayout& record, TParticleValueStack& stack) {
    mOps.clear();
    mSlots.clear();
    mPool.clear();
    // The symbolic stack: what would be on a particle's stack before instruction j.
    std::vector<TSlot> entries;
    // The most floats of stack that are held in columns at any point, which sets the size of
    // mColumns at the end.
    int32_t columns = 0;
    const int32_t total = record.GetTotal();
    uint8_t widths[TParticleLayout::kMaxEntries + 1] = {};
    for (uint32_t j = 0; j < uint32_t(list.size()); ++j) {
        TParticleFunction* f = list[j].function.get();
        const int count = list[j].operandCount;
        // An instruction that wants more values than the list has pushed would depend on
        // leftovers, so there is no plan for such a list.
        if (!f || int(entries.size()) < count) return false;
        const int height = int(entries.size()) - count;
        // The float at which the operands begin, and where the result will go in their place. With
        // entries of widths 2, 1 and 3 and one operand, height is 2 and base is 3.
        const int32_t base = height == 0 ? 0 : entries[height - 1].offset + entries[height - 1].width;
        bool constants = true;
        int32_t floats = 0;
        for (int i = 0; i < count; ++i) {
            const TSlot& slot = entries[size_t(height + i)];
            widths[i] = slot.width;
            constants = constants && slot.constant >= 0;
            floats += slot.width;
        }
        // Reads past the operands see what earlier particles left there.
        if (Is<FFade>(f) && !IsRegularFade(count, widths)) return false;
        // The result has as many floats as there are operands, so the operands must supply at
        // least that many; empty ones could leave too few.
        if (Is<FVec>(f) && count >= 1 && count <= kScratch && floats < count) return false;

        TOp op{};
        op.instruction = j;
        op.function = f;
        op.height = uint8_t(height);
        op.count = uint8_t(count);
        op.firstOperand = uint32_t(mSlots.size());
        // Copied, since the entries are about to be replaced. The operation keeps an index rather
        // than a pointer because mSlots still grows.
        mSlots.insert(mSlots.end(), entries.begin() + height, entries.end());
        op.result.offset = base;
        op.pushes = true;
        uint8_t width = 0;
        bool stop = false;

        const float* constant = nullptr;
        if (ReadConstant(f, &constant, &width)) {
            // The plan keeps to the limits of the real stack, since LoadOperands and Divert write
            // values back to it at these same offsets.
            if (height >= TParticleValueStack::kMaxValues || base + width > TParticleValueStack::kMaxFloats)
                return false;
            entries.resize(size_t(height));
            TSlot slot;
            slot.offset = base;
            slot.width = width;
            slot.constant = int32_t(mPool.size());
            // Marks a literal of the list. Folded results are constants too, but Prepare may
            // change them with each pass, so they do not count as fixed.
            slot.fixed = true;
            mPool.insert(mPool.end(), constant, constant + width);
            entries.push_back(slot);
            // A literal needs no operation at run time: its entry leads straight to the pool.
            continue;
        }

        const FGetParticleParam* member = dynamic_cast<FGetParticleParam*>(f);
        // The count is tested first in each of these, because widths still holds values from
        // earlier instructions beyond the current count.
        const bool w2 = count == 2 && widths[0] == widths[1] && widths[0] <= kScratch;
        const bool scalarRight = count == 2 && widths[1] == 1 && widths[0] <= kScratch;
        const bool one = count == 1 && widths[0] <= kScratch;
        const bool scalars = count == 2 && widths[0] == 1 && widths[1] == 1;
        // The kernel reads the record without checks, so the whole member has to lie inside it.
        // One that does not goes through its own Evaluate as a row.
        if (member && member->GetOffset() >= 0 && member->GetOffset() + member->GetWidth() <= total) {
            op.kind = kGet;
            op.recordOffset = member->GetOffset();
            width = member->GetWidth();
        } else if (!member && constants && IsUniform(f, count, widths)) {
            // Comes before the arithmetic cases, so that a sum or product of constants is folded
            // and not computed for each particle.
            op.kind = kUniform;
            op.result.constant = int32_t(mPool.size());
            bool ok = false;
            if (!EvaluateUniform(op, record, stack, &ok)) return false;
            if (ok) {
                width = stack.values->widths[height];
                const float* result = stack.values->data + base;
                // The result keeps this place in the pool for the life of the plan; Prepare writes
                // later values over it.
                mPool.insert(mPool.end(), result, result + width);
            } else {
                // The failing operation stays in the plan, as the point where Run has to end.
                op.fails = true;
                stop = true;
            }
        } else if (Is<FAdd>(f) && w2) {
            op.kind = kAdd;
            width = widths[0];
        } else if (Is<FSub>(f) && w2) {
            op.kind = kSub;
            width = widths[0];
        } else if (Is<FMul>(f) && scalarRight) {
            // Any width up to four times a single float; the kernel uses that float for every
            // component.
            op.kind = kMul;
            width = widths[0];
        } else if (Is<FDiv>(f) && scalarRight) {
            op.kind = kDiv;
            width = widths[0];
        } else if (Is<FUnm>(f) && one) {
            op.kind = kUnm;
            width = widths[0];
        } else if (Is<FTimeScale>(f) && one) {
            op.kind = kTimeScale;
            width = widths[0];
        } else if (Is<FLt>(f) && scalars) {
            op.kind = kLess;
            width = 1;
        } else if (Is<FLe>(f) && scalars) {
            op.kind = kLessEqual;
            width = 1;
        } else if (Is<FExpire>(f) && count == 1 && widths[0] == 1) {
            op.kind = kExpire;
            width = 1;
        } else if (Is<FRange>(f) && w2) {
            op.kind = kRange;
            width = widths[0];
        } else if (Is<FAlpha>(f) && count >= 2 && widths[0] >= 3 && widths[1] >= 1) {
            // Takes the first three floats of one operand and the first float of the next, so
            // wider operands are fine and narrower ones are not.
            op.kind = kAlpha;
            width = 4;
        } else if (Is<FFade>(f)) {
            // The check at the top of the loop has already turned away irregular fades, so the
            // width of the first value holds for all of them.
            op.kind = kFade;
            width = widths[1];
        } else if (Is<FVec>(f) && count >= 1 && count <= kScratch) {
            op.kind = kVec;
            width = uint8_t(count);
        } else {
            // All that has no kernel runs through the function's own Evaluate, one particle after
            // another.
            op.kind = kRow;
            op.touchesRecord = !LeavesRecord(f);
            // Where the place and size of an assignment are constants given in
            // the list, it writes the same floats of every record.
            if (Is<FAssign>(f) && count == 3 && widths[1] >= 1 && widths[2] >= 1) {
                const TSlot& at = entries[size_t(height + 1)];
                const TSlot& size = entries[size_t(height + 2)];
                // A place or size folded from the time step could differ in a later pass, so only
                // literals will do.
                const bool given = at.fixed && size.fixed;
                // The -1 makes the range test below fail, which leaves the operation a row.
                const int64_t offset = given ? ParticleInt(mPool[size_t(at.constant)]) : -1;
                const int64_t floatsWritten = given ? ParticleInt(mPool[size_t(size.constant)]) : -1;
                if (offset >= 0 && floatsWritten >= 0 && offset + floatsWritten <= total) {
                    op.kind = kAssign;
                    op.touchesRecord = false;
                    op.recordOffset = int32_t(offset);
                    // Never more floats than the value has or than the size allows: a value of 4
                    // floats with a size of 3 writes 3.
                    op.recordCount = int32_t(std::min<int64_t>(widths[0], floatsWritten));
                }
            }
            if (Is<FSelect>(f)) {
                // Only a forecast, as the choice may fall on an operand of another width. RunRow
                // compares the real width and diverts the particles that differ.
                width = count >= 2 ? widths[1] : 0;
            } else if (member) {
                width = member->GetWidth();
            } else {
                width = f->GetValueCount(uint8_t(count), widths);
            }
            // Without a value to push, the stack simply ends at height, and RunRow checks for just
            // that.
            op.pushes = width > 0 && !Is<FAssign>(f);
            if (op.kind == kRow) {
                // The values under the operands are kept for rows only: if a particle has to leave
                // the batch here, Divert needs its whole stack.
                op.firstBelow = uint32_t(mSlots.size());
                mSlots.insert(mSlots.end(), entries.begin(), entries.begin() + height);
            }
        }

        if (op.kind == kAssign) op.pushes = false;
        op.result.width = op.pushes ? width : 0;
        entries.resize(size_t(height));
        if (op.pushes) {
            if (height >= TParticleValueStack::kMaxValues || base + width > TParticleValueStack::kMaxFloats)
                return false;
            entries.push_back(op.result);
            // Folded results live in the pool and need no column. Values that occupy the same
            // stack place at different times share a column.
            if (op.result.constant < 0) columns = std::max(columns, base + width);
        }
        mOps.push_back(op);
        // Every particle fails here: nothing after it runs.
        if (stop) break;
    }
    // One run of kRun floats for each float of stack, so a batch may not hold more than kRun
    // particles.
    mColumns.assign(size_t(columns) * kRun, 0.0f);
    Fuse();
    return true;
}

// Looks for a member that is read, added to and assigned back, and makes one kAddTo of the three.
// For x = x + v that leaves a single loop over the records and no columns for x or the sum. The
// fades and the reads are fused afterwards and respect what was dropped here.
void TParticlePlan::Fuse() {
    std::vector<bool> dropped(mOps.size(), false);
    for (size_t a = 0; a < mOps.size(); ++a) {
        TOp& assign = mOps[a];
        if (assign.kind != kAssign) continue;
        const TSlot& value = mSlots[assign.firstOperand];
        // The sum is the last value computed before the assignment...
        size_t b = a;
        while (b > 0 && mOps[b - 1].kind == kUniform) --b;
        if (b == 0) continue;
        TOp& add = mOps[--b];
        // The assignment must take the sum itself and all of its floats; a partial one would
        // change fewer floats than were added.
        if (add.kind != kAdd || add.result.offset != value.offset || add.result.width != assign.recordCount)
            continue;
        // ...of the member as read before it, with nothing written or
        // stopped between the read and the assignment.
        size_t g = b;
        bool clear = true;
        while (g > 0) {
            const TOp& op = mOps[--g];
            // A row may write the record or stop a particle, and it may divert one, which rebuilds
            // the stack from the columns. The read could not be dropped then, as its column would
            // be left unfilled.
            if (op.kind == kRow || op.kind == kAssign || op.kind == kAddTo) clear = false;
            if (op.kind != kUniform && op.pushes && op.result.offset == add.result.offset) break;
        }
        TOp& get = mOps[g];
        if (!clear || g == b || get.kind != kGet || get.recordOffset != assign.recordOffset ||
            get.result.width != assign.recordCount)
            continue;
        // From here on the kernel takes the record as the left operand and needs only the second
        // operand of the sum.
        add.kind = kAddTo;
        add.recordOffset = assign.recordOffset;
        add.recordCount = assign.recordCount;
        dropped[g] = true;
        dropped[a] = true;
    }
    FuseFades(dropped);
    FuseReads(dropped);
    // Closes the gaps while keeping the order. Each operation still holds its index in the
    // original list, so Divert goes on at the right instruction.
    size_t kept = 0;
    for (size_t i = 0; i < mOps.size(); ++i) {
        if (!dropped[i]) mOps[kept++] = mOps[i];
    }
    mOps.resize(kept);
}

// Lets a fade with constant values and durations take its time straight from the record, store its
// result straight into it, or both, which saves the columns in between.
void TParticlePlan::FuseFades(std::vector<bool>& dropped) {
    for (size_t k = 0; k < mOps.size(); ++k) {
        TOp& fade = mOps[k];
        if (fade.kind != kFade || dropped[k] || fade.result.width < 1 || fade.result.width > kScratch) continue;
        const TSlot* operands = mSlots.data() + fade.firstOperand;
        // Only the loop for constant fades knows about these shortcuts, so the time must vary and
        // all other operands must be constant.
        bool constants = operands[0].constant < 0;
        for (int i = 1; i < fade.count; ++i) constants = constants && operands[i].constant >= 0;
        if (!constants) continue;
        // The time read just before, with no other work between.
        size_t g = k;
        while (g > 0 && mOps[g - 1].kind == kUniform) --g;
        if (g > 0 && !dropped[g - 1]) {
            const TOp& get = mOps[g - 1];
            if (get.kind == kGet && get.result.width == 1 && get.result.offset == operands[0].offset) {
                fade.timeFromRecord = true;
                fade.timeOffset = get.recordOffset;
                dropped[g - 1] = true;
            }
        }
        // The assignment of the whole result to a member, right after.
        if (k + 1 < mOps.size() && !dropped[k + 1]) {
            const TOp& assign = mOps[k + 1];
            // The widths must agree, since the fused loop writes every float of the result to the
            // record.
            if (assign.kind == kAssign && mSlots[assign.firstOperand].offset == fade.result.offset &&
                assign.recordCount == fade.result.width) {
                fade.resultToRecord = true;
                fade.recordOffset = assign.recordOffset;
                dropped[k + 1] = true;
            }
        }
    }
}

// Does for time scaling and the two comparisons what was done for fades: an operand that was read
// from the record just before is taken from there directly, and the separate read goes.
void TParticlePlan::FuseReads(std::vector<bool>& dropped) {
    for (size_t k = 1; k < mOps.size(); ++k) {
        TOp& op = mOps[k];
        if (dropped[k] || (op.kind != kTimeScale && op.kind != kLess && op.kind != kLessEqual)) continue;
        size_t g = k;
        while (g > 0 && mOps[g - 1].kind == kUniform) --g;
        if (g == 0 || dropped[g - 1] || mOps[g - 1].kind != kGet) continue;
        const TOp& get = mOps[g - 1];
        // The member read is the last value pushed: an operand of this one
        // when their places agree.
        for (int i = 0; i < op.count; ++i) {
            const TSlot& slot = mSlots[op.firstOperand + size_t(i)];
            // Width and place must both match. A constant keeps a stack offset too, so it has to
            // be ruled out explicitly.
            if (slot.constant >= 0 || slot.offset != get.result.offset || slot.width != get.result.width) continue;
            op.operandFromRecord = true;
            op.recordOperand = uint8_t(i);
            // The same field as for the time of a fade; here it is the record offset of whichever
            // operand is read directly.
            op.timeOffset = get.recordOffset;
            dropped[g - 1] = true;
            break;
        }
    }
}

// Makes the plan ready for one pass and must return true before Run is called. The plan is built
// once and kept until the list's address or generation changes. On false the caller has to run the
// list in another way.
bool TParticlePlan::Prepare(const TInstructionList& list, uint32_t generation, TParticleLayout& record,
                            TParticleValueStack& stack) {
    // Only pointers are kept, so the record layout and the stack have to outlive the runs of this
    // pass.
    mRecord = &record;
    mStack = &stack;
    mTimeStep = record.timeStep;
    if (!mBuilt || mList != &list || mGeneration != generation) {
        mBuilt = true;
        mList = &list;
        mGeneration = generation;
        // Build has just evaluated the uniform operations with the current time step, so there is
        // nothing to refresh in this case.
        mUsable = Build(list, record, stack);
        return mUsable;
    }
    // A list that could not be planned is not tried again until it or its generation changes.
    if (!mUsable) return false;
    // The constants of this pass; a different outcome than when the plan was
    // made (a time step that moves a fade past its values) runs the list
    // particle by particle this time.
    for (const TOp& op : mOps) {
        // The order of the list matters here: a later uniform operation may take the fresh result
        // of an earlier one from the pool.
        if (op.kind != kUniform) continue;
        bool ok = false;
        if (!EvaluateUniform(op, record, stack, &ok) || ok == op.fails) return false;
        // An operation that fails is the last of the plan, as Build stops there.
        if (!ok) break;
        // Offsets and columns were laid out for the old width, so another one cannot be stored.
        // The plan itself is kept, and the next pass tries it again.
        if (stack.values->widths[op.height] != op.result.width) return false;
        std::memcpy(mPool.data() + op.result.constant, stack.values->data + op.result.offset,
                    op.result.width * sizeof(float));
    }
    return true;
}

// Takes one particle out of the batch after a row whose result has an unforeseen shape. That
// result already stands on the stack; the values below it are filled in from columns and pool, and
// the rest of the original list is interpreted for this particle.
void TParticlePlan::Divert(const TOp& op, int p, float* record, uint8_t* alive) {
    TParticleLayout& values = *mStack->values;
    for (int i = 0; i < op.height; ++i) {
        const TSlot& slot = mSlots[op.firstBelow + size_t(i)];
        values.widths[i] = slot.width;
        values.offsets[i] = slot.offset;
        const TView view = ViewOf(slot);
        for (int c = 0; c < slot.width; ++c) values.data[slot.offset + c] = view.At(c, p);
    }
    // The height now includes what the row just pushed, so the next instruction can use it as an
    // operand.
    mStack->resultHeight = mStack->height;
    mRecord->data = record;
    mRecord->alive = *alive != 0;
    // Whether the rest succeeds makes no difference here: the caller takes the particle out of the
    // batch in both cases.
    RunList(*mList, op.instruction + 1, *mRecord, *mStack);
    *alive = mRecord->alive ? 1 : 0;
}

// Calls the function once for each particle still going and moves its result from the stack to the
// column. The shared record layout is pointed at each particle in turn.
void TParticlePlan::RunRow(const TOp& op, float* const* records, int count, uint8_t* alive) {
    const TParticleLayout& values = *mStack->values;
    float* out = op.pushes ? Column(op.result.offset) : nullptr;
    for (int p = 0; p < count; ++p) {
        if (!mActive[p]) continue;
        LoadOperands(op, p, *mStack);
        mRecord->data = records[p];
        mRecord->alive = alive[p] != 0;
        const bool ok = op.function->Evaluate(*mRecord, *mStack);
        alive[p] = mRecord->alive ? 1 : 0;
        if (ok) {
            // The result must be one value with the place and width Build foresaw, or none at all
            // where none was foreseen; later operations read the column on that assumption.
            const bool expected = op.pushes ? mStack->height == op.height + 1 &&
                                                  values.widths[op.height] == op.result.width &&
                                                  values.offsets[op.height] == op.result.offset
                                            : mStack->height == op.height;
            if (expected) {
                const float* result = values.data + op.result.offset;
                for (int c = 0; c < op.result.width; ++c) out[c * kRun + p] = result[c];
                continue;
            }
            // Another width than foreseen: this particle goes on alone.
            Divert(op, p, records[p], &alive[p]);
        }
        // Reached after a failure and after a diversion. It is not the same as being dead: a
        // particle whose alive flag is cleared still runs the remaining operations.
        mActive[p] = 0;
        mAllActive = false;
    }
}

// Works on the whole batch, including stopped particles, as long as only columns are written,
// since that keeps the loops plain. Writes to the record, changes of alive and random draws do
// look at mActive.
void TParticlePlan::RunKernel(const TOp& op, float* const* records, int count, uint8_t* alive) {
    const TSlot* operands = mSlots.data() + op.firstOperand;
    const int width = op.result.width;
    float* out = op.pushes ? Column(op.result.offset) : nullptr;
    const TView a = op.count > 0 ? ViewOf(operands[0]) : TView{nullptr, 0, 0};
    const TView b = op.count > 1 ? ViewOf(operands[1]) : TView{nullptr, 0, 0};
    switch (op.kind) {
        case kGet:
            for (int c = 0; c < width; ++c) {
                float* to = out + c * kRun;
                const int32_t at = op.recordOffset + c;
                for (int p = 0; p < count; ++p) to[p] = records[p][at];
            }
            return;
        case kAssign:
        case kAddTo: {
            const bool add = op.kind == kAddTo;
            // In a fused sum the first operand is the member itself, whose column was never
            // filled; the addend is the second.
            const TView& value = add ? b : a;
            for (int c = 0; c < op.recordCount; ++c) {
                const int32_t at = op.recordOffset + c;
                const float* from = value.data + c * value.comp;
                // Stopped particles must keep the record they had when they stopped, so this
                // slower loop checks each one.
                if (!mAllActive) {
                    for (int p = 0; p < count; ++p) {
                        if (!mActive[p]) continue;
                        const float v = from[p * value.step];
                        records[p][at] = add ? records[p][at] + v : v;
                    }
                } else if (value.step == 0 && add) {
                    // Read once: the records could hold the constant as far as the compiler knows.
                    const float v = *from;
                    for (int p = 0; p < count; ++p) records[p][at] = records[p][at] + v;
                } else if (value.step == 0) {
                    const float v = *from;
                    for (int p = 0; p < count; ++p) records[p][at] = v;
                } else if (add) {
                    for (int p = 0; p < count; ++p) records[p][at] = records[p][at] + from[p];
                } else {
                    for (int p = 0; p < count; ++p) records[p][at] = from[p];
                }
            }
            return;
        }
        case kAdd:
            Pairwise(out, width, count, kRun, a, b, [](float x, float y) { return x + y; });
            return;
        case kSub:
            Pairwise(out, width, count, kRun, a, b, [](float x, float y) { return x - y; });
            return;
        case kMul: {
            // A distance of 0 between components makes every component use the same single float.
            const TView s{b.data, 0, b.step};
            Pairwise(out, width, count, kRun, a, s, [](float x, float y) { return x * y; });
            return;
        }
        case kDiv: {
            const TView s{b.data, 0, b.step};
            Pairwise(out, width, count, kRun, a, s, [](float x, float y) { return x / y; });
            return;
        }
        case kUnm:
            // The second view is there only to fit Pairwise; the function ignores it.
            Pairwise(out, width, count, kRun, a, a, [](float x, float) { return -x; });
            return;
        case kTimeScale: {
            const float perFrame = float(mTimeStep);
            // A rate of 50 with a time step of 20 gives 50 * 20 / 1000 = 1. Regrouping the product
            // and the division could round differently.
            const auto scale = [perFrame](float x, float) { return x * perFrame / 1000.0f; };
            if (op.operandFromRecord) {
                // FromRecord reads its other operand even where the function ignores it, so it
                // needs a valid float. With both distances at 0 this one serves all components.
                static const float kUnused = 0.0f;
                FromRecord(out, width, count, kRun, records, op.timeOffset, TView{&kUnused, 0, 0}, 0, scale);
            } else {
                Pairwise(out, width, count, kRun, a, a, scale);
            }
            return;
        }
        case kLess:
        case kLessEqual: {
            // A comparison with NaN is false, so both functions give 0 for it.
            const auto less = [](float x, float y) { return x < y ? 1.0f : 0.0f; };
            const auto lessEqual = [](float x, float y) { return x <= y ? 1.0f : 0.0f; };
            // The operand that still comes from a column or the pool: the right one if the left is
            // read from the record, and the other way round.
            const TView& other = op.recordOperand == 0 ? b : a;
            if (op.operandFromRecord && op.kind == kLess) {
                FromRecord(out, 1, count, kRun, records, op.timeOffset, other, op.recordOperand, less);
            } else if (op.operandFromRecord) {
                FromRecord(out, 1, count, kRun, records, op.timeOffset, other, op.recordOperand, lessEqual);
            } else if (op.kind == kLess) {
                Pairwise(out, 1, count, kRun, a, b, less);
            } else {
                Pairwise(out, 1, count, kRun, a, b, lessEqual);
            }
            return;
        }
        case kExpire:
            for (int p = 0; p < count; ++p) {
                // NaN is not 0 either.
                out[p] = a.At(0, p) != 0.0f ? 1.0f : 0.0f;
            }
            for (int p = 0; p < count; ++p) {
                // The flag is only ever cleared, so a particle that was dead before stays dead.
                if (out[p] != 0.0f && (mAllActive || mActive[p])) alive[p] = 0;
            }
            return;
        case kRange:
            // Each particle draws its components in order, as on its own.
            for (int p = 0; p < count; ++p) {
                // A stopped particle draws no random numbers, just as it would not if it ran
                // alone.
                if (!mAllActive && !mActive[p]) continue;
                for (int c = 0; c < width; ++c) {
                    const float from = a.At(c, p);
                    out[c * kRun + p] = from + ParticleRandomFloat() * (b.At(c, p) - from);
                }
            }
            return;
        case kAlpha:
            for (int p = 0; p < count; ++p) {
                // Gathered before writing, because the result covers the operands: with a first
                // operand of 3 floats, the fourth float of the result lands in the column of the
                // second operand.
                const float result[4] = {a.At(0, p), a.At(1, p), a.At(2, p), b.At(0, p)};
                for (int c = 0; c < 4; ++c) out[c * kRun + p] = result[c];
            }
            return;
        case kFade: {
            TView views[TParticleLayout::kMaxEntries];
            const int n = op.count;
            for (int i = 1; i < n; ++i) views[i] = ViewOf(operands[i]);
            // Regular fades have at least the time and one value.
            const float* t = a.data;
            const int tStep = a.step;
            bool constants = true;
            for (int i = 1; i < n; ++i) constants = constants && views[i].step == 0;
            // The shortcuts set by FuseFades are honoured only in there, and they are set only
            // when this condition holds.
            if (constants && width >= 1 && width <= kScratch) {
                RunConstantFade(op, views, records, count);
                return;
            }
            for (int p = 0; p < count; ++p) {
                const float time = t[p * tStep];
                float x = time < 0.0f ? 0.0f : time;
                float duration = 0.0f;
                int i = 1;
                // Skips the steps that have passed. With values 0, 1, 0 and durations 100 and 50,
                // time 120 leaves x = 20 in the second step, so f = 20 / 50 = 0.4 and the result
                // is 0.6. A duration of 0 is skipped, so the division below never sees one.
                while (i + 1 < n) {
                    duration = views[i + 1].At(0, p);
                    if (duration > x) break;
                    x -= duration;
                    i += 2;
                }
                // The result's columns begin at the time's and reach into those of the values, so
                // nothing is written until all floats are computed.
                float result[kScratch];
                // All durations have passed, or there is only one value: the last value holds. A
                // NaN time ends up here too.
                if (i >= n - 2) {
                    for (int c = 0; c < width; ++c) result[c] = views[i].At(c, p);
                } else {
                    const float f = x / duration;
                    for (int c = 0; c < width; ++c) {
                        const float from = views[i].At(c, p);
                        result[c] = from + f * (views[i + 2].At(c, p) - from);
                    }
                }
                for (int c = 0; c < width; ++c) out[c * kRun + p] = result[c];
            }
            return;
        }
        case kVec: {
            // Float q of the result is float q of the operands side by side.
            TView views[kScratch];
            int components[kScratch];
            int q = 0;
            for (int i = 0; i < op.count && q < width; ++i) {
                // Operands of widths 2, 1 and 1 give a result of 3 floats: both of the first and
                // the one of the second, with the third unused. Build made sure there are enough
                // floats to fill the width.
                for (int c = 0; c < operands[i].width && q < width; ++c, ++q) {
                    views[q] = ViewOf(operands[i]);
                    components[q] = c;
                }
            }
            for (int p = 0; p < count; ++p) {
                float result[kScratch];
                for (int k = 0; k < width; ++k) result[k] = views[k].At(components[k], p);
                for (int k = 0; k < width; ++k) out[k * kRun + p] = result[k];
            }
            return;
        }
        // Rows and uniform operations do not get here, as Run deals with them itself.
        default:
            return;
    }
}

namespace {

// The usual fade of a time through constant values, for a result of W
// floats: the time from its column or the record, the result to its column
// or the record (only the particles still going when masked).
template <int W, bool kTimeFromRecord, bool kToRecord, bool kMasked>
void ConstantFade(const float* const* values, const float* durations, int n, const float* time, int timeStep,
                  int32_t timeAt, float* out, int run, int32_t resultAt, float* const* records, int count,
                  const uint8_t* active) {
    // The same walk as in the general fade of RunKernel, so a change to one has to be made in the
    // other. Values stand at odd indices and durations at even ones.
    for (int p = 0; p < count; ++p) {
        if (kMasked && !active[p]) continue;
        // The flags are template arguments, so the source is settled at compile time; the pointer
        // for the one not used may be null.
        const float t = kTimeFromRecord ? records[p][timeAt] : time[p * timeStep];
        float x = t < 0.0f ? 0.0f : t;
        float duration = 0.0f;
        int i = 1;
        while (i + 1 < n) {
            duration = durations[i + 1];
            if (duration > x) break;
            x -= duration;
            i += 2;
        }
        const float* from = values[i];
        float result[W];
        if (i >= n - 2) {
            for (int c = 0; c < W; ++c) result[c] = from[c];
        } else {
            const float* to = values[i + 2];
            const float f = x / duration;
            for (int c = 0; c < W; ++c) result[c] = from[c] + f * (to[c] - from[c]);
        }
        float* to = kToRecord ? records[p] + resultAt : out + p;
        // Components are side by side in a record but a whole run apart in the columns.
        for (int c = 0; c < W; ++c) to[kToRecord ? c : c * run] = result[c];
    }
}

template <int W, bool kTimeFromRecord>
void ConstantFadeTo(bool toRecord, bool masked, const float* const* values, const float* durations, int n,
                    const float* time, int timeStep, int32_t timeAt, float* out, int run, int32_t resultAt,
                    float* const* records, int count, const uint8_t* active) {
    // Results that go to a column need no mask: what a stopped particle has there does not reach
    // its record, because those writes are masked.
    if (!toRecord) {
        ConstantFade<W, kTimeFromRecord, false, false>(values, durations, n, time, timeStep, timeAt, out, run,
                                                       resultAt, records, count, active);
    } else if (masked) {
        ConstantFade<W, kTimeFromRecord, true, true>(values, durations, n, time, timeStep, timeAt, out, run,
                                                     resultAt, records, count, active);
    } else {
        ConstantFade<W, kTimeFromRecord, true, false>(values, durations, n, time, timeStep, timeAt, out, run,
                                                      resultAt, records, count, active);
    }
}

// Together with the function above, turns the run-time flags into template arguments once per
// batch, which keeps the choices out of the loop over particles.
template <int W>
void ConstantFadeOf(bool fromRecord, bool toRecord, bool masked, const float* const* values,
                    const float* durations, int n, const float* time, int timeStep, int32_t timeAt, float* out,
                    int run, int32_t resultAt, float* const* records, int count, const uint8_t* active) {
    if (fromRecord) {
        ConstantFadeTo<W, true>(toRecord, masked, values, durations, n, time, timeStep, timeAt, out, run,
                                resultAt, records, count, active);
    } else {
        ConstantFadeTo<W, false>(toRecord, masked, values, durations, n, time, timeStep, timeAt, out, run,
                                 resultAt, records, count, active);
    }
}

}  // namespace

// Needs every operand after the time to be constant and a result of one to four floats. Both
// callers of the shortcut, the general fade and FuseFades, check for that.
void TParticlePlan::RunConstantFade(const TOp& op, const TView* views, float* const* records, int count) {
    const float* values[TParticleLayout::kMaxEntries];
    float durations[TParticleLayout::kMaxEntries];
    const int n = op.count;
    for (int i = 1; i < n; ++i) {
        values[i] = views[i].data;
        // Filled for the values as well, which does no harm: only the even entries are read as
        // durations.
        durations[i] = *views[i].data;
    }
    // With the time taken from the record its column was never filled, so no view of it is made.
    const TView time = op.timeFromRecord ? TView{nullptr, 0, 0} : ViewOf(mSlots[op.firstOperand]);
    float* out = op.resultToRecord ? nullptr : Column(op.result.offset);
    const bool masked = !mAllActive;
    switch (op.result.width) {
        case 1:
            ConstantFadeOf<1>(op.timeFromRecord, op.resultToRecord, masked, values, durations, n, time.data,
                              time.step, op.timeOffset, out, kRun, op.recordOffset, records, count, mActive);
            return;
        case 2:
            ConstantFadeOf<2>(op.timeFromRecord, op.resultToRecord, masked, values, durations, n, time.data,
                              time.step, op.timeOffset, out, kRun, op.recordOffset, records, count, mActive);
            return;
        case 3:
            ConstantFadeOf<3>(op.timeFromRecord, op.resultToRecord, masked, values, durations, n, time.data,
                              time.step, op.timeOffset, out, kRun, op.recordOffset, records, count, mActive);
            return;
        default:
            ConstantFadeOf<4>(op.timeFromRecord, op.resultToRecord, masked, values, durations, n, time.data,
                              time.step, op.timeOffset, out, kRun, op.recordOffset, records, count, mActive);
            return;
    }
}

// Runs the prepared plan over up to kRun particles, given one record pointer and one alive flag
// for each. Each operation is finished for the whole batch before the next begins.
void TParticlePlan::Run(float* const* records, int count, uint8_t* alive) {
    // Being stopped lasts for one call only, so each batch starts with all particles going.
    std::memset(mActive, 1, sizeof(mActive));
    mAllActive = true;
    for (const TOp& op : mOps) {
        if (op.kind == kUniform) {
            // Every particle would fail at this instruction, so the batch ends here; what earlier
            // operations wrote to the records stays.
            if (op.fails) return;
            continue;
        }
        if (op.kind == kRow) {
            RunRow(op, records, count, alive);
        } else {
            RunKernel(op, records, count, alive);
        }
    }
}

}  // namespace KS50
