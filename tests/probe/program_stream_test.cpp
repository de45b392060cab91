// The program-stream reader on streams real multiplexers made (in
// VETRO_PROBE_MEDIA) and on those streams damaged, cut or wrapped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "probe_media.h"
#include "program_stream.h"
#include "stream_builder.h"
#include "walk_recorder.h"

namespace {

using namespace program_stream;
using bytes = std::vector<std::uint8_t>;
using stream_builder::as_cdxa;

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// The offset of the n-th pack header (0 first), counting 2324-byte packs.
std::size_t pack_at(std::size_t n) { return n * 2324; }

class media_test : public ::testing::Test {
protected:
    void SetUp() override {
        vcd = media("ffmpeg_vcd.mpg");
        svcd = media("ffmpeg_svcd.mpg");
        ASSERT_GT(vcd.size(), 100000u) << "VETRO_PROBE_MEDIA has no ffmpeg_vcd.mpg";
        ASSERT_GT(svcd.size(), 100000u);
        ASSERT_EQ(vcd.size() % 2324, 0u);
    }
    bytes vcd, svcd;
};

void expect_same_streams(const probe_result &a, const probe_result &b) {
    ASSERT_EQ(a.streams.size(), b.streams.size());
    for (std::size_t i = 0; i < a.streams.size(); ++i) {
        EXPECT_EQ(a.streams[i].id, b.streams[i].id);
        EXPECT_EQ(a.streams[i].payload_bytes, b.streams[i].payload_bytes);
        EXPECT_EQ(a.streams[i].units, b.streams[i].units);
        EXPECT_EQ(a.streams[i].first_pts, b.streams[i].first_pts);
        EXPECT_EQ(a.streams[i].last_pts, b.streams[i].last_pts);
    }
    EXPECT_EQ(a.packs, b.packs);
    EXPECT_EQ(a.first_scr, b.first_scr);
    EXPECT_EQ(a.last_scr, b.last_scr);
}

TEST_F(media_test, ReadsVcdHeadersAndUnits) {
    const reading r = read(vcd);
    ASSERT_TRUE(r.ok) << r.error.message;
    EXPECT_FALSE(r.result.mpeg2_packs);
    EXPECT_EQ(r.result.first_mux_rate, 3528);
    EXPECT_EQ(r.result.pack_size, 2324);
    EXPECT_EQ(r.result.packs, static_cast<long long>(vcd.size() / 2324) - r.result.zero_sectors);
    const stream_info *video = r.result.first_video();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->video.width, 352);
    EXPECT_EQ(video->video.height, 288);
    EXPECT_EQ(video->video.bit_rate_units * 400, 1150000);
    EXPECT_EQ(video->units, 75);  // three seconds at 25 frames
    const stream_info *audio = r.result.first_audio();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->audio.layer, 2);
    EXPECT_EQ(audio->audio.bitrate_index, 11);
    EXPECT_EQ(audio->audio.sample_rate, 44100);
    // 1152 samples a frame: as many frames as the payload holds.
    EXPECT_EQ(audio->units, audio->payload_bytes / 731);
    EXPECT_FALSE(r.result.cut);
}

TEST_F(media_test, CutInsideAPackReadsUpToTheCut) {
    const std::size_t cut = pack_at(100) + 1000;
    const reading r = read(bytes(vcd.begin(), vcd.begin() + static_cast<std::ptrdiff_t>(cut)));
    ASSERT_TRUE(r.ok) << r.error.message;
    EXPECT_TRUE(r.result.cut);
    EXPECT_EQ(r.result.packs, 101);
    ASSERT_FALSE(r.result.oddities.empty());
    EXPECT_TRUE(contains(r.result.oddities.back(), "ends inside a packet that starts at byte offset")) << r.result.oddities.back();
}

TEST_F(media_test, CutInsideTheFirstPacketIsAnError) {
    const reading r = read(bytes(vcd.begin(), vcd.begin() + 100));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(contains(r.error.message, "byte offset")) << r.error.message;
}

// Zero sectors, as a rip leaves them where it could not read or a VCD
// multiplexer pads with: after the first pack (no pack size known yet),
// between two packs, at the end. They are counted in the stream's own
// sectors, and every pack keeps its size.
struct blank_case {
    const char *name;
    const char *file;
    std::size_t sector;
    std::size_t before_pack;  // past the last: at the end
    std::size_t count;
};

class blank_sectors : public ::testing::TestWithParam<blank_case> {};

TEST_P(blank_sectors, AreCountedInTheStreamsOwnSectors) {
    const blank_case &c = GetParam();
    const bytes file = media(c.file);
    ASSERT_GT(file.size(), 100000u) << "VETRO_PROBE_MEDIA has no " << c.file;
    const reading plain = read(file);
    bytes padded = file;
    const std::size_t at = std::min(c.before_pack * c.sector, padded.size());
    padded.insert(padded.begin() + static_cast<std::ptrdiff_t>(at), c.count * c.sector, 0);
    const reading r = read(padded);
    ASSERT_TRUE(r.ok) << r.error.message;
    EXPECT_EQ(r.result.zero_sectors, plain.result.zero_sectors + static_cast<long long>(c.count));
    EXPECT_EQ(r.result.sector_bytes, static_cast<long long>(c.sector));
    EXPECT_EQ(r.result.pack_size, static_cast<long long>(c.sector));
    EXPECT_FALSE(r.result.pack_size_varies) << r.result.min_pack_size << " to " << r.result.max_pack_size;
    EXPECT_FALSE(r.result.cut);
    const auto run = std::find_if(r.result.blank.begin(), r.result.blank.end(),
                                  [&](const blank_run &b) { return b.offset == static_cast<long long>(at); });
    ASSERT_NE(run, r.result.blank.end());
    EXPECT_EQ(run->sectors, static_cast<long long>(c.count));
    expect_same_streams(plain.result, r.result);
}

INSTANTIATE_TEST_SUITE_P(reader, blank_sectors,
                         ::testing::Values(blank_case{"vcd_between", "ffmpeg_vcd.mpg", 2324, 5, 2},
                                           blank_case{"vcd_after_the_first", "ffmpeg_vcd.mpg", 2324, 1, 1},
                                           blank_case{"dvd_between", "ffmpeg_dvd.vob", 2048, 50, 4},
                                           blank_case{"dvd_after_the_first", "ffmpeg_dvd.vob", 2048, 1, 3},
                                           blank_case{"dvd_at_the_end", "ffmpeg_dvd.vob", 2048, 1u << 30, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

// A file cut with head -c: where it ends and what is missing, and the pack
// cut short counted as no pack size. A cut at a sector's end is no cut.
struct cut_case {
    const char *name;
    const char *file;
    std::size_t sector;
    std::size_t kept;         // bytes of pack 100
    bool zeros;               // those bytes are zeros: a blank sector cut short
    cut_place place;
    long long missing;        // of the piece cut: -1 its length is not there, 0 to its pack's end
};

class cut_files : public ::testing::TestWithParam<cut_case> {};

TEST_P(cut_files, SayWhereTheyEndAndWhatIsMissing) {
    const cut_case &c = GetParam();
    const bytes file = media(c.file);
    ASSERT_GT(file.size(), 101 * c.sector) << "VETRO_PROBE_MEDIA has no " << c.file;
    const std::size_t pack = 100 * c.sector, end = pack + c.kept;
    bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(end));
    if (c.zeros) std::fill(cut.begin() + static_cast<std::ptrdiff_t>(pack), cut.end(), 0);
    const reading r = read(cut);
    ASSERT_TRUE(r.ok) << r.error.message;
    EXPECT_EQ(r.result.cut, c.place != cut_place::none);
    EXPECT_EQ(r.result.cut_in, c.place);
    EXPECT_EQ(r.result.pack_size, static_cast<long long>(c.sector));
    EXPECT_FALSE(r.result.pack_size_varies) << r.result.min_pack_size << " to " << r.result.max_pack_size;
    if (c.place == cut_place::none) return;
    EXPECT_EQ(r.result.cut_offset, static_cast<long long>(end));
    EXPECT_EQ(r.result.cut_pack, c.zeros ? -1 : static_cast<long long>(pack));
    if (c.missing == 0)
        EXPECT_EQ(r.result.cut_offset + r.result.cut_missing, static_cast<long long>(pack + c.sector));
    else
        EXPECT_EQ(r.result.cut_missing, c.missing);
}

INSTANTIATE_TEST_SUITE_P(
    reader, cut_files,
    ::testing::Values(cut_case{"dvd_in_the_pack_header", "ffmpeg_dvd.vob", 2048, 5, false, cut_place::pack_header, 9},
                      cut_case{"dvd_in_a_payload", "ffmpeg_dvd.vob", 2048, 1000, false, cut_place::packet, 0},
                      cut_case{"dvd_at_a_sectors_end", "ffmpeg_dvd.vob", 2048, 0, false, cut_place::none, 0},
                      cut_case{"dvd_in_a_blank_sector", "ffmpeg_dvd.vob", 2048, 1000, true, cut_place::blank_sector, 0},
                      // 12 bytes of header, and 2 of the start code after it.
                      cut_case{"vcd_before_the_first_packet", "ffmpeg_vcd.mpg", 2324, 14, false, cut_place::pack_header, 2},
                      cut_case{"vcd_before_a_packets_length", "ffmpeg_vcd.mpg", 2324, 16, false, cut_place::packet, -1},
                      cut_case{"vcd_in_a_payload", "ffmpeg_vcd.mpg", 2324, 1000, false, cut_place::packet, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(media_test, GarbageInsideNamesItsOffset) {
    bytes damaged = vcd;
    damaged[pack_at(7)] = 0x12;
    const reading r = read(damaged);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.offset, static_cast<long long>(pack_at(7)));
    EXPECT_TRUE(contains(r.error.message, "at byte offset " + std::to_string(pack_at(7)))) << r.error.message;
}

TEST_F(media_test, ScrambledPacketIsNamed) {
    bytes scrambled = svcd;
    // The first video packet's PES header: 00 00 01 E0, length, then '10' and the scrambling bits.
    std::size_t at = 0;
    for (std::size_t i = 0; i + 7 < scrambled.size(); ++i)
        if (scrambled[i] == 0 && scrambled[i + 1] == 0 && scrambled[i + 2] == 1 && scrambled[i + 3] == 0xE0) {
            at = i;
            break;
        }
    ASSERT_GT(at, 0u);
    scrambled[at + 6] |= 0x10;
    const reading r = read(scrambled);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(contains(r.error.message, "scrambled")) << r.error.message;
    EXPECT_EQ(r.error.offset, static_cast<long long>(at));
}

TEST_F(media_test, CdxaSectorsReadAsTheStreamItself) {
    const reading plain = read(vcd);
    const reading r = read(as_cdxa(vcd));
    ASSERT_TRUE(r.ok) << r.error.message;
    EXPECT_TRUE(r.result.cdxa);
    expect_same_streams(plain.result, r.result);
    EXPECT_EQ(r.result.pack_size, 2324);

    bytes broken = as_cdxa(vcd);
    broken[44 + 2352 * 3 + 1] = 0;  // the fourth sector's sync pattern
    const reading b = read(broken);
    EXPECT_FALSE(b.ok);
    EXPECT_TRUE(contains(b.error.message, "sync pattern")) << b.error.message;
}

// RIFF pads a chunk of odd size to a whole word: the data chunk comes
// after the pad byte, and a pad byte the file lacks is a chunk cut short.
TEST_F(media_test, CdxaChunksOfOddSizeArePadded) {
    using stream_builder::chunk;
    using stream_builder::join;
    const reading plain = read(as_cdxa(vcd));
    const reading r = read(as_cdxa(vcd, join({chunk("LIST", bytes(5, 'x')), chunk("fmt ", bytes(16, 0)),
                                               chunk("JUNK", bytes(1, 0xFF))})));
    ASSERT_TRUE(r.ok) << r.error.message;
    EXPECT_TRUE(r.result.cdxa);
    expect_same_streams(plain.result, r.result);

    const bytes unpadded = join({{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'C', 'D', 'X', 'A', 'L', 'I', 'S', 'T', 7, 0, 0, 0},
                                 bytes(7, 'x')});
    const reading cut = read(unpadded);
    EXPECT_FALSE(cut.ok);
    EXPECT_EQ(cut.error.message, "the CDXA chunk at byte offset 12 runs past the end of the file");
}

// A named file is read in blocks, the bytes left of one carried into the
// next: a stream of many blocks, cut inside its last pack, reads from the
// file as it does from memory.
TEST_F(media_test, FileReadsAsMemoryAcrossItsBlocks) {
    bytes big;
    while (big.size() < (std::size_t{9} << 20)) big.insert(big.end(), svcd.begin(), svcd.end());
    big.resize(big.size() - 1000);
    const std::string path = testing::TempDir() + "vetro_read_ahead.mpg";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(big.data()), static_cast<std::streamsize>(big.size()));
    }
    reading from_file;
    {
        file_source source;
        std::string error;
        ASSERT_TRUE(source.open(path, error)) << error;
        from_file.ok = read_program_stream(source, from_file.result, from_file.error);
    }
    std::remove(path.c_str());
    const reading from_memory = read(big);
    ASSERT_TRUE(from_memory.ok) << from_memory.error.message;
    ASSERT_TRUE(from_file.ok) << from_file.error.message;
    expect_same_streams(from_memory.result, from_file.result);
    EXPECT_EQ(from_file.result.bytes, from_memory.result.bytes);
    EXPECT_TRUE(from_file.result.cut);
    EXPECT_EQ(from_file.result.cut_offset, from_memory.result.cut_offset);
    EXPECT_EQ(from_file.result.oddities, from_memory.result.oddities);
}

struct bad_input {
    const char *name;
    bytes data;
    const char *message;
};

bytes repeated(std::initializer_list<std::uint8_t> head, std::size_t size) {
    bytes b(size, 0x5A);
    std::copy(head.begin(), head.end(), b.begin());
    return b;
}

bytes transport_stream() {
    bytes b(188 * 4, 0xFF);
    for (std::size_t i = 0; i < b.size(); i += 188) b[i] = 0x47;
    return b;
}

class bad_inputs : public ::testing::TestWithParam<bad_input> {};

TEST_P(bad_inputs, AreRefusedWithTheReason) {
    const reading r = read(GetParam().data);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(contains(r.error.message, GetParam().message)) << r.error.message;
}

INSTANTIATE_TEST_SUITE_P(
    reader, bad_inputs,
    ::testing::Values(
        bad_input{"empty", {}, "the input is empty"},
        bad_input{"garbage", repeated({'h', 'e', 'l', 'l', 'o'}, 4000), "no pack header at byte offset 0"},
        bad_input{"transport", transport_stream(), "a transport stream"},
        bad_input{"video_es", repeated({0, 0, 1, 0xB3, 0x16, 0x01, 0x20}, 500), "video elementary stream"},
        bad_input{"audio_es", repeated({0xFF, 0xFD, 0x90, 0x04}, 500), "audio elementary stream"},
        bad_input{"pes_first", repeated({0, 0, 1, 0xE0, 0x00, 0x10}, 500), "without a pack header"},
        bad_input{"riff_wave", repeated({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, 100), "not CDXA"},
        bad_input{"pack_only_zeros_after", repeated({0, 0, 1, 0xBA, 0x21, 0, 1, 0, 1, 0x80, 0x1B, 0x91, 0, 0, 0, 7}, 40),
                  "at byte offset 15"},
        // A packet whose length runs past the end of a 30-byte input.
        bad_input{"length_past_end",
                  repeated({0, 0, 1, 0xBA, 0x21, 0, 1, 0, 1, 0x80, 0x1B, 0x91, 0, 0, 1, 0xE0, 0x07, 0xD0}, 30),
                  "ends inside a packet that starts at byte offset 12"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The replay's arithmetic on one pack: 100 bytes from byte 100 on, at a
// mux rate of 50 units (2500 bytes a second, 10800 ticks a byte). The last
// byte, at offset 199, has arrived at (199 - 8) * 10800 ticks.
struct lateness_case {
    long long decode;
    long long late;
};

class replay_arithmetic : public ::testing::TestWithParam<lateness_case> {};

TEST_P(replay_arithmetic, LateWhenTheLastByteArrivesAfterTheDecodeTime) {
    constexpr long long last_byte = (199 - 8) * 10800;
    delivery_replay replay;
    replay.pack(0, 0, 50, 0);
    replay.data(0, 100, 0, 100, 4096);
    replay.unit(0, 0, last_byte + GetParam().decode);
    replay.end();
    ASSERT_EQ(replay.streams().size(), 1u);
    EXPECT_EQ(replay.streams()[0].late_units, GetParam().late);
    EXPECT_EQ(replay.streams()[0].late_after_startup, 0);  // decoded within the first second
    // All 100 bytes are held at once only when none leaves before the last comes.
    EXPECT_EQ(replay.streams()[0].max_fullness == 100, GetParam().decode >= 0);
    EXPECT_EQ(replay.streams()[0].overflows, 0);
}

// Time stamps are 90 kHz, so a byte within one of their ticks is in time.
INSTANTIATE_TEST_SUITE_P(replay, replay_arithmetic,
                         ::testing::Values(lateness_case{0, 0}, lateness_case{-300, 0}, lateness_case{-301, 1},
                                           lateness_case{-5400000, 1}));

TEST(replay, OverflowsAndLateUnitsPastTheFirstSecondAreCounted) {
    constexpr long long second = 27000000;
    delivery_replay replay;
    replay.pack(0, 0, 50, 0);
    replay.data(0, 20, 0, 100, 60);               // 100 bytes for a 60-byte buffer
    replay.unit(0, 0, second * 12 / 10);          // in time, held until 1.2 s: an overflow
    replay.pack(200, 2 * second, 50, 1);
    replay.data(0, 220, 100, 50, 60);
    replay.unit(0, 100, second * 15 / 10);        // its bytes come at 2 s, for 1.5 s
    replay.end();
    const stream_delivery &d = replay.streams()[0];
    EXPECT_EQ(d.units, 2);
    EXPECT_EQ(d.overflows, 1);
    EXPECT_EQ(d.max_fullness, 100);
    EXPECT_EQ(d.late_units, 1);
    EXPECT_EQ(d.late_after_startup, 1);
    EXPECT_DOUBLE_EQ(d.first_late_after_startup_seconds, 1.5);
}

// Replays do not hear stamps: a walk of replays alone is spared them, and
// one with a listener that does hear them still tells it every one.
TEST_F(media_test, StampsGoOnlyToListenersThatHearThem) {
    delivery_replay by_scr, by_disc(75);
    EXPECT_FALSE(walk_fanout({&by_scr, &by_disc}).hears_stamps());
    const reading alone = read(vcd);
    const reading beside = read(vcd, &by_scr);
    ASSERT_TRUE(alone.ok && beside.ok);
    EXPECT_FALSE(alone.walk.stamp_events.empty());
    EXPECT_EQ(beside.walk.stamp_events, alone.walk.stamp_events);
}

TEST_F(media_test, ReplayOfTheTargetsDefaultsHasNoLateUnits) {
    delivery_replay by_scr, by_disc(75);
    walk_fanout both({&by_scr, &by_disc});
    const reading r = read(vcd, &both);
    ASSERT_TRUE(r.ok) << r.error.message;
    const probe_result &result = r.result;
    ASSERT_EQ(by_scr.streams().size(), result.streams.size());
    for (std::size_t i = 0; i < result.streams.size(); ++i) {
        EXPECT_EQ(by_scr.streams()[i].units, result.streams[i].units);
        EXPECT_EQ(by_scr.streams()[i].late_units, 0);
        EXPECT_EQ(by_scr.streams()[i].overflows, 0);
        EXPECT_LE(by_scr.streams()[i].max_fullness, by_scr.streams()[i].buffer_bound);
        EXPECT_EQ(by_disc.streams()[i].units, result.streams[i].units);
    }
}

// Joined files: each part on its own clock, replayed afresh, as clean as
// the parts are alone.
TEST_F(media_test, JoinedFilesAreReadAsParts) {
    const reading one = read(vcd);
    bytes joined = vcd;
    joined.insert(joined.end(), vcd.begin(), vcd.end());
    delivery_replay replay;
    const reading r = read(joined, &replay);
    ASSERT_TRUE(r.ok) << r.error.message;
    const probe_result &result = r.result;
    ASSERT_EQ(result.part_count, 2);
    ASSERT_EQ(result.parts.size(), 2u);
    EXPECT_EQ(result.parts[1].offset, static_cast<long long>(vcd.size()));
    EXPECT_EQ(result.parts[1].why, part::scr_back);
    ASSERT_EQ(r.walk.part_starts.size(), 1u);
    EXPECT_EQ(r.walk.part_starts[0].offset, static_cast<long long>(vcd.size()));
    EXPECT_EQ(r.walk.part_starts[0].why, part::scr_back);
    EXPECT_FALSE(r.walk.part_starts[0].cell_restart);
    EXPECT_EQ(r.walk.packs[r.walk.packs.size() / 2].offset, r.walk.part_starts[0].offset) << "told before the pack";
    EXPECT_DOUBLE_EQ(result.duration_seconds(), 2 * one.result.duration_seconds());
    EXPECT_NEAR(result.measured_mux_rate_bit_s(), one.result.measured_mux_rate_bit_s(), 1e-6 * one.result.measured_mux_rate_bit_s());
    for (std::size_t i = 0; i < result.streams.size(); ++i) {
        EXPECT_EQ(result.streams[i].units, 2 * one.result.streams[i].units);
        EXPECT_EQ(replay.streams()[i].units, result.streams[i].units);
        EXPECT_EQ(replay.streams()[i].late_units, 0);
        EXPECT_EQ(replay.streams()[i].overflows, 0);
    }
}

// A lost start is read from the first pack header, and the bytes skipped
// are named; so is each piece of a file split in pieces, whose audio has not
// lost a sync it never had.
TEST_F(media_test, PiecesAreReadFromTheirFirstPackHeader) {
    const bytes dvd = media("ffmpeg_dvd.vob");
    ASSERT_GT(dvd.size(), 300000u);
    for (const bytes *file : {static_cast<const bytes *>(&vcd), &dvd}) {
        for (std::size_t at = 0; at < file->size(); at += 100000) {
            const std::size_t end = std::min(file->size(), at + 100000);
            const reading r = read(bytes(file->begin() + static_cast<std::ptrdiff_t>(at),
                                         file->begin() + static_cast<std::ptrdiff_t>(end)));
            ASSERT_TRUE(r.ok) << "the piece at " << at << ": " << r.error.message;
            EXPECT_LT(r.result.skipped_start, 2324);
            EXPECT_EQ(r.result.skipped_start > 0, !r.result.oddities.empty() &&
                                                      contains(r.result.oddities.front(), " skipped, the first is at byte offset " +
                                                                                              std::to_string(r.result.skipped_start)));
            for (const std::string &o : r.result.oddities) EXPECT_FALSE(contains(o, "lost its frame sync")) << o;
        }
    }
    // Inside the zeros a VCD multiplexer writes after an audio packet.
    std::size_t zeros = 0;
    for (std::size_t i = 0; i + 6 < vcd.size() && zeros == 0; ++i)
        if (vcd[i] == 0 && vcd[i + 1] == 0 && vcd[i + 2] == 1 && vcd[i + 3] == 0xC0) {
            const std::size_t end = i + 6 + ((static_cast<std::size_t>(vcd[i + 4]) << 8) | vcd[i + 5]);
            if (end + 20 < vcd.size() && std::all_of(vcd.begin() + static_cast<std::ptrdiff_t>(end),
                                                     vcd.begin() + static_cast<std::ptrdiff_t>(end + 20),
                                                     [](std::uint8_t b) { return b == 0; }))
                zeros = end + 5;
        }
    ASSERT_GT(zeros, 0u);
    const reading r = read(bytes(vcd.begin() + static_cast<std::ptrdiff_t>(zeros), vcd.end()));
    ASSERT_TRUE(r.ok) << r.error.message;
    EXPECT_TRUE(contains(r.result.oddities.front(), "15 zero bytes skipped")) << r.result.oddities.front();
    // Bytes before the first pack that are no program stream: the offset is where they are.
    bytes cut(dvd.begin() + 1000, dvd.end());
    cut.erase(cut.begin() + 48, cut.end());
    const reading short_piece = read(cut);
    EXPECT_FALSE(short_piece.ok);
}

// Told a title's cell starts before the walk, the reader takes an SCR that
// goes back at one as a cell restart, and one that goes back elsewhere as
// the fault it is; the part says which.
TEST_F(media_test, AnScrThatGoesBackAtACellStartIsACellRestart) {
    bytes three = vcd;
    for (int i = 0; i < 2; ++i) three.insert(three.end(), vcd.begin(), vcd.end());
    const std::uint64_t second = vcd.size(), third = 2 * vcd.size();
    struct case_ {
        std::vector<std::uint64_t> cells;
        long long restarts, first, backwards;
    };
    for (const case_ &c : {case_{{}, 0, -1, 2}, case_{{second}, 1, static_cast<long long>(second), 1},
                           case_{{1, second, third}, 2, static_cast<long long>(second), 0}}) {
        memory_source source(three.data(), three.size());
        const reading r = read_from(source, c.cells);
        ASSERT_TRUE(r.ok) << r.error.message;
        EXPECT_EQ(r.result.cell_restarts, c.restarts);
        EXPECT_EQ(r.result.first_cell_restart, c.first);
        EXPECT_EQ(r.result.scr_backwards, c.backwards);
        EXPECT_EQ(r.result.part_count, 3) << "a cell restart starts a part too";
        ASSERT_EQ(r.walk.part_starts.size(), 2u);
        for (const part &p : r.walk.part_starts) {
            EXPECT_EQ(p.why, part::scr_back);
            EXPECT_EQ(p.cell_restart, std::find(c.cells.begin(), c.cells.end(), static_cast<std::uint64_t>(p.offset)) !=
                                          c.cells.end());
        }
    }
}

// Capped by the disc's pace, no byte arrives before its SCR brings it, nor
// faster than the disc reads, zero sectors taking their time; at the fixed
// pace some sector does arrive before its SCR.
struct arrivals final : arrival_listener {
    std::vector<pack_arrival> seen;
    void arrived(const pack_arrival &a) override { seen.push_back(a); }
};

TEST_F(media_test, TheCappedPaceDeliversNoByteBeforeItsScr) {
    for (const auto &[file, pace] : {std::pair{&vcd, 75}, std::pair{&svcd, 150}}) {
        bytes padded = *file;
        padded.insert(padded.begin() + static_cast<std::ptrdiff_t>(pack_at(40)), 50 * 2324, 0);
        for (const bytes *input : {static_cast<const bytes *>(file), static_cast<const bytes *>(&padded)}) {
            delivery_replay fixed(pace), capped(pace, 2324, delivery_replay::pacing::capped);
            arrivals at_fixed, at_capped;
            fixed.observe(&at_fixed);
            capped.observe(&at_capped);
            walk_fanout both({&fixed, &capped});
            const reading r = read(*input, &both);
            ASSERT_TRUE(r.ok) << r.error.message;
            const probe_result &result = r.result;
            ASSERT_EQ(at_capped.seen.size(), static_cast<std::size_t>(result.packs));
            const double sector = 27000000.0 / pace;
            bool early = false;
            for (std::size_t i = 0; i < at_capped.seen.size(); ++i) {
                const pack_arrival &a = at_capped.seen[i];
                EXPECT_GE(a.start, a.scr_start - 1e-6) << "pack " << i;
                EXPECT_GE(a.per_byte, a.scr_per_byte);
                EXPECT_GE(a.per_byte, sector / 2324 - 1e-9);
                if (i > 0) {
                    const pack_arrival &b = at_capped.seen[i - 1];
                    const double gap = static_cast<double>(a.offset - b.offset) / 2324 - 1;  // zero sectors between
                    EXPECT_GE(a.start, b.start + 2323 * b.per_byte + gap * sector) << "pack " << i;
                }
                early = early || at_fixed.seen[i].start < at_fixed.seen[i].scr_start - 1;
            }
            EXPECT_NE(fixed.drift_seconds(), 0.0);
            EXPECT_DOUBLE_EQ(fixed.drift_seconds(), capped.drift_seconds());
            if (input != file) continue;
            // The file as the multiplexer made it plays from the disc.
            EXPECT_TRUE(early) << "the fixed pace keeps to every SCR here: the cap shows nothing";
            for (const stream_delivery &d : capped.streams()) {
                EXPECT_EQ(d.late_units, 0);
                EXPECT_EQ(d.overflows, 0);
            }
        }
    }
}

// ffmpeg stamps a remux of mpeg2enc's 3:2 pulldown by its own reading of
// the pictures: the decoding-time rule agrees with its stamps.
TEST(reader_media, TheDecodingRuleAgreesWithAnotherMultiplexersStamps) {
    const bytes remux = media("ffmpeg_pulldown.mpg");
    ASSERT_FALSE(remux.empty());
    const reading r = read(remux);
    ASSERT_TRUE(r.ok) << r.error.message;
    long long compared = 0, agree = 0, repeated = 0;
    for (const picture_info &p : r.walk.pictures) {
        repeated += p.repeat_first_field ? 1 : 0;
        if (!p.stamped || !p.ruled) continue;
        ++compared;
        agree += std::llabs(p.rule_time - p.decode_time) <= 300 ? 1 : 0;
    }
    EXPECT_GT(repeated, 20) << "not the pulldown it was made to be";
    EXPECT_GT(compared, 50);
    EXPECT_GE(agree, compared - 1) << agree << " of " << compared;
}

// A directory is named as one, whatever the system makes of opening it.
TEST(file_source, RefusesADirectory) {
    file_source source;
    std::string error;
    EXPECT_FALSE(source.open(testing::TempDir(), error));
    EXPECT_TRUE(contains(error, "it is a directory, not a file")) << error;
}

TEST(reader_media, DtsIsReadAndReplayed) {
    const bytes dts = media("ffmpeg_dvd_dts.vob");
    ASSERT_FALSE(dts.empty());
    const reading r = read(dts);
    ASSERT_TRUE(r.ok) << r.error.message;
    const stream_info *found = nullptr;
    for (const stream_info &s : r.result.streams)
        if (s.kind == codec::dts) found = &s;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->substream, 0x88);
    EXPECT_EQ(found->audio.sample_rate, 48000);
    EXPECT_EQ(found->audio.channels, 2);
    EXPECT_EQ(found->audio.bit_rate, 1536000);
    // 512 samples a frame at 48 kHz, three seconds.
    EXPECT_NEAR(static_cast<double>(found->units), 3 * 48000 / 512.0, 3);
    EXPECT_EQ(r.result.first_audio(), nullptr) << "DTS is no audio the record can carry";
}

TEST(replay_media, AThirdOfTheNeedIsLate) {
    const bytes third = media("ffmpeg_dvd_third.mpg");
    ASSERT_FALSE(third.empty());
    delivery_replay replay;
    const reading r = read(third, &replay);
    ASSERT_TRUE(r.ok) << r.error.message;
    const probe_result &result = r.result;
    for (std::size_t i = 0; i < result.streams.size(); ++i) {
        const stream_delivery &d = replay.streams()[i];
        if (!d.judged) continue;
        EXPECT_GT(d.late_after_startup, 0) << "stream " << i;
        EXPECT_GT(d.first_late_after_startup_seconds, 1.0);
    }
}

}  // namespace
