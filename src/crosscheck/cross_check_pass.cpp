#include "crosscheck/cross_check_pass.h"

#include <type_traits>

#include "crosscheck/arithmetic.h"
#include "crosscheck/bitrate_tables.h"
#include "crosscheck/crosscheck_state.h"
#include "crosscheck/messages.h"
#include "records/record_fields.h"

namespace vetro::crosscheck {
namespace {

using records::read_f64;
using records::read_i32;
using records::read_u32;
namespace at = records::at;

// The printer takes each %d argument as an int.
static_assert(std::is_same_v<std::int32_t, int>);

constexpr std::int32_t mux_type_cross_check_off = 7;
constexpr std::int32_t svcd_user_mux_rate = 6972;       // 2,788,800 bit/s
constexpr std::int64_t svcd_aligned_ceiling = 2646848;  // bit/s
constexpr double bytes_per_mux_rate_unit = 50.0;
constexpr std::int32_t bits_per_mux_rate_unit = 400;

struct layout_overhead {
    std::uint32_t per_pack;
    std::uint32_t per_packet;
};
constexpr layout_overhead mpeg1_layout{12, 18};
constexpr layout_overhead mpeg2_layout{14, 22};

// Counts a failing rule and reports it when the sequence has not reported it
// yet. True means the pass ends with the rule's code.
template <typename... Args>
bool count_failure(const char *format, Args... args) {
    err_pass_count = wrap_add(err_pass_count, 1);
    if (err_pass_count > err_reported_count) {
        err_reported_count = err_pass_count;
        active_err_printf(format, static_cast<int>(args)...);
        return true;
    }
    return false;
}

template <std::size_t N>
std::int32_t table_kbit(const std::int32_t (&row)[N], std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= N) return 0;
    return row[index];
}

// Elementary-stream bytes one packet carries. No packets per pack means no
// payload, which keeps C001 from failing rather than dividing by zero.
std::uint32_t packet_payload_of(std::uint32_t pack_size, std::uint32_t packets_per_pack,
                                layout_overhead overhead) {
    if (packets_per_pack == 0) return 0;
    const std::uint32_t stream_bytes =
        pack_size - overhead.per_packet * packets_per_pack - overhead.per_pack;
    // One packet per pack is the usual layout; skip the slow divide for it.
    return packets_per_pack == 1 ? stream_bytes : stream_bytes / packets_per_pack;
}

// The mux rate, in units of 400 bit/s, that carrying byte_rate in this pack
// layout needs. A payload of 0 makes the ratio non-finite, so nothing can be
// required.
std::int32_t required_mux_rate_of(std::uint32_t pack_size, std::uint32_t pack_payload,
                                  std::int32_t byte_rate) {
    if (pack_payload == 0) return INT32_MIN;
    const double ratio = static_cast<double>(pack_size) / static_cast<double>(pack_payload);
    return ceil_to_i32(ratio * static_cast<double>(byte_rate) / bytes_per_mux_rate_unit);
}

inline std::int32_t audio_rate_in(const mpeg_all_settings *settings) {
    const std::int32_t audio_type = read_i32(settings, at::audio_type);
    switch (audio_type) {
        case 1:
        case 2:
        case 3: {
            const auto &row = mpeg_audio_bitrate_table[audio_type - 1];
            return table_kbit(row, read_i32(settings, at::bitrate_index)) * 1000;
        }
        case 4: {
            const std::int32_t bits = read_i32(settings, at::channel_flag) != 0 ? 32 : 16;
            return wrap_mul(bits, read_i32(settings, at::sample_rate));
        }
        case 5:
            return table_kbit(ac3_bitrate_table, read_i32(settings, at::ac3_rate_index)) * 1000;
        default:
            return 0;
    }
}

inline std::int32_t video_rate_in(const mpeg_all_settings *settings) {
    const bool use_bit_rate = read_i32(settings, at::rate_mode) == 1;
    return truncate_to_i32(read_f64(settings, use_bit_rate ? at::bit_rate : at::alt_bit_rate));
}

}  // namespace

std::int32_t audio_rate_of(const mpeg_all_settings *settings) { return audio_rate_in(settings); }

std::int32_t video_rate_of(const mpeg_all_settings *settings) { return video_rate_in(settings); }

std::int32_t cross_check_pass(const mpeg_all_settings *settings) {
    const std::int32_t mux_type = read_i32(settings, at::mux_type);
    if (mux_type == mux_type_cross_check_off) return VETRO_RESULT_OK;

    const std::int32_t audio_rate = audio_rate_in(settings);
    const std::int32_t video_rate = video_rate_in(settings);
    // Arithmetic shift: whole bytes per second, rounding toward minus infinity.
    const std::int32_t byte_rate = wrap_add(video_rate, audio_rate) >> 3;

    const std::int32_t video_type = read_i32(settings, at::video_type);
    const std::uint32_t pack_size = read_u32(settings, at::pack_size);
    const std::uint32_t packets_per_pack = read_u32(settings, at::packets_per_pack);

    std::uint32_t packet_payload;
    switch (video_type) {
        case 0:
        case 1:
            packet_payload = packet_payload_of(pack_size, packets_per_pack, mpeg1_layout);
            break;
        case 2:
        case 3:
        case 4:
            if (mux_type < 2 && count_failure(messages::c000)) return VETRO_RESULT_MPEG2_MUX_REQUIRED;
            packet_payload = packet_payload_of(pack_size, packets_per_pack, mpeg2_layout);
            break;
        default:
            // No multiplex layout: the video rate stands in for the payload.
            packet_payload = static_cast<std::uint32_t>(video_rate);
            break;
    }

    const std::int32_t user_mux_rate = read_i32(settings, at::user_mux_rate);
    if (user_mux_rate != 0) {
        const std::uint32_t pack_payload = packet_payload * packets_per_pack;
        if (user_mux_rate < required_mux_rate_of(pack_size, pack_payload, byte_rate) &&
            count_failure(messages::c001, video_rate, audio_rate,
                          wrap_mul(user_mux_rate, bits_per_mux_rate_unit))) {
            return VETRO_RESULT_BITRATE_TOO_HIGH;
        }
    }

    switch (video_type) {
        case 1:
            if (mux_type != 1 && count_failure(messages::c002)) return VETRO_RESULT_VCD_MUX_REQUIRED;
            break;
        case 3: {
            if (mux_type != 3 && count_failure(messages::c003)) return VETRO_RESULT_SVCD_MUX_REQUIRED;
            const bool aligned = read_i32(settings, at::align_sequence_headers) != 0;
            if (user_mux_rate == svcd_user_mux_rate && aligned &&
                8 * static_cast<std::int64_t>(byte_rate) > svcd_aligned_ceiling &&
                count_failure(messages::c004, video_rate, audio_rate)) {
                return VETRO_RESULT_BITRATE_TOO_HIGH;
            }
            break;
        }
        case 4:
            if (mux_type != 4 && count_failure(messages::c005)) return VETRO_RESULT_DVD_MUX_REQUIRED;
            break;
        default:
            break;
    }
    return VETRO_RESULT_OK;
}

}  // namespace vetro::crosscheck
