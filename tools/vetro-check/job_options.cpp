/*
 * Builds the job record and the run settings from the command-line words. The record is zeroed,
 * then a first pass loads record files, a second lays presets over them, and a third applies the
 * single options from left to right, so a later option overrides an earlier one and both override
 * the base. The small parsers report failure by returning false, and the option loop turns that
 * into one message naming the option and its value. The first failure ends the parse with `error`
 * set and no request returned.
 */
#include "job_options.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "crosscheck/bitrate_tables.h"

namespace vetro_check {
namespace {

struct named_code {
    const char *name;
    std::int32_t code;
};

constexpr named_code stream_types[] = {{"mpeg1", 0}, {"vcd", 1}, {"mpeg2", 2}, {"svcd", 3}, {"dvd", 4}};

using vetro::crosscheck::ac3_bitrate_table;
using vetro::crosscheck::mpeg_audio_bitrate_table;

// One preset as a flat row. The table below fills it by position, so a field added or moved here
// shifts every row. bitrate_index and ac3_rate_index are positions in the bit rate tables, not
// kbit/s, and mux_rate is in units of 400 bit/s.
struct preset {
    const char *name;
    std::int32_t video_type;
    double video_rate;
    std::int32_t audio_type, bitrate_index, ac3_rate_index, sample_rate;
    std::uint32_t pack_size, packets_per_pack;
    std::int32_t mux_type, align, mux_rate;
};

// The dvd row's mux rate of 25200 units is 25200 * 400 = 10080000 bit/s, the value --mux-rate
// would reach from "10.08M".
constexpr preset presets[] = {
    {"vcd", 1, 1150000.0, 2, 11, 0, 44100, 2324, 1, 1, 0, 3528},
    {"svcd", 3, 2424000.0, 2, 11, 0, 44100, 2324, 1, 3, 1, 6972},
    {"dvd", 4, 8000000.0, 5, 0, 15, 48000, 2048, 1, 4, 0, 25200},
    {"mpeg1", 0, 1500000.0, 2, 10, 0, 44100, 2048, 1, 0, 0, 4500},
    {"mpeg2", 2, 6000000.0, 2, 14, 0, 48000, 2048, 1, 2, 0, 20000},
};

// The whole text must be one decimal number within low..high. `out` is written only on success, so
// a caller's old value survives a failure. "12x" stops at the x and is refused, as is "0x10".
bool parse_i64(const std::string &text, std::int64_t low, std::int64_t high, std::int64_t &out) {
    // strtoll reads an empty text as 0 with its end at the terminator, which the test below would
    // accept as a number.
    if (text.empty()) return false;
    // strtoll sets errno on overflow but never clears it, so a stale value would refuse a good
    // number.
    errno = 0;
    char *end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

bool parse_i32(const std::string &text, std::int32_t &out) {
    std::int64_t v;
    if (!parse_i64(text, INT32_MIN, INT32_MAX, v)) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

// Going through 64 bits lets the lower bound refuse "-1", which a direct unsigned conversion would
// wrap to 4294967295.
bool parse_u32(const std::string &text, std::uint32_t &out) {
    std::int64_t v;
    if (!parse_i64(text, 0, UINT32_MAX, v)) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

// Takes what strtod takes, exponents included, so "1.15e6" is 1150000. Unlike the integer parsers
// it may write `out` even when it returns false, so callers read it only after success.
bool parse_double(const std::string &text, double &out) {
    if (text.empty()) return false;
    errno = 0;
    char *end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0';
}

// A code by name, or any integer.
bool parse_code(const std::string &text, const named_code *names, std::size_t count, std::int32_t &out) {
    // Names are tried before numbers and must match exactly, case included. A number need not be
    // in the table: "9" passes through as 9.
    for (std::size_t i = 0; i < count; ++i)
        if (text == names[i].name) {
            out = names[i].code;
            return true;
        }
    return parse_i32(text, out);
}

// Units of 400 bit/s, or bit/s with a k or M suffix ("10.08M"), rounded up
// to whole units.
bool parse_mux_rate(const std::string &text, std::int32_t &out) {
    // A bare integer is already in units, so "25200" stays 25200, and only text that fails here is
    // looked at for a suffix.
    if (parse_i32(text, out)) return true;
    if (text.size() < 2) return false;
    const char suffix = text.back();
    // A scale of 0 marks a missing suffix, so "1.5" alone is refused because it is neither whole
    // units nor scaled bit/s.
    const double scale = suffix == 'M' ? 1e6 : (suffix == 'k' || suffix == 'K') ? 1e3 : 0.0;
    double value;
    if (scale == 0.0 || !parse_double(text.substr(0, text.size() - 1), value)) return false;
    // The small subtraction absorbs floating-point noise: a quotient a hair above 25200 would
    // otherwise round up to 25201. A real excess still rounds up, as "10.0801M" gives 25200.25 and
    // so 25201.
    const double units = std::ceil(value * scale / 400.0 - 1e-9);
    // The test is negated so that NaN, which compares false with everything, is refused too. The
    // cast below is undefined for a value outside the range.
    if (!(units >= INT32_MIN && units <= INT32_MAX)) return false;
    out = static_cast<std::int32_t>(units);
    return true;
}

std::string list_rates(const std::int32_t *rates, std::size_t count, std::size_t from) {
    std::string list;
    for (std::size_t i = from; i < count; ++i) list += (list.empty() ? "" : ", ") + std::to_string(rates[i]);
    return list;
}

// `index` is the position in the whole table, not counted from `from`, because the record stores
// it as a table index. It is left alone when nothing matches.
bool find_rate(const std::int32_t *rates, std::size_t count, std::size_t from, std::int32_t kbit, std::int32_t &index) {
    for (std::size_t i = from; i < count; ++i)
        if (rates[i] == kbit) {
            index = static_cast<std::int32_t>(i);
            return true;
        }
    return false;
}

// Sets the audio type and the one field that goes with it, and leaves the other audio fields as
// the base job had them. "layer2:224" splits into the kind "layer2" and 224, and the record gets
// type 2 and the index of 224 in the second table row. Unlike the number parsers it writes its own
// error text.
bool parse_audio(const std::string &text, mpeg_a_settings &audio, std::string &error) {
    if (text == "none") { audio.audio_type = 0; return true; }
    if (text == "pcm" || text == "pcm32") {
        audio.audio_type = 4;
        audio.channel_flag = text == "pcm32" ? 1 : 0;
        return true;
    }
    const auto colon = text.find(':');
    // Without a colon this takes the whole text, and the next test refuses it before `kind` is
    // used.
    const std::string kind = text.substr(0, colon);
    std::int32_t kbit = 0;
    if (colon == std::string::npos || !parse_i32(text.substr(colon + 1), kbit)) {
        error = "--audio: '" + text + "' is not none, layer1:KBIT, layer2:KBIT, layer3:KBIT, pcm, pcm32 or ac3:KBIT";
        return false;
    }
    if (kind == "ac3") {
        std::int32_t index;
        if (!find_rate(ac3_bitrate_table, 19, 0, kbit, index)) {
            error = "--audio: AC-3 has no " + std::to_string(kbit) + " kbit/s; valid: " + list_rates(ac3_bitrate_table, 19, 0);
            return false;
        }
        audio.audio_type = 5;
        audio.ac3_rate_index = index;
        return true;
    }
    for (int layer = 1; layer <= 3; ++layer) {
        if (kind != "layer" + std::to_string(layer)) continue;
        std::int32_t index;
        // The search starts at 1, so entry 0 is neither matched nor listed as valid, and the
        // stored index runs from 1 to 14. Layer numbers count from 1 and table rows from 0.
        if (!find_rate(mpeg_audio_bitrate_table[layer - 1], 15, 1, kbit, index)) {
            error = "--audio: Layer " + std::string(layer == 1 ? "I" : layer == 2 ? "II" : "III") + " has no " +
                    std::to_string(kbit) + " kbit/s; valid: " + list_rates(mpeg_audio_bitrate_table[layer - 1], 15, 1);
            return false;
        }
        audio.audio_type = layer;
        audio.bitrate_index = index;
        return true;
    }
    error = "--audio: unknown audio '" + kind + "'";
    return false;
}

// Overwrites only the fields below, so when a record file was loaded first, its remaining fields
// stay. The rate mode is set to 1 together with the bit rate, as --video-rate does.
void apply_preset(const preset &p, mpeg_all_settings &r) {
    r.video.video_type = p.video_type;
    r.video.rate_mode = 1;
    r.video.bit_rate = p.video_rate;
    r.audio.audio_type = p.audio_type;
    r.audio.bitrate_index = p.bitrate_index;
    r.audio.ac3_rate_index = p.ac3_rate_index;
    r.sample_rate = p.sample_rate;
    r.mux.pack_size = p.pack_size;
    r.mux.packets_per_pack = p.packets_per_pack;
    r.mux.mux_type = p.mux_type;
    r.mux.align_sequence_headers = p.align;
    r.mux.user_mux_rate = p.mux_rate;
}

// The bytes are copied as they lie, with no conversion, so the file must have the record's exact
// memory layout. `record` is untouched on failure.
bool read_record(const std::string &file, mpeg_all_settings &record, std::string &error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "--record: cannot open '" + file + "'";
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != sizeof record) {
        error = "--record: '" + file + "' holds " + std::to_string(bytes.size()) + " bytes, not " +
                std::to_string(sizeof record);
        return false;
    }
    std::memcpy(&record, bytes.data(), sizeof record);
    return true;
}

}  // namespace

const char *usage_text() {
    return "usage: vetro-check [options]\n"
           "Cross-checks one MPEG encoding job with the vetro library and lists every failure.\n"
           "\n"
           "Job (a preset first, then the options override it):\n"
           "  --preset vcd|svcd|dvd|mpeg1|mpeg2   a typical job of that kind\n"
           "  --record FILE                 start from a raw 1033-byte combined record\n"
           "  --video-type N|mpeg1|vcd|mpeg2|svcd|dvd\n"
           "  --video-rate BIT/S            video bit rate, bit/s\n"
           "  --audio none|layer1:KBIT|layer2:KBIT|layer3:KBIT|pcm|pcm32|ac3:KBIT\n"
           "                                audio and its bit rate, kbit/s\n"
           "  --sample-rate HZ              audio sample rate, Hz\n"
           "  --mux-type N|mpeg1|vcd|mpeg2|svcd|dvd|off\n"
           "  --pack-size BYTES             bytes per pack\n"
           "  --packets-per-pack N\n"
           "  --mux-rate UNITS|BIT/Sk|BIT/SM   units of 400 bit/s, or bit/s with a k or M suffix\n"
           "  --align-sequence-headers\n"
           "\n"
           "Check:\n"
           "  (default)                     every cross-check failure, one per line\n"
           "  --first                       only the first failure\n"
           "  --full                        encoder modules first, then the remaining failures\n"
           "\n"
           "Output:\n"
           "  --json                        machine-readable\n"
           "  --dump FILE                   write the record that was checked\n"
           "  --library PATH                the vetro library (default: beside this program)\n"
           "  --help\n"
           "\n"
           "Exit status: 0 accepted, 1 refused, 2 usage or loading error.\n";
}

std::optional<request> parse_arguments(const std::vector<std::string> &args, std::string &error) {
    request req;
    // Fields that no record, preset or option sets reach the library as zero.
    std::memset(&req.record, 0, sizeof req.record);
    mpeg_all_settings &r = req.record;

    // The job's base (a record file or a preset) comes first, whatever the order.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        // The bound i + 1 leaves a trailing --record without a value to the option loop, which
        // reports it. With several record files the last one wins, since each replaces the whole
        // record.
        if (args[i] == "--record" && !read_record(args[i + 1], r, error)) return std::nullopt;
    }
    // Presets run after record files even when they come earlier on the command line, so a preset
    // always overlays the record.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != "--preset") continue;
        bool found = false;
        for (const preset &p : presets)
            if (args[i + 1] == p.name) {
                apply_preset(p, r);
                found = true;
            }
        if (!found) {
            error = "--preset: unknown preset '" + args[i + 1] + "' (vcd, svcd, dvd, mpeg1, mpeg2)";
            return std::nullopt;
        }
    }

    constexpr named_code mux_types[] = {{"mpeg1", 0}, {"vcd", 1}, {"mpeg2", 2}, {"svcd", 3}, {"dvd", 4}, {"off", 7}};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &option = args[i];
        if (option == "--help") { req.help = true; continue; }
        if (option == "--first") { req.mode = check_mode::first; continue; }
        if (option == "--full") { req.mode = check_mode::full; continue; }
        if (option == "--json") { req.json = true; continue; }
        if (option == "--align-sequence-headers") { r.mux.align_sequence_headers = 1; continue; }

        // Every name here needs a branch in the chain below. One without a branch would swallow
        // its value and do nothing, because `ok` starts true.
        const bool takes_value = option == "--preset" || option == "--record" || option == "--video-type" ||
                                 option == "--video-rate" || option == "--audio" || option == "--sample-rate" ||
                                 option == "--mux-type" || option == "--pack-size" ||
                                 option == "--packets-per-pack" || option == "--mux-rate" || option == "--dump" ||
                                 option == "--library";
        if (!takes_value) {
            error = "unknown option '" + option + "' (see --help)";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = option + " needs a value";
            return std::nullopt;
        }
        // Stepping past the value keeps the loop from reading it as an option, so "--video-type
        // -1" passes -1 on.
        const std::string &value = args[++i];
        // Parsed into locals: the record's fields are packed, so no
        // reference may bind to them.
        bool ok = true;
        // Completes the shared error message at the end of the loop, as in "--pack-size: '-1' is
        // not a whole number". Branches that expect something else replace it.
        std::string what = "a whole number";
        std::int32_t i32 = 0;
        std::uint32_t u32 = 0;
        if (option == "--preset" || option == "--record") {
            // Applied above.
        } else if (option == "--video-type") {
            if ((ok = parse_code(value, stream_types, std::size(stream_types), i32))) r.video.video_type = i32;
            what = "a video type (a whole number, mpeg1, vcd, mpeg2, svcd or dvd)";
        } else if (option == "--video-rate") {
            double rate;
            ok = parse_double(value, rate);
            what = "a bit rate in bit/s";
            if (ok) {
                r.video.rate_mode = 1;
                r.video.bit_rate = rate;
            }
        } else if (option == "--audio") {
            // Returns at once because parse_audio has already written a fuller message, which the
            // shared one would overwrite.
            if (!parse_audio(value, r.audio, error)) return std::nullopt;
        } else if (option == "--sample-rate") {
            if ((ok = parse_i32(value, i32))) r.sample_rate = i32;
        } else if (option == "--mux-type") {
            if ((ok = parse_code(value, mux_types, std::size(mux_types), i32))) r.mux.mux_type = i32;
            what = "a multiplex type (a whole number, mpeg1, vcd, mpeg2, svcd, dvd or off)";
        } else if (option == "--pack-size") {
            if ((ok = parse_u32(value, u32))) r.mux.pack_size = u32;
        } else if (option == "--packets-per-pack") {
            if ((ok = parse_u32(value, u32))) r.mux.packets_per_pack = u32;
        } else if (option == "--mux-rate") {
            if ((ok = parse_mux_rate(value, i32))) r.mux.user_mux_rate = i32;
            what = "a mux rate (units of 400 bit/s, or bit/s such as 10.08M)";
        } else if (option == "--dump") {
            req.dump = value;
        } else if (option == "--library") {
            req.library = value;
        }
        if (!ok) {
            error = option + ": '" + value + "' is not " + what;
            return std::nullopt;
        }
    }
    return req;
}

}  // namespace vetro_check
