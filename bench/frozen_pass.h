// The passing call's work as the library does it at the time of this copy,
// frozen beside the older rules of frozen_rules.h: the rules with the
// common path that settles C001 from whole numbers, and the reads and
// conditional stores of the sequence state that an exported call must make
// (the printer, the message buffer's first byte, the two counters). Compiled
// inline in the benchmark's loop, it is what a passing call costs without
// the call: the floor the export's own overhead is measured against. It
// depends on the public header and frozen_rules.h alone.
#ifndef VETRO_BENCH_FROZEN_PASS_H
#define VETRO_BENCH_FROZEN_PASS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frozen_rules.h"
#include "vetro.h"

namespace frozen_pass {

using frozen::view;
namespace at = frozen::at;

// The state an export keeps, laid out as the library lays it out: the
// printer and the counters on a cache line of their own, and a message
// buffer whose first byte says whether it is empty.
struct alignas(64) sequence_state {
    err_printer printer;
    std::int32_t pass_count;
    std::int32_t reported_count;
};
inline sequence_state state{nullptr, 0, 0};
inline char message[1024];
inline int buffer_printer(const char *, ...) { return 0; }

template <typename T>
[[gnu::always_inline]] inline void store_if_changed(T &variable, T value) {
    if (variable != value) [[unlikely]]
        variable = value;
}

[[gnu::always_inline]] inline void start_sequence() {
    store_if_changed(state.printer, err_printer{buffer_printer});
    if (message[0] != '\0') [[unlikely]]
        message[0] = '\0';
    std::uint64_t counters;
    std::memcpy(&counters, reinterpret_cast<const unsigned char *>(&state) + offsetof(sequence_state, pass_count),
                sizeof counters);
    if (counters != 0) [[unlikely]] {
        state.reported_count = 0;
        state.pass_count = 0;
    }
}

struct video_layout {
    std::uint32_t per_pack, per_packet, mux_low, mux_span;
};
inline constexpr video_layout video_layouts[] = {
    {12, 18, VETRO_MUX_MPEG1, 0xFFFFFFFFu},
    {12, 18, VETRO_MUX_VCD, 0},
    {14, 22, VETRO_MUX_MPEG2, 0x7FFFFFFFu - VETRO_MUX_MPEG2},
    {14, 22, VETRO_MUX_SVCD, 0},
    {14, 22, VETRO_MUX_DVD, 0},
};
inline constexpr std::size_t layout_count = sizeof video_layouts / sizeof video_layouts[0];
inline constexpr std::uint32_t one_packet_overhead[layout_count] = {30, 30, 36, 36, 36};

// Rows of 16 (and the AC-3 row) in bit/s, read without a second bounds test.
struct rate_tables {
    std::int32_t mpeg[3][16];
    std::int32_t ac3[VETRO_AC3_RATE_COUNT];
};
inline constexpr rate_tables rates = [] {
    rate_tables t{};
    for (int layer = 0; layer < 3; ++layer)
        for (int i = 0; i < VETRO_MPEG_AUDIO_RATE_COUNT; ++i)
            t.mpeg[layer][i] = frozen::mpeg_audio_bitrate_table[layer][i] * 1000;
    for (int i = 0; i < VETRO_AC3_RATE_COUNT; ++i) t.ac3[i] = frozen::ac3_bitrate_table[i] * 1000;
    return t;
}();

inline std::int32_t audio_rate(const view &r) {
    const std::int32_t audio_type = r.get<std::int32_t, at::audio_type>();
    if (audio_type == VETRO_AUDIO_AC3) {
        const std::int32_t index = r.get<std::int32_t, at::ac3_rate_index>();
        return static_cast<std::uint32_t>(index) < std::uint32_t{VETRO_AC3_RATE_COUNT} ? rates.ac3[index] : 0;
    }
    const std::uint32_t layer = static_cast<std::uint32_t>(audio_type) - VETRO_AUDIO_MPEG_LAYER1;
    if (layer < 3) {
        const std::int32_t index = r.get<std::int32_t, at::bitrate_index>();
        return static_cast<std::uint32_t>(index) < 16 ? rates.mpeg[layer][index] : 0;
    }
    if (audio_type == VETRO_AUDIO_PCM) {
        const std::int32_t bits = r.get<std::int32_t, at::channel_flag>() != 0 ? 32 : 16;
        return frozen::wrap_mul(bits, r.get<std::int32_t, at::sample_rate>());
    }
    return 0;
}

inline std::int32_t video_rate(const view &r) {
    if (r.get<std::int32_t, at::rate_mode>() == VETRO_RATE_MODE_BIT_RATE) [[likely]]
        return frozen::truncate_to_i32(r.get<double, at::bit_rate>());
    return frozen::truncate_to_i32(r.get<double, at::alt_bit_rate>());
}

inline std::int32_t byte_rate_of(const view &r) { return frozen::wrap_add(video_rate(r), audio_rate(r)) >> 3; }

inline bool svcd_ceiling_exceeded(const view &r, std::int32_t video_type, std::int32_t user_mux_rate,
                                  std::int32_t byte_rate) {
    if (video_type != VETRO_VIDEO_SVCD || user_mux_rate != frozen::svcd_user_mux_rate) [[likely]]
        return false;
    return r.get<std::int32_t, at::align_sequence_headers>() != 0 && byte_rate > 2646848 / 8;
}

inline bool mux_rate_clearly_covers(std::uint32_t pack_size, std::uint32_t overhead, std::int32_t byte_rate,
                                    std::int32_t user_mux_rate) {
    const std::uint32_t payload = pack_size - overhead;
    if (user_mux_rate <= 0 || payload >= (1u << 16)) return false;
    const std::int64_t covered =
        static_cast<std::int64_t>(std::uint64_t{static_cast<std::uint32_t>(user_mux_rate)} * payload) * 51199;
    return covered > std::int64_t{pack_size} * byte_rate * 1024;
}

// Off the common path: the older frozen rules give the same failing set.
[[gnu::noinline]] inline std::int32_t full_pass(view r) {
    return frozen::failing_rules(r) == 0 ? VETRO_RESULT_OK : VETRO_RESULT_BITRATE_TOO_HIGH;
}

// A fresh sequence, then one pass: 0 when every rule passes.
[[gnu::always_inline]] inline std::int32_t all_cross_check(const view &r) {
    start_sequence();
    const std::uint32_t video = r.get<std::uint32_t, at::video_type>();
    if (video != r.get<std::uint32_t, at::mux_type>() || video >= layout_count ||
        r.get<std::uint32_t, at::packets_per_pack>() != 1)
        return full_pass(r);
    const std::uint32_t pack_size = r.get<std::uint32_t, at::pack_size>();
    const std::int32_t user_mux_rate = r.get<std::int32_t, at::user_mux_rate>();
    const std::int32_t byte_rate = byte_rate_of(r);
    if (svcd_ceiling_exceeded(r, static_cast<std::int32_t>(video), user_mux_rate, byte_rate)) [[unlikely]]
        return full_pass(r);
    if (mux_rate_clearly_covers(pack_size, one_packet_overhead[video], byte_rate, user_mux_rate)) [[likely]]
        return VETRO_RESULT_OK;
    return full_pass(r);
}

}  // namespace frozen_pass

#endif
