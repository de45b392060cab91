// The reader's clocks against a second reading of the same files: each PES
// packet's stamps against ffprobe's reading of its packets (NAME.packets,
// made beside the stream), each pack's SCR and the stream's duration
// against a small reader of pack headers here, on streams whose stamps
// start above 2^32 ticks and whose decode times differ from their
// presentation times.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "probe_media.h"
#include "program_stream.h"
#include "walk_recorder.h"

namespace {

using namespace program_stream;
using bytes = std::vector<std::uint8_t>;

constexpr long long wrap33 = 1LL << 33;
constexpr long long two_32 = 1LL << 32;

// ---- ffprobe's packets ----

struct probed_packet {
    int stream = -1;
    long long pts = -1, dts = -1;  // 90 kHz modulo 2^33; -1: N/A
    long long pos = -1;
};

long long modulo33(long long v) { return ((v % wrap33) + wrap33) % wrap33; }

// Lines of "stream_index=0|pts=4500000000|dts=4499996400|pos=30".
std::vector<probed_packet> probed_packets(const std::string &name) {
    const bytes text = media(name + ".packets");
    std::vector<probed_packet> packets;
    std::istringstream lines(std::string(text.begin(), text.end()));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        probed_packet p;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '|');) {
            const std::size_t eq = field.find('=');
            const std::string key = field.substr(0, eq), value = field.substr(eq + 1);
            const long long number = value == "N/A" ? -1 : std::stoll(value);
            if (key == "stream_index") p.stream = static_cast<int>(number);
            if (key == "pts") p.pts = value == "N/A" ? -1 : modulo33(number);
            if (key == "dts") p.dts = value == "N/A" ? -1 : modulo33(number);
            if (key == "pos") p.pos = number;
        }
        packets.push_back(p);
    }
    return packets;
}

// ---- an independent reader of pack headers ----

class bit_reader {
public:
    bit_reader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    long long take(int bits) {
        long long v = 0;
        for (int i = 0; i < bits; ++i, ++at_) {
            const std::size_t byte = at_ / 8;
            const int bit = byte < size_ ? (data_[byte] >> (7 - at_ % 8)) & 1 : 0;
            v = v << 1 | bit;
        }
        return v;
    }
    // A marker bit: counted when it is not 1.
    void marker() { bad_markers += take(1) == 1 ? 0 : 1; }
    int bad_markers = 0;

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

struct scr_pack {
    long long offset, scr;  // 27 MHz
    bool operator==(const scr_pack &) const = default;
};

struct scr_reading {
    std::vector<scr_pack> packs;
    int bad_markers = 0;
    std::string fault;
};

// Walks packs and packets by their lengths; a pack header's fields read
// bit by bit in the order they are written.
scr_reading read_scrs(const bytes &file) {
    scr_reading out;
    std::size_t at = 0;
    for (int guard = 0; at + 4 <= file.size() && guard < 1000000; ++guard) {
        const std::uint8_t *p = file.data() + at;
        if (p[0] == 0 && !(p[1] == 0 && p[2] == 1)) {  // zeros between packs
            ++at;
            continue;
        }
        if (!(p[0] == 0 && p[1] == 0 && p[2] == 1)) {
            out.fault = "no start code at " + std::to_string(at);
            return out;
        }
        if (p[3] == 0xB9) {
            at += 4;
        } else if (p[3] == 0xBA) {
            bit_reader bits(p + 4, file.size() - at - 4);
            long long base, ext = 0;
            std::size_t length;
            // Both forms: 3, 15 and 15 bits of the base, each before a marker.
            const auto scr_base = [&bits] {
                long long b = bits.take(3) << 30;
                bits.marker();
                b |= bits.take(15) << 15;
                bits.marker();
                b |= bits.take(15);
                bits.marker();
                return b;
            };
            if ((p[4] >> 6) == 1) {
                bits.take(2);
                base = scr_base();
                ext = bits.take(9);
                bits.marker();
                bits.take(22);  // mux rate
                bits.marker();
                bits.marker();
                bits.take(5);
                length = 14 + static_cast<std::size_t>(bits.take(3));
            } else {
                bits.take(4);
                base = scr_base();
                bits.marker();
                bits.take(22);
                bits.marker();
                length = 12;
            }
            out.bad_markers += bits.bad_markers;
            out.packs.push_back({static_cast<long long>(at), base * 300 + ext});
            at += length;
        } else {
            at += 6 + (static_cast<std::size_t>(p[4]) << 8 | p[5]);
        }
    }
    return out;
}

// ---- the comparison ----

class clock_media : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        file = media(GetParam());
        ASSERT_GT(file.size(), 10000u) << "VETRO_PROBE_MEDIA has no " << GetParam();
        const reading r = read(file);
        ASSERT_TRUE(r.ok) << r.error.message;
        result = r.result;
        walk = r.walk;
    }
    bytes file;
    probe_result result;
    walk_recorder walk;
};

TEST_P(clock_media, EachPacketsStampsAreFfprobes) {
    const std::vector<probed_packet> theirs = probed_packets(GetParam());
    ASSERT_FALSE(theirs.empty()) << "no " << GetParam() << ".packets";
    std::map<long long, walk_recorder::stamp_event> ours;
    for (const auto &s : walk.stamp_events) ours.emplace(s.offset, s);
    std::map<int, std::size_t> stream_of;  // ffprobe's index, ours
    long long stamped = 0;
    for (const probed_packet &p : theirs) {
        const auto found = ours.find(p.pos);
        ASSERT_NE(found, ours.end()) << "ffprobe has a packet at " << p.pos << " that the reader has not";
        const walk_recorder::stamp_event &s = found->second;
        const auto [mapped, added] = stream_of.emplace(p.stream, s.stream);
        EXPECT_EQ(mapped->second, s.stream) << "at " << p.pos;
        SCOPED_TRACE("the packet at byte offset " + std::to_string(p.pos));
        EXPECT_EQ(s.pts < 0 ? -1 : modulo33(s.pts), p.pts);
        // ffprobe gives a packet with a PTS alone its PTS as its DTS.
        EXPECT_EQ(s.pts < 0 ? -1 : modulo33(s.dts >= 0 ? s.dts : s.pts), p.dts);
        stamped += p.pts >= 0;
    }
    EXPECT_GT(stamped, 10);
    // And the reader has no stamped packet that ffprobe has not.
    long long ours_stamped = 0;
    for (const auto &s : walk.stamp_events) ours_stamped += s.pts >= 0;
    EXPECT_EQ(ours_stamped, stamped);
}

TEST_P(clock_media, EachPacksScrAndTheDurationAreTheSecondReadersToo) {
    const scr_reading second = read_scrs(file);
    ASSERT_TRUE(second.fault.empty()) << second.fault;
    EXPECT_EQ(second.bad_markers, 0);
    ASSERT_EQ(walk.packs.size(), second.packs.size());
    for (std::size_t i = 0; i < walk.packs.size(); ++i) {
        ASSERT_EQ((scr_pack{walk.packs[i].offset, walk.packs[i].scr}), second.packs[i]) << "pack " << i;
    }
    ASSERT_GE(second.packs.size(), 5u);
    EXPECT_EQ(result.first_scr, second.packs.front().scr);
    EXPECT_EQ(result.last_scr, second.packs.back().scr);
    EXPECT_DOUBLE_EQ(result.duration_seconds(),
                     static_cast<double>(second.packs.back().scr - second.packs.front().scr) / 27000000.0);
}

INSTANTIATE_TEST_SUITE_P(reader, clock_media,
                         ::testing::Values("clock_dvd.vob", "clock_mpeg.mpg", "ffmpeg_vcd.mpg", "ffmpeg_svcd.mpg",
                                           "ffmpeg_dvd_lpcm.vob", "mplex_4.mpg", "mplex_8.mpg"),
                         media_test_name);

// Streams made 50000 s late: every clock is read above 2^32 ticks, and
// some decode times come before their presentation times.
TEST(clock_offset, StampsAboveTwoToThe32AreKept) {
    for (const char *name : {"clock_dvd.vob", "clock_mpeg.mpg"}) {
        SCOPED_TRACE(name);
        const bytes file = media(name);
        ASSERT_FALSE(file.empty());
        const reading r = read(file);
        ASSERT_TRUE(r.ok) << r.error.message;
        const probe_result &result = r.result;
        const walk_recorder &walk = r.walk;
        EXPECT_GT(result.first_scr, two_32 * 300);
        const stream_info *video = result.first_video();
        ASSERT_NE(video, nullptr);
        EXPECT_GT(video->first_pts, two_32);
        EXPECT_LT(video->first_pts, wrap33);
        long long reordered = 0;
        for (const auto &s : walk.stamp_events) reordered += s.dts >= 0 && s.dts < s.pts;
        EXPECT_GT(reordered, 0);
        // Decode times follow the stamps: above 2^32 ticks of 90 kHz too.
        ASSERT_FALSE(walk.units.empty());
        EXPECT_GT(walk.units.front().decode_time, two_32 * 300);
    }
}

}  // namespace
