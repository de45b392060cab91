/*
 * Reads rates written as decimals with an optional k or M into whole bit/s plus an integer
 * fraction, and turns that into the forms callers need. Parsing stays in integers, so a decimal
 * such as 10.08M picks up no binary rounding on the way in. The kbit/s reader rewrites its suffix
 * and goes through the same parser, and the mux conversion works on the parser's result. A refused
 * text gives no value and sets `error`.
 */
#include "rates.h"

#include <cctype>

namespace vetro_check {
namespace {

constexpr std::int64_t rate_limit = std::int64_t{1} << 31;  // 2147483648, the first rate refused
constexpr int max_fraction_digits = 12;

// The cast is needed because tolower is undefined for negative values other than EOF, which a
// signed char can hold.
std::string lower(std::string text) {
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::int64_t power_of_ten(int exponent) {
    std::int64_t p = 1;
    while (exponent-- > 0) p *= 10;
    return p;
}

}  // namespace

double decimal_rate::to_double() const {
    // Both terms are exact in a double (below 2^53), so each step rounds once
    // at most, and a whole rate is exact.
    if (whole()) return static_cast<double>(units);
    const std::int64_t scaled = units * fraction_denominator + fraction_numerator;
    return static_cast<double>(scaled) / static_cast<double>(fraction_denominator);
}

std::optional<decimal_rate> parse_rate(const std::string &text, std::string &error) {
    const std::string word = lower(text);
    if (word.empty()) {
        error = "an empty rate";
        return std::nullopt;
    }
    // These words would fail the syntax check below anyway; testing them first gives a message
    // that says why.
    if (word.find("nan") != std::string::npos) {
        error = "'" + text + "' is not a number";
        return std::nullopt;
    }
    if (word.find("inf") != std::string::npos) {
        error = "'" + text + "' is infinite; a rate must be finite";
        return std::nullopt;
    }
    std::size_t at = 0;
    if (word[0] == '+') at = 1;
    // The sign alone decides, so "-0" is refused as well.
    if (word[0] == '-') {
        error = "'" + text + "' is negative; a rate is 0 or more";
        return std::nullopt;
    }

    // Digits, an optional point and digits, an optional k or m.
    std::int64_t whole = 0, fraction = 0;
    int fraction_digits = 0, digits = 0;
    bool too_large = false;
    for (; at < word.size() && std::isdigit(static_cast<unsigned char>(word[at])); ++at, ++digits) {
        whole = whole * 10 + (word[at] - '0');
        // The clamp keeps a long run of digits from overflowing the sum, while the loop still
        // consumes them so that a malformed tail is reported as such.
        if (whole >= rate_limit * 1000000) too_large = true, whole = rate_limit * 1000000;
    }
    if (at < word.size() && word[at] == '.') {
        for (++at; at < word.size() && std::isdigit(static_cast<unsigned char>(word[at])); ++at, ++digits) {
            if (fraction_digits == max_fraction_digits) {
                error = "'" + text + "' has more than " + std::to_string(max_fraction_digits) + " decimals";
                return std::nullopt;
            }
            fraction = fraction * 10 + (word[at] - '0');
            ++fraction_digits;
        }
    }
    int scale_digits = 0;
    if (at < word.size() && word[at] == 'k') scale_digits = 3, ++at;
    else if (at < word.size() && word[at] == 'm') scale_digits = 6, ++at;
    // `digits` counts both sides of the point, so "5." and ".5" pass while "." and "k" do not.
    // Text left after one suffix, as in "5kk", is refused.
    if (digits == 0 || at != word.size()) {
        error = "'" + text + "' is not a rate (digits, a decimal point, and k or M for thousands or millions)";
        return std::nullopt;
    }

    // value = (whole + fraction / 10^fd) * 10^sd, kept exact.
    decimal_rate rate;
    const std::int64_t scale = power_of_ten(scale_digits);
    if (!too_large) {
        rate.units = whole * scale;
        // "10.08M" has two decimals and a scale of six: 10 * 1000000 + 8 * 10000 = 10080000, with
        // no fraction left.
        if (fraction_digits <= scale_digits) {
            rate.units += fraction * power_of_ten(scale_digits - fraction_digits);
        } else {
            // More decimals than the suffix absorbs leave a fraction: "1.2345k" gives the
            // denominator 10, units 1000 + 234 = 1234 and 5/10 over. A zero remainder resets the
            // denominator to 1, so "2.00" is stored just like "2".
            const std::int64_t denominator = power_of_ten(fraction_digits - scale_digits);
            rate.units += fraction / denominator;
            rate.fraction_numerator = fraction % denominator;
            rate.fraction_denominator = rate.fraction_numerator == 0 ? 1 : denominator;
        }
    }
    if (too_large || rate.units >= rate_limit) {
        error = "'" + text + "' is 2^31 (2147483648) or more; the library counts in 32 bits";
        return std::nullopt;
    }
    return rate;
}

// "224" and "224k" both give 224. "0.384M" becomes "0.384k" and gives 384, while "1.5k" becomes
// "1.5" and is refused as not whole. The final cast fits because parse_rate refuses 2^31 and
// above.
std::optional<std::int32_t> parse_kbit(const std::string &text, std::string &error) {
    // In kbit/s: a bare number or k is as it stands, M is a thousand times it.
    std::string scaled = text;
    const char last = text.empty() ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(text.back())));
    if (last == 'k') scaled.pop_back();
    if (last == 'm') scaled.back() = 'k';
    const auto rate = parse_rate(scaled, error);
    if (!rate) return std::nullopt;
    if (!rate->whole()) {
        error = "'" + text + "' is not a whole number of kbit/s";
        return std::nullopt;
    }
    return static_cast<std::int32_t>(rate->units);
}

std::int32_t mux_units_of(const decimal_rate &bit_s, bool &rounded) {
    // units = ceil((units + n/d) / 400), exactly, in integers.
    const std::int64_t unit = 400;
    std::int64_t whole_units = bit_s.units / unit;
    // The fraction counts as a remainder too: 10080000 bit/s is exactly 25200 units, but
    // 10080000.5 needs 25201. `rounded` is set in both cases. Rounding up this way relies on the
    // rate not being negative, which parse_rate ensures.
    const bool remainder = bit_s.units % unit != 0 || !bit_s.whole();
    rounded = remainder;
    if (remainder) ++whole_units;
    return static_cast<std::int32_t>(whole_units);
}

}  // namespace vetro_check
