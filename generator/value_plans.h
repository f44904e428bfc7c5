#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generator_host.h"
#include "vocabulary.h"

// How a run chooses the value pairs of its blocks. Whatever the plan, every block has the same format, the
// run the same messages, stop requests and refusal rule, and the block limit is the number of pairs.
enum class TValuePlan {
    // The window's run: both operands step through their ranges together, each wrapping at its bounds, until
    // the block limit worked out from the operand with the larger span (a tie goes to operand 2).
    Lockstep,
    // Every value of operand 1's range against every value of operand 2's, operand 1 in the outer loop. An
    // operand's values run from its start to its end (descending: from its end to its start) in its steps,
    // both bounds included when the steps reach them; a start above the end leaves one value, the start when
    // ascending and the end when descending.
    EveryPair,
    // Every pair of the two operands' boundary values (BoundaryValues), operand 1 in the outer loop; the
    // bounds and steps are not used.
    Boundaries,
};

// Whether an operand of `kind` holds `value` as the same number: byte 0 to 255, sbyte -128 to 127, word 0 to
// 65535, sword -32768 to 32767, dword any value that is not negative, float any integer a 32-bit float
// stores exactly (every one up to 2^24 in magnitude, beyond that only some), sdword and constant any value.
bool KindHolds(TOperandKind kind, int32_t value);

// The boundary values of `kind`, ascending, each one held by the kind (KindHolds). For the integer kinds:
// 0, 1, -1, 16, 2^k - 1, 2^k and 2^k + 1 for k = 7, 8, 15, 16 and 31, and for the signed kinds the
// negatives of those, then the kind's minimum, minimum + 1, maximum - 1 and maximum, as far as the kind
// holds them (dword's maximum counts as 2147483647, the largest value a run has). For float: 0, plus or minus
// 1, plus or minus 2^k - 1, 2^k and 2^k + 1 for k = 7, 8, 15 and 16, and plus or minus 2^24. A constant
// takes the set of `otherKind`, the other operand's kind, or sdword's when that is a constant too.
std::vector<int32_t> BoundaryValues(TOperandKind kind, TOperandKind otherKind);

// The numbers of a run as it parsed them.
struct TRunNumbers {
    int32_t Start1 = 0;
    int32_t End1 = 0;
    int32_t Increment1 = 0;
    int32_t Start2 = 0;
    int32_t End2 = 0;
    int32_t Increment2 = 0;
};

// The operand whose span sets the lockstep run's block limit: 1 when operand 1's span (the absolute end plus
// the absolute start, wrapping as the run computes it) is the larger, else 2 (a tie goes to operand 2). The
// limit divides that span by the operand's step, so a step of 0 there makes the run fail with "Division by
// zero" after its first block.
int LockstepGoverningOperand(const TRunNumbers& numbers);

// The lockstep run's block limit, as the run works it out after every block: the governing operand's end
// minus its start, divided by its step (wrapping, truncating toward zero). Raises "Division by zero" when
// that step is 0.
int32_t LockstepBlockLimit(const TRunNumbers& numbers);

// How many blocks the lockstep run writes when nothing stops it: its block limit, but at least 1 (the stop
// test follows the block). Nothing when the governing operand's step is 0: such a run writes one block, then
// fails with "Division by zero". The one rule for every front end that wants the count before the run.
std::optional<int32_t> LockstepBlocks(const TRunNumbers& numbers);

// One run's walk through the value pairs of its plan. Made before anything is written, so that a plan that
// cannot be run fails with both panes empty; Begin is called once the preamble is written, Next after every
// block.
class TPairWalk {
public:
    TPairWalk() = default;
    TPairWalk(const TPairWalk&) = delete;
    TPairWalk& operator=(const TPairWalk&) = delete;
    virtual ~TPairWalk() = default;

    // Takes the first pair (the lockstep and every-pair walks read the directions from the host now).
    virtual void Begin(const TGeneratorHost& host) = 0;

    // Moves to the pair of the next block and returns the block limit, worked out anew after every block.
    virtual int32_t Next(const TGeneratorHost& host) = 0;

    // How many blocks the run writes when nothing stops it and no error ends it.
    virtual int32_t PlannedBlocks() const = 0;

    int32_t Value1() const { return value1_; }
    int32_t Value2() const { return value2_; }

protected:
    int32_t value1_ = 0;
    int32_t value2_ = 0;
};

// The walk of `plan` over `numbers` for operands of the kinds given. Every pair refuses, as TUserError, a
// step that is not above 0 on a range of more than one value ("Var1Inc: every pair needs a step above 0,
// not '0'", quoting `increment1Text` or `increment2Text`) and a product of more pairs than a run can count
// (2147483647).
std::unique_ptr<TPairWalk> MakePairWalk(TValuePlan plan, const TRunNumbers& numbers, TOperandKind kind1,
                                        TOperandKind kind2, const std::string& increment1Text,
                                        const std::string& increment2Text);
