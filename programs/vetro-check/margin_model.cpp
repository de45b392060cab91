#include "margin_model.h"

#include <algorithm>

#include "disc_formats.h"
#include "job_report.h"

namespace vetro_check {
namespace {

constexpr std::int64_t million = 1000000;

// Fitted to programs/vetro-check/margins.tsv by scripts/fit-margins.py: every job's
// rate carries its largest need over four kinds of picture and two
// lengths, at most 1 % above it or at the rules' need where that is
// higher, and within the format's standard rate wherever the need is. Each
// stream pays at least its own bytes and headers, and no less than a bit
// of video, so that a stream added never leaves room for more video than
// it takes. Jobs of two and three audio streams pay each stream's cost. A
// kind of audio the table has no job of for a format (DTS everywhere)
// pays what that format's video pays, or its own headers where they cost
// more. The generic layouts' jobs were carried by the rules' need alone:
// no costs.
constexpr format_margin margins[] = {
    {VETRO_MUX_MPEG1, formats::mpeg1.name, 0, 0, 0, 0, 0, 0, 0, 0, 0, "its pack and packet headers"},
    {VETRO_MUX_VCD, formats::vcd.name, 1025400, 1025400, 1025400, 1025400, 1025400, 0, 3482, 0,
     formats::vcd.max_mux_units,
     "its pack and packet headers, and ffmpeg's pace of 75 sectors a second whatever the job carries"},
    {VETRO_MUX_MPEG2, formats::mpeg2.name, 0, 0, 0, 0, 0, 0, 0, 0, 0, "its pack and packet headers"},
    {VETRO_MUX_SVCD, formats::svcd.name, 1020600, 1020600, 1020600, 1020600, 1020600, 0, 4456, 600000,
     formats::svcd.max_mux_units,
     "its pack and packet headers, the padding that aligns sequence headers, and first pictures that must "
     "arrive within ffmpeg's preload"},
    {VETRO_MUX_DVD, formats::dvd.name, 1017300, 1017300, 1017300, 1017387, 1017300, 122, 0, 0,
     formats::dvd.max_mux_units,
     "its pack and packet headers, and a navigation pack for each group of pictures"},
};

// Bounds that keep every product below inside 64 bits.
constexpr bool bounded(const format_margin &m) {
    const auto in = [](std::int64_t ppm) { return ppm >= 0 && ppm <= 2 * million; };
    return in(m.video_ppm) && in(m.mpeg_audio_ppm) && in(m.ac3_ppm) && in(m.pcm_ppm) && in(m.dts_ppm) && m.fixed_units >= 0 &&
           m.fixed_units <= INT32_MAX && m.floor_units >= 0 && m.floor_units <= INT32_MAX && in(m.floor_audio_ppm);
}
static_assert([] {
    for (const format_margin &m : margins)
        if (!bounded(m)) return false;
    return true;
}());

// The video rate as the library counts it: truncated toward zero, and
// -2147483648 when it is not a number or does not fit 32 bits.
std::int64_t counted_video_rate(double rate) {
    if (!(rate > -2147483649.0 && rate < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int64_t>(rate);
}

std::int64_t audio_ppm(const format_margin &m, std::int32_t audio_type) {
    switch (audio_type) {
        case VETRO_AUDIO_MPEG_LAYER1:
        case VETRO_AUDIO_MPEG_LAYER2:
        case VETRO_AUDIO_MPEG_LAYER3: return m.mpeg_audio_ppm;
        case VETRO_AUDIO_PCM: return m.pcm_ppm;
        case VETRO_AUDIO_AC3: return m.ac3_ppm;
        default: return 0;  // no audio counted
    }
}

std::int64_t kind_ppm(const format_margin &m, audio_kind kind) {
    switch (kind) {
        case audio_kind::mpeg_audio: return m.mpeg_audio_ppm;
        case audio_kind::ac3: return m.ac3_ppm;
        case audio_kind::pcm: return m.pcm_ppm;
        case audio_kind::dts: break;
    }
    return m.dts_ppm;
}

std::int64_t ceiling_of(std::int64_t numerator, std::int64_t denominator) {
    return (numerator + denominator - 1) / denominator;
}

}  // namespace

const format_margin *margin_of(std::int32_t mux_type) {
    for (const format_margin &m : margins)
        if (m.mux_type == mux_type) return &m;
    return nullptr;
}

bool measured_costs(const format_margin &margin) { return margin.video_ppm > 0; }

std::int32_t recommended_rate(const mpeg_all_settings &job, std::int64_t need, const format_margin *margin,
                              const extra_streams *extra) {
    if (need > INT32_MAX) return INT32_MAX;
    if (margin == nullptr || need < 1) return static_cast<std::int32_t>(need < INT32_MIN ? INT32_MIN : need);
    // Each rate below 2^31, each cost at most two million: below 2^53.
    const std::int64_t video = std::max<std::int64_t>(0, counted_video_rate(video_rate_field(job)));
    const std::int64_t audio = std::max<std::int64_t>(0, audio_rate_wrapped(job));
    // Further streams: at most 32 of at most 6.144 Mbit/s each keep the sum
    // below 2^58.
    std::int64_t bits = video * margin->video_ppm + audio * audio_ppm(*margin, job.audio.audio_type);
    std::int64_t all_audio = audio;
    if (extra != nullptr)
        for (const extra_audio &a : extra->audio) {
            const std::int64_t bit_s = std::clamp<std::int64_t>(a.bit_s, 0, INT32_MAX);
            bits += bit_s * kind_ppm(*margin, a.kind);
            all_audio += bit_s;
        }
    const std::int64_t multiplexed = ceiling_of(bits, million * VETRO_MUX_RATE_UNIT_BITS) + margin->fixed_units;
    const std::int64_t floor =
        margin->floor_units > 0
            ? margin->floor_units + ceiling_of(all_audio * margin->floor_audio_ppm, million * VETRO_MUX_RATE_UNIT_BITS)
            : 0;
    const std::int64_t recommended = std::max({need, multiplexed, floor});
    return static_cast<std::int32_t>(std::min<std::int64_t>(recommended, INT32_MAX));
}

std::string margin_text(const format_margin &margin, std::int64_t need, std::int64_t recommended) {
    if (need < 1 || recommended <= need) return "no more than the rule counts";
    // Rounded to the nearest tenth; both below 2^31.
    const std::int64_t tenths = ((recommended - need) * 2000 / need + 1) / 2;
    const std::string share = tenths == 0 ? "less than 0.1 %"
                                          : "about " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " %";
    return share + " more than the rule counts (" + margin.why + ")";
}

}  // namespace vetro_check
