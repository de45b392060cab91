// Buckets, units and axis steps.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plot.h"

namespace plot {

// Prepares measurements for drawing: the length of the time axis, series thinned to the columns
// available, numbers as label text, and the spacing of axis marks. The document's length is that
// of its longest series, so shorter ones may end before it. Rate and size labels are scaled and
// rounded first, then pass through one integer-based decimal formatter. The functions keep no
// state between calls.
std::size_t document::seconds() const {
    std::size_t n = std::max(vbv_min.size(), vbv_underflows.size());
    for (const stream_series &s : streams) n = std::max({n, s.bytes.size(), s.buffer_max.size(), s.late.size()});
    return n;
}

std::vector<double> max_per_column(const std::vector<double> &values, std::size_t columns) {
    if (values.size() <= columns || columns == 0) return values;
    std::vector<double> out(columns, 0);
    for (std::size_t c = 0; c < columns; ++c) {
        // Ten values in four columns split as 0-2, 2-5, 5-7 and 7-10, each end exclusive: no value
        // is skipped or counted twice.
        const std::size_t from = c * values.size() / columns, to = (c + 1) * values.size() / columns;
        out[c] = *std::max_element(values.begin() + static_cast<std::ptrdiff_t>(from),
                                   values.begin() + static_cast<std::ptrdiff_t>(std::max(to, from + 1)));
    }
    return out;
}

void append_decimal(std::string &out, double v, int places) {
    long long scale = 1;
    for (int i = 0; i < places; ++i) scale *= 10;
    // Rounded once, half away from zero, in integers: the C libraries'
    // printf rounds halves as it likes.
    const double scaled = v * static_cast<double>(scale);
    // Infinities, NaN and values too large for the cast, which would be undefined, print as zero.
    const long long n = std::isfinite(scaled) && std::fabs(scaled) < 9e18
                            ? static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5)
                            : 0;
    unsigned long long whole = static_cast<unsigned long long>(n < 0 ? -n : n);
    // Digits from the last, the point after `places` of them.
    char digits[32];
    char *at = digits + sizeof digits;
    for (int i = 0;; ++i) {
        if (i == places && places > 0) *--at = '.';
        *--at = static_cast<char>('0' + whole % 10);
        whole /= 10;
        // Runs past the point for at least one whole digit: 0.05 at two places is n = 5 and gives
        // "0.05".
        if (i >= places && whole == 0) break;
    }
    // The sign follows the rounded value, so -0.001 at two places gives "0.00".
    if (n < 0) *--at = '-';
    out.append(at, digits + sizeof digits);
}

std::string decimal(double v, int places) {
    std::string out;
    append_decimal(out, v, places);
    return out;
}

std::string clock_text(double seconds) {
    // Negative times and NaN fail the comparison and show as 0:00:00.
    const long long s = seconds > 0 ? std::llround(std::floor(seconds)) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

namespace {

// At most two decimals, none that are zeros at the end.
std::string short_number(double v) {
    // The two fixed places guarantee a point, which stops the stripping: "100.00" becomes "100",
    // not "1".
    std::string s = decimal(v, 2);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

std::string rate_text(double bit_s) {
    if (bit_s >= 1e6) return short_number(bit_s / 1e6) + " Mbit/s";
    return short_number(std::round(bit_s / 1e3)) + " kbit/s";
}

std::string size_text(double bytes) {
    const double kib = bytes / 1024.0;
    return short_number(kib >= 100 ? std::round(kib) : std::round(kib * 10) / 10) + " KiB";
}

double nice_step(double span, int most) {
    if (!(span > 0) || most < 1) return 1;
    const double rough = span / most;
    // By multiplication alone, so both builds step alike.
    double power = 1;
    while (power > rough) power /= 10;
    while (power * 10 <= rough) power *= 10;
    // Span 70 with at most 10 steps needs 7: 1, 2 and 5 fall short, so 10 is returned.
    for (const double m : {1.0, 2.0, 5.0})
        if (m * power >= rough) return m * power;
    return 10 * power;
}

double clock_step(double span, int most) {
    static constexpr double steps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 14400, 21600};
    for (const double s : steps)
        if (span / s <= most) return s;
    // Past six-hour steps, whole days.
    return std::ceil(span / most / 86400) * 86400;
}

}  // namespace plot
