// What a job is, in words: its fields decoded, and what the library will
// make of values no real job has.
#ifndef VETRO_CHECK_JOB_REPORT_H
#define VETRO_CHECK_JOB_REPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "json_writer.h"
#include "vetro.h"

namespace vetro_check {

// The video rate the library reads (bit_rate or alt_bit_rate, by rate_mode).
double video_rate_field(const mpeg_all_settings &record);

// The audio rate the cross-check counts, bit/s, from the header's tables.
long long audio_rate_counted(const mpeg_all_settings &record);
// The same as the cross-check adds it to the video rate: 32 bits, wrapping.
std::int32_t audio_rate_wrapped(const mpeg_all_settings &record);

// One warning line (without "warning: ") for each value the library accepts
// but no real job has, saying what the library then does.
std::vector<std::string> job_warnings(const mpeg_all_settings &record);

// The fields, decoded, a line each, for --show.
std::string job_text(const mpeg_all_settings &record);

// The fields, decoded, as a JSON object.
void job_json(json_writer &j, const mpeg_all_settings &record);

}  // namespace vetro_check

#endif
