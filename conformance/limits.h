// The published limits of the disc formats, in one place, for the five
// conformance modules. Each row names where its numbers come from.
#ifndef VETRO_CONFORMANCE_LIMITS_H
#define VETRO_CONFORMANCE_LIMITS_H

#include <cstdint>

#include "vetro.h"

namespace conformance {

// Audio the format allows.
enum class audio_rule { any_table_rate, layer2_224_only, layer2_up_to_384, not_allowed };

struct format_limits {
    const char *name;
    double max_video_bit_s;          // 0: no ceiling beyond "positive and finite"
    std::uint32_t pack_size;         // 0: any pack larger than its overhead
    std::int32_t max_mux_units;      // 0: no ceiling; otherwise 0 or at most this
    bool mux_units_exact;            // the one rate is max_mux_units (or 0)
    std::int32_t mpeg_audio_hz;      // 0: 32, 44.1 or 48 kHz
    audio_rule mpeg_audio;
    bool pcm_allowed;
    bool ac3_allowed;
    std::int32_t max_ac3_kbit;       // 0: the whole table
};

// VCD: the White Book (Video CD 2.0). 1,151,929 bit/s of MPEG-1 video at
// most; MPEG-1 Layer II at 44.1 kHz and 224 kbit/s; 2324-byte packs, one
// packet each, at 75 sectors a second: 1,411,200 bit/s (3528 units).
inline constexpr format_limits vcd = {"VCD", 1151929.0, 2324, 3528, true, 44100, audio_rule::layer2_224_only,
                                      false, false, 0};

// SVCD: the Super Video CD standard (IEC 62107). 2,600,000 bit/s of
// MPEG-2 video at most; MPEG-1 Layer II at 44.1 kHz, 32 to 384 kbit/s;
// 2324-byte packs, one packet each, at most 2,788,800 bit/s (6972 units).
inline constexpr format_limits svcd = {"SVCD", 2600000.0, 2324, 6972, false, 44100, audio_rule::layer2_up_to_384,
                                       false, false, 0};

// DVD-Video: the DVD Book (DVD Forum, part 3). 9,800,000 bit/s of video at
// most; audio at 48 kHz (LPCM also 96 kHz), MPEG audio Layer II up to 384
// kbit/s, AC-3 up to 448 kbit/s; 2048-byte packs, one packet each, at most
// 10,080,000 bit/s (25200 units).
inline constexpr format_limits dvd = {"DVD", 9800000.0, 2048, 25200, false, 48000, audio_rule::layer2_up_to_384,
                                      true, true, 448};

// The streams each disc carries at most: audio streams of every kind, and
// subpicture streams (an SVCD's subtitle streams). VCD: one audio stream,
// no subtitles (the White Book); SVCD: two audio streams, four subtitle
// streams (IEC 62107); DVD: eight audio and 32 subpicture streams (the DVD
// Book).
struct stream_counts {
    long long audio, subpictures;
};
inline constexpr stream_counts vcd_streams = {1, 0};
inline constexpr stream_counts svcd_streams = {2, 4};
inline constexpr stream_counts dvd_streams = {8, 32};

// DVD-Video's LPCM sample rates (the DVD Book): 48 and 96 kHz.
inline bool dvd_pcm_rate(std::int32_t hz) { return hz == 48000 || hz == 96000; }

// MPEG-1 and MPEG-2 without a disc format: ISO/IEC 11172 and 13818. Any
// positive video rate, any sample rate of the audio type, any table rate,
// any pack that carries a payload.
inline constexpr format_limits generic = {"MPEG", 0.0, 0, 0, false, 0, audio_rule::any_table_rate, true, true, 0};

// The row of a format code (video_type or mux_type); the generic row for
// MPEG-1, MPEG-2 and any code a disc format does not have.
inline const format_limits &limits_of(std::int32_t format_code) {
    switch (format_code) {
        case VETRO_VIDEO_VCD: return vcd;
        case VETRO_VIDEO_SVCD: return svcd;
        case VETRO_VIDEO_DVD: return dvd;
        default: return generic;
    }
}

// The sample rates MPEG-1 audio and AC-3 have (ISO/IEC 11172-3, ATSC A/52).
inline bool standard_sample_rate(std::int32_t hz) { return hz == 32000 || hz == 44100 || hz == 48000; }

// Pack and packet header allowances of the two multiplex layouts, as the
// cross-check counts them: MPEG-1 for codes below 2, MPEG-2 from 2 on.
inline long long pack_overhead(std::int32_t mux_type, std::uint32_t packets_per_pack) {
    return mux_type < VETRO_MUX_MPEG2 ? 12 + 18LL * packets_per_pack : 14 + 22LL * packets_per_pack;
}

}  // namespace conformance

#endif
