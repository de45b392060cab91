// The file judge on small streams built here, where one property is set
// exactly, and the reader's structure events on a real DVD stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "collector.h"
#include "file_judge.h"

namespace {

using namespace program_stream;
using bytes = std::vector<std::uint8_t>;

// An MPEG-2 pack of `size` bytes at SCR `seconds`, with a system header
// when asked, filled with padding.
void add_pack(bytes &out, double seconds, std::size_t size, bool system = false) {
    const long long base = static_cast<long long>(seconds * 90000);
    const long long mux = 25200;
    const std::size_t start = out.size();
    out.insert(out.end(), {0, 0, 1, 0xBA,
                           static_cast<std::uint8_t>(0x44 | ((base >> 27) & 0x38) | ((base >> 28) & 3)),
                           static_cast<std::uint8_t>(base >> 20),
                           static_cast<std::uint8_t>(((base >> 12) & 0xF8) | 4 | ((base >> 13) & 3)),
                           static_cast<std::uint8_t>(base >> 5), static_cast<std::uint8_t>(((base << 3) & 0xF8) | 4),
                           1, static_cast<std::uint8_t>(mux >> 14), static_cast<std::uint8_t>(mux >> 6),
                           static_cast<std::uint8_t>(((mux << 2) & 0xFC) | 3), 0xF8});
    if (system) out.insert(out.end(), {0, 0, 1, 0xBB, 0, 6, 0x80, 0x01, 0x01, 0x04, 0xE1, 0xFF});
    const std::size_t left = size - (out.size() - start) - 6;
    out.insert(out.end(), {0, 0, 1, 0xBE, static_cast<std::uint8_t>(left >> 8), static_cast<std::uint8_t>(left)});
    out.insert(out.end(), left, 0xFF);
}

// A pack with one MPEG-2 PES packet of stream `id` (video by default):
// `payload`, with a PTS (90 kHz) unless it is negative.
void add_video_pack(bytes &out, double seconds, const bytes &payload, long long pts, std::uint8_t id = 0xE0) {
    bytes pack;
    add_pack(pack, seconds, 24);  // the header, and a padding packet of 4 bytes
    out.insert(out.end(), pack.begin(), pack.begin() + 14);
    const std::size_t length = 3 + (pts >= 0 ? 5 : 0) + payload.size();
    out.insert(out.end(), {0, 0, 1, id, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), 0x80,
                           static_cast<std::uint8_t>(pts >= 0 ? 0x80 : 0), static_cast<std::uint8_t>(pts >= 0 ? 5 : 0)});
    if (pts >= 0)
        out.insert(out.end(), {static_cast<std::uint8_t>(0x21 | ((pts >> 29) & 0x0E)), static_cast<std::uint8_t>(pts >> 22),
                               static_cast<std::uint8_t>(((pts >> 14) & 0xFE) | 1), static_cast<std::uint8_t>(pts >> 7),
                               static_cast<std::uint8_t>(((pts << 1) & 0xFE) | 1)});
    out.insert(out.end(), payload.begin(), payload.end());
}

// A 2048-byte pack at `seconds` with a PES packet of 100 bytes for each of
// `ids`, without stamps, padded.
void add_pack_of(bytes &out, double seconds, std::initializer_list<std::uint8_t> ids) {
    bytes pack;
    add_pack(pack, seconds, 24);
    const std::size_t start = out.size();
    out.insert(out.end(), pack.begin(), pack.begin() + 14);
    for (const std::uint8_t id : ids) {
        out.insert(out.end(), {0, 0, 1, id, 0, 103, 0x80, 0, 0});
        out.insert(out.end(), 100, 0x55);
    }
    const std::size_t left = 2048 - (out.size() - start) - 6;
    out.insert(out.end(), {0, 0, 1, 0xBE, static_cast<std::uint8_t>(left >> 8), static_cast<std::uint8_t>(left)});
    out.insert(out.end(), left, 0xFF);
}

// MPEG-1 video at 352x240, 29.97 Hz, declaring 1,150,000 bit/s and a
// 40 KiB buffer, of I-pictures of `picture_bytes` each, 2000 bytes a packet.
bytes vcd_video(std::size_t picture_bytes, int pictures) {
    bytes es = {0, 0, 1, 0xB3, 0x16, 0x00, 0xF0, 0x14, 0x02, 0xCE, 0xE0, 0xA0, 0, 0, 1, 0xB8, 0, 0, 0, 0};
    std::vector<std::size_t> starts;
    for (int i = 0; i < pictures; ++i) {
        starts.push_back(es.size());
        es.insert(es.end(), {0, 0, 1, 0x00, 0x00, 0x08, 0xFF, 0xF8});  // an I-picture
        es.insert(es.end(), picture_bytes - 8, 0x55);
    }
    bytes out;
    std::size_t next = 0;
    for (std::size_t at = 0; at < es.size(); at += 2000) {
        const std::size_t end = std::min(es.size(), at + 2000);
        long long pts = -1;
        while (next < starts.size() && starts[next] < end) {
            if (pts < 0 && starts[next] >= at) pts = 45000 + static_cast<long long>(next) * 3003;
            ++next;
        }
        add_video_pack(out, static_cast<double>(at) / 150000.0, bytes(es.begin() + at, es.begin() + end), pts);
    }
    return out;
}

std::vector<file_judge::finding> judged(const bytes &data, formats::disc_format as) {
    memory_source source(data.data(), data.size());
    probe_result result;
    read_error error;
    file_judge::judge judge(as, result);
    EXPECT_TRUE(read_program_stream(source, result, error, &judge)) << error.message;
    return judge.findings();
}

const file_judge::finding *tagged(const std::vector<file_judge::finding> &found, const std::string &tag) {
    for (const auto &f : found)
        if (f.tag_text() == tag) return &f;
    return nullptr;
}

TEST(FileJudge, ClockThatStartsAgainInAPackWithASystemHeaderIsAReset) {
    bytes data;
    add_pack(data, 0, 2048, true);
    add_pack(data, 1, 2048);
    add_pack(data, 2, 2048);
    add_pack(data, 0, 2048, true);  // a joined file: a warning
    add_pack(data, 1, 2048);
    add_pack(data, 0.5, 2048);      // back, in a pack that starts nothing
    const auto found = judged(data, formats::disc_format::dvd);
    const auto *reset = tagged(found, "F031"), *back = tagged(found, "F030");
    ASSERT_NE(reset, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(reset->failure());
    EXPECT_EQ(reset->offset, 3 * 2048);
    EXPECT_TRUE(back->failure());
    EXPECT_EQ(back->offset, 5 * 2048);
    EXPECT_EQ(back->found, "from 1.000 s to 0.500 s");
    // Stream time runs on across both: 2 s, then 1 s more, then 0.5 s back.
    EXPECT_DOUBLE_EQ(reset->time_s, 2.0);
    EXPECT_DOUBLE_EQ(back->time_s, 3.0);
}

TEST(FileJudge, EveryPackCarriesOnePacket) {
    // Two packets in a pack among others of one, and in the last.
    bytes data;
    add_pack(data, 0, 2048, true);
    add_pack_of(data, 0.01, {0xE0});
    add_pack_of(data, 0.02, {0xE0, 0xC0});
    add_pack_of(data, 0.03, {0xE0});
    add_pack_of(data, 0.04, {0xC0, 0xE0});
    const auto found = judged(data, formats::disc_format::dvd);
    const auto *two = tagged(found, "F002");
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(two->failure());
    EXPECT_EQ(two->count, 2);
    EXPECT_EQ(two->offset, 2 * 2048);
    EXPECT_EQ(two->found, "2 packets");
    EXPECT_EQ(tagged(found, "F001"), nullptr);
}

TEST(FileJudge, PackSizeIsTheFormats) {
    bytes data;
    add_pack(data, 0, 2048, true);
    add_pack(data, 0.01, 2000);
    add_pack(data, 0.02, 2048);
    add_pack(data, 0.03, 2000);
    const auto dvd = judged(data, formats::disc_format::dvd);
    const auto *size = tagged(dvd, "F001");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->count, 2);
    EXPECT_EQ(size->offset, 2048);
    EXPECT_EQ(size->found, "2000 bytes");
    // Every pack is wrong for a VCD, and its mux rate too (a warning).
    const auto vcd = judged(data, formats::disc_format::vcd);
    ASSERT_NE(tagged(vcd, "F001"), nullptr);
    EXPECT_EQ(tagged(vcd, "F001")->count, 4);
    ASSERT_NE(tagged(vcd, "F003"), nullptr);
    EXPECT_FALSE(tagged(vcd, "F003")->failure());
    EXPECT_EQ(tagged(vcd, "F003")->found, "25200 units");
}

TEST(FileJudge, PicturesLargerThanTheDeclaredRateFillsUnderflowTheVbv) {
    // 38,372 bits arrive per picture; pictures of 1,000 bytes stay, of
    // 10,000 bytes (80,000 bits) drain the full 327,680-bit buffer by
    // 41,628 bits each: the seventh finds 77,750 bits, and every one after
    // it less.
    const auto lean = judged(vcd_video(1000, 30), formats::disc_format::vcd);
    EXPECT_EQ(tagged(lean, "F018"), nullptr);
    const auto heavy = judged(vcd_video(10000, 30), formats::disc_format::vcd);
    const auto *under = tagged(heavy, "F018");
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(under->failure());
    EXPECT_EQ(under->stream_id, 0xE0);
    EXPECT_EQ(under->count, 30 - 6);
    EXPECT_EQ(under->found.rfind("a picture of 80000 bits with ", 0), 0u) << under->found;
}

// The plot's video buffer is the judge's: as many underflows, the first in
// the second the judge places it.
TEST(FileJudge, PlotShowsEachUnderflowTheJudgeFinds) {
    const bytes data = vcd_video(10000, 30);
    memory_source source(data.data(), data.size());
    probe_result result;
    read_error error;
    delivery_replay clock;
    plot::collector series(result, clock);
    walk_fanout after({&clock, &series});
    file_judge::judge judge(formats::disc_format::vcd, result, &after);
    ASSERT_TRUE(read_program_stream(source, result, error, &judge)) << error.message;
    const auto found = judge.findings();
    const auto *under = tagged(found, "F018");
    ASSERT_NE(under, nullptr);
    const plot::document d = series.take();
    long long drawn = 0;
    std::size_t first = d.vbv_underflows.size();
    for (std::size_t i = 0; i < d.vbv_underflows.size(); ++i) {
        if (d.vbv_underflows[i] > 0 && first == d.vbv_underflows.size()) first = i;
        drawn += d.vbv_underflows[i];
    }
    EXPECT_EQ(drawn, under->count);
    EXPECT_EQ(first, plot::second_of(under->time_s)) << under->time_s;
}

TEST(FileJudge, NavigationPackCarriesPciAndDsi) {
    bytes data;
    add_pack(data, 0, 2048, true);
    add_video_pack(data, 0.01, bytes(980, 0), -1, 0xBF);  // a PCI alone
    add_pack(data, 0.02, 2048);
    const auto found = judged(data, formats::disc_format::dvd);
    const auto *half = tagged(found, "F006");
    ASSERT_NE(half, nullptr);
    EXPECT_TRUE(half->failure());
    EXPECT_EQ(half->offset, 2048);
    EXPECT_EQ(half->count, 1);
}

// Packs of the format's sector size; blank sectors between them and at
// the end are a warning where the format fills every sector (a VCD pads
// with them), and never a pack size.
TEST(FileJudge, BlankSectorsAreNamedWhereTheFormatHasNone) {
    for (const auto &[as, sector] : {std::pair{formats::disc_format::dvd, std::size_t{2048}},
                                    std::pair{formats::disc_format::svcd, std::size_t{2324}},
                                    std::pair{formats::disc_format::vcd, std::size_t{2324}}}) {
        SCOPED_TRACE(formats::limits_of(as).name);
        bytes data;
        add_pack(data, 0, sector, true);
        for (int i = 1; i < 6; ++i) {
            if (i == 3) data.insert(data.end(), 3 * sector, 0);
            add_pack(data, 0.01 * i, sector);
        }
        data.insert(data.end(), sector, 0);
        const auto found = judged(data, as);
        EXPECT_EQ(tagged(found, "F001"), nullptr);
        const auto *blank = tagged(found, "F007");
        if (as == formats::disc_format::vcd) {
            EXPECT_EQ(blank, nullptr);
            continue;
        }
        ASSERT_NE(blank, nullptr);
        EXPECT_FALSE(blank->failure());
        EXPECT_EQ(blank->count, 2);
        EXPECT_EQ(blank->offset, static_cast<long long>(3 * sector));
        EXPECT_DOUBLE_EQ(blank->time_s, 0.02);
        EXPECT_EQ(blank->found, "3 sectors of " + std::to_string(sector) + " bytes, 4 in all");
    }
}

// A file of video packs cut inside its sixth: the cut is named with what is missing,
// a failure on DVD, on VCD and SVCD where the pack's header is cut (or the
// start code after it); the pack is no pack size.
struct cut_case {
    formats::disc_format as;
    std::size_t sector, kept;
    bool failure;
    const char *found;
};

TEST(FileJudge, ACutFileIsACutNotAPackSize) {
    for (const cut_case &c : {cut_case{formats::disc_format::dvd, 2048, 5, true, "5 bytes of 2048, 2043 missing, the cut inside its pack header"},
                              cut_case{formats::disc_format::dvd, 2048, 1000, true, "1000 bytes of 2048, 1048 missing, the cut inside the packet at byte offset 10254"},
                              cut_case{formats::disc_format::svcd, 2324, 16, true, "16 bytes of 2324, 2308 missing, the cut inside its pack header"},
                              cut_case{formats::disc_format::svcd, 2324, 18, false, "18 bytes of 2324, 2306 missing, the cut inside the packet at byte offset 11634"},
                              cut_case{formats::disc_format::vcd, 2324, 1000, false, "1000 bytes of 2324, 1324 missing, the cut inside the packet at byte offset 11634"}}) {
        SCOPED_TRACE(c.found);
        bytes data;
        add_pack(data, 0, c.sector, true);
        for (int i = 1; i < 6; ++i) add_video_pack(data, 0.01 * i, bytes(c.sector - 23, 0x55), -1);
        data.resize(5 * c.sector + c.kept);
        const auto found = judged(data, c.as);
        EXPECT_EQ(tagged(found, "F001"), nullptr);
        const auto *cut = tagged(found, "F008");
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ(cut->failure(), c.failure);
        EXPECT_EQ(cut->offset, static_cast<long long>(5 * c.sector));
        EXPECT_EQ(cut->found, c.found);
    }
}

// Counts the structure events of a walk.
struct counter final : walk_listener {
    long long systems = 0, sequences = 0, gops = 0, pictures = 0, frames = 0, intra = 0;
    void pack(long long, long long, long long, long long) override {}
    void data(std::size_t, long long, long long, long long, long long) override {}
    void unit(std::size_t, long long, long long) override {}
    void system_header(long long) override { ++systems; }
    void sequence_header(std::size_t, long long) override { ++sequences; }
    void gop(std::size_t, long long) override { ++gops; }
    void picture(std::size_t, const picture_info &p) override {
        ++pictures, intra += p.coding_type == picture_info::intra;
        frames += p.extension && p.structure == 3;
    }
};

TEST(StructureEvents, DvdTargetHasAPictureCodingExtensionPerPicture) {
    const char *dir = std::getenv("VETRO_PROBE_MEDIA");
    ASSERT_NE(dir, nullptr);
    std::ifstream in(std::string(dir) + "/ffmpeg_dvd.vob", std::ios::binary);
    const bytes data((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(data.empty());
    memory_source source(data.data(), data.size());
    probe_result result;
    read_error error;
    counter events;
    ASSERT_TRUE(read_program_stream(source, result, error, &events)) << error.message;
    const stream_info *video = result.first_video();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(events.pictures, video->units);
    EXPECT_EQ(events.frames, events.pictures);   // frame pictures, each with its extension
    EXPECT_EQ(events.sequences, result.sequence_headers);
    EXPECT_EQ(events.gops, events.intra);        // ffmpeg: a GOP per I-picture
    EXPECT_GE(events.systems, 1);
}

}  // namespace
