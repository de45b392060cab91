// Whether a mux rate covers what a pack layout carries: the divides of the
// rule, and the whole-number test that lets a clearly passing record skip
// them. That test must never pass a rate the divides find too low, and must
// pass every rate a little above the need, on both sides of every need and
// wherever its products come near their limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "crosscheck/cross_check_pass.h"

namespace {

using vetro::crosscheck::pass_detail::mux_rate_clearly_covers;
using vetro::crosscheck::pass_detail::mux_rate_too_low;

double needed_of(std::uint32_t pack_size, std::uint32_t payload, std::int32_t byte_rate) {
    return static_cast<double>(pack_size) / static_cast<double>(payload) * static_cast<double>(byte_rate) / 50.0;
}

// The rule in its plain form: below `needed`, with `needed` in 32 bits; no
// payload makes nothing needed. (A rate of 0, which switches the rule off,
// is the caller's to skip.)
bool too_low_by_divides(std::uint32_t pack_size, std::uint32_t payload, std::int32_t byte_rate,
                        std::int32_t user_mux_rate) {
    if (payload == 0) return false;
    const double needed = needed_of(pack_size, payload, byte_rate);
    return static_cast<double>(user_mux_rate) < needed && needed <= 2147483647.0;
}

struct layout {
    std::uint32_t pack_size, overhead;
    std::int32_t byte_rate;
};

// Mux rates on each side of the layout's need, a part in 10^4 above it, and
// the ends of the field.
std::vector<std::int32_t> rates_around(double needed) {
    std::vector<std::int32_t> rates{0, 1, -1, INT32_MIN, INT32_MAX, INT32_MAX - 1};
    for (const double base : {std::floor(needed), std::ceil(needed), std::ceil(needed * 1.0001) + 1.0})
        for (double d = -2.0; d <= 2.0; d += 1.0)
            if (base + d >= -2147483648.0 && base + d <= 2147483647.0)
                rates.push_back(static_cast<std::int32_t>(base + d));
    return rates;
}

void expect_sound(const layout &l) {
    const std::uint32_t payload = l.pack_size - l.overhead;
    const double needed = payload == 0 ? 0.0 : needed_of(l.pack_size, payload, l.byte_rate);
    for (const std::int32_t rate : rates_around(needed)) {
        const bool too_low = too_low_by_divides(l.pack_size, payload, l.byte_rate, rate);
        const bool covers = mux_rate_clearly_covers(l.pack_size, l.overhead, l.byte_rate, rate);
        SCOPED_TRACE(::testing::Message() << "pack " << l.pack_size << ", overhead " << l.overhead
                                          << ", byte rate " << l.byte_rate << ", mux rate " << rate);
        EXPECT_EQ(mux_rate_too_low(l.pack_size, payload, l.byte_rate, rate), too_low);
        if (covers) {
            EXPECT_FALSE(too_low);
        }
        // Well above the need, a payload the test takes is always clear.
        if (rate > 0 && payload != 0 && payload < 65536 && static_cast<double>(rate) > needed * 1.0001 + 1.0) {
            EXPECT_TRUE(covers);
        }
    }
}

TEST(MuxRateNeed, LayoutsAtTheirEnds) {
    const layout layouts[] = {
        {2048, 36, 1056000},          // DVD, AC-3 448
        {2324, 30, 171750},           // VCD
        {1054, 30, 51200},            // a need of exactly 1054
        {2048, 36, 0},                // nothing carried
        {2048, 36, -250048},          // a negative sum of rates
        {2048, 36, 268435455},        // the largest byte rate
        {2048, 36, -268435456},       // the smallest
        {36, 36, 1056000},            // no payload
        {20, 30, 125000},             // a pack smaller than its headers
        {65571, 36, 268435455},       // the largest payload the test takes
        {65572, 36, 268435455},       // the smallest past it
        {65565, 30, -268435456},
        {8388644, 36, 268435455},     // far past it
        {4294967295u, 36, -268435456},
        {37, 36, 268435455},          // a payload of 1
        {4294967295u, 36, 1},         // a need past 32 bits
    };
    for (const layout &l : layouts) expect_sound(l);
}

// Layouts drawn from a fixed-seed generator: packs of every size, the
// headers of either kind of video, rates anywhere in the field.
TEST(MuxRateNeed, DrawnLayouts) {
    std::uint64_t state = 0x2545F4914F6CDD1Du;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 20000 && !::testing::Test::HasFailure(); ++i) {
        const std::uint64_t a = next(), b = next();
        const std::uint32_t pack = static_cast<std::uint32_t>(a % (1u << (1 + i % 31)));
        const std::int32_t byte_rate = static_cast<std::int32_t>(static_cast<std::uint32_t>(b)) >> 3;
        expect_sound({pack, i % 2 == 0 ? 30u : 36u, i % 8 == 0 ? byte_rate : std::abs(byte_rate)});
    }
}

}  // namespace
