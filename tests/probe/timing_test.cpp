// When the reader says each access unit is decoded, on small streams built
// here byte by byte: the decoding-time rule for pictures without a stamp,
// LPCM's first-unit pointers, and the replay's bound for packets that came
// before one was known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "program_stream.h"
#include "walk_recorder.h"

namespace {

using namespace program_stream;
using bytes = std::vector<std::uint8_t>;

constexpr long long frame = 900900;  // 27 MHz ticks of a frame at 29.97 a second
constexpr long long second = 27000000;

void append(bytes &b, std::initializer_list<int> values) {
    for (const int v : values) b.push_back(static_cast<std::uint8_t>(v));
}

// An MPEG-2 pack header with SCR `scr` (90 kHz) and a mux rate of 25000
// units, ample for anything here.
void pack_header(bytes &b, long long scr = 0) {
    append(b, {0, 0, 1, 0xBA, static_cast<int>(0x44 | (((scr >> 30) & 7) << 3) | ((scr >> 28) & 3)),
               static_cast<int>((scr >> 20) & 0xFF), static_cast<int>((((scr >> 15) & 0x1F) << 3) | 4 | ((scr >> 13) & 3)),
               static_cast<int>((scr >> 5) & 0xFF), static_cast<int>(((scr & 0x1F) << 3) | 4), 1, 0x01, 0x86, 0xA3, 0xF8});
}

void stamp(bytes &b, int prefix, long long v) {
    append(b, {static_cast<int>((prefix << 4) | ((v >> 29) & 0x0E) | 1), static_cast<int>((v >> 22) & 0xFF),
               static_cast<int>(((v >> 14) & 0xFE) | 1), static_cast<int>((v >> 7) & 0xFF),
               static_cast<int>(((v << 1) & 0xFE) | 1)});
}

// A pack holding one PES packet of stream `id` with `payload`, stamped with
// PTS and DTS (90 kHz) where they are not negative.
void packet(bytes &b, int id, const bytes &payload, long long pts = -1, long long dts = -1, long long scr = 0) {
    pack_header(b, scr);
    const int stamps = pts < 0 ? 0 : dts < 0 ? 5 : 10;
    const std::size_t length = 3 + static_cast<std::size_t>(stamps) + payload.size();
    append(b, {0, 0, 1, id, static_cast<int>(length >> 8), static_cast<int>(length & 0xFF), 0x80,
               pts < 0 ? 0 : dts < 0 ? 0x80 : 0xC0, stamps});
    if (pts >= 0) stamp(b, dts < 0 ? 2 : 3, pts);
    if (dts >= 0) stamp(b, 1, dts);
    b.insert(b.end(), payload.begin(), payload.end());
}

// 352x288 at 29.97 frames a second, MPEG-2.
void sequence(bytes &es, bool progressive, bool low_delay) {
    append(es, {0, 0, 1, 0xB3, 0x16, 0x01, 0x20, 0x14, 0xFF, 0xFF, 0xE0, 0xA0});
    append(es, {0, 0, 1, 0xB5, 0x14, 0x82 | (progressive ? 0x08 : 0), 0x00, 0x01, 0x00, low_delay ? 0x80 : 0x00});
}

struct coded_picture {
    int type;       // 1 I, 2 P, 3 B
    int structure;  // 3 frame, 1 top field, 2 bottom field
    bool top_first, repeat;
};

void picture(bytes &es, const coded_picture &p, int temporal_reference) {
    append(es, {0, 0, 1, 0x00, temporal_reference >> 2, ((temporal_reference & 3) << 6) | (p.type << 3) | 7, 0xFF, 0xF8});
    append(es, {0, 0, 1, 0xB5, 0x8F, 0xFF, 0xF0 | p.structure, (p.top_first ? 0x80 : 0) | (p.repeat ? 0x02 : 0) | 1,
                0x80});
    append(es, {0, 0, 1, 0x01});
    es.insert(es.end(), 40, 0xAA);
}

// Reads `stream` into `result`, telling `listener`.
::testing::AssertionResult walk(const bytes &stream, probe_result &result, walk_listener *listener = nullptr) {
    memory_source source(stream.data(), stream.size());
    read_error error;
    if (read_program_stream(source, result, error, listener)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error.message;
}

struct decoding_case {
    const char *name;
    bool progressive, low_delay;
    std::vector<coded_picture> pictures;
    std::size_t stamped;        // the picture whose packet carries the stamp
    long long shown_after;      // its PTS - DTS in frames' quarters (0: a PTS alone)
    std::vector<long long> quarters;  // decode times from the first picture's, in quarters of a frame
};

class decoding_rule : public ::testing::TestWithParam<decoding_case> {};

TEST_P(decoding_rule, StepsUntimedPicturesByTheAnchorsDisplayTimes) {
    const decoding_case &c = GetParam();
    // The stamped picture's decode time, so that the first is at 1 s.
    const long long stamped_at = second + c.quarters[c.stamped] * frame / 4;
    bytes before, after;
    sequence(before, c.progressive, c.low_delay);
    for (std::size_t i = 0; i < c.pictures.size(); ++i)
        picture(i < c.stamped ? before : after, c.pictures[i], static_cast<int>(i));
    bytes stream;
    if (!before.empty()) packet(stream, 0xE0, before);
    const long long dts = stamped_at / 300;
    if (c.shown_after > 0)
        packet(stream, 0xE0, after, dts + c.shown_after * frame / 4 / 300, dts);
    else
        packet(stream, 0xE0, after, dts);
    ASSERT_EQ(stamped_at % 300, 0) << "the stamp must be a whole 90 kHz tick";

    walk_recorder seen;
    probe_result result;
    ASSERT_TRUE(walk(stream, result, &seen));
    ASSERT_EQ(seen.units.size(), c.pictures.size());
    ASSERT_EQ(seen.pictures.size(), c.pictures.size());
    for (std::size_t i = 0; i < c.pictures.size(); ++i) {
        EXPECT_EQ(seen.units[i].decode_time, second + c.quarters[i] * frame / 4) << "picture " << i;
        if (i > 0) {
            EXPECT_GT(seen.units[i].position, seen.units[i - 1].position) << "units in stream order";
        }
        EXPECT_EQ(seen.pictures[i].coding_type, c.pictures[i].type);
        EXPECT_EQ(seen.pictures[i].structure, c.pictures[i].structure);
        EXPECT_EQ(seen.pictures[i].repeat_first_field, c.pictures[i].repeat);
        EXPECT_EQ(seen.pictures[i].top_field_first, c.pictures[i].top_first);
        EXPECT_TRUE(seen.pictures[i].extension);
        EXPECT_EQ(seen.pictures[i].temporal_reference, static_cast<int>(i));
        // One before the stamp is told before its time is known; its unit
        // brings the time.
        EXPECT_EQ(seen.pictures[i].timed, i >= c.stamped);
        if (i >= c.stamped) {
            EXPECT_EQ(seen.pictures[i].decode_time, seen.units[i].decode_time);
        }
        EXPECT_EQ(seen.pictures[i].stamped, i == c.stamped);
    }
    EXPECT_TRUE(seen.pictures[0].after_sequence_header);
}

constexpr coded_picture I{1, 3, false, false}, P{2, 3, false, false}, B{3, 3, false, false};
constexpr coded_picture I_rff{1, 3, true, true}, P_rff{2, 3, true, true}, B_rff{3, 3, true, true};
constexpr coded_picture P_top{2, 1, false, false}, P_bottom{2, 2, false, false};
constexpr coded_picture I_rff_top_second{1, 3, false, true};  // repeat_first_field, bottom field first

INSTANTIATE_TEST_SUITE_P(
    reader, decoding_rule,
    ::testing::Values(
        // 3:2 pulldown as mpeg2enc codes it, mplex stamping the first picture
        // only: B pictures step by their own 1.5 or 1 frames, I and P by the
        // anchor before them, the first by its PTS - DTS.
        decoding_case{"pulldown", false, false, {I, P_rff, B_rff, B, P, B_rff, B}, 0, 4, {0, 4, 8, 14, 18, 24, 30}},
        // A progressive sequence repeats whole frames: 2 frames, 3 with the
        // top field first. A PTS alone steps the first anchor by a frame.
        decoding_case{"progressive", true, false, {I_rff, I_rff_top_second, P, P}, 0, 0, {0, 4, 16, 24}},
        // low_delay: each picture by its own display time.
        decoding_case{"low_delay", false, true, {I_rff, P, P_rff, P}, 0, 0, {0, 6, 10, 16}},
        // An anchor coded as two fields: each steps by half the display time
        // of the anchor before, shared by the pair.
        decoding_case{"fields", false, false, {I_rff, P_top, P_bottom, B, P}, 0, 4, {0, 4, 7, 10, 14}},
        // Pictures before the first stamp are timed backwards from it.
        decoding_case{"before_the_stamp", false, false, {I, P, B, B}, 2, 0, {0, 4, 8, 12}}),
    [](const auto &info) { return std::string(info.param.name); });

// Each picture is told once its headers are read, with what its coding
// extension says, before the next GOP header: also when every header is
// split across packets.
TEST(reader, APictureIsToldWholeBeforeTheNextGop) {
    struct order final : walk_listener {
        std::vector<std::pair<char, long long>> seen;  // 'G' a GOP, 'P' a picture, at their positions
        std::vector<picture_info> pictures;
        void pack(long long, long long, long long, long long) override {}
        void data(std::size_t, long long, long long, long long, long long) override {}
        void unit(std::size_t, long long, long long) override {}
        void gop(std::size_t, long long position) override { seen.emplace_back('G', position); }
        void picture(std::size_t, const picture_info &p) override {
            seen.emplace_back('P', p.position);
            pictures.push_back(p);
        }
    };
    const coded_picture coded[] = {I_rff, P_top, P_bottom, I, B_rff};
    bytes es;
    std::vector<std::pair<char, long long>> expected;
    sequence(es, false, false);
    for (int i = 0; i < 5; ++i) {
        if (i == 0 || i == 3) {
            expected.emplace_back('G', static_cast<long long>(es.size()));
            append(es, {0, 0, 1, 0xB8, 0x00, 0x08, 0x00, 0x40});
        }
        expected.emplace_back('P', static_cast<long long>(es.size()));
        picture(es, coded[i], i);
    }
    // The stamp in the packet where the first picture starts.
    const auto stamped = static_cast<std::size_t>(expected[1].second) / 7 * 7;
    bytes stream;
    for (std::size_t at = 0; at < es.size(); at += 7)
        packet(stream, 0xE0, bytes(es.begin() + static_cast<long>(at), es.begin() + static_cast<long>(std::min(es.size(), at + 7))),
               at == stamped ? 90000 : -1);
    order walk_order;
    probe_result result;
    ASSERT_TRUE(walk(stream, result, &walk_order));
    EXPECT_EQ(walk_order.seen, expected);
    ASSERT_EQ(walk_order.pictures.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const picture_info &p = walk_order.pictures[i];
        EXPECT_TRUE(p.extension) << i;
        EXPECT_EQ(p.structure, coded[i].structure) << i;
        EXPECT_EQ(p.top_field_first, coded[i].top_first) << i;
        EXPECT_EQ(p.repeat_first_field, coded[i].repeat) << i;
        EXPECT_TRUE(p.progressive_frame) << i;
        EXPECT_EQ(p.coding_type, coded[i].type) << i;
        EXPECT_EQ(p.after_gop, i == 0 || i == 3) << i;
        EXPECT_EQ(p.closed_gop, i == 0 || i == 3) << i;
    }
}

// A stream without a stamp: every picture is told, untimed, none judged.
TEST(reader, PicturesOfAStreamWithoutStampsAreToldUntimed) {
    bytes es, stream;
    sequence(es, false, false);
    for (int i = 0; i < 20; ++i) picture(es, i % 3 == 0 ? I : B, i);
    packet(stream, 0xE0, es);
    walk_recorder seen;
    probe_result result;
    ASSERT_TRUE(walk(stream, result, &seen));
    EXPECT_TRUE(seen.units.empty());
    ASSERT_EQ(seen.pictures.size(), 20u);
    for (std::size_t i = 0; i < seen.pictures.size(); ++i) {
        EXPECT_EQ(seen.pictures[i].temporal_reference, static_cast<int>(i)) << "coded order";
        EXPECT_FALSE(seen.pictures[i].timed);
    }
    EXPECT_EQ(result.streams[0].units, 20);
}

// A time stamp just below the clock's start unwraps to a time below 0: a
// time all the same, the pictures after it stepped from it in order.
TEST(reader, TimesBelowZeroAreTimes) {
    bytes first, second, stream;
    sequence(first, false, false);
    picture(first, I, 0);
    picture(first, P, 1);
    picture(second, B, 2);
    packet(stream, 0xE0, first, (1LL << 33) - 100);
    packet(stream, 0xE0, second);
    walk_recorder seen;
    probe_result result;
    ASSERT_TRUE(walk(stream, result, &seen));
    ASSERT_EQ(seen.units.size(), 3u);
    EXPECT_EQ(seen.units[0].decode_time, -100 * 300);
    EXPECT_EQ(seen.units[1].decode_time, -100 * 300 + frame);
    EXPECT_LT(seen.units[0].position, seen.units[1].position);
    EXPECT_LT(seen.units[1].position, seen.units[2].position);
}

// A new part begins where the SCR goes back, jumps past what the bytes
// between take at the mux rate by more than a second, or follows a program
// end code; elsewhere the clock runs on.
struct clock_case {
    const char *name;
    long long second_scr;  // 90 kHz
    bool end_code;
    long long parts;
    part::cause why;
};

class clock_breaks : public ::testing::TestWithParam<clock_case> {};

TEST_P(clock_breaks, StartANewPart) {
    bytes stream;
    pack_header(stream, 900000);
    append(stream, {0, 0, 1, 0xBE, 0, 100});
    stream.insert(stream.end(), 100, 0xFF);
    if (GetParam().end_code) append(stream, {0, 0, 1, 0xB9});
    const std::size_t second_pack = stream.size();
    pack_header(stream, GetParam().second_scr);
    probe_result result;
    ASSERT_TRUE(walk(stream, result));
    EXPECT_EQ(result.part_count, GetParam().parts);
    ASSERT_EQ(result.parts.size(), static_cast<std::size_t>(GetParam().parts));
    if (GetParam().parts == 2) {
        EXPECT_EQ(result.parts[1].why, GetParam().why);
        EXPECT_EQ(result.parts[1].offset, static_cast<long long>(second_pack));
        EXPECT_EQ(result.duration_seconds(), 0.0);
    } else {
        EXPECT_DOUBLE_EQ(result.duration_seconds(), static_cast<double>(GetParam().second_scr - 900000) / 90000);
    }
}

INSTANTIATE_TEST_SUITE_P(reader, clock_breaks,
                         ::testing::Values(clock_case{"runs_on", 900000 + 90000 / 2, false, 1, part::start},
                                           clock_case{"back", 90000, false, 2, part::scr_back},
                                           clock_case{"jump", 900000 + 2 * 90000, false, 2, part::scr_jump},
                                           clock_case{"end_code", 900000 + 9000, true, 2, part::after_end_code}),
                         [](const auto &info) { return std::string(info.param.name); });

// DVD LPCM: 16-bit stereo at 48 kHz, 320 bytes a 1/600 s unit. The second
// packet starts at stream byte 1000; its PTS belongs to the unit its
// pointer names where that is on the grid (the unit at 1280: pointer 284),
// else to its first byte. Its pack's SCR is that PTS: the unit at 1280
// ends half a millisecond later, late by less than 1/600 s where the
// pointer times it.
struct pointer_case {
    int pointer;
    long long decode_of_1280;  // ticks after the second packet's PTS
    long long on_grid, off_grid;
    long long late;
};

class lpcm_pointer : public ::testing::TestWithParam<pointer_case> {};

TEST_P(lpcm_pointer, TimesTheUnitItNamesWhereOnTheGrid) {
    const auto lpcm = [](int pointer, std::size_t samples) {
        bytes b;
        append(b, {0xA0, 1, pointer >> 8, pointer & 0xFF, 0x00, 0x01, 0x80});
        b.insert(b.end(), samples, 0x11);
        return b;
    };
    // The first packet's last unit, at 960, is in time by half a millisecond.
    const long long first_pts = 180000 - 3 * 150 + 45;
    bytes stream;
    packet(stream, 0xBD, lpcm(4, 1000), first_pts, -1, first_pts - 900);
    packet(stream, 0xBD, lpcm(GetParam().pointer, 1000), 180000, -1, 180000);
    walk_recorder seen;
    delivery_replay replay;
    walk_fanout both({&seen, &replay});
    probe_result result;
    ASSERT_TRUE(walk(stream, result, &both));
    ASSERT_EQ(result.part_count, 1);
    EXPECT_EQ(replay.streams()[0].late_units, GetParam().late);
    EXPECT_LT(replay.streams()[0].worst_late_ms, 1000.0 / 600);
    ASSERT_EQ(result.streams.size(), 1u);
    EXPECT_EQ(result.streams[0].pointers_on_grid, GetParam().on_grid);
    EXPECT_EQ(result.streams[0].pointers_off_grid, GetParam().off_grid);
    bool found = false;
    for (const auto &u : seen.units)
        if (u.position == 1280) {
            found = true;
            EXPECT_EQ(u.decode_time, 180000LL * 300 + GetParam().decode_of_1280);
        }
    EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(reader, lpcm_pointer,
                         ::testing::Values(pointer_case{284, 0, 2, 0, 1},
                                           // ffmpeg's constant 4: 280 bytes of 320 a unit later than the PTS.
                                           pointer_case{4, 280 * 45000 / 320, 1, 1, 0}));

// A bound that comes late (a system header after the first packets) judges
// the packets before it too; one that never comes is judged afterwards.
TEST(replay, PacketsBeforeTheFirstBoundAreJudgedAgainstIt) {
    for (const bool late_bound : {true, false}) {
        delivery_replay replay;
        replay.pack(0, 0, 50, 0);
        replay.data(0, 20, 0, 100, 0);        // 100 bytes, no bound known
        replay.unit(0, 0, second * 12 / 10);  // held until 1.2 s
        replay.pack(200, 2 * second, 50, 1);
        replay.data(0, 220, 100, 50, late_bound ? 60 : 0);
        replay.unit(0, 100, second * 25 / 10);
        replay.end();
        if (!late_bound) {
            EXPECT_EQ(replay.streams()[0].overflows, 0);
            EXPECT_EQ(replay.streams()[0].buffer_bound, 0);
            replay.judge_unbounded(0, 60);
        }
        const stream_delivery &d = replay.streams()[0];
        EXPECT_EQ(d.buffer_bound, 60);
        EXPECT_EQ(d.overflows, 1) << (late_bound ? "late bound" : "judged afterwards");
        EXPECT_EQ(d.max_fullness, 100);
        EXPECT_TRUE(d.unbounded_judged);
    }
}

}  // namespace
