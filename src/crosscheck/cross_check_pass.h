// One pass of rules C000..C005. Defined here, inline, so that each export
// that runs it compiles it in place around its own view of the record.
#ifndef VETRO_CROSSCHECK_CROSS_CHECK_PASS_H
#define VETRO_CROSSCHECK_CROSS_CHECK_PASS_H

#include <cstdint>
#include <type_traits>

#include "crosscheck/arithmetic.h"
#include "crosscheck/bitrate_tables.h"
#include "crosscheck/crosscheck_state.h"
#include "crosscheck/messages.h"
#include "records/record_view.h"
#include "report/last_err.h"
#include "report/message_format.h"
#include "vetro.h"

namespace vetro::crosscheck {

namespace pass_detail {

namespace at = records::at;

// The printer takes each %d argument as an int.
static_assert(std::is_same_v<std::int32_t, int>);

inline constexpr std::int32_t mux_type_cross_check_off = VETRO_MUX_CROSS_CHECK_OFF;
inline constexpr std::int32_t svcd_user_mux_rate = 6972;       // 2,788,800 bit/s
inline constexpr std::int64_t svcd_aligned_ceiling = 2646848;  // bit/s
inline constexpr double bytes_per_mux_rate_unit = 50.0;
inline constexpr std::int32_t bits_per_mux_rate_unit = VETRO_MUX_RATE_UNIT_BITS;

struct layout_overhead {
    std::uint32_t per_pack;
    std::uint32_t per_packet;
};
inline constexpr layout_overhead mpeg1_layout{12, 18};
inline constexpr layout_overhead mpeg2_layout{14, 22};

// The rules that fail, one bit each, in the order a pass meets them.
enum failing_rule : unsigned {
    fails_c000 = 1u << 0,
    fails_c001 = 1u << 1,
    fails_c002 = 1u << 2,
    fails_c003 = 1u << 3,
    fails_c004 = 1u << 4,
    fails_c005 = 1u << 5,
};

// Numbers the failing rules 1, 2, 3 ... in order and reports the first whose
// number exceeds err_reported_count, through the printer in use, with the
// values its message shows; returns its code, or 0 when the sequence has
// reported them all. Apart from the rules, so that a pass that finds
// nothing pays for none of it.
std::int32_t report_failures(unsigned failing, std::int32_t video_rate, std::int32_t audio_rate,
                             std::int32_t user_mux_rate);

template <std::size_t N>
inline std::int32_t table_kbit(const std::int32_t (&row)[N], std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= N) return 0;
    return row[index];
}

// Elementary-stream bytes one packet carries. No packets per pack means no
// payload, which keeps C001 from failing rather than dividing by zero.
inline std::uint32_t packet_payload_of(std::uint32_t pack_size, std::uint32_t packets_per_pack,
                                       layout_overhead overhead) {
    const std::uint32_t stream_bytes = pack_size - overhead.per_packet * packets_per_pack - overhead.per_pack;
    return packets_per_pack == 0 ? 0 : stream_bytes / packets_per_pack;
}

// Whether carrying byte_rate in this pack layout needs more than
// user_mux_rate. The rate needed is the ceiling of `needed` in units of 400
// bit/s, and none (INT32_MIN) when that is not finite or outside 32 bits;
// for a whole user_mux_rate, being below the ceiling is being below
// `needed` itself, so the ceiling need not be taken. A payload of 0 makes
// the ratio non-finite, so nothing can be needed.
inline bool mux_rate_too_low(std::uint32_t pack_size, std::uint32_t pack_payload, std::int32_t byte_rate,
                             std::int32_t user_mux_rate) {
    if (pack_payload == 0) return false;
    const double ratio = static_cast<double>(pack_size) / static_cast<double>(pack_payload);
    const double needed = ratio * static_cast<double>(byte_rate) / bytes_per_mux_rate_unit;
    return static_cast<double>(user_mux_rate) < needed && needed > -2147483649.0 && needed <= 2147483647.0;
}

template <typename View>
inline std::int32_t audio_rate_in(const View &r) {
    const std::int32_t audio_type = r.template get<std::int32_t, at::audio_type>();
    // As a chain of tests rather than a switch: each kind of audio is then
    // a test or two away.
    if (audio_type == VETRO_AUDIO_AC3)
        return table_kbit(ac3_bitrate_table, r.template get<std::int32_t, at::ac3_rate_index>()) * 1000;
    if (audio_type >= VETRO_AUDIO_MPEG_LAYER1 && audio_type <= VETRO_AUDIO_MPEG_LAYER3)
        return table_kbit(mpeg_audio_bitrate_table[audio_type - 1], r.template get<std::int32_t, at::bitrate_index>()) *
               1000;
    if (audio_type == VETRO_AUDIO_PCM) {
        const std::int32_t bits = r.template get<std::int32_t, at::channel_flag>() != 0 ? 32 : 16;
        return wrap_mul(bits, r.template get<std::int32_t, at::sample_rate>());
    }
    return 0;
}

template <typename View>
inline std::int32_t video_rate_in(const View &r) {
    const bool use_bit_rate = r.template get<std::int32_t, at::rate_mode>() == VETRO_RATE_MODE_BIT_RATE;
    return truncate_to_i32(use_bit_rate ? r.template get<double, at::bit_rate>()
                                        : r.template get<double, at::alt_bit_rate>());
}

}  // namespace pass_detail

// The rules over a record seen through `r` (a records::combined_view or
// records::parts_view): which of them fail. Reads only what the rules need,
// writes nothing.
template <typename View>
[[gnu::always_inline]] inline unsigned failing_rules(const View &r) {
    using namespace pass_detail;
    const std::int32_t mux_type = r.template get<std::int32_t, at::mux_type>();
    if (mux_type == mux_type_cross_check_off) return 0;

    const std::int32_t audio_rate = audio_rate_in(r);
    const std::int32_t video_rate = video_rate_in(r);
    // Arithmetic shift: whole bytes per second, rounding toward minus infinity.
    const std::int32_t byte_rate = wrap_add(video_rate, audio_rate) >> 3;

    const std::int32_t video_type = r.template get<std::int32_t, at::video_type>();
    const std::uint32_t pack_size = r.template get<std::uint32_t, at::pack_size>();
    const std::uint32_t packets_per_pack = r.template get<std::uint32_t, at::packets_per_pack>();
    const std::int32_t user_mux_rate = r.template get<std::int32_t, at::user_mux_rate>();

    // Each type rule is known from the types alone; its bit keeps its place
    // in the order a pass meets the rules.
    unsigned failing = 0;
    bool svcd = false;
    std::uint32_t packet_payload;
    switch (video_type) {
        case VETRO_VIDEO_MPEG1:
            packet_payload = packet_payload_of(pack_size, packets_per_pack, mpeg1_layout);
            break;
        case VETRO_VIDEO_VCD:
            if (mux_type != VETRO_MUX_VCD) failing |= fails_c002;
            packet_payload = packet_payload_of(pack_size, packets_per_pack, mpeg1_layout);
            break;
        case VETRO_VIDEO_MPEG2:
            if (mux_type < VETRO_MUX_MPEG2) failing |= fails_c000;
            packet_payload = packet_payload_of(pack_size, packets_per_pack, mpeg2_layout);
            break;
        case VETRO_VIDEO_SVCD:
            if (mux_type < VETRO_MUX_MPEG2) failing |= fails_c000;
            if (mux_type != VETRO_MUX_SVCD) failing |= fails_c003;
            svcd = true;
            packet_payload = packet_payload_of(pack_size, packets_per_pack, mpeg2_layout);
            break;
        case VETRO_VIDEO_DVD:
            if (mux_type < VETRO_MUX_MPEG2) failing |= fails_c000;
            if (mux_type != VETRO_MUX_DVD) failing |= fails_c005;
            packet_payload = packet_payload_of(pack_size, packets_per_pack, mpeg2_layout);
            break;
        default:
            // No multiplex layout: the video rate stands in for the payload.
            packet_payload = static_cast<std::uint32_t>(video_rate);
            break;
    }

    if (user_mux_rate != 0 &&
        mux_rate_too_low(pack_size, packet_payload * packets_per_pack, byte_rate, user_mux_rate))
        failing |= fails_c001;
    if (svcd && user_mux_rate == svcd_user_mux_rate &&
        r.template get<std::int32_t, at::align_sequence_headers>() != 0 &&
        8 * static_cast<std::int64_t>(byte_rate) > svcd_aligned_ceiling)
        failing |= fails_c004;
    return failing;
}

namespace pass_detail {

// The failing path, kept out of line: the values the messages show are read
// again here rather than kept alive through the rules.
template <typename View>
[[gnu::noinline]] std::int32_t report_failures_of(unsigned failing, const View &r) {
    return report_failures(failing, video_rate_in(r), audio_rate_in(r), r.template get<std::int32_t, at::user_mux_rate>());
}

}  // namespace pass_detail

// One pass over a record seen through `r`. Reports, through
// active_err_printf, the first failure whose number in this pass exceeds
// err_reported_count, and returns its code; 0 when there is none. Callers
// set the printer and the counters first.
template <typename View>
[[gnu::always_inline]] inline std::int32_t cross_check_pass(const View &r) {
    const unsigned failing = failing_rules(r);
    return failing == 0 ? VETRO_RESULT_OK : pass_detail::report_failures_of(failing, r);
}

// The same over a combined record.
std::int32_t cross_check_pass(const mpeg_all_settings *settings);

// The audio rate in bit/s the pass counts for this record.
std::int32_t audio_rate_of(const mpeg_all_settings *settings);

// The video rate in bit/s the pass counts for this record.
std::int32_t video_rate_of(const mpeg_all_settings *settings);

// What vetroAllCrossCheck does once its record is known to be there: a
// fresh sequence through the message buffer, and one pass.
template <typename View>
[[gnu::always_inline]] inline std::int32_t all_cross_check(const View &r) {
    active_err_printf = report::buffer_err_printf;
    start_sequence();
    return cross_check_pass(r);
}

}  // namespace vetro::crosscheck

#endif
