// One pass of rules C000..C005. Defined here, inline, so that each export
// that runs it compiles it in place around its own view of the record.
#ifndef VETRO_CROSSCHECK_CROSS_CHECK_PASS_H
#define VETRO_CROSSCHECK_CROSS_CHECK_PASS_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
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
inline constexpr std::int32_t svcd_aligned_ceiling = 2646848;  // bit/s
// Whole bytes per second: 8 × byte_rate exceeds the ceiling just when
// byte_rate exceeds an eighth of it.
static_assert(svcd_aligned_ceiling % 8 == 0);
inline constexpr double bytes_per_mux_rate_unit = 50.0;
inline constexpr std::int32_t bits_per_mux_rate_unit = VETRO_MUX_RATE_UNIT_BITS;

// The multiplex layout and type rules of one video type: the pack and
// packet overhead, and the multiplex types under which no type rule fails
// (those whose distance above mux_low, taken unsigned, is at most
// mux_span). The type rules themselves are consulted only outside that
// range.
struct video_layout {
    std::uint32_t per_pack;
    std::uint32_t per_packet;
    std::uint32_t mux_low;
    std::uint32_t mux_span;
};
inline constexpr std::uint32_t any_mux = 0xFFFFFFFFu;
inline constexpr std::uint32_t mux_from_mpeg2 = 0x7FFFFFFFu - VETRO_MUX_MPEG2;  // VETRO_MUX_MPEG2 and above
inline constexpr video_layout video_layouts[] = {
    {12, 18, VETRO_MUX_MPEG1, any_mux},        // VETRO_VIDEO_MPEG1
    {12, 18, VETRO_MUX_VCD, 0},                // VETRO_VIDEO_VCD
    {14, 22, VETRO_MUX_MPEG2, mux_from_mpeg2}, // VETRO_VIDEO_MPEG2
    {14, 22, VETRO_MUX_SVCD, 0},               // VETRO_VIDEO_SVCD
    {14, 22, VETRO_MUX_DVD, 0},                // VETRO_VIDEO_DVD
};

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
inline std::int32_t table_rate(const std::array<std::int32_t, N> &row, std::int32_t index) {
    if (static_cast<std::uint32_t>(index) < N) [[likely]]
        return row[static_cast<std::uint32_t>(index)];
    return 0;
}

// The type rules C000, C002, C003 and C005 of a video type 0..4 that is
// outside its layout's passing range of multiplex types.
constexpr unsigned type_rule_failures(std::int32_t video_type, std::int32_t mux_type) {
    switch (video_type) {
        case VETRO_VIDEO_VCD:
            return mux_type != VETRO_MUX_VCD ? fails_c002 : 0u;
        case VETRO_VIDEO_MPEG2:
            return mux_type < VETRO_MUX_MPEG2 ? fails_c000 : 0u;
        case VETRO_VIDEO_SVCD:
            return (mux_type < VETRO_MUX_MPEG2 ? fails_c000 : 0u) | (mux_type != VETRO_MUX_SVCD ? fails_c003 : 0u);
        case VETRO_VIDEO_DVD:
            return (mux_type < VETRO_MUX_MPEG2 ? fails_c000 : 0u) | (mux_type != VETRO_MUX_DVD ? fails_c005 : 0u);
        default:
            return 0;
    }
}

// Elementary-stream bytes of a whole pack: the packets' payload times the
// packets. One packet per pack (the common layout) needs no divide. No
// packets per pack means no payload, which keeps C001 from failing rather
// than dividing by zero.
inline std::uint32_t pack_payload_of(std::uint32_t pack_size, std::uint32_t packets_per_pack,
                                     const video_layout &layout) {
    if (packets_per_pack == 1) return pack_size - layout.per_packet - layout.per_pack;
    const std::uint32_t stream_bytes = pack_size - layout.per_packet * packets_per_pack - layout.per_pack;
    return packets_per_pack == 0 ? 0 : stream_bytes / packets_per_pack * packets_per_pack;
}

// Whether carrying byte_rate in this pack layout needs more than
// user_mux_rate. The rate needed is the ceiling of `needed` in units of 400
// bit/s, and none (INT32_MIN) when that is not finite or outside 32 bits;
// for a whole user_mux_rate, being below the ceiling is being below
// `needed` itself, so the ceiling need not be taken, and being below it at
// all already puts `needed` above INT32_MIN. A payload of 0 makes the ratio
// non-finite, so nothing can be needed.
inline bool mux_rate_too_low(std::uint32_t pack_size, std::uint32_t pack_payload, std::int32_t byte_rate,
                             std::int32_t user_mux_rate) {
    if (pack_payload == 0) return false;
    const double ratio = static_cast<double>(pack_size) / static_cast<double>(pack_payload);
    const double needed = ratio * static_cast<double>(byte_rate) / bytes_per_mux_rate_unit;
    return static_cast<double>(user_mux_rate) < needed && needed <= 2147483647.0;
}

template <typename View>
inline std::int32_t audio_rate_in(const View &r) {
    const std::int32_t audio_type = r.template get<std::int32_t, at::audio_type>();
    // As a chain of tests rather than a switch: each kind of audio is then
    // a test or two away.
    if (audio_type == VETRO_AUDIO_AC3)
        return table_rate(ac3_bitrate_table, r.template get<std::int32_t, at::ac3_rate_index>());
    const std::uint32_t layer = static_cast<std::uint32_t>(audio_type) - VETRO_AUDIO_MPEG_LAYER1;
    if (layer < std::size(mpeg_audio_bitrate_table))
        return table_rate(mpeg_audio_bitrate_table[layer], r.template get<std::int32_t, at::bitrate_index>());
    if (audio_type == VETRO_AUDIO_PCM) {
        const std::int32_t bits = r.template get<std::int32_t, at::channel_flag>() != 0 ? 32 : 16;
        return wrap_mul(bits, r.template get<std::int32_t, at::sample_rate>());
    }
    return 0;
}

// Hosts that give a bit rate mostly give it in bit_rate: that path is the
// straight one.
template <typename View>
inline std::int32_t video_rate_in(const View &r) {
    if (r.template get<std::int32_t, at::rate_mode>() == VETRO_RATE_MODE_BIT_RATE) [[likely]]
        return truncate_to_i32(r.template get<double, at::bit_rate>());
    return truncate_to_i32(r.template get<double, at::alt_bit_rate>());
}

}  // namespace pass_detail

namespace pass_detail {

// C004: SVCD video at the SVCD mux rate, sequence headers aligned, above
// the ceiling.
template <typename View>
inline bool svcd_ceiling_exceeded(const View &r, std::int32_t video_type, std::int32_t user_mux_rate,
                                  std::int32_t byte_rate) {
    if (video_type != VETRO_VIDEO_SVCD || user_mux_rate != svcd_user_mux_rate) [[likely]]
        return false;
    return r.template get<std::int32_t, at::align_sequence_headers>() != 0 && byte_rate > svcd_aligned_ceiling / 8;
}

// C001 and C004, the rules of the rates, once the pack's payload is known.
template <typename View>
[[gnu::always_inline]] inline unsigned rate_rule_failures(const View &r, std::int32_t video_type,
                                                          std::uint32_t pack_size, std::uint32_t pack_payload,
                                                          std::int32_t byte_rate) {
    const std::int32_t user_mux_rate = r.template get<std::int32_t, at::user_mux_rate>();
    unsigned failing = svcd_ceiling_exceeded(r, video_type, user_mux_rate, byte_rate) ? fails_c004 : 0u;
    if (user_mux_rate != 0 && mux_rate_too_low(pack_size, pack_payload, byte_rate, user_mux_rate))
        failing |= fails_c001;
    return failing;
}

// Arithmetic shift: whole bytes per second, rounding toward minus infinity.
template <typename View>
inline std::int32_t byte_rate_in(const View &r) {
    return wrap_add(video_rate_in(r), audio_rate_in(r)) >> 3;
}

}  // namespace pass_detail

// The rules over a record seen through `r` (a records::combined_view or
// records::parts_view): which of them fail. Reads only what the rules need,
// writes nothing.
template <typename View>
inline unsigned failing_rules(const View &r) {
    using namespace pass_detail;
    const std::int32_t mux_type = r.template get<std::int32_t, at::mux_type>();
    if (mux_type == mux_type_cross_check_off) return 0;

    const std::int32_t byte_rate = byte_rate_in(r);
    const std::int32_t video_type = r.template get<std::int32_t, at::video_type>();
    const std::uint32_t pack_size = r.template get<std::uint32_t, at::pack_size>();
    const std::uint32_t packets_per_pack = r.template get<std::uint32_t, at::packets_per_pack>();

    // Each type rule is known from the types alone; its bit keeps its place
    // in the order a pass meets the rules.
    unsigned failing = 0;
    std::uint32_t pack_payload;
    if (static_cast<std::uint32_t>(video_type) < std::size(video_layouts)) {
        const video_layout &layout = video_layouts[static_cast<std::uint32_t>(video_type)];
        if (static_cast<std::uint32_t>(mux_type) - layout.mux_low > layout.mux_span)
            failing = type_rule_failures(video_type, mux_type);
        pack_payload = pack_payload_of(pack_size, packets_per_pack, layout);
    } else {
        // No multiplex layout: the video rate stands in for a packet's payload.
        pack_payload = static_cast<std::uint32_t>(video_rate_in(r)) * packets_per_pack;
    }
    return failing | rate_rule_failures(r, video_type, pack_size, pack_payload, byte_rate);
}

namespace pass_detail {

// The failing path, kept out of line: the values the messages show are read
// again here rather than kept alive through the rules.
template <typename View>
[[gnu::noinline]] std::int32_t report_failures_of(unsigned failing, View r) {
    return report_failures(failing, video_rate_in(r), audio_rate_in(r), r.template get<std::int32_t, at::user_mux_rate>());
}

// Every rule, out of line: the pass for records off its common path.
// The view is passed by value: for a combined record, in a register.
template <typename View>
[[gnu::noinline]] std::int32_t full_pass(View r) {
    const unsigned failing = failing_rules(r);
    return failing == 0 ? VETRO_RESULT_OK : report_failures_of(failing, r);
}

}  // namespace pass_detail

namespace pass_detail {

// A pack's overhead with one packet in it, by video type.
inline constexpr std::array<std::uint32_t, std::size(video_layouts)> one_packet_overhead = [] {
    std::array<std::uint32_t, std::size(video_layouts)> overhead{};
    for (std::size_t video = 0; video < std::size(video_layouts); ++video)
        overhead[video] = video_layouts[video].per_pack + video_layouts[video].per_packet;
    return overhead;
}();

// Each video type's own multiplex type passes every type rule.
static_assert([] {
    for (std::int32_t video = 0; video < static_cast<std::int32_t>(std::size(video_layouts)); ++video)
        if (type_rule_failures(video, video) != 0) return false;
    return true;
}());

// Whether user_mux_rate clearly covers what a pack of pack_size bytes with
// one packet and `overhead` bytes of headers (at most 36) needs to carry
// byte_rate: a false from mux_rate_too_low, known without its divides, for
// payloads below 2^16. 51199 × user_mux_rate × payload against 1024 ×
// pack_size × byte_rate, both exact in 64 bits there, is the exact ratio
// against user_mux_rate with a margin of 1 part in 51200: far more than
// the 2^-51 that the three roundings of `needed` can add.
inline constexpr std::uint32_t clear_payload_limit = 1u << 16;
static_assert(*std::max_element(one_packet_overhead.begin(), one_packet_overhead.end()) <= 36);
inline bool mux_rate_clearly_covers(std::uint32_t pack_size, std::uint32_t overhead, std::int32_t byte_rate,
                                    std::int32_t user_mux_rate) {
    // A pack smaller than its headers wraps the payload past the limit.
    const std::uint32_t payload = pack_size - overhead;
    if (user_mux_rate <= 0 || payload >= clear_payload_limit) return false;
    const std::int64_t covered =
        static_cast<std::int64_t>(std::uint64_t{static_cast<std::uint32_t>(user_mux_rate)} * payload) * 51199;
    const std::int64_t carried = std::int64_t{pack_size} * byte_rate * 1024;
    return covered > carried;
}

}  // namespace pass_detail

// One pass over a record seen through `r`. Reports, through
// active_err_printf, the first failure whose number in this pass exceeds
// err_reported_count, and returns its code; 0 when there is none. Callers
// set the printer and the counters first.
//
// In line, the common case alone: a video type 0..4 in the multiplex type
// of the same number, which passes every type rule, and one packet per
// pack. Only C001 and C004 are then left: a record that clearly passes
// both ends here, and every other record takes the full pass.
template <typename View>
[[gnu::always_inline]] inline std::int32_t cross_check_pass(const View &r) {
    using namespace pass_detail;
    const std::uint32_t video = r.template get<std::uint32_t, at::video_type>();
    if (video != r.template get<std::uint32_t, at::mux_type>() || video >= std::size(video_layouts) ||
        r.template get<std::uint32_t, at::packets_per_pack>() != 1)
        return full_pass(r);
    const std::uint32_t pack_size = r.template get<std::uint32_t, at::pack_size>();
    const std::int32_t user_mux_rate = r.template get<std::int32_t, at::user_mux_rate>();
    const std::int32_t byte_rate = byte_rate_in(r);
    // A failing C004 is the full pass's to report, in its place among the rules.
    if (svcd_ceiling_exceeded(r, static_cast<std::int32_t>(video), user_mux_rate, byte_rate)) [[unlikely]]
        return full_pass(r);
    if (mux_rate_clearly_covers(pack_size, one_packet_overhead[video], byte_rate, user_mux_rate)) [[likely]]
        return VETRO_RESULT_OK;
    return full_pass(r);
}

// The audio rate in bit/s the pass counts for this record.
std::int32_t audio_rate_of(const mpeg_all_settings *settings);

// The video rate in bit/s the pass counts for this record.
std::int32_t video_rate_of(const mpeg_all_settings *settings);

// What vetroAllCrossCheck does once its record is known to be there: a
// fresh sequence through the message buffer, and one pass.
template <typename View>
[[gnu::always_inline]] inline std::int32_t all_cross_check(const View &r) {
    store_if_changed(active_err_printf, err_printer{report::buffer_err_printf});
    start_sequence();
    return cross_check_pass(r);
}

}  // namespace vetro::crosscheck

#endif
