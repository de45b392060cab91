// The one place the remedies read the format's legal pictures and limits.
#include "target.h"

#include <cstdlib>

#include "file_judge.h"

namespace remedy::detail {
namespace {

using formats::picture_size;

// Borrows the rows from the format's limits and owns nothing.
struct table {
    const picture_size *rows;
    std::size_t count;
};

// The format's legal pictures, none for plain MPEG (any size).
std::optional<table> pictures_of(disc_format format) {
    const formats::format_limits &l = formats::limits_of(format);
    if (l.pictures == nullptr) return std::nullopt;
    return table{l.pictures, l.picture_count};
}

double rate_of(long long num, long long den) { return den > 0 ? static_cast<double>(num) / static_cast<double>(den) : 0; }

// Compares by cross-multiplying, so the match is exact and needs no lowest terms: 60000/2002
// equals 30000/1001.
bool same_rate(long long num, long long den, const picture_size &p) {
    return num * p.rate_den == p.rate_num * den;
}

// The rate of the line system a source rate implies, where it implies one.
double line_system_rate(double source) {
    // The margin of 0.01 absorbs rounding yet still tells 29.97 from 30. A rate such as 24 matches
    // neither list and comes back unchanged, leaving the choice to the nearest-rate search.
    for (const double pal : {25.0, 50.0})
        if (std::abs(source - pal) < 0.01) return 25.0;
    for (const double ntsc : {30000.0 / 1001.0, 30.0, 60000.0 / 1001.0, 60.0})
        if (std::abs(source - ntsc) < 0.01) return 30000.0 / 1001.0;
    return source;
}

// Of the rows `keep` admits, the one whose `value` is nearest `want`, the
// larger on a tie.
template <typename Keep, typename Value>
const picture_size *nearest(const table &t, Keep keep, Value value, double want) {
    const picture_size *best = nullptr;
    for (std::size_t i = 0; i < t.count; ++i) {
        const picture_size &p = t.rows[i];
        if (!keep(p)) continue;
        // The 0 for b is only a placeholder while no row is held; the test of best below takes the
        // first admitted row before b matters. The result stays null when no row is admitted.
        const double d = std::abs(value(p) - want), b = best ? std::abs(value(*best) - want) : 0;
        if (!best || d < b || (d == b && value(p) > value(*best))) best = &p;
    }
    return best;
}

// MPEG-1's pel aspect ratios (height over width of a pixel), by code.
constexpr double pel_ratios[] = {0,      1.0,    0.6735, 0.7031, 0.7615, 0.8055, 0.8437, 0.8935,
                                 0.9157, 0.9815, 1.0255, 1.0695, 1.0950, 1.1575, 1.2015};

}  // namespace

// Narrows by rate, then width, then height, each choice limiting the rows the next may take, so
// the result is one legal combination and not a mix of values from different rows.
std::optional<picture> target_picture(disc_format format, const program_stream::video_header &v, bool wide) {
    if (v.width <= 0 || v.height <= 0 || v.frame_rate_num <= 0 || v.frame_rate_den <= 0) return std::nullopt;
    const std::optional<table> t = pictures_of(format);
    if (!t) return picture{v.width, v.height, v.frame_rate_num, v.frame_rate_den};
    bool kept = false;
    for (std::size_t i = 0; i < t->count; ++i) kept = kept || same_rate(v.frame_rate_num, v.frame_rate_den, t->rows[i]);
    const auto rate = [](const picture_size &p) { return rate_of(p.rate_num, p.rate_den); };
    const auto any = [](const picture_size &) { return true; };
    // Stays null when the source's rate is kept, so it may be read only where kept is false, as
    // the next line does.
    const picture_size *by_rate =
        kept ? nullptr : nearest(*t, any, rate, line_system_rate(rate_of(v.frame_rate_num, v.frame_rate_den)));
    const long long num = kept ? v.frame_rate_num : by_rate->rate_num, den = kept ? v.frame_rate_den : by_rate->rate_den;
    const auto at_rate = [&](const picture_size &p) {
        return same_rate(num, den, p) && (!wide || p.wide_allowed);
    };
    const picture_size *by_width =
        nearest(*t, at_rate, [](const picture_size &p) { return p.width; }, v.width);
    // Builds on at_rate, so the height comes only from rows that also keep the chosen rate and,
    // for a wide picture, take 16:9.
    const auto at_width = [&](const picture_size &p) { return at_rate(p) && p.width == by_width->width; };
    const picture_size *row =
        nearest(*t, at_width, [](const picture_size &p) { return p.height; }, v.height);
    return picture{row->width, row->height, num, den};
}

// One row of this width that takes 16:9 is enough, whatever its height or rate.
bool wide_allowed(disc_format format, int width) {
    const std::optional<table> t = pictures_of(format);
    if (!t) return true;
    for (std::size_t i = 0; i < t->count; ++i)
        if (t->rows[i].width == width && t->rows[i].wide_allowed) return true;
    return false;
}

double display_shape(const program_stream::stream_info &s) {
    const auto &v = s.video;
    const double stored = v.height > 0 ? static_cast<double>(v.width) / static_cast<double>(v.height) : 4.0 / 3.0;
    if (!v.mpeg2) {
        const int code = v.aspect_code;
        // The table holds height over width, so the stored shape is divided by it: 352x240 with
        // code 12 gives 1.467 / 1.095, about 1.34. Code 0 and codes past the table fall back to
        // the stored shape, which also keeps the 0 entry from being a divisor.
        return code > 0 && code < static_cast<int>(std::size(pel_ratios)) ? stored / pel_ratios[code] : stored;
    }
    switch (v.aspect_code) {
        case 2: return 4.0 / 3.0;
        case 3: return 16.0 / 9.0;
        case 4: return 2.21;
        default: return stored;
    }
}

// The inner quotient is the number of clock ticks in one 90 kHz stamp tick, which converts the
// judge's limit to stamp units.
long long max_start_gap_90k() { return formats::max_start_gap_ticks / (formats::clock_hz / formats::stamp_hz); }

// Runs the file judge on headers predicted for the output and keeps its failures alone; findings
// of other kinds are dropped. A format that is not a disc's returns before the judge is asked.
std::vector<findings::finding> judge_output(disc_format format, const program_stream::probe_result &predicted) {
    std::vector<findings::finding> failures;
    if (!formats::limits_of(format).disc) return failures;
    for (const findings::finding &f : file_judge::judge_streams(format, predicted))
        if (f.failure()) failures.push_back(f);
    return failures;
}

}  // namespace remedy::detail
