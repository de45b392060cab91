#include "rates.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "lower_case.h"
#include "quoted.h"

namespace vetro_check {
namespace {

constexpr std::int64_t rate_limit = std::int64_t{1} << 31;  // 2147483648, the first rate refused
constexpr std::size_t max_whole_digits = 10;                 // more, without leading zeros, is 10^10 or more

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Digits from `at`, as they stand.
std::string digits_from(const std::string &word, std::size_t &at) {
    const std::size_t start = at;
    while (at < word.size() && is_digit(word[at])) ++at;
    return word.substr(start, at - start);
}

}  // namespace

double decimal_rate::to_double() const {
    // A whole rate is below 2^31, so exact in a double.
    if (whole()) return static_cast<double>(units);
    const std::string text = std::to_string(units) + "." + fraction;
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::optional<decimal_rate> parse_rate(const std::string &text, std::string &error) {
    const std::string word = lower(text);
    if (word.empty()) {
        error = "an empty rate";
        return std::nullopt;
    }
    if (word.find("nan") != std::string::npos) {
        error = quoted(text) + " is not a number";
        return std::nullopt;
    }
    if (word.find("inf") != std::string::npos) {
        error = quoted(text) + " is infinite; a rate must be finite";
        return std::nullopt;
    }
    std::size_t at = 0;
    if (word[0] == '+') at = 1;
    if (word[0] == '-') {
        error = quoted(text) + " is negative; a rate is 0 or more";
        return std::nullopt;
    }

    // Digits, an optional point and digits, an optional k or m.
    std::string whole = digits_from(word, at);
    std::string fraction;
    if (at < word.size() && word[at] == '.') fraction = digits_from(word, ++at);
    std::size_t scale_digits = 0;
    if (at < word.size() && word[at] == 'k') scale_digits = 3, ++at;
    else if (at < word.size() && word[at] == 'm') scale_digits = 6, ++at;
    if (whole.empty() && fraction.empty()) at = std::string::npos;
    if (at != word.size()) {
        error = quoted(text) + " is not a rate (digits, a decimal point, and k or M for thousands or millions)";
        return std::nullopt;
    }

    // value = whole.fraction * 10^scale: move the point right, exactly, then
    // drop the zeros that change nothing.
    fraction.resize(std::max(fraction.size(), scale_digits), '0');
    whole += fraction.substr(0, scale_digits);
    fraction.erase(0, scale_digits);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    fraction.erase(std::min(fraction.find_last_not_of('0') + 1, fraction.size()));

    decimal_rate rate;
    if (whole.size() <= max_whole_digits)
        std::from_chars(whole.data(), whole.data() + whole.size(), rate.units);
    if (whole.size() > max_whole_digits || rate.units >= rate_limit) {
        error = quoted(text) + " is 2^31 (2147483648) or more; the library counts in 32 bits";
        return std::nullopt;
    }
    rate.fraction = std::move(fraction);
    return rate;
}

std::optional<std::int32_t> parse_kbit(const std::string &text, std::string &error) {
    // In kbit/s: a bare number or k is as it stands, M is a thousand times it.
    std::string scaled = text;
    const char last = text.empty() ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(text.back())));
    if (last == 'k') scaled.pop_back();
    if (last == 'm') scaled.back() = 'k';
    const auto rate = parse_rate(scaled, error);
    if (!rate) return std::nullopt;
    if (!rate->whole()) {
        error = quoted(text) + " is not a whole number of kbit/s";
        return std::nullopt;
    }
    return static_cast<std::int32_t>(rate->units);
}

std::int32_t mux_units_of(const decimal_rate &bit_s, bool &rounded) {
    // units = ceil((units + fraction) / 400), exactly, in integers.
    const std::int64_t unit = 400;
    std::int64_t whole_units = bit_s.units / unit;
    rounded = bit_s.units % unit != 0 || !bit_s.whole();
    if (rounded) ++whole_units;
    return static_cast<std::int32_t>(whole_units);
}

}  // namespace vetro_check
