// Copies of a size known when compiling, as straight vector moves: no call,
// no "rep movs", whatever the compiler would choose for a memcpy that long.
#ifndef VETRO_RECORDS_FIXED_COPY_H
#define VETRO_RECORDS_FIXED_COPY_H

#include <cstddef>
#include <cstring>
#include <utility>

namespace vetro::records {

// Copies N bytes in blocks of 16 and a last block that overlaps the one
// before; never beyond the N bytes.
template <std::size_t N>
inline void copy_fixed(void *to, const void *from) {
    auto *out = static_cast<unsigned char *>(to);
    const auto *in = static_cast<const unsigned char *>(from);
    if constexpr (N >= 16) {
        [&]<std::size_t... B>(std::index_sequence<B...>) {
            (std::memcpy(out + 16 * B, in + 16 * B, 16), ...);
        }(std::make_index_sequence<N / 16>{});
        if constexpr (N % 16 != 0) std::memcpy(out + N - 16, in + N - 16, 16);
    } else if constexpr (N >= 8) {
        std::memcpy(out, in, 8);
        std::memcpy(out + N - 8, in + N - 8, 8);
    } else if constexpr (N >= 4) {
        std::memcpy(out, in, 4);
        std::memcpy(out + N - 4, in + N - 4, 4);
    } else if constexpr (N >= 2) {
        std::memcpy(out, in, 2);
        std::memcpy(out + N - 2, in + N - 2, 2);
    } else if constexpr (N == 1) {
        *out = *in;
    }
}

}  // namespace vetro::records

#endif
