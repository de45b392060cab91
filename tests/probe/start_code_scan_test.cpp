// Every width of the start-code scan this processor has finds what the
// byte-at-a-time scan finds, from every position, up to every end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "start_code_scan.h"

namespace {

using program_stream::detail::next_start_code;
using program_stream::detail::scan_width;

// Bytes dense in zeros, ones and ids at the edges of the slice range, so
// that start codes, wanted or not, and near misses come every few bytes.
std::vector<std::uint8_t> dense_codes(std::uint32_t seed, std::size_t size) {
    constexpr std::uint8_t alphabet[] = {0, 0, 0, 0, 1, 1, 0x01, 0xAF, 0xB0, 0xB3, 0xB5, 0xB8, 0xFF, 0x47, 0x80, 0x02};
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t &b : bytes) {
        seed = seed * 1664525U + 1013904223U;
        b = alphabet[seed >> 28];
    }
    return bytes;
}

TEST(start_code_scan, EveryWidthFindsWhatTheBytesFind) {
    const int widest = static_cast<int>(program_stream::detail::widest_scan());
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        const std::vector<std::uint8_t> data = dense_codes(seed, 700);
        for (std::size_t size : {std::size_t{0}, std::size_t{3}, std::size_t{66}, std::size_t{67}, std::size_t{130},
                                 std::size_t{131}, std::size_t{700}})
            for (std::size_t from = 0; from <= size; ++from) {
                const std::size_t expected = next_start_code(data.data(), from, size, scan_width::bytes);
                for (int w = 1; w <= widest; ++w)
                    ASSERT_EQ(next_start_code(data.data(), from, size, static_cast<scan_width>(w)), expected)
                        << "width " << w << ", seed " << seed << ", from " << from << ", size " << size;
            }
    }
}

TEST(start_code_scan, RareCodesInLongRunsAreFound) {
    // A wanted code after a long run without one, and after slices only.
    std::vector<std::uint8_t> data(5000, 0x55);
    for (std::size_t at = 100; at < 4000; at += 117) data[at] = 0, data[at + 1] = 0, data[at + 2] = 1, data[at + 3] = 0x24;
    data[4321] = 0, data[4322] = 0, data[4323] = 1, data[4324] = 0xB3;
    const int widest = static_cast<int>(program_stream::detail::widest_scan());
    for (int w = 0; w <= widest; ++w) {
        EXPECT_EQ(next_start_code(data.data(), 0, data.size(), static_cast<scan_width>(w)), 4321U) << "width " << w;
        EXPECT_EQ(next_start_code(data.data(), 4322, data.size(), static_cast<scan_width>(w)), data.size()) << "width " << w;
    }
}

TEST(start_code_scan, ALoneCodeIsFoundAtEveryOffset) {
    // With nothing else near it, no false alarm of a wide test's first look
    // can hide a code that look does not see.
    // Sizes whose last bytes are of every kind: none, a part of a test, a
    // whole test and a part.
    const int widest = static_cast<int>(program_stream::detail::widest_scan());
    for (std::size_t size : {std::size_t{70}, std::size_t{130}, std::size_t{131}, std::size_t{257}, std::size_t{400}})
        for (std::size_t at = 0; at + 4 <= size; ++at) {
            std::vector<std::uint8_t> data(size, 0x55);
            data[at] = 0, data[at + 1] = 0, data[at + 2] = 1, data[at + 3] = 0xB8;
            for (int w = 0; w <= widest; ++w)
                ASSERT_EQ(next_start_code(data.data(), 0, size, static_cast<scan_width>(w)), at)
                    << "width " << w << ", size " << size;
        }
}

}  // namespace
