/*
 * Collects the streams a job has beyond its one video and one audio stream into an extra_streams
 * value, then checks and prints them. The value comes from option text, through the two parsers,
 * or from a probed file, through extra_streams_of. The parsers see no job, so settle_extra_streams
 * has to follow them: it turns rates given per sample period into bit/s and holds the stream
 * counts against the limits of the multiplex type. The text and JSON writers come after that,
 * since they print rates and counts as they find them.
 */
#include "extra_streams.h"

#include "disc_formats.h"

#include "job_report.h"
#include "lower_case.h"
#include "quoted.h"
#include "rates.h"

namespace vetro_check {
namespace {

// What each multiplex type carries at most: audio streams (the job's own
// among them) and subpicture streams, and what the format calls them.
struct stream_limits {
    const char *format;  // null: a generic program stream
    std::int64_t audio, subpictures;
    const char *subpicture_word;
};

// Takes the numbers from the shared format tables and adds the words for messages. The format name
// carries its article, since callers put it straight at the start of a clause. The default case
// leaves the name null, and settle_extra_streams puts a general name in its place.
stream_limits limits_of(std::int32_t mux_type) {
    const formats::format_limits &l = formats::limits_of(mux_type);
    const std::int64_t audio = l.max_audio_streams, subpictures = l.max_subpicture_streams;
    switch (l.format) {
        case formats::disc_format::vcd: return {"A VCD", audio, subpictures, "subpicture or subtitle streams"};
        case formats::disc_format::svcd: return {"An SVCD", audio, subpictures, "subtitle streams"};
        case formats::disc_format::dvd: return {"A DVD", audio, subpictures, "subpicture streams"};
        default: return {nullptr, audio, subpictures, "subpicture streams"};
    }
}

std::string plural(std::int64_t n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Writes `out` only on success, so a caller's variable keeps its starting value otherwise. The
// reason from parse_rate is dropped because each caller words one error for the whole option. Both
// bounds are inclusive.
bool whole_in(const std::string &text, std::int64_t low, std::int64_t high, std::int64_t &out) {
    std::string why;
    const auto rate = parse_rate(text, why);
    if (!rate || !rate->whole() || rate->units < low || rate->units > high) return false;
    out = rate->units;
    return true;
}

}  // namespace

// Has three outcomes that the caller must tell apart: true with `audio` filled, false with `error`
// written, and false with `error` left alone for a form that belongs to another parser. `error` is
// not cleared here, so it must come in empty for the last two to differ.
bool parse_lpcm_or_dts(const std::string &text, extra_audio &audio, std::string &error) {
    const std::string word = lower(text);
    const auto colon = word.find(':');
    const std::string kind = word.substr(0, colon);
    if (kind == "dts") {
        std::int64_t kbit = 0;
        // The test for a missing colon has to come first: npos + 1 wraps to 0, and substr would
        // then hand the whole word to whole_in as the rate.
        if (colon == std::string::npos || !whole_in(word.substr(colon + 1), 32, 6144, kbit)) {
            error = "--extra-audio: " + quoted(text) + ": DTS takes its rate as dts:KBIT, whole kbit/s from 32 to 6144 "
                    "(a DVD's are 768 and 1536)";
            return false;
        }
        // The zero is period_bits, which marks the rate as final, so settle_extra_streams passes
        // over it. The name is rebuilt from the parsed number: 768 gives 768000 bit/s and
        // "dts:768".
        audio = {audio_kind::dts, kbit * 1000, 0, "dts:" + std::to_string(kbit)};
        return true;
    }
    // A bare "lpcm" or "pcm" without a colon also leaves here with no error, as a form this
    // function does not claim.
    if ((kind != "lpcm" && kind != "pcm") || colon == std::string::npos) return false;
    // Starts with one empty part and opens another at each colon, so empty fields are kept and
    // counted: "48k::16" gives three parts, the middle one empty.
    std::vector<std::string> parts(1);
    for (const char c : word.substr(colon + 1)) {
        if (c == ':') parts.emplace_back();
        else parts.back() += c;
    }
    std::int64_t rate = 0, channels = 0, bits = 0;
    // The size test guards the indexing after it. The bounds alone would let through rates between
    // 48000 and 96000, hence the two exact values; within 16 to 24, divisibility by 4 leaves 16,
    // 20 and 24.
    if (parts.size() != 3 || !whole_in(parts[0], 48000, 96000, rate) || (rate != 48000 && rate != 96000) ||
        !whole_in(parts[1], 1, 8, channels) || !whole_in(parts[2], 16, 24, bits) || bits % 4 != 0) {
        error = "--extra-audio: " + quoted(text) + " is not an LPCM track: lpcm:RATE:CHANNELS:BITS, RATE 48k or 96k, "
                "1 to 8 channels, 16, 20 or 24 bits (such as lpcm:48k:2:16)";
        return false;
    }
    // 48000 * 8 * 16 is 6144000 and just passes; 96000 * 8 * 24 is 18432000 and is refused,
    // although each of its fields is in range.
    const std::int64_t bit_s = rate * channels * bits;
    if (bit_s > 6144000) {
        error = "--extra-audio: " + quoted(text) + " is " + std::to_string(bit_s) +
                " bit/s; LPCM on a DVD carries 6144000 at most";
        return false;
    }
    audio = {audio_kind::pcm, bit_s, 0,
             "lpcm:" + std::to_string(rate) + ":" + std::to_string(channels) + ":" + std::to_string(bits)};
    return true;
}

// Both halves are checked before `streams` is touched, so a bad option leaves the earlier values
// in place. A count of 0 is accepted; what the format allows is judged later, in
// settle_extra_streams.
bool parse_subpictures(const std::string &text, extra_streams &streams, std::string &error) {
    const auto colon = text.find(':');
    std::int64_t count = 0, bit_s = default_subpicture_bit_s;
    const bool count_ok = whole_in(text.substr(0, colon), 0, 1000, count);
    std::string why;
    // An empty `rate` means either that none was given or that it did not parse. The condition
    // below looks at the colon again to tell the default from an error.
    const auto rate = colon == std::string::npos ? std::nullopt : parse_rate(text.substr(colon + 1), why);
    if (!count_ok || (colon != std::string::npos && (!rate || !rate->whole() || rate->units == 0))) {
        error = "--subpictures: " + quoted(text) + " is not N[:RATE]: a count of streams and each one's rate in "
                "bit/s above 0 (such as 2 or 2:20k; " + std::to_string(default_subpicture_bit_s) + " when not given)";
        return false;
    }
    if (rate) bit_s = rate->units;
    streams.subpictures = count;
    streams.subpicture_bit_s = bit_s;
    return true;
}

// Changes `streams` as well as checking it: PCM entries get their bit/s here. When one fails,
// those before it in the list are already converted.
bool settle_extra_streams(const mpeg_all_settings &job, extra_streams &streams, std::string &error) {
    const std::int32_t sample_rate = job.sample_rate;  // a copy: the field is packed
    for (extra_audio &a : streams.audio) {
        // A zero period_bits means that bit_s already holds the rate.
        if (a.period_bits == 0) continue;
        if (sample_rate <= 0) {
            error = "--extra-audio " + a.name + ": PCM's rate follows from the job's sample rate, and it has none (" +
                    std::to_string(sample_rate) + " Hz); give lpcm:RATE:CHANNELS:BITS";
            return false;
        }
        // With 32 bits a sample period at 44100 Hz this gives 1411200 bit/s. Clearing period_bits
        // afterwards makes a second call leave the entry as it is.
        a.bit_s = std::int64_t{a.period_bits} * sample_rate;
        a.period_bits = 0;
    }
    const std::int32_t mux_type = job.mux.mux_type;
    const std::int32_t own_audio = job.audio.audio_type;
    const stream_limits limits = limits_of(mux_type);
    const std::int64_t audio =
        static_cast<std::int64_t>(streams.audio.size()) + (own_audio != VETRO_AUDIO_NONE ? 1 : 0);
    const std::string format = limits.format != nullptr ? limits.format : "A program stream";
    // Stands after the PCM conversion, so that rates are settled for a file's streams too, while
    // the limits below are passed over.
    if (streams.read_from_file) return true;
    // Looks at the count only when further audio was given, so the job's own stream alone raises
    // no --extra-audio error.
    if (!streams.audio.empty() && audio > limits.audio) {
        error = "--extra-audio: " + format + " carries " + plural(limits.audio, "audio stream", "audio streams") +
                " at most; this job has " + std::to_string(audio) + " (the job's own and " +
                std::to_string(streams.audio.size()) + " more)";
        return false;
    }
    if (mux_type == VETRO_MUX_SVCD)
        for (const extra_audio &a : streams.audio)
            if (a.kind != audio_kind::mpeg_audio) {
                error = "--extra-audio " + a.name + ": an SVCD carries MPEG audio alone";
                return false;
            }
    // A limit of 0 gets its own wording, "carries no ...", in place of "0 ... at most".
    if (streams.subpictures > limits.subpictures) {
        error = "--subpictures: " + format + " carries " +
                (limits.subpictures == 0 ? std::string("no ") + limits.subpicture_word
                                         : std::to_string(limits.subpictures) + " " + limits.subpicture_word +
                                               " at most") +
                "; " + std::to_string(streams.subpictures) + " given";
        return false;
    }
    return true;
}

// With first_audio_in_record set, the file's first audio stream is left out, as the job already
// counts it; otherwise it is listed with the rest. Subpicture streams are counted, and their rate
// stays at the default.
extra_streams extra_streams_of(const program_stream::probe_result &file, bool first_audio_in_record) {
    using program_stream::codec;
    extra_streams streams;
    streams.read_from_file = true;
    // The loop below recognises this stream by its address, so it must go over file.streams by
    // reference; a copy would never match.
    const program_stream::stream_info *first = file.first_audio();
    for (const program_stream::stream_info &s : file.streams) {
        if (s.kind == codec::subpicture) ++streams.subpictures;
        const bool audio = s.kind == codec::mpeg_audio || s.kind == codec::ac3 || s.kind == codec::lpcm ||
                           s.kind == codec::dts;
        if (!audio || (&s == first && first_audio_in_record)) continue;
        extra_audio a;
        a.kind = s.kind == codec::ac3    ? audio_kind::ac3
                 : s.kind == codec::lpcm ? audio_kind::pcm
                 : s.kind == codec::dts  ? audio_kind::dts
                                         : audio_kind::mpeg_audio;
        const auto &h = s.audio;
        // LPCM's rate is worked out from its header fields, with the first factor widened so that
        // the product is formed in 64 bits.
        a.bit_s = s.kind == codec::lpcm ? std::int64_t{h.sample_rate} * h.channels * h.bits_per_sample : h.bit_rate;
        // A stream with no header read counts at its measured rate.
        if (!s.header_seen || a.bit_s <= 0)
            a.bit_s = s.rate_bit_s > 0 && s.rate_bit_s < 2147483648.0 ? static_cast<std::int64_t>(s.rate_bit_s + 0.5) : 0;
        // Made after the fallback above, so the name shows the rate in use, cut to whole kbit/s:
        // 191999 bit/s reads as 191.
        a.name = std::string(program_stream::codec_name(s.kind, h.layer)) + ":" + std::to_string(a.bit_s / 1000);
        if (&s == first) {
            // Put at the front because first_left_out promises that the first entry is this
            // stream.
            streams.audio.insert(streams.audio.begin(), a);
            streams.first_left_out = true;
        } else {
            streams.audio.push_back(a);
        }
    }
    return streams;
}

// The audio count includes the job's own stream, so the text describes the whole multiplex and not
// just the extra streams.
std::string streams_text(const mpeg_all_settings &job, const extra_streams &streams) {
    const std::int32_t own = job.audio.audio_type;
    const std::int64_t audio = static_cast<std::int64_t>(streams.audio.size()) + (own != VETRO_AUDIO_NONE ? 1 : 0);
    std::string text = "the video and " + plural(audio, "audio stream", "audio streams");
    if (streams.subpictures > 0)
        text += ", and " + plural(streams.subpictures, "subpicture stream", "subpicture streams") + " at " +
                std::to_string(streams.subpicture_bit_s) + " bit/s" + (streams.subpictures == 1 ? "" : " each");
    return text;
}

// Writes subpicture_bit_s even when the count is 0, so the keys are the same for every job.
void extra_streams_json(json_writer &j, const extra_streams &streams) {
    j.open_object().key("extra_audio").open_array();
    for (const extra_audio &a : streams.audio)
        j.open_object().key("audio").string(a.name).key("bit_s").number(a.bit_s).close_object();
    j.close_array().key("subpictures").number(streams.subpictures);
    j.key("subpicture_bit_s").number(streams.subpicture_bit_s).close_object();
}

}  // namespace vetro_check
