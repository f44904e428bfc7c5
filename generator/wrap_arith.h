#pragma once

#include <cstdint>

#include "errors.h"

// Two's-complement 32-bit arithmetic that wraps silently, done on unsigned values so that the wrap is
// defined behaviour. The run's bounds, steps, spans and counts all go through these.
namespace WrapArith {

inline int32_t Add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t Sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The absolute value; that of -2147483648 is -2147483648 itself.
inline int32_t Abs(int32_t a) {
    return a < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a;
}

// Division truncating toward zero. A zero divisor raises "Division by zero" before the hardware would
// trap; -2147483648 / -1 wraps to -2147483648.
inline int32_t Div(int32_t a, int32_t b) {
    if (b == 0) {
        throw TUserError("Division by zero");
    }
    if (b == -1) {
        return Sub(0, a);
    }
    return a / b;
}

} // namespace WrapArith
