#include "start_code_scan.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define VETRO_WIDE_SCAN 1
#endif

namespace program_stream::detail {
namespace {

// Slices are most of the start codes and tell the reader nothing.
bool slice(std::uint8_t id) { return id >= 0x01 && id <= 0xAF; }

std::size_t scan_bytes(const std::uint8_t *data, std::size_t i, std::size_t size) {
    for (; i + 3 < size; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && !slice(data[i + 3])) return i;
    return size;
}

#ifdef __SSE2__
// Zero bytes 64 at a time; only where two meet are the next bytes looked at.
std::size_t scan_sse2(const std::uint8_t *data, std::size_t i, std::size_t size) {
    const __m128i zero = _mm_setzero_si128();
    const auto zeros16 = [&](std::size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))));
    };
    for (; i + 67 <= size; i += 64) {
        const std::uint64_t zeros = zeros16(i) | zeros16(i + 16) << 16 | zeros16(i + 32) << 32 | zeros16(i + 48) << 48;
        // Bit k: bytes k and k + 1 are both 0.
        std::uint64_t pairs = zeros & (zeros >> 1 | static_cast<std::uint64_t>(data[i + 64] == 0) << 63);
        for (; pairs != 0; pairs &= pairs - 1) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(pairs));
            if (data[at + 2] == 1 && !slice(data[at + 3])) return at;
        }
    }
    return scan_bytes(data, i, size);
}
#endif

#ifdef VETRO_WIDE_SCAN
// The wide scans test whole start codes, the id byte included, so that the
// loop leaves only at one it wants: slices start every hundred bytes or so,
// too often for a branch per pair of zeros. Where there are no two zeros in
// a row, as in most of a busy picture's bytes, one load of each byte says so
// and the whole test is skipped.

// What the last bytes of a payload are padded with for a wide test: no
// zero, no one, and as an id a slice's, so that no code is found in them.
constexpr std::uint8_t tail_padding = 0x02;
constexpr std::size_t block = 64, reach = block + 3;  // the bytes one test reads

// Bit k: a wanted start code begins at byte k of the 32 at `p`.
__attribute__((target("avx2"))) std::uint64_t wanted32(const std::uint8_t *p) {
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 1));
    const __m256i b2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 2));
    const __m256i b3 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 3));
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i prefix = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(b0, b1), _mm256_setzero_si256()),
                                            _mm256_cmpeq_epi8(b2, one));
    // The id less one, wrapping: slices become 0x00 to 0xAE, every other id lies above.
    const __m256i id = _mm256_sub_epi8(b3, one);
    const __m256i wanted = _mm256_cmpeq_epi8(_mm256_max_epu8(id, _mm256_set1_epi8(static_cast<char>(0xAF))), id);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(prefix, wanted)));
}

// Whether two bytes in a row are 0 among the 129 at `p`: a byte or'ed
// with the next is 0 only there.
__attribute__((target("avx2"))) bool zero_pair_avx2(const std::uint8_t *p) {
    const auto *v = reinterpret_cast<const __m256i *>(p), *next = reinterpret_cast<const __m256i *>(p + 1);
    __m256i pairs = _mm256_or_si256(_mm256_loadu_si256(v), _mm256_loadu_si256(next));
    for (int k = 1; k < 4; ++k)
        pairs = _mm256_min_epu8(pairs, _mm256_or_si256(_mm256_loadu_si256(v + k), _mm256_loadu_si256(next + k)));
    return _mm256_movemask_epi8(_mm256_cmpeq_epi8(pairs, _mm256_setzero_si256())) != 0;
}

__attribute__((target("avx2"))) std::uint64_t wanted64_avx2(const std::uint8_t *p) {
    return wanted32(p) | wanted32(p + 32) << 32;
}

__attribute__((target("avx512bw"))) std::uint64_t wanted64_avx512bw(const std::uint8_t *p) {
    const __m512i one = _mm512_set1_epi8(1), last_slice = _mm512_set1_epi8(static_cast<char>(0xAF));
    const __m512i pair = _mm512_or_si512(_mm512_loadu_si512(p), _mm512_loadu_si512(p + 1));
    const __mmask64 zeros = _mm512_testn_epi8_mask(pair, pair);
    const __mmask64 prefix = _mm512_mask_cmpeq_epi8_mask(zeros, _mm512_loadu_si512(p + 2), one);
    const __m512i id = _mm512_sub_epi8(_mm512_loadu_si512(p + 3), one);  // as in wanted32
    return _mm512_mask_cmpge_epu8_mask(prefix, id, last_slice);
}

__attribute__((target("avx512bw"))) bool zero_pair_avx512bw(const std::uint8_t *p) {
    const __m512i pairs = _mm512_min_epu8(_mm512_or_si512(_mm512_loadu_si512(p), _mm512_loadu_si512(p + 1)),
                                          _mm512_or_si512(_mm512_loadu_si512(p + 64), _mm512_loadu_si512(p + 65)));
    return _mm512_testn_epi8_mask(pairs, pairs) != 0;
}

// The scan of one width: pairs of 64-byte blocks while a whole test fits,
// each block tested where the pair holds two zeros in a row; a last whole
// block; then the last bytes copied, padded, and tested the same way.
template <bool (*ZeroPair)(const std::uint8_t *), std::uint64_t (*Wanted)(const std::uint8_t *)>
[[gnu::always_inline]] inline std::size_t scan_wide(const std::uint8_t *data, std::size_t i, std::size_t size) {
    for (; i + block + reach <= size; i += 2 * block) {
        if (!ZeroPair(data + i)) [[likely]]
            continue;
        for (std::size_t at = i; at < i + 2 * block; at += block)
            if (const std::uint64_t codes = Wanted(data + at); codes != 0)
                return at + static_cast<std::size_t>(__builtin_ctzll(codes));
    }
    if (i + reach <= size) {
        if (const std::uint64_t codes = Wanted(data + i); codes != 0)
            return i + static_cast<std::size_t>(__builtin_ctzll(codes));
        i += block;
    }
    if (i + 3 >= size) return size;
    std::uint8_t tail[block + reach];
    const std::size_t left = size - i;  // fewer than `reach`
    std::memset(tail, tail_padding, sizeof tail);
    std::memcpy(tail, data + i, left);
    const std::uint64_t codes = Wanted(tail);
    return codes != 0 ? i + static_cast<std::size_t>(__builtin_ctzll(codes)) : size;
}

__attribute__((target("avx2"))) std::size_t scan_avx2(const std::uint8_t *data, std::size_t i, std::size_t size) {
    return scan_wide<zero_pair_avx2, wanted64_avx2>(data, i, size);
}

__attribute__((target("avx512bw"))) std::size_t scan_avx512bw(const std::uint8_t *data, std::size_t i,
                                                               std::size_t size) {
    return scan_wide<zero_pair_avx512bw, wanted64_avx512bw>(data, i, size);
}
#endif

}  // namespace

scan_width widest_scan() {
#ifdef VETRO_WIDE_SCAN
    if (__builtin_cpu_supports("avx512bw")) return scan_width::avx512bw;
    if (__builtin_cpu_supports("avx2")) return scan_width::avx2;
#endif
#ifdef __SSE2__
    return scan_width::sse2;
#else
    return scan_width::bytes;
#endif
}

std::size_t next_start_code(const std::uint8_t *data, std::size_t from, std::size_t size, scan_width width) {
    switch (width) {
#ifdef VETRO_WIDE_SCAN
        case scan_width::avx512bw: return scan_avx512bw(data, from, size);
        case scan_width::avx2: return scan_avx2(data, from, size);
#endif
#ifdef __SSE2__
        case scan_width::sse2: return scan_sse2(data, from, size);
#endif
        default: return scan_bytes(data, from, size);
    }
}

}  // namespace program_stream::detail
