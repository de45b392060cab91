// Nominal audio bit rates, kbit/s, as the standards list them.
#ifndef VETRO_CROSSCHECK_BITRATE_TABLES_H
#define VETRO_CROSSCHECK_BITRATE_TABLES_H

#include <cstdint>

namespace vetro::crosscheck {

// ISO/IEC 11172-3 bitrate_index 0..14 for Layer I, II, III. Index 0 (free
// format) counts as 0; index 15 (forbidden) has no entry.
inline constexpr std::int32_t mpeg_audio_bitrate_table[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
};

// ATSC A/52 nominal rates in frmsizecod / 2 order.
inline constexpr std::int32_t ac3_bitrate_table[19] = {
    32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640,
};

}  // namespace vetro::crosscheck

#endif
