// The reader's fields against headers built by hand: each table row holds
// a header's bytes and the fields they must give, with values in every bit
// that real streams leave at 0 (the top bits of rates and buffer sizes,
// rates past the tables, reserved forms).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_stream.h"
#include "stream_builder.h"
#include "walk_recorder.h"

namespace {

using namespace program_stream;
using namespace stream_builder;

// Two bit patterns, 0101... and 1010..., so that every bit of a field is 1
// in one row and 0 in the other.
constexpr long long base_a = 0x155555555, base_b = 0x0AAAAAAAA;  // 33 bits
// As with the bases above, the two are complements in their width: mux_a + mux_b = 0x3FFFFF. A bit
// that is lost, shifted or taken from a marker therefore changes the value in at least one row.
constexpr long long mux_a = 0x2AAAAA, mux_b = 0x155555;          // 22 bits

// ---- pack headers ----

struct pack_case {
    const char *name;
    bytes header;  // after 00 00 01 BA
    bool mpeg2;
    long long scr;  // 27 MHz
    long long mux_rate;
};

class pack_header : public ::testing::TestWithParam<pack_case> {};

// Reads one pack header followed by a video packet of a single payload byte. The fields are
// checked twice, in the result and in the event the walk was given, since the two could be filled
// from different places.
TEST_P(pack_header, GivesItsFields) {
    const pack_case &c = GetParam();
    const reading r = read(join({start_code(0xBA), c.header, pes2(0xE0, {0})}));
    ASSERT_TRUE(r.ok) << r.error.message;
    EXPECT_EQ(r.result.mpeg2_packs, c.mpeg2);
    EXPECT_EQ(r.result.first_mux_rate, c.mux_rate);
    EXPECT_EQ(r.result.first_scr, c.scr);
    ASSERT_EQ(r.walk.packs.size(), 1u);
    // The pack's offset is that of its start code, 0, not that of the first byte after it.
    EXPECT_EQ(r.walk.packs[0], (walk_recorder::pack_event{0, c.scr, c.mux_rate, 0}));
    // The packet after the header, stuffing included, is found.
    ASSERT_EQ(r.result.streams.size(), 1u);
    EXPECT_EQ(r.result.streams[0].packets, 1);
}

// In mpeg1_a the first byte 0x2B is 0010 101 1: the form, the base's top three bits and a marker.
// In mpeg2_b 0x56 is 01 010 1 10, where the last two bits already belong to the next 15. The
// extension counts 27 MHz ticks within one 90 kHz tick, so 299 is its highest regular value. The
// stuffed row ends its fixed part with 0xFB, whose low three bits give the 3 bytes to skip.
INSTANTIATE_TEST_SUITE_P(
    reader, pack_header,
    ::testing::Values(
        pack_case{"mpeg1_a", {0x2B, 0x55, 0x55, 0xAA, 0xAB, 0xD5, 0x55, 0x55}, false, base_a * 300, mux_a},
        pack_case{"mpeg1_b", {0x25, 0xAA, 0xAB, 0x55, 0x55, 0xAA, 0xAA, 0xAB}, false, base_b * 300, mux_b},
        // SCR extension 299 and 170.
        pack_case{"mpeg2_a", {0x6D, 0x55, 0x56, 0xAA, 0xAE, 0x57, 0xAA, 0xAA, 0xAB, 0xF8}, true, base_a * 300 + 299,
                  mux_a},
        pack_case{"mpeg2_b", {0x56, 0xAA, 0xAD, 0x55, 0x55, 0x55, 0x55, 0x55, 0x57, 0xF8}, true, base_b * 300 + 170,
                  mux_b},
        // Three stuffing bytes.
        pack_case{"mpeg2_stuffed", {0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xFB, 0xFF, 0xFF, 0xFF}, true,
                  0, 25200}),
    [](const auto &info) { return std::string(info.param.name); });

// '01' is MPEG-2 and '0010' MPEG-1; '11', '10' and '0000' are neither.
TEST(pack_header_form, OtherFormsAreRefused) {
    // 0x31 begins with 0011. It differs from MPEG-1's 0010 in the fourth bit alone, so a reader
    // that looked at fewer bits would take it.
    for (const std::uint8_t first : {0xC4, 0x84, 0x04, 0x31}) {
        // The bytes after the first are those of a regular MPEG-2 pack header, and a good packet
        // follows, so the refusal can only come from the first byte.
        const reading r =
            read(join({start_code(0xBA), {first, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8}, pes2(0xE0, {0})}));
        EXPECT_FALSE(r.ok) << int{first};
        EXPECT_NE(r.error.message.find("neither the MPEG-1 nor the MPEG-2 form at byte offset 0"), std::string::npos)
            << r.error.message;
    }
}

// ---- the system header ----

TEST(system_header, GivesItsBounds) {
    // The six bytes after the header's length and the values they hold; no stream entries follow
    // them, which has to be accepted too.
    struct row {
        bytes fields;
        long long rate_bound;
        int audio_bound, video_bound;
    };
    // The rate bound lies between two markers, as a mux rate does. Then 0xA8 is 101010 00, an
    // audio bound of 42 above two flags, and 0xF5 is 111 10101, three flags above a video bound of
    // 21. The second row turns these bits over: 0x54 gives 21 and 0xEA gives 10.
    for (const row &c : {row{{0xD5, 0x55, 0x55, 0xA8, 0xF5, 0x7F}, mux_a, 42, 21},
                         row{{0xAA, 0xAA, 0xAB, 0x54, 0xEA, 0x7F}, mux_b, 21, 10}}) {
        const reading r = read(join({mpeg2_pack(), packet(0xBB, c.fields), pes2(0xE0, {0})}));
        ASSERT_TRUE(r.ok) << r.error.message;
        EXPECT_TRUE(r.result.system.seen);
        EXPECT_EQ(r.result.system.rate_bound, c.rate_bound);
        EXPECT_EQ(r.result.system.audio_bound, c.audio_bound);
        EXPECT_EQ(r.result.system.video_bound, c.video_bound);
    }
}

// ---- PES headers that do not hold together ----

// Each is refused with the whole text: what is wrong, with which stream, where.
TEST(pes_header_faults, NameTheStreamAndWhere) {
    // One packet body and the exact error it must cause; packet() puts the start code and the
    // length before it.
    struct row {
        std::uint8_t id;
        bytes body;  // after the packet length
        const char *message;
    };
    // An MPEG-2 header needs three bytes before its optional fields, and the first row has two.
    // The second announces 0x10 more bytes and has none. The third flags a PTS, which takes five
    // bytes, but gives its header a length of 2. 0x90 is 10 01 0000, scrambling control 1. 0x21
    // promises an MPEG-1 PTS and ends after two bytes. The last row has two of the four bytes of a
    // substream header.
    const row rows[] = {
        {0xE0, {0x80, 0x00}, "a PES header that runs past its packet (stream 0xE0) at byte offset 14"},
        {0xE0, {0x80, 0x00, 0x10}, "a PES header that runs past its packet (stream 0xE0) at byte offset 14"},
        {0xC0, {0x80, 0x80, 0x02, 0x21, 0x00, 0x01},
         "a PES header too short for its time stamps (stream 0xC0) at byte offset 14"},
        {0xE0, {0x90, 0x00, 0x00},
         "the packet of stream 0xE0 at byte offset 14 is scrambled (PES_scrambling_control 1): its content cannot be read"},
        {0xE0, {0x00, 0x00}, "a PES header of neither the MPEG-1 nor the MPEG-2 form (stream 0xE0) at byte offset 14"},
        {0xE0, {0x21, 0x00}, "a PES header that runs past its packet (stream 0xE0) at byte offset 14"},
        {0xBD, {0x80, 0x00, 0x00, 0x80, 0x01},
         "a private stream 1 packet shorter than its substream header (substream 0x80) at byte offset 14"},
    };
    for (const row &c : rows) {
        const reading r = read(join({mpeg2_pack(), packet(c.id, c.body)}));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error.message, c.message);
        // The offset is where the packet starts, right after the 14-byte pack header, and not
        // where inside the packet the reading failed.
        EXPECT_EQ(r.error.offset, 14);
    }
}

// ---- PES time stamps ----

struct stamp_case {
    // One whole stream with a single stamped video packet, and the stamps that must come out of
    // it.
    const char *name;
    bytes stream;
    long long pts, dts;  // 90 kHz; -1: none
};

// Packs at SCR 2^32 (90 kHz), so the stamps below lie within 2^32 of it.
bytes mpeg2_pack_at_2_32() { return join({start_code(0xBA), {0x64, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8}}); }
// The same time in the MPEG-1 form: 0x29 is 0010 100 1, so only the highest of the base's 33 bits
// is set. In the MPEG-2 form above it is 0x64, 01 100 1 00.
bytes mpeg1_pack_at_2_32() { return join({start_code(0xBA), {0x29, 0x00, 0x01, 0x00, 0x01, 0x80, 0x1B, 0x91}}); }
const bytes picture = {0, 0, 1, 0x00, 0x00, 0x08};  // a picture start code: a unit decoded at the packet's time

class pes_stamps : public ::testing::TestWithParam<stamp_case> {};

// Checks one stamp along its whole way: in the packet's event, as the stream's first PTS and in
// the decode time of the picture that begins in the packet.
TEST_P(pes_stamps, AreReadWithEveryBit) {
    const stamp_case &c = GetParam();
    const reading r = read(c.stream);
    ASSERT_TRUE(r.ok) << r.error.message;
    ASSERT_EQ(r.walk.stamp_events.size(), 1u);
    EXPECT_EQ(r.walk.stamp_events[0].pts, c.pts);
    EXPECT_EQ(r.walk.stamp_events[0].dts, c.dts);
    EXPECT_EQ(r.result.streams[0].first_pts, c.pts);
    ASSERT_EQ(r.walk.units.size(), 1u);
    // A unit is decoded at its DTS, or at its PTS where the packet has no DTS. Stamps count at 90
    // kHz and decode times at 27 MHz, hence the factor 300.
    EXPECT_EQ(r.walk.units[0].decode_time, (c.dts >= 0 ? c.dts : c.pts) * 300);
}

// A stamp's first byte holds a four-bit prefix, the top three bits and a marker: 0x3B is 0011 101
// 1, a PTS that a DTS follows, 0x2B is 0010 101 1, a PTS alone, and 0x15 is 0001 010 1, a DTS. In
// mpeg1_pts_dts the DTS is later than the PTS, which no real stream would have; the fields are
// read as written all the same.
INSTANTIATE_TEST_SUITE_P(
    reader, pes_stamps,
    ::testing::Values(
        stamp_case{"mpeg2_pts_dts",
                   join({mpeg2_pack_at_2_32(),
                         packet(0xE0, join({{0x80, 0xC0, 0x0A, 0x3B, 0x55, 0x55, 0xAA, 0xAB, 0x15, 0xAA, 0xAB, 0x55, 0x55},
                                            picture}))}),
                   base_a, base_b},
        stamp_case{"mpeg2_pts",
                   join({mpeg2_pack_at_2_32(), packet(0xE0, join({{0x80, 0x80, 0x05, 0x2B, 0x55, 0x55, 0xAA, 0xAB}, picture}))}),
                   base_a, -1},
        // Two stuffing bytes before the stamps.
        stamp_case{"mpeg1_pts_dts",
                   join({mpeg1_pack_at_2_32(),
                         packet(0xE0, join({{0xFF, 0xFF, 0x35, 0xAA, 0xAB, 0x55, 0x55, 0x1B, 0x55, 0x55, 0xAA, 0xAB}, picture}))}),
                   base_b, base_a},
        // The STD buffer field before the stamp.
        stamp_case{"mpeg1_std_pts",
                   join({mpeg1_pack_at_2_32(),
                         packet(0xE0, join({{0x6A, 0xBC, 0x2B, 0x55, 0x55, 0xAA, 0xAB}, picture}))}),
                   base_a, -1}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- sequence headers ----

struct sequence_case {
    // A run of video payload and the header the reader must make of it; want.mpeg2 also decides
    // which codec the test expects.
    const char *name;
    bytes payload;  // the video stream's bytes
    video_header want;
};

// Sets every field that expect_video compares, so a row cannot leave one of them to its default
// unnoticed.
video_header video(int w, int h, int aspect, int frc, long long num, long long den, long long rate, bool variable,
                   long long vbv, bool mpeg2, bool progressive) {
    video_header v;
    v.width = w, v.height = h, v.aspect_code = aspect, v.frame_rate_code = frc;
    v.frame_rate_num = num, v.frame_rate_den = den;
    v.bit_rate_units = rate, v.bit_rate_variable = variable, v.vbv_size_units = vbv;
    v.mpeg2 = mpeg2, v.progressive_sequence = progressive;
    return v;
}

// Compares field by field, so that a failure names the field and shows both values.
void expect_video(const video_header &got, const video_header &want) {
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.aspect_code, want.aspect_code);
    EXPECT_EQ(got.frame_rate_code, want.frame_rate_code);
    EXPECT_EQ(got.frame_rate_num, want.frame_rate_num);
    EXPECT_EQ(got.frame_rate_den, want.frame_rate_den);
    EXPECT_EQ(got.bit_rate_units, want.bit_rate_units);
    EXPECT_EQ(got.bit_rate_variable, want.bit_rate_variable);
    EXPECT_EQ(got.vbv_size_units, want.vbv_size_units);
    EXPECT_EQ(got.mpeg2, want.mpeg2);
    EXPECT_EQ(got.progressive_sequence, want.progressive_sequence);
}

const bytes sequence_code = start_code(0xB3), extension_code = start_code(0xB5);

class sequence_header : public ::testing::TestWithParam<sequence_case> {};

// The payload ends with the header's last byte, so the header has to be accepted without a
// following start code to close it.
TEST_P(sequence_header, GivesItsFields) {
    const sequence_case &c = GetParam();
    const reading r = read(join({mpeg2_pack(), pes2(0xE0, c.payload)}));
    ASSERT_TRUE(r.ok) << r.error.message;
    ASSERT_EQ(r.result.streams.size(), 1u);
    const stream_info &s = r.result.streams[0];
    EXPECT_TRUE(s.header_seen);
    // A sequence header alone means MPEG-1; the sequence extension after it makes the stream
    // MPEG-2.
    EXPECT_EQ(s.kind, c.want.mpeg2 ? codec::mpeg2_video : codec::mpeg1_video);
    expect_video(s.video, c.want);
}

// The same headers cut between two packets at every byte.
TEST_P(sequence_header, GivesTheSameFieldsSplitAcrossPackets) {
    const sequence_case &c = GetParam();
    // The cut starts at 1 and stops before the end, so both packets have payload. The 12 bytes of
    // an MPEG-1 row give 11 cuts, the 22 of an MPEG-2 row give 21, among them cuts inside the
    // start codes and between the header and its extension.
    for (std::size_t cut = 1; cut < c.payload.size(); ++cut) {
        const bytes first(c.payload.begin(), c.payload.begin() + static_cast<std::ptrdiff_t>(cut));
        const bytes second(c.payload.begin() + static_cast<std::ptrdiff_t>(cut), c.payload.end());
        const reading r = read(join({mpeg2_pack(), pes2(0xE0, first), pes2(0xE0, second)}));
        ASSERT_TRUE(r.ok) << r.error.message;
        SCOPED_TRACE("cut after byte " + std::to_string(cut));
        ASSERT_TRUE(r.result.streams[0].header_seen);
        expect_video(r.result.streams[0].video, c.want);
        // A header that is put together from two packets counts once, not once for each packet it
        // touches.
        EXPECT_EQ(r.result.sequence_headers, 1);
    }
}

// A picture start code cut between two packets at each of its bytes (and
// everywhere after the first picture's) starts its unit where it is.
TEST(start_codes_across_packets, StartTheirUnitsWhereTheyAre) {
    // 0x55 is neither 0 nor 1, so the filler cannot become part of a start code, wherever the cut
    // falls.
    const bytes filler(10, 0x55);
    // The layout in bytes: the sequence header at 0 to 11, a picture at 12, filler at 18, the
    // second picture at 28 and filler from 34 to the end at 44.
    const bytes payload = join({sequence_code, {0x16, 0x01, 0x20, 0x13, 0x02, 0xCE, 0xE0, 0xA0}, picture, filler,
                                picture, filler});
    // The sequence header's 12 bytes and the four of the first picture's start code. With no cut
    // before byte 16, that start code stays whole in the first packet, the one given a PTS of 0
    // here.
    const std::size_t first_picture_end = 12 + 4;
    // Reads the payload cut in two at `cut` and returns the units found. The check inside is an
    // EXPECT because gtest's ASSERT macros need a function that returns void.
    const auto units_of = [&](std::size_t cut) {
        const bytes first(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(cut));
        const bytes second(payload.begin() + static_cast<std::ptrdiff_t>(cut), payload.end());
        const reading r = read(join({mpeg2_pack(), packet(0xE0, join({{0x80, 0x80, 0x05, 0x21, 0x00, 0x01, 0x00, 0x01}, first})),
                                     pes2(0xE0, second)}));
        EXPECT_TRUE(r.ok) << r.error.message;
        return r.walk.units;
    };
    // The reference has the same two packets, the second with no payload at all, so that only the
    // place of the cut differs from the readings below.
    const auto whole = units_of(payload.size());
    ASSERT_EQ(whole.size(), 2u);
    // 16 + 6 - 4 + 10 = 28, the position of the second picture's first zero byte, not of the byte
    // that completes its start code.
    EXPECT_EQ(whole[1].position, static_cast<long long>(first_picture_end + picture.size() - 4 + filler.size()));
    // The cuts at 29, 30 and 31 fall inside the second start code. The unit must still begin at
    // 28, in the first packet, though it is recognized only in the second.
    for (std::size_t cut = first_picture_end; cut < payload.size(); ++cut) EXPECT_TRUE(units_of(cut) == whole) << "cut after byte " << cut;
}

// An extension's bits go above those of the sequence header: mpeg2_a is 720 + 2 * 4096 = 8912 wide
// and 576 + 4096 = 4672 high, its rate gets 12 bits above the first 18 and its buffer size 8 above
// the first 10. The frame rate is the code's rate times (n + 1) / (d + 1). In MPEG-1 a rate of 18
// ones means variable, which is why mpeg1_all_ones expects the flag as well as the value.
INSTANTIATE_TEST_SUITE_P(
    reader, sequence_header,
    ::testing::Values(
        // 352x288, aspect 12, 25 Hz, the rate all ones (variable), the
        // buffer all ones.
        sequence_case{"mpeg1_all_ones", join({sequence_code, {0x16, 0x01, 0x20, 0xC3, 0xFF, 0xFF, 0xFF, 0xF8}}),
                      video(352, 288, 12, 3, 25, 1, 0x3FFFF, true, 0x3FF, false, false)},
        sequence_case{"mpeg1_pattern", join({sequence_code, {0xAA, 0xA5, 0x55, 0x58, 0xAA, 0xAA, 0xB5, 0x50}}),
                      video(0xAAA, 0x555, 5, 8, 60, 1, 0x2AAAA, false, 0x2AA, false, false)},
        // Size extensions 2 and 1, rate extension 0xAAA, buffer extension
        // 0xAA, frame_rate_extension n = 1, d = 0: twice 25 Hz.
        sequence_case{"mpeg2_a",
                      join({sequence_code, {0x2D, 0x02, 0x40, 0x33, 0x55, 0x55, 0x6A, 0xA8}, extension_code,
                            {0x14, 0x8B, 0x35, 0x55, 0xAA, 0x20}}),
                      video(720 | 2 << 12, 576 | 1 << 12, 3, 3, 50, 1, 0x15555 | 0xAAALL << 18, false, 0x155 | 0xAA << 10,
                            true, true)},
        // 29.97 Hz with n = 2, d = 30: 30000 * 3 / (1001 * 31).
        sequence_case{"mpeg2_b",
                      join({sequence_code, {0x55, 0x5A, 0xAA, 0x24, 0xAA, 0xAA, 0xB5, 0x50}, extension_code,
                            {0x14, 0x82, 0xCA, 0xAB, 0x55, 0x5E}}),
                      video(0x555 | 1 << 12, 0xAAA | 2 << 12, 2, 4, 90000, 31031, 0x2AAAA | 0x555LL << 18, false,
                            0x2AA | 0x55 << 10, true, false)}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- audio frame headers ----

struct audio_case {
    // One audio stream; where `seen` is false the codec must still be told, but no header may be
    // accepted.
    const char *name;
    bytes stream;
    codec kind;
    bool seen;
    audio_header want;  // compared where `seen`
};

// The AC-3 and LPCM fields keep their defaults, and the test compares those too, so a field filled
// for the wrong codec shows up.
audio_header mpeg_audio(int layer, bool lsf, int index, int mode, int rate, int channels, long long bit_rate) {
    audio_header a;
    a.layer = layer, a.lsf = lsf, a.bitrate_index = index, a.mode = mode;
    a.sample_rate = rate, a.channels = channels, a.bit_rate = bit_rate;
    return a;
}

// Layer, mode and bitrate index stay at their defaults; the rate is given as a number so that the
// table behind the frame-size code is tested and not repeated.
audio_header ac3(int code, int fscod, int rate, int channels, long long bit_rate) {
    audio_header a;
    a.ac3_frame_size_code = code, a.ac3_sample_rate_code = fscod;
    a.sample_rate = rate, a.channels = channels, a.bit_rate = bit_rate;
    return a;
}

// LPCM has no rate field, so the rate follows from the others: 24 * 96000 * 6 = 13824000 bit/s.
audio_header lpcm(int bits, int rate, int channels) {
    audio_header a;
    a.bits_per_sample = bits, a.sample_rate = rate, a.channels = channels;
    a.bit_rate = static_cast<long long>(bits) * rate * channels;
    return a;
}

bytes in_mpeg_audio(const bytes &frame) { return join({mpeg2_pack(), pes2(0xC0, frame)}); }
// AC-3 travels in private stream 1 behind four bytes: the substream number 0x80, the count of
// frames and a two-byte pointer to the first of them.
bytes in_ac3(const bytes &frame) { return join({mpeg2_pack(), pes2(0xBD, join({{0x80, 0x01, 0x00, 0x01}, frame}))}); }
// `header` is the three bytes LPCM adds after the four common ones; the zeros behind it are
// samples.
bytes in_lpcm(const bytes &header) {
    return join({mpeg2_pack(), pes2(0xBD, join({{0xA0, 0x01, 0x00, 0x04}, header, bytes(64, 0)}))});
}

class audio_header_fields : public ::testing::TestWithParam<audio_case> {};

TEST_P(audio_header_fields, GiveTheirFieldsOrNone) {
    const audio_case &c = GetParam();
    const reading r = read(c.stream);
    ASSERT_TRUE(r.ok) << r.error.message;
    ASSERT_EQ(r.result.streams.size(), 1u);
    const stream_info &s = r.result.streams[0];
    EXPECT_EQ(s.kind, c.kind);
    // An ASSERT, because comparing the fields of a header that was not seen would only add
    // misleading failures.
    ASSERT_EQ(s.header_seen, c.seen);
    if (!c.seen) return;
    EXPECT_EQ(s.audio.layer, c.want.layer);
    EXPECT_EQ(s.audio.lsf, c.want.lsf);
    EXPECT_EQ(s.audio.bitrate_index, c.want.bitrate_index);
    EXPECT_EQ(s.audio.mode, c.want.mode);
    EXPECT_EQ(s.audio.ac3_frame_size_code, c.want.ac3_frame_size_code);
    EXPECT_EQ(s.audio.ac3_sample_rate_code, c.want.ac3_sample_rate_code);
    EXPECT_EQ(s.audio.sample_rate, c.want.sample_rate);
    EXPECT_EQ(s.audio.channels, c.want.channels);
    EXPECT_EQ(s.audio.bits_per_sample, c.want.bits_per_sample);
    EXPECT_EQ(s.audio.bit_rate, c.want.bit_rate);
}

// Bytes after the frame header that hold no 0xFF, so that no second sync word can begin in them
// and stand in for a refused header.
const bytes tail = {0x55, 0x55, 0x55, 0x55};

// In 0xE4 the high four bits are the bitrate index 14 and the next two the sample rate index 1, so
// 384 kbit/s at 48 kHz. In AC-3 the fifth byte holds two bits of sample rate code and six of
// frame-size code: 0x41 is 01 000001, 44.1 kHz with code 1. The LFE bit moves with the channel
// mode, since the mix level fields before it are there only in some modes. In LPCM 0x95 is 10 01 0
// 101: 24 bits, 96 kHz and 5 + 1 channels.
INSTANTIATE_TEST_SUITE_P(
    reader, audio_header_fields,
    ::testing::Values(
        audio_case{"layer2_384k_48k_mono", in_mpeg_audio(join({{0xFF, 0xFD, 0xE4, 0xC0}, tail})), codec::mpeg_audio, true,
                   mpeg_audio(2, false, 14, 3, 48000, 1, 384000)},
        audio_case{"layer1_416k_44k", in_mpeg_audio(join({{0xFF, 0xFF, 0xD0, 0x00}, tail})), codec::mpeg_audio, true,
                   mpeg_audio(1, false, 13, 0, 44100, 2, 416000)},
        audio_case{"mpeg2_layer3_64k_22k_joint", in_mpeg_audio(join({{0xFF, 0xF3, 0x80, 0x40}, tail})), codec::mpeg_audio,
                   true, mpeg_audio(3, true, 8, 1, 22050, 2, 64000)},
        audio_case{"mpeg25_layer3_40k_8k_dual", in_mpeg_audio(join({{0xFF, 0xE3, 0x58, 0x80}, tail})), codec::mpeg_audio,
                   true, mpeg_audio(3, true, 5, 2, 8000, 2, 40000)},
        audio_case{"bitrate_index_15", in_mpeg_audio(join({{0xFF, 0xFD, 0xF4, 0x00}, tail})), codec::mpeg_audio, false, {}},
        audio_case{"sample_rate_index_3", in_mpeg_audio(join({{0xFF, 0xFD, 0x8C, 0x00}, tail})), codec::mpeg_audio, false, {}},
        audio_case{"reserved_version", in_mpeg_audio(join({{0xFF, 0xED, 0x80, 0x00}, tail})), codec::mpeg_audio, false, {}},
        // The last frame-size code, 3/2 with LFE.
        audio_case{"ac3_code_37_5_1", in_ac3({0x0B, 0x77, 0x12, 0x34, 0x25, 0x40, 0xED, 0x00}), codec::ac3, true,
                   ac3(37, 0, 48000, 6, 640000)},
        // Stereo (a surround mode field before LFE) at 44.1 kHz.
        audio_case{"ac3_code_1_44k_2_1", in_ac3({0x0B, 0x77, 0x12, 0x34, 0x41, 0x40, 0x4C, 0x00}), codec::ac3, true,
                   ac3(1, 1, 44100, 3, 32000)},
        audio_case{"ac3_code_36_32k_mono", in_ac3({0x0B, 0x77, 0x12, 0x34, 0xA4, 0x40, 0x20, 0x00}), codec::ac3, true,
                   ac3(36, 2, 32000, 1, 640000)},
        audio_case{"ac3_code_38", in_ac3({0x0B, 0x77, 0x12, 0x34, 0x26, 0x40, 0x48, 0x00}), codec::ac3, false, {}},
        audio_case{"ac3_code_63", in_ac3({0x0B, 0x77, 0x12, 0x34, 0x3F, 0x40, 0x48, 0x00}), codec::ac3, false, {}},
        audio_case{"ac3_fscod_3", in_ac3({0x0B, 0x77, 0x12, 0x34, 0xC4, 0x40, 0x48, 0x00}), codec::ac3, false, {}},
        audio_case{"lpcm_24_96k_6", in_lpcm({0x00, 0x95, 0x80}), codec::lpcm, true, lpcm(24, 96000, 6)},
        audio_case{"lpcm_16_32k_1", in_lpcm({0x00, 0x30, 0x80}), codec::lpcm, true, lpcm(16, 32000, 1)},
        audio_case{"lpcm_reserved_quantization", in_lpcm({0x00, 0xC1, 0x80}), codec::lpcm, false, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- buffer bounds ----

struct bound_case {
    // A stream built of packets with known declarations; the bounds are in bytes.
    const char *name;
    bytes stream;
    std::vector<long long> bounds;  // each payload's bound in force, in stream order
};

// B9: all video, scale 1024, 0x1555; B8: all audio, scale 128, 0x0AAA;
// BD: private stream 1, scale 1024, 58.
const bytes all_streams_header = packet(0xBB, {0xD5, 0x55, 0x55, 0xA8, 0xF5, 0x7F, 0xB9, 0xF5, 0x55, 0xB8, 0xCA, 0xAA,
                                               0xBD, 0xE0, 0x3A});
// E0 alone, scale 1024, 0x0AAA.
const bytes video_only_header = packet(0xBB, {0xAA, 0xAA, 0xAB, 0x54, 0xEA, 0x7F, 0xE0, 0xEA, 0xAA});
// A PTS of 0 is not five zero bytes: it has its prefix 0010 and a marker bit in the first, third
// and fifth byte.
const bytes pts_0 = {0x21, 0x00, 0x01, 0x00, 0x01};

class buffer_bound : public ::testing::TestWithParam<bound_case> {};

// The bound is checked at each payload and not only at the end, because a packet can change it in
// the middle of a stream.
TEST_P(buffer_bound, ComesFromWhereTheStreamDeclaresIt) {
    const bound_case &c = GetParam();
    const reading r = read(c.stream);
    ASSERT_TRUE(r.ok) << r.error.message;
    std::vector<long long> bounds;
    for (const auto &d : r.walk.data_events) bounds.push_back(d.buffer_bound);
    EXPECT_EQ(bounds, c.bounds);
    // A stream's own field is the bound of its last payload.
    for (std::size_t i = 0; i < r.result.streams.size(); ++i) {
        // No declared bound reads as 0, so the search starts from -1, which a stream without any
        // payload event would then fail on.
        long long last = -1;
        for (const auto &d : r.walk.data_events)
            if (d.stream == i) last = d.buffer_bound;
        EXPECT_EQ(r.result.streams[i].buffer_bound, last) << "stream " << i;
    }
}

// A P-STD field is 01, a scale bit and 13 bits of size: 0x7AAA is 01 1 and 0x1AAA in units of 1024
// bytes, 0x4555 is 01 0 and 0x0555 in units of 128. Optional fields before it must be skipped by
// their lengths, so the header lengths are 5 + 1 + 16 + 2 + 2 = 26 with private data and counter,
// and 5 + 6 + 3 + 1 + 2 = 17 with ESCR and ES rate.
INSTANTIATE_TEST_SUITE_P(
    reader, buffer_bound,
    ::testing::Values(
        bound_case{"system_header_groups_and_private_stream_1",
                   join({mpeg2_pack(), all_streams_header, pes2(0xE0, {0}), pes2(0xE1, {0}), pes2(0xC0, {0}),
                         pes2(0xBD, {0x80, 0x01, 0x00, 0x01, 0}), pes2(0xBD, {0xA0, 0x01, 0x00, 0x04, 0x00, 0x00, 0x80, 0})}),
                   {0x1555 * 1024, 0x1555 * 1024, 0x0AAA * 128, 58 * 1024, 58 * 1024}},
        bound_case{"system_header_one_stream",
                   join({mpeg2_pack(), video_only_header, pes2(0xE0, {0}), pes2(0xE1, {0}), pes2(0xC0, {0})}),
                   {0x0AAA * 1024, 0, 0}},
        // The P-STD fields of a packet replace the system header's from
        // that packet on.
        bound_case{"pstd_after_pts",
                   join({mpeg2_pack(), video_only_header, pes2(0xE0, {0}),
                         packet(0xE0, join({{0x80, 0x81, 0x08}, pts_0, {0x10, 0x7A, 0xAA, 0}})), pes2(0xE0, {0})}),
                   {0x0AAA * 1024, 0x1AAA * 1024, 0x1AAA * 1024}},
        bound_case{"pstd_after_private_data_and_counter",
                   join({mpeg2_pack(),
                         packet(0xE0, join({{0x80, 0x81, 26}, pts_0, {0xB0}, bytes(16, 0), {0x80, 0x80, 0x45, 0x55, 0}}))}),
                   {0x0555 * 128}},
        bound_case{"pstd_after_escr_and_es_rate",
                   join({mpeg2_pack(), packet(0xE0, join({{0x80, 0xB1, 17}, pts_0, {0x04, 0x00, 0x04, 0x00, 0x04, 0x01},
                                                          {0x80, 0x00, 0x01}, {0x10, 0x7A, 0xAA, 0}}))}),
                   {0x1AAA * 1024}},
        bound_case{"mpeg1_std_field", join({mpeg1_pack(), packet(0xC0, {0xFF, 0x6A, 0xBC, 0x0F, 0})}), {0x0ABC * 1024}},
        bound_case{"none_declared", join({mpeg2_pack(), pes2(0xE0, {0}), pes2(0xC0, {0})}), {0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

// The replay judges overflows against the bound in force, and none where
// there is no bound.
TEST(buffer_bound_replay, TakesTheReadersBound) {
    // Streams are numbered in the order they first appear, so 0xC0 is stream 1 here, between the
    // two video streams.
    const bytes stream = join({mpeg2_pack(), all_streams_header, pes2(0xE0, {0}), pes2(0xC0, {0}), pes2(0xE1, {0})});
    memory_source source(stream.data(), stream.size());
    probe_result result;
    read_error error;
    delivery_replay replay;
    ASSERT_TRUE(read_program_stream(source, result, error, &replay)) << error.message;
    ASSERT_EQ(replay.streams().size(), 3u);
    // The replay learns the bound from the events of the walk, the result from the reader itself;
    // the two have to end up the same.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(replay.streams()[i].buffer_bound, result.streams[i].buffer_bound);
    // A fixed number as well, since the comparison above would also hold if both sides had missed
    // the declaration.
    EXPECT_EQ(replay.streams()[1].buffer_bound, 0x0AAA * 128);
}

// ---- the codec of a video stream, by the order of its units ----

struct codec_case {
    // The start codes of a video stream in their order, and the codec they must lead to.
    const char *name;
    std::vector<int> codes;  // the start codes' values, each followed by a byte of 0x80
    codec kind;
};

class video_codec : public ::testing::TestWithParam<codec_case> {};

TEST_P(video_codec, IsToldByItsUnitsOrder) {
    bytes payload;
    // The 0x80 gives each unit one byte of content that cannot be mistaken for part of the next
    // start code.
    for (const int code : GetParam().codes) payload = join({payload, start_code(static_cast<std::uint8_t>(code)), {0x80}});
    const reading r = read(join({mpeg2_pack(), pes2(0xE0, payload)}));
    ASSERT_TRUE(r.ok) << r.error.message;
    ASSERT_EQ(r.result.streams.size(), 1u);
    EXPECT_EQ(r.result.streams[0].kind, GetParam().kind);
}

// H.264 keeps its unit type in the low five bits, so 0x67 and 0x27 are both type 7, a parameter
// set. HEVC has it one bit higher: 0x40 >> 1 = 32. The values 0x01 to 0xAF are also MPEG slice
// codes, so one value proves little and the order decides: 0x07, 0x08 could be two H.264 parameter
// sets, but 0x09, 0x0A after them are rising slice rows. Where nothing else is proved the stream
// stays mpeg1_video, as with two parameter sets that no picture follows.
INSTANTIATE_TEST_SUITE_P(
    table, video_codec,
    ::testing::Values(codec_case{"h264", {0x09, 0x67, 0x68, 0x06, 0x65}, codec::h264},
                      codec_case{"h264_idr_after_pps", {0x27, 0x28, 0x25}, codec::h264},
                      codec_case{"hevc", {0x46, 0x40, 0x42, 0x44, 0x4E}, codec::hevc},
                      codec_case{"vc1", {0x0F, 0x0E, 0x0D}, codec::vc1},
                      codec_case{"mpeg4_vos", {0xB0, 0xB5, 0x00, 0x20}, codec::mpeg4_video},
                      codec_case{"mpeg4_vop", {0x20, 0xB6}, codec::mpeg4_video},
                      // MPEG-2 cut inside a picture: slices in rising rows, no parameter sets.
                      codec_case{"mpeg2_slices", {0x07, 0x08, 0x09, 0x0A}, codec::mpeg1_video},
                      codec_case{"mpeg2_new_picture", {0x07, 0x08, 0x00, 0x01}, codec::mpeg1_video},
                      codec_case{"two_parameter_sets_alone", {0x67, 0x68}, codec::mpeg1_video}),
    [](const ::testing::TestParamInfo<codec_case> &i) { return std::string(i.param.name); });

}  // namespace
