#include "value_plans.h"

#include <algorithm>
#include <array>
#include <climits>

#include "errors.h"
#include "wrap_arith.h"

namespace {

struct TKindRange {
    int64_t Min;
    int64_t Max;
};

// The values an integer kind holds, within the signed 32-bit values a run has.
TKindRange RangeOf(TOperandKind kind) {
    switch (kind) {
    case TOperandKind::Byte:
        return {0, 255};
    case TOperandKind::SByte:
        return {-128, 127};
    case TOperandKind::Word:
        return {0, 65535};
    case TOperandKind::SWord:
        return {-32768, 32767};
    case TOperandKind::Dword:
        return {0, INT32_MAX};
    case TOperandKind::Float:
    case TOperandKind::SDword:
    case TOperandKind::Constant:
        break;
    }
    return {INT32_MIN, INT32_MAX};
}

// One operand's values in an every-pair walk: a list, or a range walked from its first value in steps.
class TValues {
public:
    explicit TValues(std::vector<int32_t> list)
        : list_(std::move(list)), count_(static_cast<int64_t>(list_.size())) {}

    // The range from `start` to `end` in steps of `increment`; see TValuePlan::EveryPair.
    TValues(int32_t start, int32_t end, int32_t increment, const char* key, const std::string& incrementText)
        : start_(start), end_(end), increment_(increment) {
        if (start >= end) {
            count_ = 1;
        } else if (increment <= 0) {
            throw TUserError(std::string(key) + ": every pair needs a step above 0, not '" + incrementText +
                             "'");
        } else {
            count_ = (static_cast<int64_t>(end) - start) / increment + 1;
        }
    }

    int64_t Count() const { return count_; }

    // The value at `index` (below Count()), walking up from the start or down from the end.
    int32_t At(int64_t index, bool ascending) const {
        if (!list_.empty()) {
            return list_[static_cast<size_t>(index)];
        }
        if (start_ > end_) {
            return ascending ? start_ : end_; // pinned, as the lockstep walk pins it
        }
        const int64_t offset = index * increment_;
        return static_cast<int32_t>(ascending ? start_ + offset : end_ - offset);
    }

private:
    std::vector<int32_t> list_;
    int32_t start_ = 0;
    int32_t end_ = 0;
    int32_t increment_ = 0;
    int64_t count_ = 0;
};

// The window's run. The steps, the wrap and the limit are exactly the window's, to the last wrapped bit.
class TLockstepWalk : public TPairWalk {
public:
    explicit TLockstepWalk(const TRunNumbers& n) : n_(n) {}

    void Begin(const TGeneratorHost& host) override {
        value1_ = host.Var1Up() ? n_.Start1 : n_.End1;
        value2_ = host.Var2Up() ? n_.Start2 : n_.End2;
    }

    int32_t Next(const TGeneratorHost& host) override {
        value1_ = Step(value1_, host.Var1Up(), n_.Start1, n_.End1, n_.Increment1);
        value2_ = Step(value2_, host.Var2Up(), n_.Start2, n_.End2, n_.Increment2);
        return LockstepBlockLimit(n_);
    }

    // The limit depends on the numbers alone, so it is the same after every block. A zero step on the
    // governing operand ends the run with an error after its first block.
    int32_t PlannedBlocks() const override { return LockstepBlocks(n_).value_or(1); }

private:
    // Ascending: add the step and, past the end, start again at the start. Descending: subtract the step and,
    // below the start, start again at the end. The reset does not carry the overshoot.
    static int32_t Step(int32_t value, bool ascending, int32_t start, int32_t end, int32_t increment) {
        if (ascending) {
            value = WrapArith::Add(value, increment);
            return value > end ? start : value;
        }
        value = WrapArith::Sub(value, increment);
        return value < start ? end : value;
    }

    TRunNumbers n_;
};

// Every value of operand 1 against every value of operand 2, operand 1 in the outer loop.
class TEveryPairWalk : public TPairWalk {
public:
    TEveryPairWalk(TValues values1, TValues values2)
        : values1_(std::move(values1)), values2_(std::move(values2)) {
        const int64_t count1 = values1_.Count();
        const int64_t count2 = values2_.Count();
        if (count1 > INT32_MAX / count2) {
            throw TUserError("every pair makes " + std::to_string(count1) + " x " + std::to_string(count2) +
                             " comparisons, more than the 2147483647 a run can count");
        }
        total_ = static_cast<int32_t>(count1 * count2);
    }

    void Begin(const TGeneratorHost& host) override {
        ascending1_ = host.Var1Up();
        ascending2_ = host.Var2Up();
        index1_ = 0;
        index2_ = 0;
        value1_ = values1_.At(0, ascending1_);
        value2_ = values2_.At(0, ascending2_);
    }

    int32_t Next(const TGeneratorHost&) override {
        if (++index2_ == values2_.Count()) {
            index2_ = 0;
            ++index1_;
        }
        if (index1_ < values1_.Count()) {
            value1_ = values1_.At(index1_, ascending1_);
            value2_ = values2_.At(index2_, ascending2_);
        }
        return total_;
    }

    int32_t PlannedBlocks() const override { return total_; }

private:
    TValues values1_;
    TValues values2_;
    int32_t total_ = 0;
    bool ascending1_ = true;
    bool ascending2_ = true;
    int64_t index1_ = 0;
    int64_t index2_ = 0;
};

} // namespace

int LockstepGoverningOperand(const TRunNumbers& numbers) {
    const int32_t span1 = WrapArith::Add(WrapArith::Abs(numbers.End1), WrapArith::Abs(numbers.Start1));
    const int32_t span2 = WrapArith::Add(WrapArith::Abs(numbers.End2), WrapArith::Abs(numbers.Start2));
    return span2 < span1 ? 1 : 2;
}

int32_t LockstepBlockLimit(const TRunNumbers& numbers) {
    return LockstepGoverningOperand(numbers) == 1
               ? WrapArith::Div(WrapArith::Sub(numbers.End1, numbers.Start1), numbers.Increment1)
               : WrapArith::Div(WrapArith::Sub(numbers.End2, numbers.Start2), numbers.Increment2);
}

std::optional<int32_t> LockstepBlocks(const TRunNumbers& numbers) {
    if ((LockstepGoverningOperand(numbers) == 1 ? numbers.Increment1 : numbers.Increment2) == 0) {
        return std::nullopt;
    }
    return std::max(LockstepBlockLimit(numbers), 1);
}

bool KindHolds(TOperandKind kind, int32_t value) {
    if (kind == TOperandKind::Float) {
        return static_cast<int64_t>(static_cast<float>(value)) == value;
    }
    const TKindRange range = RangeOf(kind);
    return value >= range.Min && value <= range.Max;
}

std::vector<int32_t> BoundaryValues(TOperandKind kind, TOperandKind otherKind) {
    if (kind == TOperandKind::Constant) {
        return BoundaryValues(otherKind == TOperandKind::Constant ? TOperandKind::SDword : otherKind,
                              TOperandKind::SDword);
    }
    std::vector<int64_t> candidates = {0, 1, -1};
    const bool isFloat = kind == TOperandKind::Float;
    // 2^31 lies beyond every value a float gets here, and 2^31 - 1 is not one it stores.
    const std::array<int, 5> exponents = {7, 8, 15, 16, 31};
    for (size_t e = 0; e < (isFloat ? 4 : exponents.size()); ++e) {
        const int k = exponents[e];
        const int64_t power = int64_t{1} << k;
        for (const int64_t value : {power - 1, power, power + 1}) {
            candidates.push_back(value);
            candidates.push_back(-value);
        }
    }
    if (isFloat) {
        candidates.push_back(int64_t{1} << 24);
        candidates.push_back(-(int64_t{1} << 24));
    } else {
        const TKindRange range = RangeOf(kind);
        candidates.insert(candidates.end(), {16, range.Min, range.Min + 1, range.Max - 1, range.Max});
    }

    std::vector<int32_t> values;
    for (const int64_t candidate : candidates) {
        if (candidate >= INT32_MIN && candidate <= INT32_MAX &&
            KindHolds(kind, static_cast<int32_t>(candidate))) {
            values.push_back(static_cast<int32_t>(candidate));
        }
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

std::unique_ptr<TPairWalk> MakePairWalk(TValuePlan plan, const TRunNumbers& numbers, TOperandKind kind1,
                                        TOperandKind kind2, const std::string& increment1Text,
                                        const std::string& increment2Text) {
    switch (plan) {
    case TValuePlan::Lockstep:
        break;
    case TValuePlan::EveryPair:
        return std::make_unique<TEveryPairWalk>(
            TValues(numbers.Start1, numbers.End1, numbers.Increment1, "Var1Inc", increment1Text),
            TValues(numbers.Start2, numbers.End2, numbers.Increment2, "Var2Inc", increment2Text));
    case TValuePlan::Boundaries:
        return std::make_unique<TEveryPairWalk>(TValues(BoundaryValues(kind1, kind2)),
                                                TValues(BoundaryValues(kind2, kind1)));
    }
    return std::make_unique<TLockstepWalk>(numbers);
}
