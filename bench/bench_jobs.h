// The jobs the benchmarks measure, their records written out field by
// field, and a stream of them in an order that branch history cannot learn.
// Shared by the native benchmark and the Windows harness.
#ifndef VETRO_BENCH_BENCH_JOBS_H
#define VETRO_BENCH_BENCH_JOBS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "disc_formats.h"
#include "vetro.h"

namespace bench {

struct job_fields {
    std::int32_t video_type;
    double bit_rate;  // with rate_mode 1
    std::int32_t audio_type, bitrate_index, ac3_rate_index, channel_flag, sample_rate;
    std::uint32_t pack_size, packets_per_pack;
    std::int32_t mux_type, align_sequence_headers, user_mux_rate;
};

inline mpeg_all_settings record_of(const job_fields &f) {
    mpeg_all_settings r;
    std::memset(&r, 0, sizeof r);
    r.video.video_type = f.video_type;
    r.video.rate_mode = VETRO_RATE_MODE_BIT_RATE;
    r.video.bit_rate = f.bit_rate;
    r.audio.audio_type = f.audio_type;
    r.audio.bitrate_index = f.bitrate_index;
    r.audio.ac3_rate_index = f.ac3_rate_index;
    r.audio.channel_flag = f.channel_flag;
    r.sample_rate = f.sample_rate;
    r.mux.pack_size = f.pack_size;
    r.mux.packets_per_pack = f.packets_per_pack;
    r.mux.mux_type = f.mux_type;
    r.mux.align_sequence_headers = f.align_sequence_headers;
    r.mux.user_mux_rate = f.user_mux_rate;
    return r;
}

struct job {
    const char *name;
    job_fields fields;
};

// Six passing jobs, one for each kind of video and audio a host meets most.
inline constexpr job jobs[] = {
    // DVD video 8 Mbit/s, AC-3 448 kbit/s, at DVD's mux rate ceiling (10.08 Mbit/s).
    {"DVD", {VETRO_VIDEO_DVD, 8000000.0, VETRO_AUDIO_AC3, 0, 15, 0, 48000, 2048, 1, VETRO_MUX_DVD, 0,
             formats::dvd.max_mux_units}},
    // VCD 1150 kbit/s, Layer II 224 kbit/s, at VCD's one mux rate.
    {"VCD", {VETRO_VIDEO_VCD, 1150000.0, VETRO_AUDIO_MPEG_LAYER2, 11, 0, 0, 44100, 2324, 1, VETRO_MUX_VCD, 0,
             formats::vcd.max_mux_units}},
    // SVCD 2.4 Mbit/s, Layer II 224 kbit/s, aligned sequence headers, at
    // SVCD's ceiling.
    {"SVCD", {VETRO_VIDEO_SVCD, 2400000.0, VETRO_AUDIO_MPEG_LAYER2, 11, 0, 0, 44100, 2324, 1, VETRO_MUX_SVCD, 1,
              formats::svcd.max_mux_units}},
    // MPEG-1 1.5 Mbit/s, Layer II 192 kbit/s, 4500.
    {"MPEG1", {VETRO_VIDEO_MPEG1, 1500000.0, VETRO_AUDIO_MPEG_LAYER2, 10, 0, 0, 44100, 2048, 1, VETRO_MUX_MPEG1, 0, 4500}},
    // MPEG-2 6 Mbit/s, Layer II 384 kbit/s, 20000.
    {"MPEG2", {VETRO_VIDEO_MPEG2, 6000000.0, VETRO_AUDIO_MPEG_LAYER2, 14, 0, 0, 48000, 2048, 1, VETRO_MUX_MPEG2, 0, 20000}},
    // DVD 6 Mbit/s, LPCM 16-bit stereo at 48 kHz (1536 kbit/s), at DVD's ceiling.
    {"DVDLPCM", {VETRO_VIDEO_DVD, 6000000.0, VETRO_AUDIO_PCM, 0, 0, 1, 48000, 2048, 1, VETRO_MUX_DVD, 0,
                 formats::dvd.max_mux_units}},
};
inline constexpr std::size_t job_count = sizeof jobs / sizeof jobs[0];

// The DVD job with a mux rate one short of what it needs: C001.
inline mpeg_all_settings failing_dvd() {
    job_fields f = jobs[0].fields;
    f.user_mux_rate = 21497;
    return record_of(f);
}

// SVCD video in a VCD multiplex, 2.7 Mbit/s: C000, C001, C003, C004.
inline mpeg_all_settings four_failures() {
    job_fields f = jobs[2].fields;
    f.bit_rate = 2700000.0;
    f.mux_type = VETRO_MUX_VCD;
    return record_of(f);
}

// The jobs mixed: stream_length records (pointers into `records`, one per
// job), in an order drawn from a fixed-seed generator.
inline constexpr std::size_t stream_length = 4096;
inline void mix(const mpeg_all_settings (&records)[job_count], const mpeg_all_settings *(&stream)[stream_length]) {
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (const mpeg_all_settings *&r : stream) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        r = &records[(state >> 32) % job_count];
    }
}

}  // namespace bench

#endif
