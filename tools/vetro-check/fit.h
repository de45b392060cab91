// What would fit: the answers vetro-check --fit gives beside the verdict,
// every one found by asking the library itself about changed copies of the
// job, so that no answer can drift from the verdict.
#ifndef VETRO_CHECK_FIT_H
#define VETRO_CHECK_FIT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "library_entries.h"
#include "vetro.h"

namespace vetro_check {

struct fit_answer {
    std::int32_t needed_mux_rate = 0;       // units of 400 bit/s, the smallest without C001 and C004
    std::int32_t recommended_mux_rate = 0;  // with the margin real multiplexers spend
    std::optional<std::int32_t> max_video_rate;     // bit/s; none when 0 already fails
    std::vector<std::int32_t> audio_rates_that_fit; // kbit/s, for MPEG audio and AC-3
    bool type_rules_fail = false;           // C000, C002, C003 or C005, which no rate fixes
    std::vector<std::string> advice;        // the answers in words, a line each
};

// The answers for `job`. False, with `error` set, when the library
// misbehaves (more than four failures for one record).
bool compute_fit(const library_entries &lib, const mpeg_all_settings &job, fit_answer &answer, std::string &error);

// The answer as the JSON object of the "fit" key.
std::string fit_json(const fit_answer &answer);

}  // namespace vetro_check

#endif
