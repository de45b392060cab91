// 32-bit wrap-around arithmetic and double-to-int conversion with defined
// results for every input, as the cross-check rules need them.
#ifndef VETRO_CROSSCHECK_ARITHMETIC_H
#define VETRO_CROSSCHECK_ARITHMETIC_H

#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace vetro::crosscheck {

inline std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t wrap_mul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// Truncates toward zero; NaN and values whose truncation does not fit give
// INT32_MIN.
inline std::int32_t truncate_to_i32(double value) {
#if defined(__x86_64__) || defined(_M_X64)
    // The processor's truncating conversion gives exactly this: the value
    // truncated toward zero when that fits, and 0x80000000 (its "integer
    // indefinite") for NaN and for whatever does not.
    return _mm_cvttsd_si32(_mm_set_sd(value));
#else
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
#endif
}

}  // namespace vetro::crosscheck

#endif
