#ifndef VETRO_CROSSCHECK_CROSS_CHECK_PASS_H
#define VETRO_CROSSCHECK_CROSS_CHECK_PASS_H

#include <cstdint>

#include "vetro.h"

namespace vetro::crosscheck {

// One pass of rules C000..C005 over a non-null record. Reports, through
// active_err_printf, the first failure whose number in this pass exceeds
// err_reported_count, and returns its code; 0 when there is none. Callers set
// the printer and the counters first.
std::int32_t cross_check_pass(const mpeg_all_settings *settings);

// The audio rate in bit/s the pass counts for this record.
std::int32_t audio_rate_of(const mpeg_all_settings *settings);

// The video rate in bit/s the pass counts for this record.
std::int32_t video_rate_of(const mpeg_all_settings *settings);

}  // namespace vetro::crosscheck

#endif
