/*
 * Turns the command line into a request: the job record, the extra streams and the choices of
 * check and output. parse_command collects the options in order, checks those that depend on one
 * another and applies them once without opening a file. build_request applies the same list again
 * to an empty record, now reading --record files and taking the latest --probe's report;
 * read_request opens the input between the two. split_inputs works before them on the raw
 * arguments and gives each operand its own list. Later options override earlier ones, so order
 * must survive each step.
 */
#include "job_options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "lower_case.h"
#include "quoted.h"
#include "job_report.h"
#include "rates.h"
#include "record_file.h"

namespace vetro_check {
namespace {

// The names are kept in lower case, because parse_code lowers the user's word before it compares.
struct named_code {
    const char *name;
    std::int32_t code;
};

constexpr named_code video_types[] = {{"mpeg1", VETRO_VIDEO_MPEG1}, {"vcd", VETRO_VIDEO_VCD},
                                      {"mpeg2", VETRO_VIDEO_MPEG2}, {"svcd", VETRO_VIDEO_SVCD},
                                      {"dvd", VETRO_VIDEO_DVD}};
constexpr named_code mux_types[] = {{"mpeg1", VETRO_MUX_MPEG1}, {"vcd", VETRO_MUX_VCD},
                                    {"mpeg2", VETRO_MUX_MPEG2}, {"svcd", VETRO_MUX_SVCD},
                                    {"dvd", VETRO_MUX_DVD},     {"off", VETRO_MUX_CROSS_CHECK_OFF}};

// One row for each layer, picked by layer number less one. A position in a row is what the record
// stores as bitrate_index, so the order of the rates matters.
constexpr std::int32_t mpeg_audio_kbit[3][VETRO_MPEG_AUDIO_RATE_COUNT] = VETRO_MPEG_AUDIO_KBIT_RATES;
constexpr std::int32_t ac3_kbit[VETRO_AC3_RATE_COUNT] = VETRO_AC3_KBIT_RATES;

// A typical job of each format, one the library accepts.
struct preset {
    const char *name;
    std::int32_t video_type;
    double video_rate;
    // bitrate_index points into a row of mpeg_audio_kbit and ac3_rate_index into ac3_kbit. The one
    // that the audio type does not use is left at 0.
    std::int32_t audio_type, bitrate_index, ac3_rate_index, sample_rate;
    std::uint32_t pack_size, packets_per_pack;
    // mux_rate counts units of 400 bit/s, unlike video_rate, which is in bit/s: the 4500 of mpeg1
    // is 1800000 bit/s.
    std::int32_t mux_type, align, mux_rate;
};

constexpr preset presets[] = {
    {"vcd", VETRO_VIDEO_VCD, 1150000.0, VETRO_AUDIO_MPEG_LAYER2, 11, 0, 44100, formats::vcd.pack_size, 1, VETRO_MUX_VCD, 0,
     formats::vcd.max_mux_units},
    {"svcd", VETRO_VIDEO_SVCD, 2400000.0, VETRO_AUDIO_MPEG_LAYER2, 11, 0, 44100, formats::svcd.pack_size, 1, VETRO_MUX_SVCD, 1,
     formats::svcd.max_mux_units},
    {"dvd", VETRO_VIDEO_DVD, 8000000.0, VETRO_AUDIO_AC3, 0, 15, 48000, formats::dvd.pack_size, 1, VETRO_MUX_DVD, 0,
     formats::dvd.max_mux_units},
    {"mpeg1", VETRO_VIDEO_MPEG1, 1500000.0, VETRO_AUDIO_MPEG_LAYER2, 10, 0, 44100, 2048, 1, VETRO_MUX_MPEG1, 0, 4500},
    {"mpeg2", VETRO_VIDEO_MPEG2, 6000000.0, VETRO_AUDIO_MPEG_LAYER2, 14, 0, 48000, 2048, 1, VETRO_MUX_MPEG2, 0, 20000},
};

enum class takes { nothing, value };

struct option_spec {
    const char *name;
    takes arg;
};

// The one list that decides which options exist and which take a value; parse_command,
// split_inputs and the typo hints all read it. A new entry also needs a branch in apply, which
// lets a name without one through in silence.
constexpr option_spec options[] = {
    {"--preset", takes::value},        {"--record", takes::value},       {"--video-type", takes::value},
    {"--video-rate", takes::value},    {"--audio", takes::value},        {"--sample-rate", takes::value},
    {"--mux-type", takes::value},      {"--pack-size", takes::value},    {"--packets-per-pack", takes::value},
    {"--mux-rate", takes::value},      {"--mux-units", takes::value},    {"--align-sequence-headers", takes::nothing},
    {"--no-align-sequence-headers", takes::nothing},                     {"--first", takes::nothing},
    {"--full", takes::nothing},        {"--fit", takes::nothing},        {"--json", takes::nothing},
    {"--show", takes::nothing},        {"--dump", takes::value},         {"--library", takes::value},
    {"--help", takes::nothing},        {"--version", takes::nothing},    {"--duration", takes::value},
    {"--disc", takes::value},          {"--disc-reserve", takes::value},    {"--probe", takes::value},
    {"--extra-audio", takes::value},   {"--subpictures", takes::value},  {"--as", takes::value},
    {"--quiet", takes::nothing},
    {"--remedy-output", takes::value}, {"--plot", takes::value},      {"--csv", takes::value},
};

// Counts the insertions, deletions and replacements that turn a into b, keeping a single row of
// the usual table. After pass i, row[j] is the distance from the first i characters of a to the
// first j of b. From "dvd" to "svcd" it is 2.
std::size_t edit_distance(const std::string &a, const std::string &b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before row[j] is overwritten: it is the previous pass's value, which the next
            // column needs as its diagonal.
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// The closest of `candidates` to `word`, when it is close enough to be a typo.
std::string closest(const std::string &word, const std::vector<std::string> &candidates) {
    std::string best;
    // Starting at 3 with a strict comparison accepts distances up to 2 and keeps the first of
    // equals. "dcd" is one step from both "dvd" and "vcd", so the order of the candidates decides.
    std::size_t best_distance = 3;
    for (const std::string &c : candidates) {
        const std::size_t d = edit_distance(word, c);
        if (d < best_distance) best_distance = d, best = c;
    }
    return best;
}

// Gives the tail of an error message, or nothing when no candidate is close, so callers can append
// it unasked.
std::string did_you_mean(const std::string &word, const std::vector<std::string> &candidates) {
    const std::string best = closest(word, candidates);
    return best.empty() ? "" : "; did you mean " + best + "?";
}

// Takes a whole decimal number in [low, high] and writes out only on success.
bool parse_integer(const std::string &text, std::int64_t low, std::int64_t high, std::int64_t &out) {
    // strtoll would skip leading white space and accept the rest, so it is refused here.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    // strtoll sets errno on overflow but does not clear it on success; an old value would look
    // like a failure.
    errno = 0;
    char *end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Anything left after the digits refuses the text, so "12k" and "0x10" fail, and so does a
    // lone sign, where strtoll stops at the first character.
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

// A code by name (any case), or any 32-bit integer.
bool parse_code(const std::string &text, const named_code *names, std::size_t count, std::int32_t &out) {
    const std::string word = lower(text);
    for (std::size_t i = 0; i < count; ++i)
        if (word == names[i].name) {
            out = names[i].code;
            return true;
        }
    // Names are tried first. A number needs no entry in the table, so a job with an unknown type
    // code can still be put to the library.
    std::int64_t v;
    if (!parse_integer(text, INT32_MIN, INT32_MAX, v)) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

std::string code_names(const named_code *names, std::size_t count) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) list += std::string(i ? ", " : "") + names[i].name;
    return list;
}

std::string list_rates(const std::int32_t *rates, std::size_t count, std::size_t from) {
    std::string list;
    // The separator depends on the list being empty and not on i, since from may start past 0.
    for (std::size_t i = from; i < count; ++i) list += (list.empty() ? "" : ", ") + std::to_string(rates[i]);
    return list;
}

// Looks for an exact match and gives the position in the whole row, not counted from `from`,
// because the record stores that index. index is left alone when there is no match.
bool find_rate(const std::int32_t *rates, std::size_t count, std::size_t from, std::int32_t kbit, std::int32_t &index) {
    for (std::size_t i = from; i < count; ++i)
        if (rates[i] == kbit) {
            index = static_cast<std::int32_t>(i);
            return true;
        }
    return false;
}

constexpr const char *audio_forms = "none, layer1:KBIT (mp1), layer2:KBIT (mp2), layer3:KBIT (mp3), pcm (lpcm), "
                                    "pcm32 (lpcm32) or ac3:KBIT";

// Reads one audio form into the fields it concerns and leaves the others as they were. Each write
// comes just before a successful return, so a refused text changes nothing in audio. option is the
// name the error messages begin with, which lets parse_extra share this code.
bool parse_audio(const std::string &text, mpeg_a_settings &audio, std::string &error,
                 const std::string &option = "--audio") {
    const std::string word = lower(text);
    if (word == "none") {
        audio.audio_type = VETRO_AUDIO_NONE;
        return true;
    }
    if (word == "pcm" || word == "lpcm" || word == "pcm32" || word == "lpcm32") {
        audio.audio_type = VETRO_AUDIO_PCM;
        // Written for both forms, so a plain pcm undoes an earlier pcm32.
        audio.channel_flag = word.find("32") != std::string::npos ? 1 : 0;
        return true;
    }
    // Without a colon, find gives npos and substr then takes the whole word as the kind.
    const auto colon = word.find(':');
    const std::string kind = word.substr(0, colon);
    // The bare words have returned above, so one of these kinds here means that a colon followed
    // it, as in pcm:1536.
    if (kind == "none" || kind == "pcm" || kind == "lpcm" || kind == "pcm32" || kind == "lpcm32") {
        error = option + ": " + quoted(text) + ": " + text.substr(0, colon) + " takes no rate" +
                (kind == "none" ? "" : " (PCM's follows from the sample rate)");
        return false;
    }
    int layer = 0;
    if (kind == "layer1" || kind == "mp1") layer = 1;
    if (kind == "layer2" || kind == "mp2") layer = 2;
    if (kind == "layer3" || kind == "mp3") layer = 3;
    // Past this test a layer of 0 stands for AC-3; the lines below rely on it.
    if (layer == 0 && kind != "ac3") {
        error = option + ": unknown audio " + quoted(text.substr(0, colon)) + " (" + audio_forms + ")";
        return false;
    }
    // The example in the message follows the kind: "mp2" alone is told mp2:224, and "ac3" alone
    // ac3:448.
    if (colon == std::string::npos) {
        error = option + ": " + quoted(text) + " needs its rate, as " + kind + ":KBIT (kbit/s, such as " + kind +
                (layer ? ":224" : ":448") + ")";
        return false;
    }
    std::string why;
    const auto kbit = parse_kbit(text.substr(colon + 1), why);
    if (!kbit) {
        error = option + ": " + why;
        return false;
    }
    std::int32_t index;
    if (layer == 0) {
        // AC-3 rates are searched from entry 0, while the layer rows below start at entry 1. The
        // list in the error starts at the same place as the search, so it names just what would be
        // accepted.
        if (!find_rate(ac3_kbit, VETRO_AC3_RATE_COUNT, 0, *kbit, index)) {
            error = option + ": AC-3 has no " + std::to_string(*kbit) +
                    " kbit/s; valid: " + list_rates(ac3_kbit, VETRO_AC3_RATE_COUNT, 0);
            return false;
        }
        audio.audio_type = VETRO_AUDIO_AC3;
        audio.ac3_rate_index = index;
        return true;
    }
    // Layers 1 to 3 use rows 0 to 2. Entry 0 of a row is left out of the search, so bitrate_index
    // is at least 1 here.
    const std::int32_t *row = mpeg_audio_kbit[layer - 1];
    if (!find_rate(row, VETRO_MPEG_AUDIO_RATE_COUNT, 1, *kbit, index)) {
        error = option + ": Layer " + std::string(layer == 1 ? "I" : layer == 2 ? "II" : "III") + " has no " +
                std::to_string(*kbit) + " kbit/s; valid: " + list_rates(row, VETRO_MPEG_AUDIO_RATE_COUNT, 1);
        return false;
    }
    // The layer number is stored as the type code itself, so the library's codes for the three
    // layers have to be 1, 2 and 3.
    audio.audio_type = layer;
    audio.bitrate_index = index;
    return true;
}

// --extra-audio: the forms of --audio with a rate, and LPCM's and DTS's own.
bool parse_extra(const std::string &text, extra_streams &streams, std::string &error) {
    extra_audio extra;
    // There are three outcomes: true for a stream taken, false with an error for a malformed one,
    // and false without an error for a form that is not its own. The last goes on to parse_audio,
    // so error must be empty on entry.
    if (parse_lpcm_or_dts(text, extra, error)) {
        streams.audio.push_back(extra);
        return true;
    }
    if (!error.empty()) return false;
    // A zeroed record of its own receives the audio fields, so the job's own audio is not touched
    // and audio_rate_counted has a record to read.
    mpeg_all_settings trial;
    std::memset(&trial, 0, sizeof trial);
    if (!parse_audio(text, trial.audio, error, "--extra-audio")) return false;
    const std::int32_t type = trial.audio.audio_type;
    if (type == VETRO_AUDIO_NONE) {
        error = "--extra-audio: 'none' is no stream";
        return false;
    }
    extra.name = lower(text);
    if (type == VETRO_AUDIO_PCM) {
        extra.kind = audio_kind::pcm;
        // The trial record has no sample rate, and a later option may still change the job's. PCM
        // is therefore kept as bits per sample period, 32 or 16, and not as a bit rate.
        extra.period_bits = trial.audio.channel_flag != 0 ? 32 : 16;
    } else {
        extra.kind = type == VETRO_AUDIO_AC3 ? audio_kind::ac3 : audio_kind::mpeg_audio;
        extra.bit_s = audio_rate_counted(trial);
    }
    streams.audio.push_back(extra);
    return true;
}

void apply_preset(const preset &p, mpeg_all_settings &r) {
    // Clears the whole record first, so nothing set by earlier options survives a preset; options
    // after it adjust its values.
    std::memset(&r, 0, sizeof r);
    r.video.video_type = p.video_type;
    r.video.rate_mode = VETRO_RATE_MODE_BIT_RATE;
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

std::vector<std::string> option_names() {
    std::vector<std::string> names;
    for (const option_spec &o : options) names.emplace_back(o.name);
    return names;
}

// Matches the full name exactly, without abbreviations. The pointer leads into the constant table,
// so it stays valid; null means unknown.
const option_spec *find_option(const std::string &name) {
    for (const option_spec &o : options)
        if (name == o.name) return &o;
    return nullptr;
}

// The format an --as names.
std::optional<formats::disc_format> disc_named(const std::string &value, std::string &error) {
    const std::string word = lower(value);
    // all_formats may hold entries that are not discs; those are passed over even when the word
    // matches.
    for (const formats::format_limits *l : formats::all_formats)
        if (l->disc && word == l->word) return l->format;
    error = "--as: " + quoted(value) + " is no disc format (dvd, svcd, vcd)" + did_you_mean(word, {"dvd", "svcd", "vcd"});
    return std::nullopt;
}

using given_options = std::vector<std::pair<std::string, std::string>>;

// These three divide the command line into spans; an --as is matched to a --probe by the span it
// stands in.
bool replaces_job(const std::string &option) {
    return option == "--probe" || option == "--record" || option == "--preset";
}

// The options around `at` up to those that replace the job: [begin, end).
std::pair<std::size_t, std::size_t> span_of(const given_options &given, std::size_t at) {
    // The option at `at` is included without being tested; just its neighbours on both sides stop
    // the span. In --fit --probe a --as dvd --json, the span of the --as covers it and --json.
    std::size_t begin = at, end = at + 1;
    while (begin > 0 && !replaces_job(given[begin - 1].first)) --begin;
    while (end < given.size() && !replaces_job(given[end].first)) ++end;
    return {begin, end};
}

// The --probe an --as at `at` belongs to: the one just before its span,
// else the one just after it (an input's, given first); none: given.size().
std::size_t probe_of_as(const given_options &given, std::size_t at) {
    // In --probe a --as dvd --probe b the --as goes to a, as the one before wins. In --preset vcd
    // --as dvd --probe b the option before the span is no --probe, so it goes to b.
    const auto [begin, end] = span_of(given, at);
    if (begin > 0 && given[begin - 1].first == "--probe") return begin - 1;
    if (end < given.size() && given[end].first == "--probe") return end;
    return given.size();
}

// The --as that judges the --probe at `at`. False, with `error`, for a
// format it does not know.
bool judged_as(const given_options &given, std::size_t at, std::optional<formats::disc_format> &as, std::string &error) {
    as.reset();
    // An --as may stand on either side of its --probe, so the search covers the span before and
    // the span after. probe_of_as then drops those that belong to a neighbouring --probe.
    const std::size_t before = at > 0 ? span_of(given, at - 1).first : 0;
    const std::size_t after = at + 1 < given.size() ? span_of(given, at + 1).second : given.size();
    for (std::size_t i = before; i < after; ++i)
        if (given[i].first == "--as" && probe_of_as(given, i) == at) {
            as = disc_named(given[i].second, error);
            // The first --as that belongs to this --probe decides. An empty `as` with a true
            // result, below, means that none was given.
            return as.has_value();
        }
    return true;
}

// Every --as beside a --probe. False, with `error`, for one without.
bool each_as_has_probe(const given_options &given, std::string &error) {
    // given.size() is probe_of_as's answer for none, so comparing with it finds an --as that
    // nothing would use.
    for (std::size_t i = 0; i < given.size(); ++i)
        if (given[i].first == "--as" && probe_of_as(given, i) == given.size()) {
            error = "--as " + quoted(given[i].second) +
                    " judges the stream of a --probe or an input beside it, and there is none";
            return false;
        }
    return true;
}

// Every --plot names an .svg or .html file, every --csv a file; neither
// writes to standard output, which holds the report.
bool plots_named(const given_options &given, std::string &error) {
    for (const auto &[option, value] : given) {
        if (option != "--plot" && option != "--csv") continue;
        // The path checks hold for --csv as well; the test of the ending below is for --plot
        // alone.
        if (value.empty() || value == "-") {
            error = option + (value.empty() ? ": an empty path" : ": standard output holds the report; name a file");
            return false;
        }
        // The ending runs from the last dot and is compared in lower case: "rates.SVG" is
        // accepted, "rates.png" is not, and a name without a dot gives an empty ending, which is
        // refused.
        const std::string dot = value.rfind('.') == std::string::npos ? "" : lower(value.substr(value.rfind('.')));
        if (option == "--plot" && dot != ".svg" && dot != ".html" && dot != ".htm") {
            error = "--plot " + quoted(value) + ": the name ends in .svg (a picture) or .html (a page)";
            return false;
        }
    }
    return true;
}

// Applies one option with its value (empty for a flag). `probe` is the
// stream the --probe reads; while the command is only parsed (`probe` and
// `reading` false) --probe and --record leave the job as it is.
bool apply(const std::string &option, const std::string &value, request &req, const probe_report *probe,
           bool reading, std::string &error) {
    // A reference into the request, so the branches below change the job in place, one option
    // after another.
    mpeg_all_settings &r = req.record;
    // Parsed into locals: the record's fields are packed, so no reference
    // may bind to them.
    std::string why;
    if (option == "--help") req.help = true;
    else if (option == "--version") req.version = true;
    else if (option == "--first") req.mode = check_mode::first;
    else if (option == "--full") req.mode = check_mode::full;
    else if (option == "--fit") req.fit = true;
    else if (option == "--json") req.json = true;
    else if (option == "--show") req.show = true;
    else if (option == "--quiet") req.quiet = true;
    else if (option == "--align-sequence-headers") r.mux.align_sequence_headers = 1;
    else if (option == "--no-align-sequence-headers") r.mux.align_sequence_headers = 0;
    else if (option == "--dump") req.dump = value;
    else if (option == "--remedy-output") req.remedy_output = value;
    else if (option == "--plot") req.plots.push_back(value);
    else if (option == "--csv") req.csvs.push_back(value);
    else if (option == "--library") req.library = value;
    else if (option == "--record") {
        // Extra streams belong to the job being replaced, so they go with it, as they do for
        // --preset and --probe. An --extra-audio must follow the option that sets the job.
        req.streams = {};
        // While the command is only parsed, the file is not opened; a record that cannot be read
        // is reported by build_request.
        return !reading || read_record(value, r, error);
    } else if (option == "--as") {
        // Taken by its --probe: judged_as.
    } else if (option == "--probe") {
        // Only the latest --probe is read: an earlier one's job is replaced.
        if (probe == nullptr) return true;
        r = probe->job;
        // The second argument says whether the record carries an audio stream of its own, which
        // decides what is left to count as extra.
        req.streams = extra_streams_of(probe->stream, r.audio.audio_type != VETRO_AUDIO_NONE);
        req.probe = *probe;
    }
    else if (option == "--preset") {
        const std::string word = lower(value);
        for (const preset &p : presets)
            if (word == p.name) {
                // apply_preset fills the whole record, so this branch returns at once with nothing
                // further to set.
                apply_preset(p, r);
                req.streams = {};
                return true;
            }
        error = "--preset: unknown preset " + quoted(value) + " (vcd, svcd, dvd, mpeg1, mpeg2)" +
                did_you_mean(word, preset_names());
        return false;
    } else if (option == "--video-type") {
        std::int32_t code;
        if (!parse_code(value, video_types, std::size(video_types), code)) {
            error = "--video-type: " + quoted(value) + " is not a video type (" +
                    code_names(video_types, std::size(video_types)) + ", or a code)";
            return false;
        }
        r.video.video_type = code;
    } else if (option == "--mux-type") {
        std::int32_t code;
        if (!parse_code(value, mux_types, std::size(mux_types), code)) {
            error = "--mux-type: " + quoted(value) + " is not a multiplex type (" +
                    code_names(mux_types, std::size(mux_types)) + ", or a code)";
            return false;
        }
        r.mux.mux_type = code;
    } else if (option == "--video-rate") {
        const auto rate = parse_rate(value, why);
        if (!rate) {
            error = "--video-rate: " + why;
            return false;
        }
        // Just below 2^31, the nearest double can be 2^31, which the library
        // cannot count.
        if (rate->to_double() >= 2147483648.0) {
            error = "--video-rate: " + quoted(value) + " is 2147483648 as a double; the library counts in 32 bits";
            return false;
        }
        // The mode is set along with the rate, because a loaded record may select the other rate
        // field and the new value would then not be the one used.
        r.video.rate_mode = VETRO_RATE_MODE_BIT_RATE;
        r.video.bit_rate = rate->to_double();
    } else if (option == "--sample-rate") {
        const auto rate = parse_rate(value, why);
        if (!rate || !rate->whole()) {
            // Two failures share this line: a rate that parses but has a fraction of a Hz, and
            // text that is no rate, for which why holds the reason.
            error = "--sample-rate: " + (rate ? quoted(value) + " is not a whole number of Hz" : why);
            return false;
        }
        r.sample_rate = static_cast<std::int32_t>(rate->units);
    } else if (option == "--mux-rate") {
        const auto rate = parse_rate(value, why);
        if (!rate) {
            error = "--mux-rate: " + why;
            return false;
        }
        bool rounded = false;
        // 10.08M is 25200 units exactly and leaves no note. 1000 bit/s is two and a half units, so
        // it becomes 3 and the note gives 1200 bit/s.
        const std::int32_t units = mux_units_of(*rate, rounded);
        r.mux.user_mux_rate = units;
        if (rounded)
            req.notes.push_back("--mux-rate " + shortened(value) + ": rounded up to " + std::to_string(units) +
                                (units == 1 ? " unit" : " units") + " of 400 bit/s (" + std::to_string(std::int64_t{units} * 400) + " bit/s)");
    } else if (option == "--mux-units") {
        std::int64_t v;
        // The whole signed range is taken, zero and negative numbers included, since the value
        // goes into the record as it stands.
        if (!parse_integer(value, INT32_MIN, INT32_MAX, v)) {
            error = "--mux-units: " + quoted(value) + " is not a 32-bit whole number (units of 400 bit/s, as stored)";
            return false;
        }
        r.mux.user_mux_rate = static_cast<std::int32_t>(v);
    } else if (option == "--pack-size" || option == "--packets-per-pack") {
        std::int64_t v;
        // Parsed as 64 bits, so the upper half of the unsigned range fits before the cast.
        if (!parse_integer(value, 0, UINT32_MAX, v)) {
            error = option + ": " + quoted(value) + " is not a whole number from 0 to 4294967295";
            return false;
        }
        if (option == "--pack-size") r.mux.pack_size = static_cast<std::uint32_t>(v);
        else r.mux.packets_per_pack = static_cast<std::uint32_t>(v);
    } else if (option == "--audio") {
        // The job's own audio now: a file's stream the record could not
        // carry is no longer counted beside it.
        if (req.streams.first_left_out) {
            // The left-out stream is the first in the list, and streams from options are appended
            // after it, so erasing the front removes the right one. The flag is cleared so that a
            // second --audio does not drop another stream.
            req.streams.audio.erase(req.streams.audio.begin());
            req.streams.first_left_out = false;
        }
        return parse_audio(value, r.audio, error);
    } else if (option == "--extra-audio") {
        // With a stream from an option in it, the list no longer counts as the file's own. The
        // mark goes even if the value is then refused, which ends the parse anyway.
        req.streams.read_from_file = false;
        return parse_extra(value, req.streams, error);
    } else if (option == "--subpictures") {
        req.streams.read_from_file = false;
        return parse_subpictures(value, req.streams, error);
    } else if (option == "--duration") {
        // The parsed value is stored and tested in one step: an empty optional means failure, with
        // error already filled.
        return (req.duration_us = parse_duration(value, error)).has_value();
    } else if (option == "--disc") {
        return (req.disc = parse_disc(value, error)).has_value();
    } else if (option == "--disc-reserve") {
        if (!(req.disc_reserve = parse_size(value, true, why))) error = "--disc-reserve: " + why;
        // parse_size gives its reason without the option's name, so the line above adds it before
        // this returns false.
        return req.disc_reserve.has_value();
    }
    // Reached by the flags and by the options that just store a value, and by --as, which has no
    // effect here.
    return true;
}

}  // namespace

// Follows the order of the table, which also settles ties in the typo hint for --preset.
std::vector<std::string> preset_names() {
    std::vector<std::string> names;
    for (const preset &p : presets) names.emplace_back(p.name);
    return names;
}

// Written by hand and not built from the options table, so a new option, preset or default has to
// be added here too.
const char *usage_text() {
    // Kept within 80 columns.
    return "usage: vetro-check [OPTION]... [PATH]...\n"
           "Checks one MPEG encoding job with the vetro library and lists every failure.\n"
           "Options apply in the order given; --preset, --record and --probe replace\n"
           "the job. Each PATH is an input checked on its own, as if --probe PATH\n"
           "stood where the first PATH does; one answer each, in order.\n"
           "\n"
           "Job:\n"
           "  --preset NAME          a typical job: vcd, svcd, dvd, mpeg1 or mpeg2\n"
           "  --record FILE          a saved 1033-byte combined record (- for stdin)\n"
           "  --probe PATH           the job an MPEG program stream holds (.mpg, .vob,\n"
           "                         VCD .dat; - for stdin), read from its headers;\n"
           "                         or a disc: a VIDEO_TS folder, a DVD .iso, a VCD\n"
           "                         or SVCD .cue or .bin, each title or track judged\n"
           "  --as FORMAT            after --probe: judge the file as a dvd, svcd or\n"
           "                         vcd disc (layout, video, audio, time stamps)\n"
           "  --video-type TYPE      mpeg1, vcd, mpeg2, svcd, dvd, or a code\n"
           "  --video-rate RATE      video bit rate, bit/s (9.8M, 2500k, 1150000)\n"
           "  --audio AUDIO          none, layer1:KBIT, layer2:KBIT, layer3:KBIT,\n"
           "                         pcm, pcm32 or ac3:KBIT (mp1, mp2, mp3, lpcm;\n"
           "                         KBIT in kbit/s, such as ac3:448 or mp2:224k)\n"
           "  --extra-audio AUDIO    one more audio stream, for --fit (repeatable):\n"
           "                         the forms of --audio, lpcm:RATE:CHANNELS:BITS\n"
           "                         (lpcm:48k:2:16) or dts:KBIT\n"
           "  --subpictures N[:RATE] N subpicture streams, for --fit, each RATE\n"
           "                         bit/s on the disc (default 15565)\n"
           "  --sample-rate RATE     audio sample rate, Hz (48000, 44.1k)\n"
           "  --mux-type TYPE        mpeg1, vcd, mpeg2, svcd, dvd, off, or a code\n"
           "  --mux-rate RATE        mux rate, bit/s (10.08M), rounded up to\n"
           "                         whole units of 400 bit/s\n"
           "  --mux-units N          mux rate as stored, in units of 400 bit/s\n"
           "  --pack-size BYTES      bytes per pack\n"
           "  --packets-per-pack N   packets per pack\n"
           "  --align-sequence-headers, --no-align-sequence-headers\n"
           "\n"
           "Check:\n"
           "  (default)              every cross-check failure, one per line\n"
           "  --first                only the first failure\n"
           "  --full                 encoder modules first, then the cross-check\n"
           "  --fit                  also say what would fit: the mux rate needed,\n"
           "                         the most video, the audio rates that fit\n"
           "  --duration TIME        with --fit: the stream's size for TIME, seconds\n"
           "                         (5400.5) or [H:]MM:SS[.frac] (90:00, 1:30:00)\n"
           "  --disc DISC            with --fit: whether it fits cd74, cd80, dvd5,\n"
           "                         dvd9, or a size in bytes (4.7G, 4.7Gi, 700M)\n"
           "  --disc-reserve SIZE    bytes the disc keeps back, instead of its own\n"
           "\n"
           "Output:\n"
           "  --show                 print the job's fields, decoded\n"
           "  --quiet                no progress line while a long input is read\n"
           "  --json                 machine-readable output\n"
           "  --dump FILE            save the job as a record (- for stdout)\n"
           "  --remedy-output FILE   with --probe: the file the remedies write\n"
           "  --plot FILE            with --probe: the file's bit rate, buffers, GOPs and\n"
           "                         findings over its time, as FILE.svg or FILE.html\n"
           "  --csv FILE             with --probe: the series behind --plot, as CSV\n"
           "                         (default: beside the input, NAME-mended.EXT)\n"
           "  --library PATH         the vetro library (default: beside this program)\n"
           "  -h, --help             this text\n"
           "  --version              versions of this program and of the library\n"
           "\n"
           "Every option takes its value as --opt VALUE or --opt=VALUE; -- ends the\n"
           "options, and only PATHs follow it.\n"
           "Exit status: 0 accepted, 1 refused, 2 usage or set-up error; the worst\n"
           "of them over several inputs and a disc's streams.\n";
}

// Checks the whole command without opening an input. On success, given holds the options in order
// for build_request, and asked holds what they set so far, without the contents of any file.
std::optional<command> parse_command(const std::vector<std::string> &args, std::string &error) {
    command cmd;
    request &req = cmd.asked;
    // The fields of a job that no option sets must read as zero, and the record has to be cleared
    // for that.
    std::memset(&req.record, 0, sizeof req.record);
    bool options_ended = false;
    // Read whole first: an --as after --probe says how to judge its file.
    given_options &given = cmd.given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string option = args[i];
        // split_inputs drops the -- and turns operands into --probe options, so an argument gets
        // here only when the list did not pass through it.
        if (options_ended) {
            error = quoted(option) + " after --: vetro-check takes no operands, only options (see --help)";
            return std::nullopt;
        }
        if (option == "--") {
            options_ended = true;
            continue;
        }
        // An optional, because --dump= gives an empty value while --dump takes the next argument;
        // an empty string could not tell the two apart.
        std::optional<std::string> inline_value;
        if (option == "-h") option = "--help";
        if (option.rfind("--", 0) == 0) {
            // The first equals sign splits, so --record=a=b names the file a=b.
            const auto equals = option.find('=');
            if (equals != std::string::npos) {
                inline_value = option.substr(equals + 1);
                option.resize(equals);
            }
        }
        const option_spec *known = find_option(option);
        if (known == nullptr) {
            error = "unknown option " + quoted(option) + did_you_mean(option, option_names()) + " (see --help)";
            return std::nullopt;
        }
        std::string value;
        if (known->arg == takes::value) {
            if (inline_value) {
                value = *inline_value;
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like: --dump --json saves to a file
                // called --json. split_inputs keeps to the same rule and must go on doing so.
                value = args[++i];
            } else {
                error = option + " needs a value";
                return std::nullopt;
            }
        } else if (inline_value) {
            error = option + " takes no value";
            return std::nullopt;
        }
        given.emplace_back(option, value);
    }
    // Runs before the loop below, so an --as with no --probe is refused whether or not its format
    // is known.
    if (!each_as_has_probe(given, error)) return std::nullopt;
    if (!plots_named(given, error)) return std::nullopt;
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (given[i].first == "--probe") {
            std::optional<formats::disc_format> as;
            if (!judged_as(given, i, as, error)) return std::nullopt;
            // A later --probe overwrites both input and as, which matches build_request, where the
            // latest one supplies the job. An earlier --probe still has its --as checked.
            cmd.input = given[i].second;
            cmd.as = as;
        }
        // A trial run: with no report and reading off, a bad value is found before a long input is
        // read.
        if (!apply(given[i].first, given[i].second, req, nullptr, false, error)) return std::nullopt;
    }
    // Tested after the loop, so the --probe may stand on either side of the option. When both
    // kinds are given, the message names --plot.
    if ((!req.plots.empty() || !req.csvs.empty()) && !cmd.input) {
        error = std::string(req.plots.empty() ? "--csv" : "--plot") + " needs --probe";
        return std::nullopt;
    }
    if (req.remedy_output && !cmd.input) {
        error = "--remedy-output needs --probe";
        return std::nullopt;
    }
    // The optional is set even by --remedy-output=, so the empty path needs a test of its own.
    if (req.remedy_output && req.remedy_output->empty()) {
        error = "--remedy-output: an empty path";
        return std::nullopt;
    }
    if (req.disc_reserve && !req.disc) {
        error = "--disc-reserve needs --disc";
        return std::nullopt;
    }
    // The notes are said when the job is built.
    req.notes.clear();
    return cmd;
}

// Starts from an empty request and not from cmd.asked, since the options must act on the job that
// the input or record really holds. probe may be null when the command has no --probe.
std::optional<request> build_request(const command &cmd, const probe_report *probe, std::string &error) {
    request req;
    std::memset(&req.record, 0, sizeof req.record);
    // The position of the last --probe, or given.size() when there is none; no index in the loop
    // below equals that, so no option is handed the report.
    const std::size_t latest = [&cmd] {
        std::size_t at = cmd.given.size();
        for (std::size_t i = 0; i < cmd.given.size(); ++i)
            if (cmd.given[i].first == "--probe") at = i;
        return at;
    }();
    // In --video-rate 5M --probe a --mux-rate 10M the report replaces the first rate, and the
    // second then changes the file's job. Choices outside the job, such as --json, hold wherever
    // they stand.
    for (std::size_t i = 0; i < cmd.given.size(); ++i)
        if (!apply(cmd.given[i].first, cmd.given[i].second, req, i == latest ? probe : nullptr, true, error))
            return std::nullopt;
    // Waits until the options are all applied, because the sample rate and the job's own audio are
    // final only then.
    if (!settle_extra_streams(req.record, req.streams, error)) return std::nullopt;
    // Each asks a question of --fit.
    req.fit = req.fit || req.duration_us || req.disc;
    return req;
}

std::optional<request> read_request(const std::vector<std::string> &args, std::string &error) {
    const auto cmd = parse_command(args, error);
    if (!cmd) return std::nullopt;
    // Without an input the report is null, and the job comes from the other options.
    if (!cmd->input) return build_request(*cmd, nullptr, error);
    probe_setup setup;
    setup.as = cmd->as;
    // --csv writes the series behind the plot, so either option has to ask the probe for it.
    setup.plot = !cmd->asked.plots.empty() || !cmd->asked.csvs.empty();
    opened_input input;
    probe_report report;
    // Evaluated in order: probe_opened runs only on an input that opened, and a failure of either
    // has to leave its reason in error.
    if (!open_input(*cmd->input, setup, input, error) || !probe_opened(input, 0, setup, report, error))
        return std::nullopt;
    return build_request(*cmd, &report, error);
}

// Turns operands into one argument list for each input, every one with the same options. The lists
// still go through parse_command, so unknown options are passed along here and reported there.
bool split_inputs(const std::vector<std::string> &args, std::vector<std::vector<std::string>> &checks,
                  std::string &error) {
    std::vector<std::string> options, inputs;
    std::size_t first = 0;
    bool probe = false, ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // A lone "-" and an empty argument count as operands too. After --, so does everything
        // else, even a name that starts with a dash or a second --.
        const bool operand = ended || a == "-" || a.empty() || a[0] != '-';
        if (!ended && a == "--") {
            ended = true;
            continue;
        }
        if (operand) {
            // Remembers how many options came before the first operand; that is where --probe goes
            // in. Values are copied together with their options, so the place cannot fall between
            // the two.
            if (inputs.empty()) first = options.size();
            inputs.push_back(a);
            continue;
        }
        options.push_back(a);
        // Without an equals sign, find gives npos and the name is the whole argument.
        const std::string name = a.substr(0, a.find('='));
        probe = probe || name == "--probe";
        const option_spec *known = find_option(name);
        // The value that follows an option is its own, never an operand.
        if (known != nullptr && known->arg == takes::value && a.find('=') == std::string::npos && i + 1 < args.size())
            options.push_back(args[++i]);
    }
    checks.clear();
    if (inputs.empty()) {
        // The arguments go through as given, a -- among them, since no operand was found.
        checks.push_back(args);
        return true;
    }
    // Left until the end because an operand may come before or after the --probe; a --probe alone
    // is no error.
    if (probe) {
        error = "inputs given both as --probe and as operands (" + quoted(inputs[0]) + "): give them one way";
        return false;
    }
    // For --full a.mpg --as dvd b.mpg the options are --full --as dvd and first is 1, which gives
    // --full --probe a.mpg --as dvd and the same with b.mpg. The --as thus stands beside the
    // --probe in both.
    for (const std::string &input : inputs) {
        std::vector<std::string> one = options;
        // Given as two arguments, so a name that begins with a dash or holds an equals sign is
        // still read as the value.
        const std::vector<std::string> probe_option{"--probe", input};
        one.insert(one.begin() + static_cast<std::ptrdiff_t>(first), probe_option.begin(), probe_option.end());
        checks.push_back(std::move(one));
    }
    return true;
}

}  // namespace vetro_check
