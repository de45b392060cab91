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
// too often for a branch per pair of zeros. Where no start code can begin,
// as in most of a busy picture's bytes, one load of each byte says so and
// the whole test is skipped.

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

// Whether a start code may begin among the 128 bytes at `p`. One at k puts
// the bytes 0 0 or 0 1 into the two-byte word at k or k + 1, so of the 64
// words from p + 1 one is then 0 once its lowest high bit is cleared. The
// test needs no load at an odd step from another, and half as many loads.
constexpr std::uint16_t not_high_one = 0xFEFF;

__attribute__((target("avx2"))) bool maybe_code_avx2(const std::uint8_t *p) {
    const auto *v = reinterpret_cast<const __m256i *>(p + 1);
    const __m256i mask = _mm256_set1_epi16(static_cast<short>(not_high_one));
    __m256i least = _mm256_and_si256(_mm256_loadu_si256(v), mask);
    for (int k = 1; k < 4; ++k) least = _mm256_min_epu16(least, _mm256_and_si256(_mm256_loadu_si256(v + k), mask));
    return _mm256_movemask_epi8(_mm256_cmpeq_epi16(least, _mm256_setzero_si256())) != 0;
}

__attribute__((target("avx2"))) std::uint64_t wanted64_avx2(const std::uint8_t *p) {
    return wanted32(p) | wanted32(p + 32) << 32;
}

// The last bytes, fewer than `reach`, copied and padded: a load past them
// could leave the buffer.
__attribute__((target("avx2"))) std::uint64_t wanted_tail_avx2(const std::uint8_t *p, std::size_t left) {
    std::uint8_t tail[block + reach];
    std::memset(tail, tail_padding, sizeof tail);
    std::memcpy(tail, p, left);
    return wanted64_avx2(tail);
}

// Bit k: a wanted code begins at byte k of b0, where b1 to b3 are the
// bytes one to three further on.
__attribute__((target("avx512bw"))) inline std::uint64_t wanted_avx512bw(__m512i b0, __m512i b1, __m512i b2,
                                                                          __m512i b3) {
    const __m512i one = _mm512_set1_epi8(1), last_slice = _mm512_set1_epi8(static_cast<char>(0xAF));
    const __m512i pair = _mm512_or_si512(b0, b1);
    const __mmask64 zeros = _mm512_testn_epi8_mask(pair, pair);
    const __mmask64 prefix = _mm512_mask_cmpeq_epi8_mask(zeros, b2, one);
    const __m512i id = _mm512_sub_epi8(b3, one);  // as in wanted32
    return _mm512_mask_cmpge_epu8_mask(prefix, id, last_slice);
}

__attribute__((target("avx512bw"))) std::uint64_t wanted64_avx512bw(const std::uint8_t *p) {
    return wanted_avx512bw(_mm512_loadu_si512(p), _mm512_loadu_si512(p + 1), _mm512_loadu_si512(p + 2),
                           _mm512_loadu_si512(p + 3));
}

// The first `bytes` at `from`, the padding in the rest: a masked load reads
// nothing past them.
__attribute__((target("avx512bw"))) inline __m512i padded_avx512bw(const std::uint8_t *from, std::size_t bytes) {
    const __mmask64 present = bytes >= 64 ? ~__mmask64{0} : (__mmask64{1} << bytes) - 1;
    return _mm512_mask_loadu_epi8(_mm512_set1_epi8(tail_padding), present, from);
}

// The last bytes tested in place: a copy's wide loads would wait for its
// narrow stores to land.
__attribute__((target("avx512bw"))) std::uint64_t wanted_tail_avx512bw(const std::uint8_t *p, std::size_t left) {
    return wanted_avx512bw(padded_avx512bw(p, left), padded_avx512bw(p + 1, left - 1),
                           padded_avx512bw(p + 2, left - 2), padded_avx512bw(p + 3, left - 3));
}

__attribute__((target("avx512bw"))) bool maybe_code_avx512bw(const std::uint8_t *p) {
    const __m512i mask = _mm512_set1_epi16(static_cast<short>(not_high_one));
    return _kor_mask64(_mm512_testn_epi16_mask(_mm512_loadu_si512(p + 1), mask),
                       _mm512_testn_epi16_mask(_mm512_loadu_si512(p + 65), mask)) != 0;
}

// The same first look at the last `left` bytes, fewer than a whole test
// reads: the padding's words are never 0 once masked, so most payloads'
// ends are passed over with one test.
__attribute__((target("avx512bw"))) bool maybe_code_tail_avx512bw(const std::uint8_t *p, std::size_t left) {
    const __m512i mask = _mm512_set1_epi16(static_cast<short>(not_high_one));
    const __m512i far = left > 65 ? padded_avx512bw(p + 65, left - 65) : _mm512_set1_epi8(tail_padding);
    return _kor_mask64(_mm512_testn_epi16_mask(padded_avx512bw(p + 1, left - 1), mask),
                       _mm512_testn_epi16_mask(far, mask)) != 0;
}

// Where the last bytes cannot be looked at in place, the whole test is run.
bool maybe_code_tail_always(const std::uint8_t *, std::size_t) { return true; }

// The scan of one width: pairs of 64-byte blocks while a whole test fits,
// each block tested where the pair may hold a start code; then, where a
// first look at the rest may find one, a last whole block and the last
// bytes, tested as if padded.
template <bool (*MaybeCode)(const std::uint8_t *), bool (*MaybeCodeTail)(const std::uint8_t *, std::size_t),
          std::uint64_t (*Wanted)(const std::uint8_t *), std::uint64_t (*WantedTail)(const std::uint8_t *, std::size_t)>
[[gnu::always_inline]] inline std::size_t scan_wide(const std::uint8_t *data, std::size_t i, std::size_t size) {
    for (; i + block + reach <= size; i += 2 * block) {
        if (!MaybeCode(data + i)) [[likely]]
            continue;
        for (std::size_t at = i; at < i + 2 * block; at += block)
            if (const std::uint64_t codes = Wanted(data + at); codes != 0)
                return at + static_cast<std::size_t>(__builtin_ctzll(codes));
    }
    if (i + 3 >= size || !MaybeCodeTail(data + i, size - i)) return size;
    if (i + reach <= size) {
        if (const std::uint64_t codes = Wanted(data + i); codes != 0)
            return i + static_cast<std::size_t>(__builtin_ctzll(codes));
        i += block;
    }
    if (i + 3 >= size) return size;
    const std::uint64_t codes = WantedTail(data + i, size - i);  // fewer than `reach`
    return codes != 0 ? i + static_cast<std::size_t>(__builtin_ctzll(codes)) : size;
}

__attribute__((target("avx2"))) std::size_t scan_avx2(const std::uint8_t *data, std::size_t i, std::size_t size) {
    return scan_wide<maybe_code_avx2, maybe_code_tail_always, wanted64_avx2, wanted_tail_avx2>(data, i, size);
}

__attribute__((target("avx512bw"))) std::size_t scan_avx512bw(const std::uint8_t *data, std::size_t i,
                                                               std::size_t size) {
    return scan_wide<maybe_code_avx512bw, maybe_code_tail_avx512bw, wanted64_avx512bw, wanted_tail_avx512bw>(data, i, size);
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
