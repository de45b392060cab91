// The file judge on small streams built here, where one property is set
// exactly, and the reader's structure events on a real DVD stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "collector.h"
#include "file_judge.h"

namespace {

using namespace program_stream;
using bytes = std::vector<std::uint8_t>;

// An MPEG-2 pack of `size` bytes at SCR `seconds`, with a system header
// when asked, filled with padding.
void add_pack(bytes &out, double seconds, std::size_t size, bool system = false, long long mux = 25200) {
    const long long base = static_cast<long long>(seconds * 90000);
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
void add_video_pack(bytes &out, double seconds, const bytes &payload, long long pts, std::uint8_t id = 0xE0,
                    long long mux = 25200) {
    bytes pack;
    add_pack(pack, seconds, 24, false, mux);  // the header, and a padding packet of 4 bytes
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

// Fields written most significant bit first.
struct bit_writer {
    bytes out;
    int used = 0;
    void put(unsigned long long value, int bits) {
        for (int i = bits - 1; i >= 0; --i, ++used) {
            if (used % 8 == 0) out.push_back(0);
            if ((value >> i) & 1) out.back() |= static_cast<std::uint8_t>(0x80 >> (used % 8));
        }
    }
};

// MPEG-1 video of I-pictures of the given sizes, 2000 bytes a packet, the
// packets 150,000 bytes a second apart.
struct video_spec {
    int width = 352, height = 240, rate_code = 4;       // 29.97 Hz (3: 25 Hz)
    long long bit_rate_units = 2875, vbv_units = 20;    // 1,150,000 bit/s, 40 KiB
    std::vector<std::size_t> pictures = std::vector<std::size_t>(30, 1000);
    std::size_t gop_frames = 0;                         // a GOP header every this many (0: one)
    bool sequence_per_gop = true;                       // a sequence header before each
    long long mux_units = 25200;
};

bytes video_stream(const video_spec &v) {
    const auto sequence = [&] {
        bit_writer h;
        h.put(0x1B3, 32), h.put(static_cast<unsigned>(v.width), 12), h.put(static_cast<unsigned>(v.height), 12);
        h.put(1, 4), h.put(static_cast<unsigned>(v.rate_code), 4), h.put(static_cast<unsigned long long>(v.bit_rate_units), 18);
        h.put(1, 1), h.put(static_cast<unsigned long long>(v.vbv_units), 10), h.put(0, 3);
        return h.out;
    };
    bytes es = sequence();
    const long long period = v.rate_code == 3 ? 3600 : 3003;
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < v.pictures.size(); ++i) {
        if (i == 0 || (v.gop_frames > 0 && i % v.gop_frames == 0)) {
            if (i > 0 && v.sequence_per_gop) {
                const bytes again = sequence();
                es.insert(es.end(), again.begin(), again.end());
            }
            es.insert(es.end(), {0, 0, 1, 0xB8, 0, 0, 0, 0});
        }
        starts.push_back(es.size());
        es.insert(es.end(), {0, 0, 1, 0x00, 0x00, 0x08, 0xFF, 0xF8});  // an I-picture
        es.insert(es.end(), v.pictures[i] - 8, 0x55);
    }
    bytes out;
    std::size_t next = 0;
    for (std::size_t at = 0; at < es.size(); at += 2000) {
        const std::size_t end = std::min(es.size(), at + 2000);
        long long pts = -1;
        while (next < starts.size() && starts[next] < end) {
            if (pts < 0 && starts[next] >= at) pts = 45000 + static_cast<long long>(next) * period;
            ++next;
        }
        add_video_pack(out, static_cast<double>(at) / 150000.0, bytes(es.begin() + at, es.begin() + end), pts, 0xE0,
                       v.mux_units);
    }
    return out;
}

// MPEG-1 video at 352x240, 29.97 Hz, declaring 1,150,000 bit/s and a
// 40 KiB buffer, of I-pictures of `picture_bytes` each.
bytes vcd_video(std::size_t picture_bytes, int pictures) {
    video_spec v;
    v.pictures.assign(static_cast<std::size_t>(pictures), picture_bytes);
    return video_stream(v);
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
    // 41,628 bits each: the seventh finds 77,749 bits, and every one after
    // it less.
    const auto lean = judged(vcd_video(1000, 30), formats::disc_format::vcd);
    EXPECT_EQ(tagged(lean, "F018"), nullptr);
    const auto heavy = judged(vcd_video(10000, 30), formats::disc_format::vcd);
    const auto *under = tagged(heavy, "F018");
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(under->failure());
    EXPECT_EQ(under->stream_id, 0xE0);
    EXPECT_EQ(under->count, 30 - 6);
    EXPECT_EQ(under->found, "a picture of 80000 bits with 77749 in the buffer");
    // Lean pictures first fill the buffer no fuller than its size.
    video_spec filled;
    filled.pictures.assign(10, 1000);
    filled.pictures.resize(40, 10000);
    const auto refilled = judged(video_stream(filled), formats::disc_format::vcd);
    const auto *later = tagged(refilled, "F018");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->count, 30 - 6);
    EXPECT_EQ(later->found, "a picture of 80000 bits with 77909 in the buffer");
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

// Each limit of each format's row, at its edge: the value at the limit is
// taken, one step past it gets the row's tag, a failure or a warning as
// the row says.
struct edge_case {
    const char *what, *tag;
    bool failure;
    video_spec at;
    std::vector<video_spec> past;
};

std::vector<edge_case> edges_of(const formats::format_limits &l) {
    const auto with = [](auto change) {
        video_spec v;
        change(v);
        return v;
    };
    const auto vbv = [&](long long units) { return with([&](video_spec &v) { v.vbv_units = units; }); };
    const auto mux = [&](long long units) { return with([&](video_spec &v) { v.mux_units = units; }); };
    const auto rate = [&](long long units) { return with([&](video_spec &v) { v.bit_rate_units = units; }); };
    const long long units = static_cast<long long>(l.max_video_bit_s / 400.0);
    const long long most = l.max_mux_units;
    std::vector<edge_case> out = {
        {"VBV buffer", "F016", true, vbv(l.max_vbv_units), {vbv(l.max_vbv_units + 1)}},
        {"declared video rate", "F017", true, rate(units), {rate(units + 1)}},
        {"mux rate", "F003", l.mux_rate_failure, mux(most),
         l.mux_units_exact ? std::vector{mux(most - 1), mux(most + 1)} : std::vector{mux(most + 1)}},
    };
    for (const auto &[code, frames] : {std::pair{3, l.max_gop_frames_25}, std::pair{4, l.max_gop_frames_30}}) {
        if (frames == 0) continue;
        const auto gop = [&](int n) {
            return with([&](video_spec &v) {
                v.width = 352, v.height = code == 3 ? 288 : 240, v.rate_code = code;
                v.pictures.assign(3 * static_cast<std::size_t>(n), 1000);
                v.gop_frames = static_cast<std::size_t>(n);
            });
        };
        out.push_back({code == 3 ? "GOP at 25 Hz" : "GOP at 29.97 Hz", "F014", true, gop(frames), {gop(frames + 1)}});
    }
    return out;
}

TEST(FileJudge, EveryLimitAtItsEdge) {
    for (const formats::disc_format as : {formats::disc_format::dvd, formats::disc_format::svcd, formats::disc_format::vcd}) {
        for (const edge_case &e : edges_of(formats::limits_of(as))) {
            SCOPED_TRACE(std::string(formats::limits_of(as).name) + ": " + e.what);
            EXPECT_EQ(tagged(judged(video_stream(e.at), as), e.tag), nullptr);
            for (const video_spec &past : e.past) {
                const auto found = judged(video_stream(past), as);
                const auto *f = tagged(found, e.tag);
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(f->failure(), e.failure);
            }
        }
    }
}

// MPEG-1's all-ones rate is variable: no rate declared to judge.
TEST(FileJudge, AVariableRateDeclaresNoCeiling) {
    video_spec v;
    v.bit_rate_units = 0x3FFFF;
    EXPECT_EQ(tagged(judged(video_stream(v), formats::disc_format::vcd), "F017"), nullptr);
}

// Only DVD asks a sequence header of every GOP.
TEST(FileJudge, ASequenceHeaderPerGopWhereTheFormatAsksOne) {
    video_spec v;
    v.gop_frames = 10;
    v.sequence_per_gop = false;
    for (const formats::disc_format as : {formats::disc_format::dvd, formats::disc_format::svcd, formats::disc_format::vcd}) {
        SCOPED_TRACE(formats::limits_of(as).name);
        const auto found = judged(video_stream(v), as);
        const auto *missing = tagged(found, "F015");
        if (as != formats::disc_format::dvd) {
            EXPECT_EQ(missing, nullptr);
            continue;
        }
        ASSERT_NE(missing, nullptr);
        EXPECT_EQ(missing->count, 2);
    }
}

// Decode times that stay put are in order; one tick back is not.
TEST(FileJudge, EqualDecodeTimesAreInOrder) {
    for (const auto &[second, out_of_order] : {std::pair{9000LL, false}, std::pair{8999LL, true}}) {
        bytes data;
        add_pack(data, 0, 2048, true);
        add_video_pack(data, 0.01, bytes(100, 0x55), 9000, 0xC0);
        add_video_pack(data, 0.02, bytes(100, 0x55), second, 0xC0);
        add_video_pack(data, 0.03, bytes(100, 0x55), 12000, 0xC0);
        EXPECT_EQ(tagged(judged(data, formats::disc_format::dvd), "F032") != nullptr, out_of_order) << second;
    }
}

// LPCM on DVD at 48 and 96 kHz only: the rate bits of its header.
TEST(FileJudge, LpcmAtTheSampleRatesDvdTakes) {
    for (const auto &[rate_bits, hz, taken] :
         {std::tuple{0x00, 48000, true}, {0x10, 96000, true}, {0x20, 44100, false}, {0x30, 32000, false}}) {
        SCOPED_TRACE(hz);
        bytes data;
        add_pack(data, 0, 2048, true);
        for (int i = 0; i < 4; ++i) {
            bytes payload = {0xA0, 1, 0, 4, 0, static_cast<std::uint8_t>(rate_bits | 1), 0x80};
            payload.resize(1000, 0);
            add_video_pack(data, 0.01 * (i + 1), payload, 9000 + 900 * i, 0xBD);
        }
        const auto found = judged(data, formats::disc_format::dvd);
        const auto *rate = tagged(found, "F021");
        EXPECT_EQ(rate == nullptr, taken);
        if (rate != nullptr) {
            EXPECT_EQ(rate->found.find("LPCM at " + std::to_string(hz) + " Hz"), 0u) << rate->found;
        }
    }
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

// Three VOBUs of MPEG-1 video; the second's starts with a picture, or,
// as a VOBU must, with a sequence header and a GOP.
TEST(FileJudge, AVobuWhoseVideoStartsInsideAGop) {
    const bytes sequence = {0, 0, 1, 0xB3, 0x16, 0x00, 0xF0, 0x14, 0x02, 0xCE, 0xE0, 0xA0, 0, 0, 1, 0xB8, 0, 0, 0, 0};
    bytes picture = {0, 0, 1, 0x00, 0x00, 0x08, 0xFF, 0xF8};
    picture.resize(200, 0x55);
    for (const bool inside : {false, true}) {
        bytes data;
        add_pack(data, 0, 2048, true);
        for (int vobu = 0; vobu < 3; ++vobu) {
            add_pack_of(data, 0.1 * vobu + 0.01, {0xBF, 0xBF});
            bytes es = inside && vobu == 1 ? bytes() : sequence;
            for (int i = 0; i < 3; ++i) es.insert(es.end(), picture.begin(), picture.end());
            add_video_pack(data, 0.1 * vobu + 0.02, es, 9000 + 9009 * vobu);
        }
        const auto found = judged(data, formats::disc_format::dvd);
        const auto *start = tagged(found, "F004");
        if (!inside) {
            EXPECT_EQ(start, nullptr);
            continue;
        }
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->count, 1);
        EXPECT_TRUE(start->failure());
    }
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
