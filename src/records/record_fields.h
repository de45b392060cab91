// Field access for the packed settings records. Fields lie at unaligned
// offsets, so they are read through memcpy, never through a reference to a
// packed member.
#ifndef VETRO_RECORDS_RECORD_FIELDS_H
#define VETRO_RECORDS_RECORD_FIELDS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vetro.h"

namespace vetro::records {

// Byte offsets within mpeg_all_settings of every field the library reads.
namespace at {
inline constexpr std::size_t audio_part = offsetof(mpeg_all_settings, audio);
inline constexpr std::size_t mux_part = offsetof(mpeg_all_settings, mux);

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
inline constexpr std::size_t sample_rate = offsetof(mpeg_all_settings, sample_rate);
}  // namespace at

template <typename T>
inline T read_field(const mpeg_all_settings *record, std::size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char *>(record) + offset, sizeof value);
    return value;
}

inline std::int32_t read_i32(const mpeg_all_settings *r, std::size_t off) { return read_field<std::int32_t>(r, off); }
inline std::uint32_t read_u32(const mpeg_all_settings *r, std::size_t off) { return read_field<std::uint32_t>(r, off); }
inline double read_f64(const mpeg_all_settings *r, std::size_t off) { return read_field<double>(r, off); }

}  // namespace vetro::records

#endif
