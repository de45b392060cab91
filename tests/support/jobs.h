// Settings records for the tests: a zeroed record, and the worked jobs.
#ifndef VETRO_TESTS_JOBS_H
#define VETRO_TESTS_JOBS_H

#include <cstdint>
#include <cstring>

#include "vetro.h"

namespace vetro_test {

inline mpeg_all_settings zeroed_record() {
    mpeg_all_settings record;
    std::memset(&record, 0, sizeof record);
    return record;
}

// The fields the cross-check reads, as a host would fill them.
struct job {
    std::int32_t video_type = 0;
    double video_rate = 0.0;  // bit_rate
    std::int32_t audio_type = 0;
    std::int32_t bitrate_index = 0;
    std::int32_t ac3_rate_index = 0;
    std::uint32_t pack_size = 0;
    std::uint32_t packets_per_pack = 0;
    std::int32_t mux_type = 0;
    std::int32_t align_sequence_headers = 0;
    std::int32_t user_mux_rate = 0;
    std::int32_t rate_mode = 1;   // 1: video_rate counts; any other: alt_video_rate
    double alt_video_rate = 0.0;  // alt_bit_rate

    mpeg_all_settings record() const {
        mpeg_all_settings r = zeroed_record();
        r.video.video_type = video_type;
        r.video.rate_mode = rate_mode;
        r.video.bit_rate = video_rate;
        r.video.alt_bit_rate = alt_video_rate;
        r.audio.audio_type = audio_type;
        r.audio.bitrate_index = bitrate_index;
        r.audio.ac3_rate_index = ac3_rate_index;
        r.mux.pack_size = pack_size;
        r.mux.packets_per_pack = packets_per_pack;
        r.mux.mux_type = mux_type;
        r.mux.align_sequence_headers = align_sequence_headers;
        r.mux.user_mux_rate = user_mux_rate;
        return r;
    }
};

// DVD video, AC-3 448 kbit/s, 2048-byte packs: needs a mux rate of 21498.
inline job dvd_job() { return {4, 8000000.0, 5, 0, 15, 2048, 1, 4, 0, 25200}; }

// VCD video, Layer II 224 kbit/s, 2324-byte packs: needs 3480.
inline job vcd_job() { return {1, 1150000.0, 2, 11, 0, 2324, 1, 1, 0, 3528}; }

// SVCD at the SVCD mux rate with aligned sequence headers: fails C004 only.
inline job svcd_job() { return {3, 2424000.0, 2, 11, 0, 2324, 1, 3, 1, 6972}; }

template <typename F>
job with(job base, F change) {
    change(base);
    return base;
}

}  // namespace vetro_test

#endif
