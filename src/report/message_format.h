// Writing the library's own messages into the message buffer. Their only
// conversion is %d, so they need no general printf: literal runs are copied
// in blocks and each int is written in decimal, as printf writes it.
#ifndef VETRO_REPORT_MESSAGE_FORMAT_H
#define VETRO_REPORT_MESSAGE_FORMAT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "records/fixed_copy.h"
#include "report/last_err.h"

namespace vetro::report {

// Writes `format` into last_err_string from its first byte, each "%d"
// replaced by the next of the `count` values of `args`, cut at 1023
// characters and NUL-terminated. False, with nothing written, when the
// format has a conversion other than %d, or more %d than values.
bool write_message(const char *format, const int *args, std::size_t count);

// The same for a format known to hold only "%d" conversions, one for each
// of `args`.
void write_rule_message(const char *format, const int *args);

namespace format_detail {

// "00" to "99", for two digits at a time.
inline constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline constexpr std::uint32_t powers_of_ten[] = {1,      10,      100,      1000,      10000,
                                                  100000, 1000000, 10000000, 100000000, 1000000000};

// How many decimal digits `magnitude` has (0 has one): from its bit length,
// log10(2) being close to 1233 / 4096, corrected by one comparison.
inline unsigned digit_count(std::uint32_t magnitude) {
    const std::uint32_t v = magnitude | 1u;  // as many digits, and 0 has one
    const unsigned estimate = ((32u - static_cast<unsigned>(__builtin_clz(v))) * 1233u) >> 12;
    return estimate + (v >= powers_of_ten[estimate] ? 1u : 0u);
}

}  // namespace format_detail

// Writes `value` in decimal at `out`, sign first, and returns the end.
// INT_MIN too: the magnitude is taken unsigned. At most 11 characters.
inline char *put_decimal(char *out, int value) {
    using namespace format_detail;
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    if (value < 0) *out++ = '-';
    char *const end = out + digit_count(magnitude);
    char *at = end;
    while (magnitude >= 100) {
        const std::uint32_t pair = magnitude % 100;
        magnitude /= 100;
        at -= 2;
        std::memcpy(at, digit_pairs + 2 * pair, 2);
    }
    if (magnitude >= 10) {
        std::memcpy(at - 2, digit_pairs + 2 * magnitude, 2);
    } else {
        at[-1] = static_cast<char>('0' + magnitude);
    }
    return end;
}

namespace format_detail {

constexpr std::size_t length_of(const char *text) {
    std::size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

// Where the literal runs of a format lie: run i ends where %d number i
// begins; the last run ends at the terminator.
template <const char *Format>
struct runs {
    static constexpr std::size_t length = length_of(Format);
    static constexpr std::size_t conversions = [] {
        std::size_t n = 0;
        for (std::size_t i = 0; i + 1 < length; ++i)
            if (Format[i] == '%' && Format[i + 1] == 'd') ++n, ++i;
        return n;
    }();
    static constexpr std::array<std::size_t, conversions + 1> start = [] {
        std::array<std::size_t, conversions + 1> at{};
        std::size_t k = 1;
        for (std::size_t i = 0; i + 1 < length; ++i)
            if (Format[i] == '%' && Format[i + 1] == 'd') at[k++] = i + 2, ++i;
        return at;
    }();
    static constexpr std::size_t size(std::size_t i) {
        return (i < conversions ? start[i + 1] - 2 : length) - start[i];
    }
};

}  // namespace format_detail

// write_rule_message for a format known when compiling (the library's own
// messages): each literal run is a fixed copy, and no C library string
// function is called.
template <const char *Format, typename... Ints>
inline void write_rule_message(Ints... values) {
    using shape = format_detail::runs<Format>;
    static_assert(sizeof...(Ints) == shape::conversions, "one value for each %d");
    static_assert(shape::length + 11 * shape::conversions <= last_err_max_length, "the message always fits");
    char *out = last_err_string;
    const int value[] = {static_cast<int>(values)..., 0};
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((records::copy_fixed<shape::size(I)>(out, Format + shape::start[I]), out += shape::size(I),
          out = put_decimal(out, value[I])),
         ...);
    }(std::make_index_sequence<shape::conversions>{});
    // The last run with its terminator.
    records::copy_fixed<shape::size(shape::conversions) + 1>(out, Format + shape::start[shape::conversions]);
}

}  // namespace vetro::report

#endif
