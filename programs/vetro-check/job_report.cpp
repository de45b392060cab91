/*
 * Describes one settings record in three forms: warnings for a person, readable text and a JSON
 * object. Those three, and the audio rate calculation they draw on, start by copying the packed
 * record into a plain struct and work from that copy alone. Codes are turned into names by small
 * lookups that return null for a code they don't know, except the audio lookup, so each output
 * decides how to show an unknown. Nothing is kept between calls; the only shared data are the two
 * constant rate tables.
 */
#include "job_report.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "json_writer.h"

namespace vetro_check {
namespace {

// One row per MPEG audio layer, one column per bitrate_index. The row is audio_type - 1, which
// relies on the layer codes being 1, 2 and 3.
constexpr std::int32_t mpeg_audio_kbit[3][VETRO_MPEG_AUDIO_RATE_COUNT] = VETRO_MPEG_AUDIO_KBIT_RATES;
constexpr std::int32_t ac3_kbit[VETRO_AC3_RATE_COUNT] = VETRO_AC3_KBIT_RATES;

// The fields, read into locals (the record is packed).
struct fields {
    // read() fills these members by position, and neighbours share a type, so swapping two here
    // without swapping them there still compiles and silently mixes values.
    std::int32_t video_type, rate_mode, audio_type, channel_flag, bitrate_index, ac3_rate_index, sample_rate;
    std::int32_t mux_type, align, mux_units;
    std::uint32_t pack_size, packets_per_pack;
    // Already the rate in force: video_rate_field picks it by rate_mode, so users of this struct
    // needn't look at both rate fields.
    double video_rate;
};

fields read(const mpeg_all_settings &r) {
    return {r.video.video_type, r.video.rate_mode, r.audio.audio_type, r.audio.channel_flag, r.audio.bitrate_index,
            r.audio.ac3_rate_index, r.sample_rate, r.mux.mux_type, r.mux.align_sequence_headers,
            r.mux.user_mux_rate, r.mux.pack_size, r.mux.packets_per_pack, video_rate_field(r)};
}

// Null, not a placeholder, marks an unknown code: job_warnings tests for it, job_text prints
// "unknown" and job_json writes null.
const char *video_name(std::int32_t code) {
    switch (code) {
        case VETRO_VIDEO_MPEG1: return "mpeg1";
        case VETRO_VIDEO_VCD: return "vcd";
        case VETRO_VIDEO_MPEG2: return "mpeg2";
        case VETRO_VIDEO_SVCD: return "svcd";
        case VETRO_VIDEO_DVD: return "dvd";
        default: return nullptr;
    }
}

// Apart from "off", multiplex codes go through the video names, which holds only while both sets
// of codes share their numbering.
const char *mux_name(std::int32_t code) {
    return code == VETRO_MUX_CROSS_CHECK_OFF ? "off" : video_name(code);
}

// Never null, so callers use the result unchecked. An unknown code also reads "none"; known_audio
// is what tells the two apart.
const char *audio_name(std::int32_t code) {
    switch (code) {
        case VETRO_AUDIO_MPEG_LAYER1: return "layer1";
        case VETRO_AUDIO_MPEG_LAYER2: return "layer2";
        case VETRO_AUDIO_MPEG_LAYER3: return "layer3";
        case VETRO_AUDIO_PCM: return "pcm";
        case VETRO_AUDIO_AC3: return "ac3";
        default: return "none";
    }
}

// A range test, so it depends on the audio codes running without a gap from none to AC3.
bool known_audio(std::int32_t code) { return code >= VETRO_AUDIO_NONE && code <= VETRO_AUDIO_AC3; }

std::string number(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char text[64];
    // No exponent for the whole rates a job has.
    if (std::fabs(value) < 1e15 && value == std::floor(value)) {
        // Without this branch 1150000 would come out of the loop below as "1.15e+06". Under 1e15 a
        // double holds whole numbers exactly, and the text fits the buffer easily.
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    // The shortest text that reads back as the same double.
    for (int digits = 1; digits <= 17; ++digits) {
        // 1234.5 fails at 4 digits, which read back as 1234, and stops at 5. Seventeen significant
        // digits identify any double, so the last pass is enough for every finite value.
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        double back = 0;
        if (std::sscanf(text, "%lf", &back) == 1 && back == value) break;
    }
    return text;
}


// Bytes of overhead one pack carries in the layout of this video type; -1
// when the type has no layout.
long long pack_overhead(std::int32_t video_type, std::uint32_t packets_per_pack) {
    // A fixed part per pack plus a part per packet: one packet costs 12 + 18 = 30 bytes in the
    // first layout and 14 + 22 = 36 in the second. The LL constants keep the product in 64 bits,
    // whatever the packet count.
    switch (video_type) {
        case VETRO_VIDEO_MPEG1:
        case VETRO_VIDEO_VCD: return 12 + 18LL * packets_per_pack;
        case VETRO_VIDEO_MPEG2:
        case VETRO_VIDEO_SVCD:
        case VETRO_VIDEO_DVD: return 14 + 22LL * packets_per_pack;
        default: return -1;
    }
}

// The length of the well-formed UTF-8 character at `at` (no overlong form,
// no surrogate, nothing above U+10FFFF), or 0 when the byte starts none.

}  // namespace

double video_rate_field(const mpeg_all_settings &r) {
    return r.video.rate_mode == VETRO_RATE_MODE_BIT_RATE ? r.video.bit_rate : r.video.alt_bit_rate;
}

long long audio_rate_counted(const mpeg_all_settings &record) {
    const fields f = read(record);
    switch (f.audio_type) {
        case VETRO_AUDIO_MPEG_LAYER1:
        case VETRO_AUDIO_MPEG_LAYER2:
        case VETRO_AUDIO_MPEG_LAYER3:
            // An index outside the table counts as 0 instead of reading past the row; job_warnings
            // reports such an index.
            if (f.bitrate_index < 0 || f.bitrate_index >= VETRO_MPEG_AUDIO_RATE_COUNT) return 0;
            return mpeg_audio_kbit[f.audio_type - 1][f.bitrate_index] * 1000LL;
        // PCM has no table: 44100 Hz gives 1411200 bit/s with channel_flag set and 705600 without.
        // The product is 64-bit, so a huge sample rate keeps its true value here.
        case VETRO_AUDIO_PCM: return (f.channel_flag != 0 ? 32LL : 16LL) * f.sample_rate;
        case VETRO_AUDIO_AC3:
            if (f.ac3_rate_index < 0 || f.ac3_rate_index >= VETRO_AC3_RATE_COUNT) return 0;
            return ac3_kbit[f.ac3_rate_index] * 1000LL;
        default: return 0;
    }
}

std::int32_t audio_rate_wrapped(const mpeg_all_settings &record) {
    // The first cast reduces the rate modulo 2^32, the second reads those bits as signed:
    // 3200000000 becomes -1094967296.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(audio_rate_counted(record)));
}

// The checks are independent, so one record can collect several warnings, in the order tested. An
// empty list means none applied.
std::vector<std::string> job_warnings(const mpeg_all_settings &record) {
    const fields f = read(record);
    std::vector<std::string> warnings;
    if (f.mux_type == VETRO_MUX_CROSS_CHECK_OFF) return warnings;  // the cross-check reads nothing else
    if (!video_name(f.video_type))
        warnings.push_back("video type " + std::to_string(f.video_type) +
                           " is none the library knows: it applies only C001, with the video rate standing in "
                           "for the packet payload");
    if (!mux_name(f.mux_type))
        warnings.push_back("multiplex type " + std::to_string(f.mux_type) +
                           " is named by no rule: the library counts it as an " +
                           (f.mux_type < VETRO_MUX_MPEG2 ? "MPEG-1" : "MPEG-2") + " multiplex");
    if (!known_audio(f.audio_type))
        warnings.push_back("audio type " + std::to_string(f.audio_type) +
                           " is none the library knows: it counts no audio");
    const bool mpeg_audio = f.audio_type >= VETRO_AUDIO_MPEG_LAYER1 && f.audio_type <= VETRO_AUDIO_MPEG_LAYER3;
    // Index 0 is caught here although audio_rate_counted accepts it as a column, because free
    // format gets its own wording.
    if (mpeg_audio && (f.bitrate_index < 1 || f.bitrate_index >= VETRO_MPEG_AUDIO_RATE_COUNT))
        warnings.push_back("bitrate_index " + std::to_string(f.bitrate_index) +
                           (f.bitrate_index == 0 ? " is free format" : " lies outside the table") +
                           ": the library counts the audio as 0 bit/s");
    if (f.audio_type == VETRO_AUDIO_AC3 && (f.ac3_rate_index < 0 || f.ac3_rate_index >= VETRO_AC3_RATE_COUNT))
        warnings.push_back("ac3_rate_index " + std::to_string(f.ac3_rate_index) +
                           " lies outside the table: the library counts the audio as 0 bit/s");
    // The limits allow for truncation toward zero: 2147483647.9 and -2147483648.9 still fit 32
    // bits. NaN would pass both comparisons, hence isfinite.
    if (!std::isfinite(f.video_rate) || f.video_rate <= -2147483649.0 || f.video_rate >= 2147483648.0)
        warnings.push_back("the video rate " + number(f.video_rate) +
                           " has no 32-bit value: the library counts it as -2147483648 bit/s");
    if (f.packets_per_pack == 0) {
        warnings.push_back("0 packets per pack: the library counts no payload, so C001 cannot fail");
    } else {
        const long long overhead = pack_overhead(f.video_type, f.packets_per_pack);
        // Equality counts too, since it leaves a payload of 0. Four packets in the 14-byte layout
        // need 14 + 88 = 102 bytes, so a pack of 100 is reported. The -1 of an unknown video type
        // skips the test.
        if (overhead >= 0 && static_cast<long long>(f.pack_size) <= overhead)
            warnings.push_back("a pack of " + std::to_string(f.pack_size) + " bytes is no larger than its own overhead (" +
                               std::to_string(overhead) + " bytes with " + std::to_string(f.packets_per_pack) +
                               " packet" + (f.packets_per_pack == 1 ? "" : "s") +
                               "): the library's payload wraps around or is 0, and C001 tests against that");
    }
    return warnings;
}

// Gives three lines, each ending in a newline. Raw codes stand beside the names, so an unknown
// type can still be identified.
std::string job_text(const mpeg_all_settings &record) {
    const fields f = read(record);
    const char *video = video_name(f.video_type);
    const char *mux = mux_name(f.mux_type);
    std::string text;
    text += "video: " + std::string(video ? video : "unknown") + " (" + std::to_string(f.video_type) + "), " +
            number(f.video_rate) + " bit/s (" + (f.rate_mode == VETRO_RATE_MODE_BIT_RATE ? "bit_rate" : "alt_bit_rate") +
            ", rate_mode " + std::to_string(f.rate_mode) + ")\n";
    text += "audio: " + std::string(audio_name(f.audio_type)) + " (" + std::to_string(f.audio_type) + "), " +
            std::to_string(audio_rate_counted(record)) + " bit/s";
    if (f.audio_type >= VETRO_AUDIO_MPEG_LAYER1 && f.audio_type <= VETRO_AUDIO_MPEG_LAYER3)
        text += " (bitrate_index " + std::to_string(f.bitrate_index) + ")";
    if (f.audio_type == VETRO_AUDIO_AC3) text += " (ac3_rate_index " + std::to_string(f.ac3_rate_index) + ")";
    if (f.audio_type == VETRO_AUDIO_PCM) text += f.channel_flag ? " (32 bits per sample period)" : " (16 bits per sample period)";
    text += ", sample rate " + std::to_string(f.sample_rate) + " Hz\n";
    // One mux rate unit is 400 bit/s, so 3528 units print as 1411200 bit/s; 400LL keeps large
    // values from overflowing 32 bits.
    text += "mux:   " + std::string(mux ? mux : "unknown") + " (" + std::to_string(f.mux_type) + "), mux rate " +
            std::to_string(f.mux_units) + " units (" + std::to_string(f.mux_units * 400LL) + " bit/s), packs of " +
            std::to_string(f.pack_size) + " bytes, " + std::to_string(f.packets_per_pack) + " packet" +
            (f.packets_per_pack == 1 ? "" : "s") + " per pack, sequence headers " +
            (f.align ? "aligned" : "not aligned") + "\n";
    return text;
}

void job_json(json_writer &j, const mpeg_all_settings &record) {
    const fields f = read(record);
    // Returns the writer so that the chain can go on after the name. Each call supplies the value
    // for the key written just before it, so the two must stay paired.
    const auto name = [&j](const char *text) -> json_writer & { return text != nullptr ? j.string(text) : j.null(); };
    j.open_object().key("video_type").number(f.video_type).key("video_type_name");
    name(video_name(f.video_type)).key("rate_mode").number(f.rate_mode).key("video_rate_bit_s");
    // JSON has no NaN or infinity, so such a rate becomes null; a finite one uses the same text as
    // job_text.
    if (std::isfinite(f.video_rate)) j.number_text(number(f.video_rate));
    else j.null();
    j.key("audio_type").number(f.audio_type).key("audio_type_name");
    name(audio_name(f.audio_type)).key("audio_rate_bit_s").number(audio_rate_counted(record));
    j.key("bitrate_index").number(f.bitrate_index).key("ac3_rate_index").number(f.ac3_rate_index);
    j.key("channel_flag").number(f.channel_flag).key("sample_rate").number(f.sample_rate);
    j.key("mux_type").number(f.mux_type).key("mux_type_name");
    name(mux_name(f.mux_type)).key("mux_rate_units").number(f.mux_units);
    j.key("mux_rate_bit_s").number(f.mux_units * 400LL).key("pack_size").number(f.pack_size);
    j.key("packets_per_pack").number(f.packets_per_pack).key("align_sequence_headers").number(f.align);
    j.close_object();
}


}  // namespace vetro_check
