#ifndef VETRO_RECORDS_BUILD_ALL_SETTINGS_H
#define VETRO_RECORDS_BUILD_ALL_SETTINGS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "records/fixed_copy.h"
#include "vetro.h"

namespace vetro::records {

// Copies the three part records byte for byte into their places in `out`
// and, when given, the sample rate. Nothing else of `out` is written. In
// line, so that the caller's record is filled where it lies, in vector
// moves.
inline void build_all_settings(const mpeg_v_settings *video, const mpeg_a_settings *audio,
                               const mpeg_m_settings *mux, std::optional<std::int32_t> sample_rate,
                               mpeg_all_settings *out) {
    auto *bytes = reinterpret_cast<unsigned char *>(out);
    copy_fixed<sizeof *video>(bytes + offsetof(mpeg_all_settings, video), video);
    copy_fixed<sizeof *audio>(bytes + offsetof(mpeg_all_settings, audio), audio);
    copy_fixed<sizeof *mux>(bytes + offsetof(mpeg_all_settings, mux), mux);
    if (sample_rate) {
        const std::int32_t rate = *sample_rate;
        std::memcpy(bytes + offsetof(mpeg_all_settings, sample_rate), &rate, sizeof rate);
    }
}

#if defined(__x86_64__)
namespace wide_detail {
// N bytes in 32-byte moves from At on, the last move overlapping the one
// before it; never beyond the N bytes.
template <std::size_t N, std::size_t At = 0>
[[gnu::target("avx"), gnu::always_inline]] inline void copy_32(unsigned char *out, const unsigned char *in) {
    static_assert(N >= 32);
    constexpr std::size_t at = At + 32 <= N ? At : N - 32;
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + at),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + at)));
    if constexpr (At + 32 < N) copy_32<N, At + 32>(out, in);
}
}  // namespace wide_detail

// build_all_settings in half as many moves, for a processor and a system
// with AVX (__builtin_cpu_supports("avx")): called, not in line, since only
// code built for AVX may hold it.
[[gnu::target("avx")]] inline void build_all_settings_avx(const mpeg_v_settings *video, const mpeg_a_settings *audio,
                                                         const mpeg_m_settings *mux,
                                                         std::optional<std::int32_t> sample_rate,
                                                         mpeg_all_settings *out) {
    auto *bytes = reinterpret_cast<unsigned char *>(out);
    using part_bytes = const unsigned char *;
    wide_detail::copy_32<sizeof *video>(bytes + offsetof(mpeg_all_settings, video), reinterpret_cast<part_bytes>(video));
    wide_detail::copy_32<sizeof *audio>(bytes + offsetof(mpeg_all_settings, audio), reinterpret_cast<part_bytes>(audio));
    wide_detail::copy_32<sizeof *mux>(bytes + offsetof(mpeg_all_settings, mux), reinterpret_cast<part_bytes>(mux));
    if (sample_rate) {
        const std::int32_t rate = *sample_rate;
        std::memcpy(bytes + offsetof(mpeg_all_settings, sample_rate), &rate, sizeof rate);
    }
}
#endif

}  // namespace vetro::records

#endif
