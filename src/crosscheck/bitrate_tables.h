// Nominal audio bit rates, bit/s, from the public header's kbit/s tables.
#ifndef VETRO_CROSSCHECK_BITRATE_TABLES_H
#define VETRO_CROSSCHECK_BITRATE_TABLES_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "vetro.h"

namespace vetro::crosscheck {

namespace table_detail {
// Rows of M entries: those past the table's N count as 0, as any index
// outside it does.
template <std::size_t M, std::size_t N>
constexpr std::array<std::int32_t, M> in_bit_rates(const std::int32_t (&kbit)[N]) {
    static_assert(M >= N);
    std::array<std::int32_t, M> rates{};
    for (std::size_t i = 0; i < N; ++i) rates[i] = kbit[i] * 1000;
    return rates;
}
inline constexpr std::int32_t mpeg_audio_kbit[3][VETRO_MPEG_AUDIO_RATE_COUNT] = VETRO_MPEG_AUDIO_KBIT_RATES;
inline constexpr std::int32_t ac3_kbit[VETRO_AC3_RATE_COUNT] = VETRO_AC3_KBIT_RATES;
}  // namespace table_detail

// ISO/IEC 11172-3 bitrate_index 0..14 for Layer I, II, III. Index 0 (free
// format) counts as 0, and so does index 15 (forbidden): rows of 16 are
// found with a shift.
inline constexpr std::array<std::int32_t, 16> mpeg_audio_bitrate_table[3] = {
    table_detail::in_bit_rates<16>(table_detail::mpeg_audio_kbit[0]),
    table_detail::in_bit_rates<16>(table_detail::mpeg_audio_kbit[1]),
    table_detail::in_bit_rates<16>(table_detail::mpeg_audio_kbit[2])};

// ATSC A/52 nominal rates in frmsizecod / 2 order.
inline constexpr std::array<std::int32_t, VETRO_AC3_RATE_COUNT> ac3_bitrate_table =
    table_detail::in_bit_rates<VETRO_AC3_RATE_COUNT>(table_detail::ac3_kbit);

}  // namespace vetro::crosscheck

#endif
