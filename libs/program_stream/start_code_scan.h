// Finding the start codes of MPEG video that the reader wants (all but
// slices) in a payload, as wide as the processor allows.
#ifndef VETRO_PROGRAM_STREAM_START_CODE_SCAN_H
#define VETRO_PROGRAM_STREAM_START_CODE_SCAN_H

#include <cstddef>
#include <cstdint>

namespace program_stream::detail {

// The ways of scanning, narrowest first; every one gives the same answers.
enum class scan_width { bytes, sse2, avx2, avx512bw };

// The widest this build and processor can use.
scan_width widest_scan();

// The first i >= from where the bytes 0 0 1 of a start code other than a
// slice's begin, with room for its id byte before `size`; `size` when there
// is none. `width` must not be wider than widest_scan().
std::size_t next_start_code(const std::uint8_t *data, std::size_t from, std::size_t size, scan_width width);

}  // namespace program_stream::detail

#endif
