// The rules as the library ran them when this copy was taken, frozen here so
// that the benchmark's reference stays the same work while the library
// changes: field reads, rates, payload and rules, the same arithmetic line
// for line. It depends on the public header alone and is never rebuilt from
// the library's sources. Compiled inline in the benchmark's loop, with the
// flags the library ships with, it is the floor a passing call is held to.
#ifndef VETRO_BENCH_FROZEN_RULES_H
#define VETRO_BENCH_FROZEN_RULES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "vetro.h"

namespace frozen {

namespace at {
inline constexpr std::size_t audio_part = offsetof(mpeg_all_settings, audio);
inline constexpr std::size_t mux_part = offsetof(mpeg_all_settings, mux);
// The video offsets add no part offset, so they hold only while video sits at the start of
// mpeg_all_settings; the audio and mux fields add theirs.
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
inline constexpr std::size_t align_sequence_headers = mux_part + offsetof(mpeg_m_settings, align_sequence_headers);
inline constexpr std::size_t user_mux_rate = mux_part + offsetof(mpeg_m_settings, user_mux_rate);
inline constexpr std::size_t sample_rate = offsetof(mpeg_all_settings, sample_rate);
}  // namespace at

// A combined record, its fields read through memcpy.
class view {
public:
    // Keeps only the address: the record must outlive the view, and a later write to it shows in
    // the next get.
    explicit view(const mpeg_all_settings *record) : bytes_(reinterpret_cast<const unsigned char *>(record)) {}
    // T must be the field's own type, since its size decides how many bytes are copied. Going
    // through memcpy sets no alignment demand on the record and breaks no aliasing rule.
    template <typename T, std::size_t Offset>
    T get() const {
        T value;
        std::memcpy(&value, bytes_ + Offset, sizeof value);
        return value;
    }

private:
    const unsigned char *bytes_;
};

// Adds modulo 2^32 by way of unsigned, because signed overflow is undefined and the rates come
// from the host's record: 2147483647 + 1 gives -2147483648.
inline std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t wrap_mul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// Drops the fraction. NaN and values outside the 32-bit range give INT32_MIN on both branches: the
// SSE2 instruction returns that pattern by itself, the portable branch tests for it.
inline std::int32_t truncate_to_i32(double value) {
#if defined(__x86_64__) || defined(_M_X64)
    return _mm_cvttsd_si32(_mm_set_sd(value));
#else
    // Written as a negated range test so that NaN, which fails both comparisons, lands here too.
    // The lower bound is one below INT32_MIN because -2147483648.5 still truncates to a value that
    // fits.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
#endif
}

// Both tables hold kbit/s; audio_rate_in multiplies by 1000 to get the bit/s that the video rate
// uses.
inline constexpr std::int32_t mpeg_audio_bitrate_table[3][VETRO_MPEG_AUDIO_RATE_COUNT] = VETRO_MPEG_AUDIO_KBIT_RATES;
inline constexpr std::int32_t ac3_bitrate_table[VETRO_AC3_RATE_COUNT] = VETRO_AC3_KBIT_RATES;

inline constexpr std::int32_t mux_type_cross_check_off = VETRO_MUX_CROSS_CHECK_OFF;
inline constexpr std::int32_t svcd_user_mux_rate = 6972;
// In bit/s, unlike the mux rate above it, which counts units of 50 bytes per second: 25200 units
// are 1260000 bytes/s, or 10.08 Mbit/s.
inline constexpr std::int64_t svcd_aligned_ceiling = 2646848;
inline constexpr double bytes_per_mux_rate_unit = 50.0;

struct layout_overhead {
    std::uint32_t per_pack;
    std::uint32_t per_packet;
};
inline constexpr layout_overhead mpeg1_layout{12, 18};
inline constexpr layout_overhead mpeg2_layout{14, 22};

// The bits combine, so one record can report several rules: the four_failures record gives C000,
// C001, C003 and C004, a mask of 0x1B.
enum failing_rule : unsigned {
    fails_c000 = 1u << 0,
    fails_c001 = 1u << 1,
    fails_c002 = 1u << 2,
    fails_c003 = 1u << 3,
    fails_c004 = 1u << 4,
    fails_c005 = 1u << 5,
};

// An index outside the row counts as a rate of 0 and is not an error of its own, so the rules then
// see the video rate alone.
template <std::size_t N>
inline std::int32_t table_kbit(const std::int32_t (&row)[N], std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= N) return 0;
    return row[index];
}

// Bytes of stream data in one packet, rounded down. A 2048-byte pack with one MPEG-2 packet leaves
// 2048 - 22 - 14 = 2012; with five packets 1924 / 5 gives 384, and the caller's product is then
// 1920. The test for zero packets keeps the division from running.
inline std::uint32_t packet_payload_of(std::uint32_t pack_size, std::uint32_t packets_per_pack,
                                       layout_overhead overhead) {
    const std::uint32_t stream_bytes = pack_size - overhead.per_packet * packets_per_pack - overhead.per_pack;
    return packets_per_pack == 0 ? 0 : stream_bytes / packets_per_pack;
}

// Scales the byte rate by pack size over payload, then turns it into mux rate units. The DVD job:
// 8448000 bit/s is 1056000 bytes/s, times 2048 / 2012, divided by 50, needs about 21497.9. So
// 21498 passes and 21497 fails.
inline bool mux_rate_too_low(std::uint32_t pack_size, std::uint32_t pack_payload, std::int32_t byte_rate,
                             std::int32_t user_mux_rate) {
    // With no payload there is no ratio to form, and the rule does not fail.
    if (pack_payload == 0) return false;
    const double ratio = static_cast<double>(pack_size) / static_cast<double>(pack_payload);
    const double needed = ratio * static_cast<double>(byte_rate) / bytes_per_mux_rate_unit;
    // A need outside the signed 32-bit range does not count as a failure, however low the user's
    // rate is.
    return static_cast<double>(user_mux_rate) < needed && needed > -2147483649.0 && needed <= 2147483647.0;
}

// Audio rate in bit/s; a type that matches none of the branches adds 0.
inline std::int32_t audio_rate_in(const view &r) {
    const std::int32_t audio_type = r.get<std::int32_t, at::audio_type>();
    if (audio_type == VETRO_AUDIO_AC3)
        return table_kbit(ac3_bitrate_table, r.get<std::int32_t, at::ac3_rate_index>()) * 1000;
    // The row is audio_type - 1, which needs the layer constants to run from 1 to 3. Layer II with
    // index 11 reads 224 and returns 224000.
    if (audio_type >= VETRO_AUDIO_MPEG_LAYER1 && audio_type <= VETRO_AUDIO_MPEG_LAYER3)
        return table_kbit(mpeg_audio_bitrate_table[audio_type - 1], r.get<std::int32_t, at::bitrate_index>()) * 1000;
    if (audio_type == VETRO_AUDIO_PCM) {
        // Bits per sample period: 32 at 48000 Hz is the 1536000 bit/s of the DVDLPCM job. The
        // sample rate is the host's and unchecked, hence wrap_mul.
        const std::int32_t bits = r.get<std::int32_t, at::channel_flag>() != 0 ? 32 : 16;
        return wrap_mul(bits, r.get<std::int32_t, at::sample_rate>());
    }
    return 0;
}

// Each rate_mode other than VETRO_RATE_MODE_BIT_RATE takes alt_bit_rate.
inline std::int32_t video_rate_in(const view &r) {
    const bool use_bit_rate = r.get<std::int32_t, at::rate_mode>() == VETRO_RATE_MODE_BIT_RATE;
    return truncate_to_i32(use_bit_rate ? r.get<double, at::bit_rate>() : r.get<double, at::alt_bit_rate>());
}

// Which rules fail, one bit each (C000 first).
[[gnu::always_inline]] inline unsigned failing_rules(const view &r) {
    const std::int32_t mux_type = r.get<std::int32_t, at::mux_type>();
    // This mux type switches off all the rules, before another field is read.
    if (mux_type == mux_type_cross_check_off) return 0;

    const std::int32_t audio_rate = audio_rate_in(r);
    const std::int32_t video_rate = video_rate_in(r);
    // The shift rounds down to whole bytes, and C001 and C004 both work from this rounded figure.
    const std::int32_t byte_rate = wrap_add(video_rate, audio_rate) >> 3;

    const std::int32_t video_type = r.get<std::int32_t, at::video_type>();
    const std::uint32_t pack_size = r.get<std::uint32_t, at::pack_size>();
    const std::uint32_t packets_per_pack = r.get<std::uint32_t, at::packets_per_pack>();
    const std::int32_t user_mux_rate = r.get<std::int32_t, at::user_mux_rate>();

    unsigned failing = 0;
    bool svcd = false;
    // Has no initial value: each case, the default included, must set it before the C001 test.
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
            // Compares by order, not equality, so it depends on the numbering of the mux
            // constants: those below VETRO_MUX_MPEG2 fail.
            if (mux_type < VETRO_MUX_MPEG2) failing |= fails_c000;
            packet_payload = packet_payload_of(pack_size, packets_per_pack, mpeg2_layout);
            break;
        case VETRO_VIDEO_SVCD:
            // The two tests are independent, so SVCD video in a VCD multiplex fails both C000 and
            // C003.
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
            // An unlisted video type has no layout and no mux type rule; the video rate takes the
            // payload's place in the C001 test.
            packet_payload = static_cast<std::uint32_t>(video_rate);
            break;
    }

    // A user mux rate of 0 skips C001.
    if (user_mux_rate != 0 && mux_rate_too_low(pack_size, packet_payload * packets_per_pack, byte_rate, user_mux_rate))
        failing |= fails_c001;
    // C004 needs SVCD video, exactly this mux rate and aligned headers. The ceiling itself passes:
    // 330856 bytes/s is 2646848 bit/s, and 330857 fails.
    if (svcd && user_mux_rate == svcd_user_mux_rate && r.get<std::int32_t, at::align_sequence_headers>() != 0 &&
        8 * static_cast<std::int64_t>(byte_rate) > svcd_aligned_ceiling)
        failing |= fails_c004;
    return failing;
}

}  // namespace frozen

#endif
