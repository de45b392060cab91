// Rates as users type them: bit/s (or Hz) with an optional k or M suffix,
// parsed exactly in decimal, and the mux rate's 400 bit/s units.
#ifndef VETRO_CHECK_RATES_H
#define VETRO_CHECK_RATES_H

#include <cstdint>
#include <optional>
#include <string>

namespace vetro_check {

// A typed rate, exactly, however many digits it was typed with: `units`
// whole units and, below one unit, the decimal digits of `fraction` (the
// digits after the point, without trailing zeros; empty for a whole rate).
struct decimal_rate {
    std::int64_t units = 0;
    std::string fraction;

    bool whole() const { return fraction.empty(); }
    // The nearest double (correctly rounded from all the digits).
    double to_double() const;
};

// Parses "9.8M", "448k", "10.08m", "44100" into units of the base unit
// (bit/s, Hz), with any number of digits. The result is below 2^31 units
// and not negative; anything else, including NaN and infinity, gives nullopt
// with `error` saying why.
std::optional<decimal_rate> parse_rate(const std::string &text, std::string &error);

// A kbit/s rate: bare or with a k ("448", "448k"), or Mbit/s with an M.
std::optional<std::int32_t> parse_kbit(const std::string &text, std::string &error);

// bit/s to whole units of 400 bit/s, rounded up; `rounded` says whether
// rounding changed the value.
std::int32_t mux_units_of(const decimal_rate &bit_s, bool &rounded);

}  // namespace vetro_check

#endif
