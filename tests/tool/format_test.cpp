// --probe's format by the layout a disc standard fixes: every picture size
// of the format table in its pack size, and the layouts just beside them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "probe_job.h"
#include "probe/stream_builder.h"

namespace {

using namespace stream_builder;

struct layout {
    bool mpeg2;
    int width, height;
    std::size_t pack_size;
    bool navigation;
    int format;  // the video and mux type the probe gives
};

std::ostream &operator<<(std::ostream &out, const layout &l) {
    return out << (l.mpeg2 ? "MPEG-2 " : "MPEG-1 ") << l.width << "x" << l.height << " in " << l.pack_size
               << (l.navigation ? " with navigation packs" : "");
}

// Two packs of `pack_size` bytes, the first with a sequence header.
bytes stream_of(const layout &l) {
    const auto w = l.width, h = l.height;
    // 25 Hz, 2875 units of 400 bit/s, a buffer of 20 units.
    const bytes sequence = join({start_code(0xB3),
                                 {static_cast<std::uint8_t>(w >> 4), static_cast<std::uint8_t>((w & 15) << 4 | h >> 8),
                                  static_cast<std::uint8_t>(h), 0x13, 0x02, 0xCE, 0xE0, 0xA0}});
    const bytes extension = join({start_code(0xB5), {0x14, 0x8A, 0x00, 0x01, 0x00, 0x00}});
    const bytes video = l.mpeg2 ? pes2(0xE0, join({sequence, extension})) : pes1(0xE0, sequence);
    const bytes head = l.mpeg2 ? mpeg2_pack() : mpeg1_pack();
    const bytes navigation = l.navigation ? packet(0xBF, bytes(40, 0)) : bytes{};
    return join({padded(join({head, navigation, video}), l.pack_size), padded(join({head, pes2(0xE0, {0})}), l.pack_size)});
}

class probed_format : public ::testing::TestWithParam<layout> {};

TEST_P(probed_format, IsTheLayoutsFormat) {
    const std::string path = testing::TempDir() + "vetro_format.mpg";
    {
        const bytes data = stream_of(GetParam());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    vetro_check::opened_input input;
    vetro_check::probe_report report;
    std::string error;
    const bool probed = vetro_check::open_input(path, {}, input, error) && vetro_check::probe_opened(input, 0, {}, report, error);
    std::remove(path.c_str());
    ASSERT_TRUE(probed) << error;
    const mpeg_all_settings &record = report.job;
    ASSERT_EQ(report.stream.pack_size, static_cast<long long>(GetParam().pack_size));
    const std::int32_t video_type = record.video.video_type, mux_type = record.mux.mux_type;  // copies: packed fields
    EXPECT_EQ(video_type, GetParam().format);
    EXPECT_EQ(mux_type, GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(
    table, probed_format,
    ::testing::Values(layout{false, 352, 240, 2324, false, VETRO_VIDEO_VCD},
                      layout{false, 352, 288, 2324, false, VETRO_VIDEO_VCD},
                      layout{true, 480, 480, 2324, false, VETRO_VIDEO_SVCD},
                      layout{true, 480, 576, 2324, false, VETRO_VIDEO_SVCD},
                      layout{true, 352, 480, 2324, false, VETRO_VIDEO_SVCD},
                      layout{true, 352, 576, 2324, false, VETRO_VIDEO_SVCD},
                      layout{true, 720, 576, 2048, true, VETRO_VIDEO_DVD},
                      layout{true, 352, 240, 2048, true, VETRO_VIDEO_DVD}));

// A size of one format in another's stream, or the right size in the wrong
// packs, is the generic format of its video.
INSTANTIATE_TEST_SUITE_P(
    beside, probed_format,
    ::testing::Values(layout{false, 352, 576, 2324, false, VETRO_VIDEO_MPEG1},
                      layout{false, 480, 576, 2324, false, VETRO_VIDEO_MPEG1},
                      layout{false, 352, 288, 2048, false, VETRO_VIDEO_MPEG1},
                      layout{true, 352, 288, 2324, false, VETRO_VIDEO_MPEG2},
                      layout{true, 720, 576, 2324, false, VETRO_VIDEO_MPEG2},
                      layout{true, 480, 576, 2048, false, VETRO_VIDEO_MPEG2},
                      layout{true, 720, 576, 2048, false, VETRO_VIDEO_MPEG2}));

}  // namespace
