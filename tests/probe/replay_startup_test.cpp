// The delivery replay's start-up and its ring of payloads, event by event:
// lateness within the first second after the first SCR is counted but not
// held against the stream, and a first unit that spans more payloads than
// the ring keeps is judged by the arrival of its own last byte.
#include <gtest/gtest.h>

#include <string>

#include "program_stream.h"

namespace {

using program_stream::delivery_replay;
using program_stream::stream_delivery;

constexpr long long second = 27000000;
constexpr long long first_scr = 10 * second;  // not 0: times count from the first SCR
constexpr long long mux_units = 2700;         // 135000 bytes a second: 200 ticks a byte
constexpr long long per_byte = 200;
constexpr long long scr_field_end = 8;        // a byte arrives with its last bit, counted from the SCR field's end

// When the byte at `offset` of the pack at `pack_offset` with `scr` has arrived.
constexpr long long arrival(long long scr, long long pack_offset, long long offset) {
    return scr + (offset - pack_offset - scr_field_end) * per_byte;
}

struct startup_case {
    const char *name;
    long long decode;  // from the first SCR
    long long late, late_after_startup;
};

class replay_startup : public ::testing::TestWithParam<startup_case> {};

// Another stream's pack sets the first SCR; the unit's 100 bytes come two
// seconds later.
TEST_P(replay_startup, OnlyLatenessPastTheFirstSecondCounts) {
    const startup_case &c = GetParam();
    constexpr long long last_byte = arrival(first_scr + 2 * second, 2000, 2119);
    delivery_replay replay;
    replay.pack(0, first_scr, mux_units, 0);
    replay.data(1, 20, 0, 10, 0);
    replay.pack(2000, first_scr + 2 * second, mux_units, 1);
    replay.data(0, 2020, 0, 100, 0);
    replay.unit(0, 0, first_scr + c.decode);
    replay.end();
    ASSERT_EQ(replay.streams().size(), 2u);
    const stream_delivery &d = replay.streams()[0];
    EXPECT_FALSE(replay.streams()[1].judged);
    EXPECT_EQ(d.late_units, c.late);
    EXPECT_EQ(d.late_after_startup, c.late_after_startup);
    if (c.late > 0) {
        EXPECT_DOUBLE_EQ(d.first_late_seconds, static_cast<double>(c.decode) / second);
        EXPECT_DOUBLE_EQ(d.worst_late_ms, static_cast<double>(last_byte - first_scr - c.decode) / 27000.0);
    }
    if (c.late_after_startup > 0) {
        EXPECT_DOUBLE_EQ(d.first_late_after_startup_seconds, static_cast<double>(c.decode) / second);
    } else {
        EXPECT_EQ(d.first_late_after_startup_seconds, -1);
    }
}

constexpr long long arrived = arrival(first_scr + 2 * second, 2000, 2119) - first_scr;

INSTANTIATE_TEST_SUITE_P(
    replay, replay_startup,
    ::testing::Values(startup_case{"half_a_second", second / 2, 1, 0}, startup_case{"one_second", second, 1, 0},
                      startup_case{"one_tick_past_a_second", second + 1, 1, 1},
                      startup_case{"a_second_and_a_half", second * 3 / 2, 1, 1},
                      // Within one 90 kHz tick of the last byte is in time.
                      startup_case{"a_tick_before_the_last_byte", arrived - 300, 0, 0},
                      startup_case{"just_over_a_tick_before", arrived - 301, 1, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// Ten payloads of 100 bytes, one a pack every tenth of a second; the first
// unit starts at byte 150 (the bytes before it are its own) and ends at
// byte 949, inside the tenth payload, where the second begins.
struct ring_case {
    const char *name;
    long long decode_offset;  // the first unit's decode time less its last byte's arrival
    long long late;
};

class replay_ring : public ::testing::TestWithParam<ring_case> {};

TEST_P(replay_ring, AFirstUnitAcrossMorePayloadsThanKeptIsJudgedByItsLastByte) {
    constexpr long long tenth = second / 10;
    constexpr long long last_byte = arrival(first_scr + 9 * tenth, 9000, 9000 + 20 + 49);
    const long long decode = last_byte + GetParam().decode_offset;
    delivery_replay replay;
    for (long long k = 0; k < 10; ++k) {
        replay.pack(k * 1000, first_scr + k * tenth, mux_units, k);
        replay.data(0, k * 1000 + 20, k * 100, 100, 4096);
        if (k == 1) replay.unit(0, 150, decode);
        if (k == 9) replay.unit(0, 950, first_scr + 2 * second);
    }
    replay.end();
    const stream_delivery &d = replay.streams()[0];
    EXPECT_EQ(d.units, 2);
    EXPECT_EQ(d.late_units, GetParam().late);
    EXPECT_EQ(d.late_after_startup, 0);  // within the first second
    if (GetParam().late == 0) {
        // Held from byte 0 until it leaves, part-way through the tenth
        // payload: (decode - that payload's first byte) / 200 ticks past byte 900.
        const long long begin = arrival(first_scr + 9 * tenth, 9000, 9020);
        const long long end = arrival(first_scr + 9 * tenth, 9000, 9119);
        EXPECT_EQ(d.max_fullness, 900 + (decode - begin) * 100 / (end - begin));
    }
}

INSTANTIATE_TEST_SUITE_P(replay, replay_ring,
                         ::testing::Values(ring_case{"in_time", -300, 0}, ring_case{"late", -301, 1},
                                           ring_case{"long_before", -second / 2, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
