/*
 * Parses durations, sizes and disc names, and works out how much of a disc a multiplexed stream
 * fills. Text becomes whole microseconds, bytes or a disc description; the disc and the format
 * then give the room, in sectors, once a reserve is taken off. A stream's bytes follow from its
 * pace and duration, and the longest duration that fits is found by searching over that same
 * calculation, so the two directions agree. The arithmetic is in integers, with 128-bit
 * intermediates where products grow, and sizes of streams and reserves round up to whole sectors.
 */
#include "disc.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lower_case.h"
#include "quoted.h"
#include "vetro.h"

namespace vetro_check {
namespace {

// Products of a duration, a rate and a size outgrow 64 bits before they are
// divided back down.
__extension__ typedef unsigned __int128 wide;

constexpr std::int64_t us_per_s = 1000000;

std::int64_t power_of_ten(int exponent) {
    std::int64_t p = 1;
    while (exponent-- > 0) p *= 10;
    return p;
}

// Adding the denominator less one before dividing rounds a remainder up and leaves an exact
// quotient alone. The denominator must be above 0.
std::int64_t ceil_div(wide numerator, wide denominator) {
    return static_cast<std::int64_t>((numerator + denominator - 1) / denominator);
}

// Digits with an optional point and digits: the whole part (at most `limit`)
// and the fraction as numerator over 10^digits.
struct decimal {
    // The digit count keeps leading zeros apart: .5 is 5 with one digit, .05 is 5 with two.
    std::int64_t whole = 0, fraction = 0;
    int fraction_digits = 0;
};

bool parse_decimal(const std::string &text, std::int64_t limit, int max_fraction_digits, decimal &out,
                   std::string &why) {
    std::size_t at = 0;
    int digits = 0;
    out = {};
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, ++digits) {
        out.whole = out.whole * 10 + (text[at] - '0');
        // Checked after each digit, so the value never exceeds ten times the limit plus nine and
        // cannot overflow, however long the text is.
        if (out.whole > limit) {
            why = "above " + std::to_string(limit);
            return false;
        }
    }
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, ++digits) {
            if (out.fraction_digits == max_fraction_digits) {
                why = "more than " + std::to_string(max_fraction_digits) + " decimals";
                return false;
            }
            out.fraction = out.fraction * 10 + (text[at] - '0');
            ++out.fraction_digits;
        }
    }
    // Counts digits on both sides of the point, so .5 passes while an empty text or a lone point
    // fails. Stopping short of the end means a stray character, such as a sign, a space or a
    // second point.
    if (digits == 0 || at != text.size()) {
        why = "not a number";
        return false;
    }
    return true;
}

struct named_size {
    const char *suffix;
    std::int64_t factor;
};

constexpr named_size size_suffixes[] = {{"ki", 1024},       {"mi", 1024 * 1024}, {"gi", 1024 * 1024 * 1024},
                                        {"k", 1000},        {"m", 1000000},      {"g", 1000000000}};

struct named_disc {
    const char *name;
    medium kind;
    std::int64_t sectors;
};

// Sectors of the disc's whole program area. CD: 75 a second, 74, 80, 90
// or 99 minutes. DVD: the smaller of the recordable formats of each size
// (DVD+R single layer, DVD-R dual layer), 2048 bytes a sector.
constexpr named_disc discs[] = {
    {"cd74", medium::cd, 333000},     {"cd80", medium::cd, 360000},     {"cd90", medium::cd, 405000},
    {"cd99", medium::cd, 445500},     {"dvd5", medium::dvd, 2295104},   {"dvd9", medium::dvd, 4171712},
};

// What CD-Rs are sold as: the data a disc of each length holds in
// 2048-byte sectors, near enough (333,000 of them are 682 million bytes,
// 650 MiB), not a size to count.
struct disc_label {
    const char *label, *disc, *minutes;
};
constexpr disc_label labels[] = {
    {"650mb", "cd74", "74"}, {"700mb", "cd80", "80"}, {"800mb", "cd90", "90"}, {"870mb", "cd99", "99"}};

}  // namespace

std::optional<std::int64_t> parse_duration(const std::string &text, std::string &error) {
    // Starts with one empty field and opens another at each colon, so an empty field, as in 5::30,
    // is kept and later refused as not a number.
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == ':') parts.emplace_back();
        else parts.back() += c;
    }
    const auto bad = [&](const std::string &why) {
        error = "--duration: " + quoted(text) + " " + why + " (seconds such as 5400.5, or [H:]MM:SS[.frac] such as 90:00)";
        return std::nullopt;
    };
    if (parts.size() > 3) return bad("has more than three fields");
    const std::int64_t max_seconds = max_duration_us / us_per_s;
    decimal seconds;
    std::string why;
    if (!parse_decimal(parts.back(), max_seconds, 6, seconds, why)) return bad("is not a duration: seconds " + why);
    std::int64_t total_s = seconds.whole;
    if (parts.size() > 1) {
        // Seconds may pass 59 only when they stand alone: 5400 is taken, 1:75 is not. Minutes
        // follow the same rule below, limited only when hours are given, so 90:00 is taken.
        if (seconds.whole >= 60) return bad("has 60 seconds or more after a colon");
        decimal minutes, hours;
        if (!parse_decimal(parts[parts.size() - 2], max_seconds, 0, minutes, why))
            return bad("is not a duration: minutes " + why);
        if (parts.size() == 3) {
            if (!parse_decimal(parts[0], max_seconds, 0, hours, why)) return bad("is not a duration: hours " + why);
            if (minutes.whole >= 60) return bad("has 60 minutes or more after the hours");
        }
        total_s += minutes.whole * 60 + hours.whole * 3600;  // each below 2^40: no overflow
    }
    // Scales the fraction up to six digits: for 1:30:00.5 it is 5 x 10^5 = 500000, and with 5400
    // whole seconds the result is 5400500000 microseconds.
    const std::int64_t fraction_us = seconds.fraction * power_of_ten(6 - seconds.fraction_digits);
    // Each field was held to the limit on its own, but their sum can still pass it, as can a
    // fraction on top of exactly 1000 hours.
    if (total_s > max_seconds || (total_s == max_seconds && fraction_us > 0))
        return bad("is longer than 1000 hours");
    const std::int64_t us = total_s * us_per_s + fraction_us;
    if (us == 0) return bad("is no time at all; a duration is above 0");
    return us;
}

std::optional<std::int64_t> parse_size(const std::string &text, bool round_up, std::string &error) {
    std::string word = lower(text);
    // The B goes first so that the suffix is at the end of the word: 700MB is read as 700m, then
    // as 700 times 10^6.
    if (!word.empty() && word.back() == 'b') word.pop_back();
    std::int64_t factor = 1;
    for (const named_size &s : size_suffixes) {
        const std::string suffix = s.suffix;
        // Requires something before the suffix, so a bare k keeps its letter and is refused as not
        // a number.
        if (word.size() > suffix.size() && word.compare(word.size() - suffix.size(), suffix.size(), suffix) == 0) {
            factor = s.factor;
            word.resize(word.size() - suffix.size());
            break;
        }
    }
    decimal value;
    std::string why;
    if (!parse_decimal(word, max_size_bytes, 12, value, why)) {
        error = quoted(text) + " is not a size: " + why +
                " (bytes, with k, M, G for powers of 1000 or Ki, Mi, Gi for powers of 1024)";
        return std::nullopt;
    }
    const wide scale = static_cast<wide>(power_of_ten(value.fraction_digits));
    // Keeps the value as a numerator over scale, so nothing is lost before the one rounding below:
    // 1.5k is (1 x 10 + 5) x 1000 = 15000 over 10, or 1500 bytes. With 12 decimals and the Gi
    // factor the product stays near 10^36, within 128 bits.
    const wide exact = (static_cast<wide>(value.whole) * scale + static_cast<wide>(value.fraction)) *
                       static_cast<wide>(factor);
    const wide bytes = round_up ? (exact + scale - 1) / scale : exact / scale;
    // Tested again because the parser limited only the digits before the suffix was applied.
    if (bytes > static_cast<wide>(max_size_bytes)) {
        error = quoted(text) + " is above 10^15 bytes";
        return std::nullopt;
    }
    return static_cast<std::int64_t>(bytes);
}

std::string duration_text(std::int64_t us) {
    const long long s = us / us_per_s;
    char fraction[16] = "";
    if (us % us_per_s != 0) {
        std::snprintf(fraction, sizeof fraction, ".%06lld", static_cast<long long>(us % us_per_s));
        // Trims trailing zeros, so .500000 becomes .5. The loop stops before the point because a
        // fraction that is not 0 has another digit in it.
        for (char *end = fraction + std::strlen(fraction) - 1; *end == '0'; --end) *end = '\0';
    }
    char text[96];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld%s (%lld%s s)", s / 3600, s / 60 % 60, s % 60, fraction, s,
                  fraction);
    return text;
}

const char *kind_name(disc_format format) {
    const formats::format_limits &l = formats::limits_of(format);
    return l.disc ? l.name : "MPEG";
}

// A disc format whose limits do not call for exact mux units is the variable case; plain MPEG
// counts as constant.
bool variable_rate(disc_format format) {
    const formats::format_limits &l = formats::limits_of(format);
    return l.disc && !l.mux_units_exact;
}

// Gives 0 for a pace or duration that is not above 0. For DVD, one second at 25200 units is
// 1260000 bytes, a little over 615 sectors, so 616 sectors or 1261568 bytes are counted.
std::int64_t stream_bytes(disc_format format, std::int64_t pace_units, std::int64_t duration_us) {
    if (pace_units <= 0 || duration_us <= 0) return 0;
    // The multiplexed bytes the pace gives, as a fraction over 10^6.
    const wide paced = static_cast<wide>(duration_us) * static_cast<wide>(pace_units) * formats::mux_unit_bytes;
    const formats::format_limits &l = formats::limits_of(format);
    if (!l.disc) return ceil_div(paced, us_per_s);
    // VCD's units count the disc's raw sectors, each carrying a pack.
    const wide counted = format == disc_format::vcd ? formats::cd_raw_sector_bytes : l.sector_bytes;
    // The divisor is what the pace counts per sector and the multiplier what the stream holds in
    // it. These differ for VCD: 176400 bytes of pace over 2352 is 75 sectors, which hold 75 x 2324
    // = 174300 stream bytes.
    return ceil_div(paced, static_cast<wide>(us_per_s) * counted) * l.sector_bytes;
}

// Tries names, then labels, then sizes, and the order matters: 700MB is the cd80 disc, whereas
// 700M matches no label and is read as 700000000 bytes.
std::optional<disc_spec> parse_disc(const std::string &text, std::string &error) {
    const std::string word = lower(text);
    for (const named_disc &d : discs)
        if (word == d.name) return disc_spec{d.name, d.kind, d.sectors, 0, ""};
    for (const disc_label &l : labels)
        if (word == l.label)
            for (const named_disc &d : discs)
                if (std::strcmp(d.name, l.disc) == 0)
                    return disc_spec{shortened(text), d.kind, d.sectors, 0,
                                     std::string("the ") + l.minutes + "-minute CD-R, " + l.disc};
    std::string why;
    // Rounds down, so a fraction of a byte is not counted as room.
    const auto bytes = parse_size(text, false, why);
    if (!bytes) {
        error = "--disc: " + why + ", nor a disc (cd74, cd80, cd90, cd99, dvd5, dvd9, or a CD-R's label: 650MB, "
                "700MB, 800MB, 870MB)";
        return std::nullopt;
    }
    return disc_spec{shortened(text), medium::size, 0, *bytes, std::to_string(*bytes) + " bytes"};
}

// An explicit reserve replaces the built-in one for every kind of disc, even a plain size, whose
// own reserve is 0. A size is cut down to whole sectors, while the reserve is rounded up.
disc_room room_on(const disc_spec &disc, disc_format format, std::optional<std::int64_t> reserve_bytes) {
    disc_room room;
    const bool video_cd = format == disc_format::vcd || format == disc_format::svcd;
    // Form 2 sectors exist on a CD alone; a DVD holds every stream as a file.
    room.sector_bytes = disc.kind == medium::dvd ? formats::dvd.sector_bytes : formats::limits_of(format).sector_bytes;
    room.capacity_sectors = disc.kind == medium::size ? disc.bytes / room.sector_bytes : disc.sectors;
    if (reserve_bytes) {
        room.reserve_sectors = (*reserve_bytes + room.sector_bytes - 1) / room.sector_bytes;
        room.reserve_why = "--disc-reserve";
    } else if (disc.kind == medium::cd && video_cd) {
        room.reserve_sectors = 600;
        room.reserve_why = "the first track's 2-second pregap, the ISO 9660 data track, the stream track's pregap";
    } else if (disc.kind == medium::cd) {
        room.reserve_sectors = 300;
        room.reserve_why = "the first track's 2-second pregap and the ISO 9660 file system";
    } else if (disc.kind == medium::dvd && format == disc_format::dvd) {
        room.reserve_sectors = 2048;
        room.reserve_why = "the UDF and ISO 9660 file system, the IFO files and their backups";
    } else if (disc.kind == medium::dvd) {
        room.reserve_sectors = 512;
        room.reserve_why = "the UDF and ISO 9660 file system";
    } else {
        room.reserve_why = "nothing: a size is what the stream may take";
    }
    // A reserve as large as the disc leaves 0 and not a negative count, which the duration search
    // relies on: a duration of 0 must always fit.
    room.available_sectors = room.capacity_sectors > room.reserve_sectors
                                 ? room.capacity_sectors - room.reserve_sectors
                                 : 0;
    return room;
}

std::int64_t disc_sectors(const disc_room &room, std::int64_t bytes) {
    return (bytes + room.sector_bytes - 1) / room.sector_bytes;
}

// Returns the limit at once if it fits, which is also the outcome for a pace of 0. Otherwise it
// halves the range, about 42 steps at most. A VCD on cd80 has 360000 - 600 = 359400 sectors, which
// at 75 a second gives 4792 seconds.
std::int64_t longest_duration_us(const disc_room &room, disc_format format, std::int64_t pace_units) {
    // The stream grows with its duration: the last microsecond that fits.
    const auto fits = [&](std::int64_t us) {
        return disc_sectors(room, stream_bytes(format, pace_units, us)) <= room.available_sectors;
    };
    if (fits(max_duration_us)) return max_duration_us;
    std::int64_t low = 0, high = max_duration_us;  // fits(low), !fits(high)
    // Low always fits and high never does, so when they are neighbours low is the last microsecond
    // that fits.
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return low;
}

}  // namespace vetro_check
