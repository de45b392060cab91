// Nominal audio bit rates, kbit/s, from the public header's tables.
#ifndef VETRO_CROSSCHECK_BITRATE_TABLES_H
#define VETRO_CROSSCHECK_BITRATE_TABLES_H

#include <cstdint>

#include "vetro.h"

namespace vetro::crosscheck {

// ISO/IEC 11172-3 bitrate_index 0..14 for Layer I, II, III. Index 0 (free
// format) counts as 0; index 15 (forbidden) has no entry.
inline constexpr std::int32_t mpeg_audio_bitrate_table[3][VETRO_MPEG_AUDIO_RATE_COUNT] = VETRO_MPEG_AUDIO_KBIT_RATES;

// ATSC A/52 nominal rates in frmsizecod / 2 order.
inline constexpr std::int32_t ac3_bitrate_table[VETRO_AC3_RATE_COUNT] = VETRO_AC3_KBIT_RATES;

}  // namespace vetro::crosscheck

#endif
