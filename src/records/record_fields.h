// Where the fields the library reads lie in the packed combined record
// (records/record_view.h reads them).
#ifndef VETRO_RECORDS_RECORD_FIELDS_H
#define VETRO_RECORDS_RECORD_FIELDS_H

#include <cstddef>

#include "vetro.h"

namespace vetro::records {

// Byte offsets within mpeg_all_settings of every field the library reads.
namespace at {
// Start of the audio part. parts_view takes offsets from here up to mux_part as audio and
// subtracts this base to get back to an offset within mpeg_a_settings.
inline constexpr std::size_t audio_part = offsetof(mpeg_all_settings, audio);
inline constexpr std::size_t mux_part = offsetof(mpeg_all_settings, mux);

// The video fields add no base. One constant serves both views only while the video part lies at
// offset 0 of mpeg_all_settings, since parts_view applies it straight to the video record.
inline constexpr std::size_t video_type = offsetof(mpeg_v_settings, video_type);
inline constexpr std::size_t bit_rate = offsetof(mpeg_v_settings, bit_rate);
inline constexpr std::size_t rate_mode = offsetof(mpeg_v_settings, rate_mode);
inline constexpr std::size_t alt_bit_rate = offsetof(mpeg_v_settings, alt_bit_rate);
inline constexpr std::size_t channel_flag = audio_part + offsetof(mpeg_a_settings, channel_flag);
inline constexpr std::size_t audio_type = audio_part + offsetof(mpeg_a_settings, audio_type);
inline constexpr std::size_t ac3_rate_index = audio_part + offsetof(mpeg_a_settings, ac3_rate_index);
inline constexpr std::size_t bitrate_index = audio_part + offsetof(mpeg_a_settings, bitrate_index);
inline constexpr std::size_t pack_size = mux_part + offsetof(mpeg_m_settings, pack_size);
inline constexpr std::size_t packets_per_pack = mux_part + offsetof(mpeg_m_settings, packets_per_pack);
inline constexpr std::size_t mux_type = mux_part + offsetof(mpeg_m_settings, mux_type);
inline constexpr std::size_t align_sequence_headers =
    mux_part + offsetof(mpeg_m_settings, align_sequence_headers);
inline constexpr std::size_t user_mux_rate = mux_part + offsetof(mpeg_m_settings, user_mux_rate);
// Lies outside the three parts, so parts_view tests for it first and answers with the rate it was
// given instead of reading a record.
inline constexpr std::size_t sample_rate = offsetof(mpeg_all_settings, sample_rate);
}  // namespace at

}  // namespace vetro::records

#endif
