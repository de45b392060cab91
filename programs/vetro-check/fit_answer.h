// What --fit is asked and what it answers: the types the searches fill in
// and the report prints, below both.
#ifndef VETRO_CHECK_FIT_ANSWER_H
#define VETRO_CHECK_FIT_ANSWER_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disc.h"
#include "extra_streams.h"

namespace vetro_check {

// What the user asked beside the job.
struct fit_question {
    bool full = false;                          // answers must hold for full validation
    std::optional<std::int64_t> duration_us;    // --duration, or a probed title's own length
    std::optional<disc_spec> disc;              // --disc
    std::optional<std::int64_t> reserve_bytes;  // --disc-reserve
    extra_streams streams;                      // beyond the record's
    bool real_multiplex = true;                 // also the most video a real multiplex carries (a search of searches)
    std::optional<std::int64_t> file_bytes{};   // a probed title's own bytes: the stream the disc would hold
};

// The stream a duration makes.
struct stream_answer {
    disc_format kind = disc_format::mpeg2;
    std::int64_t pace_units = 0;    // the mux rate it is sized at, units of 400 bit/s
    std::int64_t bytes = 0;         // for the duration, or the probed title's own
    std::int64_t sectors = 0;       // of its own sector size
    std::int64_t sector_bytes = 0;  // 2324 or 2048
};

struct disc_answer {
    disc_room room;
    std::optional<bool> fits;                  // with a duration
    std::optional<std::int64_t> left_sectors;  // with a duration; below 0 when over
    std::optional<std::int64_t> longest_duration_us;
    std::optional<std::int32_t> most_video_rate;  // bit/s; with a duration
};

struct fit_answer {
    // Units of 400 bit/s, the smallest without C001 and C004 (and, in full
    // validation, that the modules accept); none when no such rate is found
    // or the verdict does not grow steadily with the rate.
    std::optional<std::int32_t> needed_mux_rate;
    bool mux_rate_fixed = false;            // the modules accept this one rate alone
    std::optional<std::int32_t> recommended_mux_rate;  // the rules' need with the margin real multiplexers spend
    std::optional<std::int32_t> max_video_rate;     // bit/s, the rules' at the job's mux rate; none when the lowest rate fails, or not steady
    // The most video a real multiplex of every stream carries (the margin
    // model) within `real_cap_units`: the job's mux rate, or the format's
    // ceiling when that is lower.
    std::optional<std::int32_t> real_max_video_rate;
    std::int64_t real_cap_units = 0;
    std::vector<std::int32_t> audio_rates_that_fit; // kbit/s, for MPEG audio and AC-3
    bool type_rules_fail = false;           // C000, C002, C003 or C005, which no rate fixes
    std::vector<std::string> not_steady;    // the answers withheld because the verdict does not grow steadily
    std::optional<stream_answer> stream;    // with a duration, when the stream has a pace
    std::optional<disc_answer> disc;        // with a disc
    std::vector<std::string> advice;        // the answers in words, a line each
    extra_streams streams;                  // the streams counted beyond the record's
};

}  // namespace vetro_check

#endif
