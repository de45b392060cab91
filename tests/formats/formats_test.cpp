// The table of formats against the public header's codes, and its rows
// against each other where one number follows from another.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "disc_formats.h"

namespace {

using formats::disc_format;
using formats::format_limits;

class format_row : public ::testing::TestWithParam<const format_limits *> {};

TEST_P(format_row, IsTheRowOfItsVideoAndMuxCode) {
    const format_limits &l = *GetParam();
    const std::int32_t code = formats::code_of(l.format);
    EXPECT_EQ(&formats::limits_of(code), &l);
    EXPECT_EQ(&formats::limits_of(l.format), &l);
    EXPECT_EQ(formats::format_of_code(code), l.format);
}

TEST_P(format_row, StatesItsMuxCeilingAlikeInUnitsAndBits) {
    const format_limits &l = *GetParam();
    EXPECT_EQ(static_cast<long long>(l.max_mux_units) * VETRO_MUX_RATE_UNIT_BITS, l.max_mux_bit_s);
    EXPECT_EQ(l.max_mux_units * formats::mux_unit_bytes * 8, l.max_mux_bit_s);
}

TEST_P(format_row, OfADiscFitsItsSectorsAndCeilings) {
    const format_limits &l = *GetParam();
    if (!l.disc) GTEST_SKIP() << l.name << " is no disc format";
    std::string lower = l.name;
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower, l.word);
    EXPECT_EQ(l.pack_size, l.sector_bytes) << "one pack a sector";
    EXPECT_GT(l.max_mux_bit_s, l.max_video_bit_s);
    // The video buffer a stream is held to holds the VBV it may declare.
    EXPECT_GE(l.video_buffer_bytes * 8, l.max_vbv_units * 16384);
    EXPECT_GT(l.picture_count, 0u);
    EXPECT_GT(l.max_audio_streams, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, format_row, ::testing::ValuesIn(formats::all_formats),
                         [](const auto &info) { return std::string(info.param->word); });

TEST(DiscPace, CarriesTheMuxCeiling) {
    // VCD's one mux rate counts the raw sectors a drive reads at its pace;
    // SVCD's ceiling is the packs its pace delivers, a sector each.
    EXPECT_EQ(formats::vcd.max_mux_units * formats::mux_unit_bytes,
              formats::vcd.pace_sectors_s * formats::cd_raw_sector_bytes);
    EXPECT_EQ(formats::svcd.max_mux_units * formats::mux_unit_bytes,
              formats::svcd.pace_sectors_s * formats::svcd.sector_bytes);
}

TEST(FormatCodes, WithoutAFormatAreReadAsMpeg2) {
    EXPECT_EQ(formats::format_of_code(VETRO_MUX_CROSS_CHECK_OFF), disc_format::mpeg2);
    EXPECT_EQ(formats::format_of_code(-1), disc_format::mpeg2);
    EXPECT_FALSE(formats::limits_of(VETRO_MUX_CROSS_CHECK_OFF).disc);
}

TEST(StreamIds, NameAndClassifyAStream) {
    EXPECT_EQ(formats::stream_name(0xE0, 0), "0xE0");
    EXPECT_EQ(formats::stream_name(0xBD, 0x8A), "0xBD/0x8A");
    EXPECT_EQ(formats::stream_name(0xBD, -1), "0xBD");
    EXPECT_EQ(formats::hex(0x0B), "0x0B");
    EXPECT_TRUE(formats::is_audio(0xC0, 0) && formats::is_audio(0xDF, 0));
    EXPECT_TRUE(formats::is_audio(0xBD, 0x80) && formats::is_audio(0xBD, 0x8F) && formats::is_audio(0xBD, 0xA7));
    EXPECT_FALSE(formats::is_audio(0xBD, 0x20) || formats::is_audio(0xBD, 0x90) || formats::is_audio(0xE0, 0));
    EXPECT_TRUE(formats::is_video(0xE0) && formats::is_video(0xEF));
    EXPECT_FALSE(formats::is_video(0xDF) || formats::is_video(0xBD));
}

}  // namespace
