// The file judge on small streams built here, where one property is set
// exactly, and the reader's structure events on a real DVD stream.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

std::vector<file_judge::finding> judged(const bytes &data, file_judge::disc as) {
    memory_source source(data.data(), data.size());
    probe_result result;
    read_error error;
    file_judge::judge judge(as, result);
    EXPECT_TRUE(read_program_stream(source, result, error, &judge, &judge)) << error.message;
    return judge.findings();
}

const file_judge::finding *tagged(const std::vector<file_judge::finding> &found, const std::string &tag) {
    for (const auto &f : found)
        if (f.tag == tag) return &f;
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
    const auto found = judged(data, file_judge::disc::dvd);
    const auto *reset = tagged(found, "F031"), *back = tagged(found, "F030");
    ASSERT_NE(reset, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(reset->failure);
    EXPECT_EQ(reset->offset, 3 * 2048);
    EXPECT_TRUE(back->failure);
    EXPECT_EQ(back->offset, 5 * 2048);
    EXPECT_EQ(back->found, "from 1.000 s to 0.500 s");
    // Stream time runs on across both: 2 s, then 1 s more, then 0.5 s back.
    EXPECT_DOUBLE_EQ(reset->time_s, 2.0);
    EXPECT_DOUBLE_EQ(back->time_s, 3.0);
}

TEST(FileJudge, PackSizeIsTheFormats) {
    bytes data;
    add_pack(data, 0, 2048, true);
    add_pack(data, 0.01, 2000);
    add_pack(data, 0.02, 2048);
    add_pack(data, 0.03, 2000);
    const auto dvd = judged(data, file_judge::disc::dvd);
    const auto *size = tagged(dvd, "F001");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->count, 2);
    EXPECT_EQ(size->offset, 2048);
    EXPECT_EQ(size->found, "2000 bytes");
    // Every pack is wrong for a VCD, and its mux rate too (a warning).
    const auto vcd = judged(data, file_judge::disc::vcd);
    ASSERT_NE(tagged(vcd, "F001"), nullptr);
    EXPECT_EQ(tagged(vcd, "F001")->count, 4);
    ASSERT_NE(tagged(vcd, "F003"), nullptr);
    EXPECT_FALSE(tagged(vcd, "F003")->failure);
    EXPECT_EQ(tagged(vcd, "F003")->found, "25200 units");
}

// Counts the structure events of a walk.
struct counter final : structure_listener {
    long long systems = 0, stamped = 0, sequences = 0, gops = 0, pictures = 0, codings = 0, intra = 0;
    void system_header(long long) override { ++systems; }
    void stamps(std::size_t, long long, long long pts, long long) override { stamped += pts >= 0; }
    void video_header(std::size_t, long long, int code) override { ++(code == 0xB3 ? sequences : gops); }
    void picture(std::size_t, long long, int type) override { ++pictures, intra += type == 1; }
    void picture_coding(std::size_t, int structure, bool, bool, bool) override { codings += structure == 3; }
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
    ASSERT_TRUE(read_program_stream(source, result, error, nullptr, &events)) << error.message;
    const stream_info *video = result.first_video();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(events.pictures, video->units);
    EXPECT_EQ(events.codings, events.pictures);  // frame pictures, each with its extension
    EXPECT_EQ(events.sequences, result.sequence_headers);
    EXPECT_EQ(events.gops, events.intra);        // ffmpeg: a GOP per I-picture
    EXPECT_GE(events.systems, 1);
    EXPECT_GT(events.stamped, 0);
}

}  // namespace
